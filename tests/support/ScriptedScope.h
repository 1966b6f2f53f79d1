#pragma once

// The test double of the Run Load scope question.
#include "macro/LoadParams.h"

#include <QRect>
#include <QStringList>
#include <functional>

namespace qv::test {

// Answers the Run Load scope question with `answer` and counts the questions.
class ScriptedScope final : public LoadScopeAsker {
public:
    std::function<bool(LoadParamsRec&)> answer = [](LoadParamsRec&) {
        return true;
    };
    int asked = 0;
    bool AskLoadScope(LoadParamsRec& params, bool) override {
        ++asked;
        return answer(params);
    }
};

} // namespace qv::test

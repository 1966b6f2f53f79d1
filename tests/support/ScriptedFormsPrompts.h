#pragma once

// The test double of the forms reader's and writer's questions.
#include "forms/FormsPrompts.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv::test {

// Answers the reader's and writer's questions from a script and keeps what they showed.
class ScriptedFormsPrompts : public FormsPrompts {
public:
    std::optional<RepeatingSection> ChooseRepeatingSection(const HeaderQuestion& q) override {
        question = q;
        ++questionsAsked;
        return chooser ? chooser(q) : std::nullopt;
    }
    void Show(const FileMessage& message) override { shown << message; }
    bool Confirm(const FileMessage& q) override {
        confirmed << q;
        return confirmAnswer;
    }

    // Chooses entries of the header question by index, like the dialog.
    void ChooseEntries(int first, int last, QStringList clicks = {}) {
        chooser = [=](const HeaderQuestion& q) {
            return std::optional<RepeatingSection>(ResolveHeaderChoice(q, first, last, clicks));
        };
    }

    QStringList ShownTexts() const {
        QStringList texts;
        for (const FileMessage& m : shown) {
            texts << m.text;
        }
        return texts;
    }

    std::function<std::optional<RepeatingSection>(const HeaderQuestion&)> chooser;
    bool confirmAnswer = true;
    std::optional<HeaderQuestion> question;
    int questionsAsked = 0;
    QList<FileMessage> shown;
    QList<FileMessage> confirmed;
};

} // namespace qv::test

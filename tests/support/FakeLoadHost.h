#pragma once

// The test double of the window that hosts Start Load.
#include "macro/LoadSetup.h"

#include <QRect>
#include <QStringList>
#include <functional>

namespace qv::test {

// Start Load's host: records what it was asked to do.
class FakeLoadHost final : public LoadHost {
public:
    bool automatic = false;
    bool brokenRulesAnswer = true;
    QStringList events;
    bool IsAutomatic() const override { return automatic; }
    void SetStartLoadEnabled(bool enabled) override {
        events << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    bool ConfirmBrokenRules() override {
        events << QStringLiteral("rules?");
        return brokenRulesAnswer;
    }
    void HideMainWindow() override { events << QStringLiteral("hide main"); }
    void BringBackMainWindow() override { events << QStringLiteral("main back"); }
    void ShowError(const QString& text) override { events << QStringLiteral("error ") + text; }
    void ShowReport(const QString& report) override {
        events << QStringLiteral("report ") + report;
    }
};

} // namespace qv::test

#pragma once

// The test double of the windows a load shows.
#include "macro/LoadUi.h"

#include <QRect>
#include <QStringList>
#include <functional>

namespace qv::test {

// The progress, step and prompt windows as the test plays them.
class FakeLoadUi final : public LoadUi {
public:
    bool visible = false;
    QString caption = QStringLiteral("Quorvane: Esc to stop load");
    QStringList events;
    QList<StepAnswer> steps; // answers in order; NextStep when none is left
    std::function<void()> onPrompt;
    std::function<void()> onStep; // while the step question is shown
    QRect progressRect{900, 0, 375, 80};

    bool ProgressVisible() const override { return visible; }
    QString ProgressCaption() const override { return caption; }
    void SetProgressCaption(const QString& text) override { caption = text; }
    QPoint ProgressLockPoint() const override { return {1087, 10}; }
    void BringProgramToFront() override { events << QStringLiteral("front"); }
    void ShowNotice(const QString&, const QString& text) override {
        events << QStringLiteral("notice ") + text;
    }
    void ShowProgressForLoad(bool transparent) override {
        visible = true;
        events << (transparent ? QStringLiteral("progress transparent")
                               : QStringLiteral("progress shown"));
    }
    void HideProgressAfterLoad() override {
        visible = false;
        events << QStringLiteral("progress hidden");
    }
    void SetRowTotal(int total) override { events << QStringLiteral("rows /%1").arg(total); }
    void SetRowsDone(int done) override { events << QStringLiteral("rows %1").arg(done); }
    void SetColumnTotal(int total) override { events << QStringLiteral("cols /%1").arg(total); }
    void SetColumnsDone(int) override {}
    void SetCellText(const QString& text) override { events << QStringLiteral("cell ") + text; }
    bool ProgressCovers(QPoint p) const override { return visible && progressRect.contains(p); }
    void SetProgressHiddenForClick(bool hidden) override {
        events << (hidden ? QStringLiteral("progress off") : QStringLiteral("progress on"));
    }
    void BeginStepMode() override { events << QStringLiteral("step begin"); }
    StepAnswer AskStep() override {
        events << QStringLiteral("step?");
        if (onStep) {
            onStep();
        }
        return steps.isEmpty() ? StepAnswer::NextStep : steps.takeFirst();
    }
    void EndStepMode() override { events << QStringLiteral("step end"); }
    void ShowPrompt(const QString& text) override {
        events << QStringLiteral("prompt ") + text;
        if (onPrompt) {
            onPrompt();
        }
    }
};

} // namespace qv::test

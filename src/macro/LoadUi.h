#pragma once

#include "macro/WindowControl.h"

#include <QPoint>
#include <QString>

namespace qv {

enum class StepAnswer { NextStep, RunToEnd, CancelLoad };

// The windows a load shows while it runs: the progress window (which also carries the waiting
// captions of window control and the point the locked pointer stays on), the step-mode question
// before each cell and the prompts of PROMPT( cells. The desktop gives the real windows; an
// automatic run without a display and the tests give their own.
class LoadUi : public WindowControlUi {
public:
    // The progress window for the time of a load: made to stay on top and shown, fully
    // transparent (opacity 1 of 255) when `transparent` (Load Control without the progress bar).
    virtual void ShowProgressForLoad(bool transparent) = 0;
    // After the load: a normal window again, hidden, its opacity restored.
    virtual void HideProgressAfterLoad() = 0;

    // The bars and counters: done "/" total, bar at done * 100 / total (0 while total < 1).
    virtual void SetRowTotal(int total) = 0;
    virtual void SetRowsDone(int done) = 0;
    virtual void SetColumnTotal(int total) = 0;
    virtual void SetColumnsDone(int done) = 0;
    // The raw text of the cell being processed.
    virtual void SetCellText(const QString& text) = 0;

    // Whether the visible progress window covers `screenPoint`; a click there is meant for the
    // window beneath, so the progress window is hidden for the time of the click.
    virtual bool ProgressCovers(QPoint screenPoint) const = 0;
    virtual void SetProgressHiddenForClick(bool hidden) = 0;

    // Step mode: the window exists from the start of a step-mode load to its end; AskStep shows
    // it modally, in front, and answers with the button pressed.
    virtual void BeginStepMode() = 0;
    virtual StepAnswer AskStep() = 0;
    virtual void EndStepMode() = 0;

    // Shows the prompt modally ("Quorvane Prompt", "Continue Load") until it is closed.
    virtual void ShowPrompt(const QString& text) = 0;
};

} // namespace qv

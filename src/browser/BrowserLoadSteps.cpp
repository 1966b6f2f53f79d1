/*
 * Carries out a load's browser steps through a BrowserDriver, keeping in current_ the page that
 * clicks, values, list picks and navigation act on. BeginLoad must run first: it sets the driver's
 * stop check and call time-out, and in IE-only mode fixes the page by name; EndLoad clears both.
 * CheckTarget chooses or confirms the page before each cell and writes the browser's window into
 * the shared BrowserState, whose waitOnBusy flag (set by SwitchWaiting) decides whether steps wait
 * for loading. Field searches retry until the field time-out, and between attempts
 * PauseBeforeRetry may switch to the foreground page; every wait goes through the Waiter, so a
 * stop request ends it.
 */
#include "browser/BrowserLoadSteps.h"

#include "browser/model/HTMLInfo.h"
#include "loadfile/LoadDocument.h"
#include "macro/WindowControl.h"

#include <algorithm>

namespace qv {

namespace {

// Pause between two attempts to find a window or a field.
constexpr qint64 kRetryMs = 100;
// Poll interval while a page loads.
constexpr qint64 kPollMs = 20;
// Page checks that fail one after another (the page's scripts hang, the page is gone) end the
// check rather than repeating it for ever.
constexpr int kFailedChecks = 3;

// Shown while a click or value waits for its field; the load caption is put back once the step
// succeeds.
const QString kReadyCaption = QStringLiteral("Waiting for browser to be ready");
const QString kLoadCaption = QStringLiteral("Quorvane: Esc to stop load");

} // namespace

BrowserLoadSteps::BrowserLoadSteps(BrowserDriver& driver, BrowserState& state, LoadDocument& load,
                                   Desktop& desktop, Waiter waiter, WindowControlUi* ui)
    : driver_(driver), state_(state), load_(load), desktop_(desktop), waiter_(std::move(waiter)),
      ui_(ui) {}

void BrowserLoadSteps::BeginLoad(const QString& targetWindow) {
    // Dropped so that a page from an earlier load is never reused.
    current_.reset();
    // The lambda holds its own copy of the waiter, so driver calls notice a stop request while
    // they wait.
    driver_.SetStopCheck([waiter = waiter_] { return waiter.StopRequested(); });
    // No single answer of the page is waited for longer than the page itself.
    driver_.SetCallTimeout(std::max(2, load_.delays.browserTimeout) * 1000);
    if (load_.runLoad.ieOnly) {
        // In IE-only mode the page is fixed here by name, and CheckTarget only checks that it
        // exists.
        current_ = driver_.NamedPage(targetWindow);
    }
}

void BrowserLoadSteps::EndLoad() {
    current_.reset();
    // Cleared so that driver calls outside a load are not tied to this load's waiter.
    driver_.SetStopCheck({});
}

QString BrowserLoadSteps::NotActiveText() const {
    const WindowId foreground = desktop_.ForegroundWindow();
    QString title;
    // When the foreground window is not among the top-level windows, the title stays empty and the
    // text reads "('' is active)".
    for (const WindowInfo& w : desktop_.TopLevelWindows()) {
        if (w.id == foreground) {
            title = w.title;
        }
    }
    return QStringLiteral("Load stopped - Internet Explorer is not the active window") + u'\n' +
           (foreground == 0
                ? QStringLiteral("(no window is active)")
                : QStringLiteral("('") + title.trimmed() + QStringLiteral("' is active)"));
}

void BrowserLoadSteps::SetCaption(const QString& caption) {
    // Only a visible progress window takes a caption; without ui_ this does nothing.
    if (ui_ != nullptr && ui_->ProgressVisible()) {
        ui_->SetProgressCaption(caption);
    }
}

bool BrowserLoadSteps::WaitForPage(const BrowserPage& page) {
    // The browser time-out in ms; with 5 s and 20 ms polls, at most about 250 state checks.
    const qint64 limit = static_cast<qint64>(load_.delays.browserTimeout) * 1000;
    const qint64 start = Now();
    const bool progress = ui_ != nullptr && ui_->ProgressVisible();
    std::optional<QString> savedCaption;
    bool result = true;
    // The caption is swapped only on the first pass that finds the page still loading, so a page
    // already complete leaves it untouched.
    for (bool first = true;; first = false) {
        const PageState state = driver_.State(page);
        if (state == PageState::Failed) {
            result = false;
            break;
        }
        if (state == PageState::Complete || Now() - start >= limit) {
            break; // a page still busy after the time-out is no failure
        }
        if (first && progress) {
            savedCaption = ui_->ProgressCaption();
            ui_->SetProgressCaption(QStringLiteral("Waiting for browser..."));
        }
        waiter_.Wait(kPollMs);
        if (waiter_.StopRequested()) {
            result = false;
            break;
        }
    }
    // The saved caption is restored on every exit after the swap: completion, time-out, failure
    // and stop.
    if (savedCaption) {
        ui_->SetProgressCaption(*savedCaption);
    }
    return result;
}

BrowserStepResult BrowserLoadSteps::CheckTarget(bool& usable, QString& error) {
    usable = false;
    // A browser that cannot be reached is not "no browser in front": the load was made for it,
    // and what it would do in its place (type the page's values into another window) is not
    // what the user asked for.
    if (!driver_.IsAvailable()) {
        const QString problem = driver_.Problem();
        error = QStringLiteral("Load stopped - the browser cannot be reached") +
                (problem.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + problem);
        return BrowserStepResult::Failed;
    }
    const RunLoadSettings& choices = load_.runLoad;
    // Counts WaitForPage failures that are not stops; it is never reset within this call.
    int failedChecks = 0;
    for (;;) {
        bool found = false;
        if (!choices.ieOnly) {
            const qint64 start = Now();
            const qint64 limit = static_cast<qint64>(load_.delays.cwTimeout) * 1000;
            // With stopIfNotIE the active page is looked for every 100 ms until the change-window
            // time-out; without it, a single look.
            while (!waiter_.StopRequested()) {
                if (std::optional<BrowserPage> page = driver_.ActivePage()) {
                    current_ = std::move(page);
                    // The window is recorded so that later foreground checks here and in
                    // PauseBeforeRetry can compare against it.
                    state_.browserWindow = current_->window;
                    found = true;
                    break;
                }
                if (!choices.stopIfNotIE || Now() - start >= limit) {
                    break;
                }
                waiter_.Wait(kRetryMs);
            }
        } else {
            // In IE-only mode the page was fixed by BeginLoad or ChangeWindow.
            found = current_.has_value();
        }
        if (!found) {
            if (choices.stopIfNotIE || choices.ieOnly) {
                error = NotActiveText();
                return BrowserStepResult::Failed;
            }
            return BrowserStepResult::Ok; // loaded as in a macro load
        }
        // With waiting off there is no load wait and no foreground check.
        if (!state_.waitOnBusy) {
            usable = true;
            return BrowserStepResult::Ok;
        }
        if (WaitForPage(*current_)) {
            // IE-only loads work on a named page, so the foreground window is not compared.
            if (choices.ieOnly || desktop_.ForegroundWindow() == state_.browserWindow) {
                usable = true;
                return BrowserStepResult::Ok;
            }
            continue; // another window came to the front meanwhile: look again
        }
        if (waiter_.StopRequested()) {
            return BrowserStepResult::Stopped;
        }
        // The third failed page wait ends the check; a stop request is handled above before it is
        // counted.
        if (++failedChecks >= kFailedChecks) {
            error = QStringLiteral("Load stopped - the browser page does not answer.");
            return BrowserStepResult::Failed;
        }
    }
}

void BrowserLoadSteps::SwitchWaiting(const QString& command) {
    // Commands of 11 characters or fewer turn waiting on; a longer command turns it off only when
    // the character at index 11 is '0'.
    state_.waitOnBusy = command.size() <= 11 || command[11] != u'0';
}

BrowserStepResult BrowserLoadSteps::ChangeWindow(const QString& name, QString& error) {
    // Only the text before the first comma names the window: "Main,3" looks for "Main".
    const QString window = name.section(u',', 0, 0);
    const qint64 start = Now();
    const qint64 limit = static_cast<qint64>(load_.delays.cwTimeout) * 1000;
    for (;;) {
        if (std::optional<BrowserPage> page = driver_.NamedPage(window)) {
            current_ = std::move(page);
            return BrowserStepResult::Ok;
        }
        // A stop ends the search the same way the time-out does, with Failed and the text below.
        if (waiter_.StopRequested() || Now() - start >= limit) {
            break;
        }
        waiter_.Wait(kRetryMs);
    }
    error = QStringLiteral("Load is restricted to Internet Explorer windows and '") + window +
            QStringLiteral("' cannot be found or is not valid");
    return BrowserStepResult::Failed;
}

BrowserStepResult BrowserLoadSteps::AfterNavigation() {
    // WaitForPage's result is not used: a page that failed to load still counts as Ok, and only a
    // stop changes the result.
    if (state_.waitOnBusy && current_) {
        WaitForPage(*current_);
    }
    return waiter_.StopRequested() ? BrowserStepResult::Stopped : BrowserStepResult::Ok;
}

BrowserStepResult BrowserLoadSteps::Navigate(const QString& command, QString& error) {
    Q_UNUSED(error);
    // Without a page the step does nothing and returns Ok, without waiting.
    if (!current_) {
        return BrowserStepResult::Ok;
    }
    // Drops the first six characters and the last one: from a 20-character command, the 13
    // characters from index 6.
    driver_.Navigate(*current_, command.mid(6, command.size() - 7));
    return AfterNavigation();
}

BrowserStepResult BrowserLoadSteps::GoBack(QString& error) {
    Q_UNUSED(error);
    // Even without a page, AfterNavigation runs, so a pending stop is still reported; the same
    // holds for GoForward and GoHome.
    if (current_) {
        driver_.GoBack(*current_);
    }
    return AfterNavigation();
}

BrowserStepResult BrowserLoadSteps::GoForward(QString& error) {
    Q_UNUSED(error);
    if (current_) {
        driver_.GoForward(*current_);
    }
    return AfterNavigation();
}

BrowserStepResult BrowserLoadSteps::GoHome(QString& error) {
    Q_UNUSED(error);
    if (current_) {
        driver_.GoHome(*current_);
    }
    return AfterNavigation();
}

BrowserStepResult BrowserLoadSteps::Quit(QString& error) {
    Q_UNUSED(error);
    if (current_) {
        // No load wait follows a quit.
        driver_.Quit(*current_);
    }
    return BrowserStepResult::Ok;
}

bool BrowserLoadSteps::PauseBeforeRetry() {
    // A false return from Wait, or a stop, ends the retries.
    if (!waiter_.Wait(kRetryMs) || waiter_.StopRequested()) {
        return false;
    }
    // If the browser's window lost the foreground, the active page is looked up again; when none
    // is found, current_ stays as it was.
    if (!load_.runLoad.ieOnly && desktop_.ForegroundWindow() != state_.browserWindow) {
        if (std::optional<BrowserPage> page = driver_.ActivePage()) {
            current_ = std::move(page);
            state_.browserWindow = current_->window;
        }
    }
    // Lets a loading page settle before the next attempt.
    if (current_) {
        WaitForPage(*current_);
    }
    return !waiter_.StopRequested();
}

QString BrowserLoadSteps::FieldNotFoundText(const HTMLInfo& info) {
    return QStringLiteral("Failed to find specified HTML tag: \n\nTag: ") + info.Tag +
           QStringLiteral("\nID: ") + info.ID + QStringLiteral("\nName: ") + info.Name +
           QStringLiteral("\nType: ") + info.Type + QStringLiteral("\nLink: ") + info.Link +
           QStringLiteral("\nNumber: ") + QString::number(info.Number);
}

HTMLInfo* BrowserLoadSteps::ColumnField(const CellPlace& place) const {
    // Null when the column's title object is not an HTMLInfo; callers then act on the focused
    // element.
    return dynamic_cast<HTMLInfo*>(load_.sheet(place.sheet).GetTitleObject(place.column));
}

BrowserStepResult BrowserLoadSteps::ActOnColumnField(HTMLInfo& info, const CellPlace& place,
                                                     const FieldAction& action,
                                                     FieldOutcome& outcome, QString& error) {
    // An absolute deadline, checked after each attempt, so there is at least one try even when the
    // field time-out is 0.
    const qint64 limit = Now() + static_cast<qint64>(load_.delays.fieldTimeout) * 1000;
    for (;;) {
        if (current_) {
            // The query is rebuilt on every attempt because ActOnField updates its number, which
            // is copied back below.
            ElementQuery query = ElementQuery::FromHTMLInfo(info, place.row, place.loadRow);
            outcome = driver_.ActOnField(*current_, query, action);
            if (outcome.found) {
                // The record keeps the ordinal found (a first match of -1 becomes its number).
                info.Number = query.number;
                return BrowserStepResult::Ok;
            }
        }
        if (Now() >= limit) {
            error = FieldNotFoundText(info);
            return BrowserStepResult::Failed;
        }
        if (!PauseBeforeRetry()) {
            return BrowserStepResult::Stopped;
        }
    }
}

BrowserStepResult BrowserLoadSteps::Click(const CellPlace& place, QString& error) {
    SetCaption(kReadyCaption);
    const FieldAction action{FieldAction::Kind::Click, {}, false};
    FieldOutcome outcome;
    if (HTMLInfo* info = ColumnField(place)) {
        const BrowserStepResult searched = ActOnColumnField(*info, place, action, outcome, error);
        if (searched != BrowserStepResult::Ok) {
            return searched;
        }
    } else if (current_) {
        outcome = driver_.ActOnFocused(*current_, action);
    }
    if (!outcome.found || outcome.result != SetValueResult::Done) {
        error = QStringLiteral("Failed to execute a CLICK in Internet Explorer.");
        return BrowserStepResult::Failed;
    }
    SetCaption(kLoadCaption);
    return BrowserStepResult::Ok;
}

BrowserStepResult BrowserLoadSteps::SetValue(const CellPlace& place, const QString& value,
                                             QString& error) {
    SetCaption(kReadyCaption);
    FieldOutcome outcome;
    if (HTMLInfo* info = ColumnField(place)) {
        // The third field of the action is true for a column field and false for the focused
        // element.
        const FieldAction action{FieldAction::Kind::SetValue, value, true};
        const BrowserStepResult searched = ActOnColumnField(*info, place, action, outcome, error);
        if (searched != BrowserStepResult::Ok) {
            return searched;
        }
    } else if (current_) {
        outcome = driver_.ActOnFocused(*current_, {FieldAction::Kind::SetValue, value, false});
    }
    if (!outcome.found || outcome.result != SetValueResult::Done) {
        // A notice is shown only when the element was found but could not be set; a failed
        // drop-list match names the value.
        if (outcome.found && ui_ != nullptr) {
            ui_->BringProgramToFront();
            ui_->ShowNotice(QStringLiteral("Quorvane"),
                            outcome.result == SetValueResult::NoListMatch
                                ? QStringLiteral("Unable to find a match for ") + value +
                                      QStringLiteral(" in the drop list")
                                : QStringLiteral("Failed to set data in Internet Explorer."));
        }
        error = QStringLiteral("Failed to set the data value in Internet Explorer.");
        return BrowserStepResult::Failed;
    }
    SetCaption(kLoadCaption);
    return BrowserStepResult::Ok;
}

BrowserStepResult BrowserLoadSteps::PickListValue(const QString& value, QString& error) {
    const qint64 limit = Now() + static_cast<qint64>(load_.delays.fieldTimeout) * 1000;
    FieldOutcome span;
    for (;;) {
        if (current_) {
            // Matches a span whose inner text is the value, with every other attribute a wildcard,
            // and reads back its id.
            ElementQuery query;
            query.tag = QStringLiteral("span");
            query.id = QStringLiteral("*");
            query.inner = value;
            query.number = 1;
            query.link = QStringLiteral("*");
            query.type = QStringLiteral("*");
            query.name = QStringLiteral("*");
            query.anyMaskTakesAbsent = true;
            span = driver_.ActOnField(*current_, query, {FieldAction::Kind::ReadId, {}, false});
            // A match is the only way out of the loop that reaches the code below, so current_ is
            // set there.
            if (span.found) {
                break;
            }
        }
        if (Now() >= limit) {
            error = QStringLiteral("Failed to find value '") + value +
                    QStringLiteral("' in the List of Values");
            return BrowserStepResult::Failed;
        }
        if (!PauseBeforeRetry()) {
            return BrowserStepResult::Stopped;
        }
    }
    // The span's id ends with the row's index from 0 ("N1:Name:4"): its link is the next one.
    const int index = span.id.section(u':', -1).toInt();
    ElementQuery link;
    link.tag = QStringLiteral("A");
    link.id = QString();
    link.inner = QStringLiteral("*");
    // Link numbers start at 1: an id "N1:Name:4" gives index 4 and link 5; an id with no number
    // after its last colon gives 0 and link 1.
    link.number = index + 1;
    link.link = QStringLiteral("*alt=\"Quick Select\"*");
    // One attempt only, with no retry, unlike the span search.
    const FieldOutcome clicked =
        driver_.ActOnField(*current_, link, {FieldAction::Kind::Click, {}, false});
    if (!clicked.found) {
        error = QStringLiteral("Failed to find the Quick Select link in the List of Values ");
        return BrowserStepResult::Failed;
    }
    if (clicked.result != SetValueResult::Done) {
        error = QStringLiteral("Failed to click on the List of Values Quick Select link");
        return BrowserStepResult::Failed;
    }
    return BrowserStepResult::Ok;
}

} // namespace qv

#include "macro/LoadRun.h"

#include "core/ScriptTextEscape.h"
#include "loadfile/LoadDocument.h"
#include "macro/BrowserSteps.h"
#include "macro/RowLog.h"
#include "macro/ScriptEvents.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// A Java target that stops producing events has taken all it will.
constexpr qint64 kJavaQuietMs = 500;
// After the count, where the desktop cannot tell whether Java has handled its input.
constexpr qint64 kJavaSettleMs = 20;
// How long Java's input threads must be seen waiting before its input counts as handled.
constexpr qint64 kJavaIdleMs = 10;
// A mouse hook that does not count the clicks must not hold the load for ever.
constexpr qint64 kClickAcknowledgeMs = 2000;
constexpr int kClipboardRetryMs = 10;
// Where the target fetches a paste from this program: the longest wait for it to ask (a target
// that does not paste there never asks). Qt and most toolkits give up after five seconds too.
constexpr qint64 kPasteFetchMs = 5000;
constexpr int kStepReturnMs = 100;
constexpr qint64 kScreenResetMs = 1000;

const QString kSheetHooks[3][2] = {
    {QStringLiteral("OnHeaderRow("), QStringLiteral("OnHeaderCell(")},
    {QStringLiteral("OnRow("), QStringLiteral("OnCell(")},
    {QStringLiteral("OnFooterRow("), QStringLiteral("OnFooterCell(")},
};

// The sheets as messages name them.
constexpr const char* kSheetNames[3] = {"header", "main", "footer"};

bool Begins(const QString& upper, const char* word) {
    return upper.startsWith(QLatin1String(word));
}

// The text between a command's opening word and its last character ("PROMPT(Go on)" → "Go on").
QString Inner(const QString& text, qsizetype wordLength) {
    return text.mid(wordLength, std::max<qsizetype>(0, text.size() - wordLength - 1));
}

// A decimal number in the user's notation, or else with a point.
std::optional<double> ReadSeconds(const QString& text, const QLocale& locale) {
    const QString trimmed = text.trimmed();
    if (const auto value = ReadDecimal(trimmed, locale)) {
        return value;
    }
    return ReadDecimal(trimmed, QLocale::c());
}

} // namespace

struct LoadRunner::RunState {
    QString current;
    bool javaTarget = false;
    bool escBaseline = false;
    bool skipEscCheck = false;
    bool browserUsable = false;
    int row = 0;
    int loadRow = 0; // the row's position in this run, from 1
    int sentCol = 0; // the last column of the row whose cell began to go out
    quint32 javaAtCellStart = 0;
    int expectedEvents = 0;
    // The desktop's input events at the cell's start, when the Java monitor counts those.
    std::optional<quint64> sentAtCellStart;
};

LoadRunner::LoadRunner(LoadDocument& load, LoadEnvironment env)
    : load_(load), env_(env),
      waiter_(env.clock, [counters = &env.counters] { return counters->stopRequested(); }),
      sender_(env.desktop, waiter_, &env.counters), windows_(env.desktop, waiter_, env.ui),
      guard_(env.desktop, waiter_) {
    sender_.SetInterruption([this] { return !guard_.CheckIfMoved(); });
}

void LoadRunner::Prepare() {
    guard_.Reset();
    stop_.reset();
    scriptRequired_ = env_.script != nullptr && env_.script->IsRunning();
    stoppedForScript_ = false;
    javaWaits_ = {};
    windows_.ForgetActivated();
    const Delays& delays = load_.delays;
    sender_.SetHoldTimes({delays.keyHold, delays.systemHold});
    sender_.SetLegacyMode(load_.options.legacyKeyMode);
    windows_.SetChangeWindowTimeout(delays.cwTimeout);
    windows_.SetHourglassDelay(delays.hourGlass);
}

bool LoadRunner::ScriptFailed(QString& errorText) const {
    if (!scriptRequired_ || env_.script == nullptr) {
        return false;
    }
    const QString failure = env_.script->FailureText();
    if (!failure.isEmpty()) {
        errorText = failure;
        return true;
    }
    if (!env_.script->IsRunning()) {
        errorText = QStringLiteral("The load's PHP script was stopped during the load.");
        return true;
    }
    return false;
}

qint64 LoadRunner::SecondsToMs(double seconds) {
    const double ms = seconds * 1000.0;
    if (!std::isfinite(ms) || ms <= 0) {
        return 0;
    }
    return ms >= double(std::numeric_limits<qint64>::max() / 2)
               ? std::numeric_limits<qint64>::max() / 2
               : static_cast<qint64>(ms);
}

bool LoadRunner::EscHeld() const {
    if (env_.hooks != nullptr) {
        if (const std::optional<bool> held = env_.hooks->IsKeyHeld(Key::Escape)) {
            return *held;
        }
    }
    return env_.desktop.IsKeyDown(Key::Escape);
}

void LoadRunner::KeepScreenAwake() {
    const qint64 now = env_.clock.NowMs();
    if (now - lastScreenReset_ >= kScreenResetMs) {
        env_.desktop.ResetScreenSaver();
        lastScreenReset_ = now;
    }
}

std::optional<double> LoadRunner::CommandDelay(const QString& name) const {
    const QString upper = name.toUpper();
    for (const Delays::CommandDelay& row : load_.delays.commandDelays) {
        if (!row.name.isEmpty() && row.name.toUpper() == upper) {
            if (row.value.trimmed().isEmpty()) {
                return 0.0;
            }
            return ReadSeconds(row.value, load_.locale());
        }
    }
    return 0.0;
}

std::optional<QPoint> LoadRunner::MousePosition(const QString& text) {
    const qsizetype open = text.indexOf(u'(');
    const qsizetype comma = text.indexOf(u',');
    const qsizetype close = text.indexOf(u')');
    if (open < 0 || comma < open || close < comma) {
        return std::nullopt;
    }
    const auto number = [](QStringView digits) -> std::optional<int> {
        const QStringView t = digits.trimmed();
        if (t.isEmpty()) {
            return std::nullopt;
        }
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (!(t[i].isDigit() && t[i].unicode() < 128) && !(i == 0 && t[i] == u'-')) {
                return std::nullopt;
            }
        }
        bool ok = false;
        const int value = t.toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    };
    const QStringView view(text);
    const auto x = number(view.sliced(open + 1, comma - open - 1));
    const auto y = number(view.sliced(comma + 1, close - comma - 1));
    if (!x || !y) {
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

void LoadRunner::DecideJavaTarget(RunState& state) {
    state.javaTarget = loadControl_ && windows_.IsJavaForeground();
}

LoadResult LoadRunner::RunLoad(int sheet, int firstRow, int lastRow, int firstCol, int lastCol,
                               QString& errorText) {
    RunState state;
    env_.desktop.ResetScreenSaver();
    lastScreenReset_ = env_.clock.NowMs();
    state.escBaseline = EscHeld();
    if (loadControl_) {
        DecideJavaTarget(state);
    }
    env_.counters.ResetCounters();
    const int rows = std::max(0, lastRow - firstRow + 1);
    const int cols = std::max(0, lastCol - firstCol + 1);
    if (env_.ui != nullptr && env_.ui->ProgressVisible()) {
        env_.ui->SetRowTotal(rows);
        env_.ui->SetRowsDone(0);
        env_.ui->SetColumnTotal(cols);
    }
    for (int row = firstRow; row <= lastRow; ++row) {
        if (env_.ui != nullptr) {
            env_.ui->SetColumnsDone(0);
        }
        state.row = row;
        state.loadRow = row - firstRow + 1;
        state.sentCol = 0;
        for (int col = firstCol; col <= lastCol; ++col) {
            const CellOutcome outcome = ProcessCell(sheet, row, col, state, errorText);
            if (outcome != CellOutcome::Next) {
                const bool stopped = outcome == CellOutcome::Stop;
                stop_ = LoadStopPoint{sheet, row, state.sentCol};
                if (rowLog_ != nullptr) {
                    rowLog_->Write(sheet, row,
                                   stopped ? RowLog::Result::Stopped : RowLog::Result::Error,
                                   stopped && errorText.isEmpty()
                                       ? QStringLiteral("Load stopped at user request")
                                       : errorText);
                }
                return stopped ? LoadResult::Stopped : LoadResult::Failed;
            }
            if (env_.ui != nullptr) {
                env_.ui->SetColumnsDone(col - firstCol + 1);
            }
            KeepScreenAwake();
        }
        if (env_.script != nullptr && env_.script->IsRunning()) {
            env_.script->CallScript(kSheetHooks[sheet][0] + QString::number(row) + u')');
        }
        // A log that can no longer be written would leave rows unaccounted for: the load
        // stops before the next row.
        if (rowLog_ != nullptr && !rowLog_->Write(sheet, row, RowLog::Result::Sent) &&
            row < lastRow) {
            errorText = QStringLiteral("The row log %1 cannot be written: %2")
                            .arg(rowLog_->path(), rowLog_->errorString());
            stop_ = LoadStopPoint{sheet, row + 1, 0};
            ++rows_;
            return LoadResult::Failed;
        }
        if (env_.ui != nullptr) {
            env_.ui->SetRowsDone(row - firstRow + 1);
        }
        ++rows_;
    }
    return LoadResult::Completed;
}

LoadRunner::CellOutcome LoadRunner::ProcessCell(int sheet, int row, int col, RunState& state,
                                                QString& errorText) {
    const SheetModel& grid = load_.sheet(sheet);
    const QString raw = grid.GetCells(col, row);
    const QString& commentPrefix = load_.options.cellComment;
    if (!commentPrefix.isEmpty() && raw.startsWith(commentPrefix)) {
        return CellOutcome::Next;
    }

    // The script the load relies on (it checks, fills or answers for cells) has gone wrong:
    // nothing more goes to the target.
    if (ScriptFailed(errorText)) {
        return CellOutcome::Error;
    }
    // Stop check: Esc held now but not at the start, or pressed since (the hook's flag), unless
    // the previous cell typed that Esc itself.
    const bool escChanged = EscHeld() != state.escBaseline;
    if ((escChanged || env_.counters.stopRequested()) && !state.skipEscCheck) {
        return CellOutcome::Stop;
    }
    state.javaAtCellStart = env_.counters.javaEvents();
    state.expectedEvents = 0;
    state.sentAtCellStart = env_.hooks != nullptr && env_.hooks->javaEventUnit() ==
                                                         InputHooks::JavaEventUnit::InputEvents
                                ? env_.desktop.InputEventsSent()
                                : std::nullopt;
    state.skipEscCheck = false;
    env_.counters.ClearStop();

    state.browserUsable = false;
    if (load_.runLoad.useBC) {
        if (env_.browser != nullptr) {
            bool usable = false;
            switch (env_.browser->CheckTarget(usable, errorText)) {
            case BrowserStepResult::Ok:
                break;
            case BrowserStepResult::Stopped:
                return CellOutcome::Stop;
            case BrowserStepResult::Failed:
                return CellOutcome::Error;
            }
            state.browserUsable = usable;
        } else if (load_.runLoad.stopIfNotIE) {
            // Without a browser driver no window is ever a browser.
            const WindowId foreground = env_.desktop.ForegroundWindow();
            QString title;
            for (const WindowInfo& w : env_.desktop.TopLevelWindows()) {
                if (w.id == foreground) {
                    title = w.title;
                }
            }
            errorText =
                QStringLiteral("Load stopped - Internet Explorer is not the active window") +
                u'\n' +
                (foreground == 0
                     ? QStringLiteral("(no window is active)")
                     : QStringLiteral("('") + title.trimmed() + QStringLiteral("' is active)"));
            return CellOutcome::Error;
        }
    }

    if (stepMode_ && env_.ui != nullptr) {
        const WindowId foreground = env_.desktop.ForegroundWindow();
        const StepAnswer answer = env_.ui->AskStep();
        if (answer == StepAnswer::CancelLoad) {
            stepMode_ = false;
            return CellOutcome::Stop;
        }
        if (answer == StepAnswer::RunToEnd) {
            stepMode_ = false;
        }
        if (foreground != 0) {
            env_.desktop.SetForegroundWindow(foreground);
        }
        env_.clock.Sleep(kStepReturnMs);
    }

    if (load_.options.hourGlass && !windows_.WaitWhileHourglass()) {
        return CellOutcome::Stop;
    }
    // Browser control puts its values into the page itself, wherever the focus is.
    if (guard_.enabled() && !state.browserUsable) {
        if (const WindowId target = windows_.activatedWindow(); target != 0) {
            guard_.SetTarget(target);
        }
        if (!guard_.Check()) {
            errorText = guard_.message();
            return CellOutcome::Error;
        }
    }
    if (env_.ui != nullptr) {
        env_.ui->SetCellText(raw);
    }
    state.current = load_.commands.ExpandCommand(raw, load_.commandGroup);
    // A command with nothing for the chosen group sends nothing at all: no Auto Tab either,
    // which would move the target's focus for a step the group does not have.
    const bool emptyCommand =
        state.current.isEmpty() && !raw.isEmpty() && load_.commands.hasCommandName(raw.toUpper());
    if (!emptyCommand) {
        // From here keys may reach the target: the row is no longer untouched.
        state.sentCol = col;
        const CellOutcome outcome = Act(sheet, col, state, errorText);
        if (outcome != CellOutcome::Next) {
            return outcome;
        }
        // The focus left the target between two keys: the rest of the cell was not sent.
        if (guard_.tripped()) {
            errorText = guard_.message();
            return CellOutcome::Error;
        }
    }

    if (!state.current.isEmpty()) {
        const std::optional<double> extra = CommandDelay(raw);
        if (!extra) {
            errorText = QStringLiteral("The extra delay of the command '%1' is not a number.")
                            .arg(raw.trimmed());
            return CellOutcome::Error;
        }
        Wait(SecondsToMs(load_.delays.cellDelay + *extra));
    }
    if (state.javaTarget) {
        // The monitor's units: the input events the desktop sent for the cell where it counts
        // those, else the notation's figures.
        const std::optional<quint64> sent =
            state.sentAtCellStart ? env_.desktop.InputEventsSent() : std::nullopt;
        const quint64 expected =
            sent ? *sent - *state.sentAtCellStart : quint64(std::max(0, state.expectedEvents));
        if (AwaitJavaQuiet(state.javaAtCellStart + quint32(expected), kJavaQuietMs)) {
            ++javaWaits_.onCount;
            if (sent) {
                AwaitJavaHandled();
            }
        } else if (!waiter_.StopRequested()) {
            ++javaWaits_.onQuiet;
        }
    }
    if (env_.script != nullptr && env_.script->IsRunning()) {
        env_.script->CallScript(kSheetHooks[sheet][1] + QString::number(col) + u',' +
                                QString::number(row) + u')');
    }
    return CellOutcome::Next;
}

bool LoadRunner::IsBrowserCommand(const QString& upper) {
    return Begins(upper, "GOURL(") || Begins(upper, "GOBACK") || Begins(upper, "GOFORWARD") ||
           Begins(upper, "GOHOME") || Begins(upper, "QUIT") || Begins(upper, "*LOV(") ||
           upper == QLatin1String("*ML") || upper == QLatin1String("*CLEAR");
}

LoadRunner::CellOutcome LoadRunner::Act(int sheet, int col, RunState& state, QString& errorText) {
    const QString& text = state.current;
    const QString upper = text.toUpper();
    const bool browser = state.browserUsable && env_.browser != nullptr;
    const auto fromBrowser = [&](BrowserStepResult r) {
        return r == BrowserStepResult::Ok        ? CellOutcome::Next
               : r == BrowserStepResult::Stopped ? CellOutcome::Stop
                                                 : CellOutcome::Error;
    };

    if (Begins(upper, "WAITONBUSY(") && load_.runLoad.useBC) {
        // A switch of the load's own: never typed, whatever window is in front.
        if (env_.browser != nullptr) {
            env_.browser->SwitchWaiting(text);
        }
        return CellOutcome::Next;
    }
    // With no browser page in front a Browser Control load goes on as a keystroke load, but a
    // cell that works on the browser is not data: typed, it would put a command into whatever
    // window is in front (an address bar, a form) while the report says it was done.
    if (load_.runLoad.useBC && !browser && IsBrowserCommand(upper)) {
        errorText = QStringLiteral("The cell '%1' (%2 sheet, column %3, row %4) is a Browser "
                                   "Control command, but no browser page is in front to carry "
                                   "it out.")
                        .arg(text, QLatin1String(kSheetNames[sheet]), QString::number(col),
                             QString::number(state.row));
        return CellOutcome::Error;
    }
    if (Begins(upper, "*SL")) {
        if (text.size() > 3) {
            const QString seconds = text.size() > 5 && text[3] == u'(' && text.endsWith(u')')
                                        ? text.mid(4, text.size() - 5)
                                        : text.mid(3);
            if (const auto value = ReadSeconds(seconds, load_.locale())) {
                Wait(SecondsToMs(*value));
            }
        }
        return CellOutcome::Next;
    }
    if (Begins(upper, "*CW")) {
        const QString spec = Begins(upper, "*CW(") ? Inner(text, 4) : text.mid(3);
        if (browser && load_.runLoad.ieOnly) {
            return fromBrowser(env_.browser->ChangeWindow(spec, errorText));
        }
        if (!windows_.ActivateTargetWindow(spec, false)) {
            if (waiter_.StopRequested()) {
                return CellOutcome::Stop;
            }
            errorText = QStringLiteral("Unable to find window '") + spec + u'\'';
            return CellOutcome::Error;
        }
        Wait(SecondsToMs(load_.delays.formDelay));
        if (loadControl_) {
            DecideJavaTarget(state);
            if (env_.hooks != nullptr) {
                if (state.javaTarget) {
                    env_.hooks->Start(InputHooks::Hook::JavaMonitor);
                } else {
                    env_.hooks->Stop(InputHooks::Hook::JavaMonitor);
                }
            }
            windows_.LockMouse(state.javaTarget);
        }
        return CellOutcome::Next;
    }
    if (Begins(upper, "GOURL(") && browser) {
        return fromBrowser(env_.browser->Navigate(text, errorText));
    }
    if (Begins(upper, "PHP(")) {
        if (env_.script != nullptr && env_.script->IsRunning()) {
            // The cell's text is the whole event: a message end in it would end the event early.
            env_.script->CallScript(
                ScriptTextEscape::Encode(Inner(text, 4), ScriptTextEscape::kAlone));
            return ScriptFailed(errorText) ? CellOutcome::Error : CellOutcome::Next;
        }
        stoppedForScript_ = true;
        // Typing the call into the target would put a script's name in the user's data; the
        // load cannot do what the cell asks, so it stops there.
        errorText = QStringLiteral("The cell '%1' (%2 sheet, column %3, row %4) calls the script, "
                                   "but no script is running.")
                        .arg(text, QLatin1String(kSheetNames[sheet]), QString::number(col),
                             QString::number(state.row));
        return CellOutcome::Error;
    }
    if (browser) {
        if (Begins(upper, "GOBACK")) {
            return fromBrowser(env_.browser->GoBack(errorText));
        }
        if (Begins(upper, "GOFORWARD")) {
            return fromBrowser(env_.browser->GoForward(errorText));
        }
        if (Begins(upper, "GOHOME")) {
            return fromBrowser(env_.browser->GoHome(errorText));
        }
        if (Begins(upper, "QUIT")) {
            return fromBrowser(env_.browser->Quit(errorText));
        }
    }
    if (Begins(upper, "PROMPT(")) {
        const WindowId foreground = env_.desktop.ForegroundWindow();
        if (env_.ui != nullptr) {
            env_.ui->ShowPrompt(Inner(text, 7));
        }
        if (foreground != 0) {
            env_.desktop.SetForegroundWindow(foreground);
        }
        Wait(SecondsToMs(load_.delays.formDelay));
        return CellOutcome::Next;
    }
    if (Begins(upper, "*LOV(") && browser) {
        return fromBrowser(env_.browser->PickListValue(Inner(text, 5), errorText));
    }
    if (upper == QLatin1String("*ML") && browser) {
        return fromBrowser(env_.browser->Click({sheet, state.row, col, state.loadRow}, errorText));
    }
    if (Begins(upper, "*ML(") || Begins(upper, "*MR(") || Begins(upper, "*DL(")) {
        return Click(text, state, errorText);
    }
    return SendData(sheet, col, state, errorText);
}

LoadRunner::CellOutcome LoadRunner::Click(const QString& text, RunState& state,
                                          QString& errorText) {
    const std::optional<QPoint> at = MousePosition(text);
    if (!at) {
        errorText = QStringLiteral("The mouse command '%1' does not give its position as two "
                                   "whole numbers, as in *ML(100,200).")
                        .arg(text);
        return CellOutcome::Error;
    }
    const QString word = text.left(3).toUpper();
    const bool right = word == QLatin1String("*MR");
    const bool twice = word == QLatin1String("*DL");
    const MouseButton button = right ? MouseButton::Right : MouseButton::Left;
    quint32 awaited = 0;
    if (state.javaTarget) {
        windows_.LockMouse(false);
        awaited = env_.counters.mouseEvents() + (twice ? 4 : 2);
    }
    Desktop& desktop = env_.desktop;
    desktop.MovePointer(*at);
    const bool hideProgress = word == QLatin1String("*ML") && env_.ui != nullptr &&
                              env_.ui->ProgressVisible() && env_.ui->ProgressCovers(*at);
    if (hideProgress) {
        env_.ui->SetProgressHiddenForClick(true);
    }
    for (int click = 0; click < (twice ? 2 : 1); ++click) {
        desktop.PointerButton(button, true);
        desktop.PointerButton(button, false);
    }
    if (hideProgress) {
        env_.ui->SetProgressHiddenForClick(false);
    }
    if (state.javaTarget) {
        windows_.LockMouse(true);
        state.expectedEvents += twice ? 27 : right ? 10 : 11;
        const HookCounters& counters = env_.counters;
        waiter_.WaitUntil([&] { return counters.mouseEvents() >= awaited; }, kClickAcknowledgeMs);
    }
    Wait(load_.delays.keyHold);
    return CellOutcome::Next;
}

LoadRunner::CellOutcome LoadRunner::SendData(int sheet, int col, RunState& state,
                                             QString& errorText) {
    QString text = state.current;
    bool alternative = false;
    if (text.startsWith(u'\\')) {
        text.remove(0, 1);
        alternative = !text.startsWith(u'\\');
    }
    const OptionsRec& options = load_.options;
    const bool keystrokes = options.pasteLoad == alternative;
    if (keystrokes) {
        const SendKeysResult sent = sender_.SendKeys(text, loadControl_);
        state.expectedEvents += sent.events;
        state.skipEscCheck = state.skipEscCheck || sent.pressedEsc;
        if (!sent.failure.isEmpty()) {
            errorText = sent.failure;
            return CellOutcome::Error;
        }
        return CellOutcome::Next;
    }

    QString value = text;
    if (options.autoTab && value.startsWith(u'&')) {
        value.remove(0, 1);
    }
    if (state.browserUsable && env_.browser != nullptr) {
        const bool skip = value.isEmpty() && load_.runLoad.skipBlank;
        if (!skip) {
            const QString sent = value.toUpper() == QLatin1String("*CLEAR") ? QString() : value;
            switch (
                env_.browser->SetValue({sheet, state.row, col, state.loadRow}, sent, errorText)) {
            case BrowserStepResult::Ok:
                Wait(SecondsToMs(load_.delays.dataDelay));
                break;
            case BrowserStepResult::Stopped:
                return CellOutcome::Stop;
            case BrowserStepResult::Failed:
                if (errorText.isEmpty()) {
                    errorText =
                        QStringLiteral("Failed to set the data value in Internet Explorer.");
                }
                return CellOutcome::Error;
            }
        }
    } else if (!value.isEmpty()) {
        if (!Paste(value, state, errorText)) {
            return CellOutcome::Next; // stopped before the clipboard held the value
        }
        if (!errorText.isEmpty()) {
            return CellOutcome::Error;
        }
        Wait(SecondsToMs(load_.delays.dataDelay));
    }

    if (options.autoTab && !text.startsWith(u'&')) {
        const SendKeysResult sent = sender_.SendKeys(u"{TAB}", loadControl_);
        state.expectedEvents += sent.events;
        if (!sent.failure.isEmpty()) {
            errorText = sent.failure;
            return CellOutcome::Error;
        }
        const std::optional<double> extra = CommandDelay(QStringLiteral("TAB"));
        if (!extra) {
            errorText = QStringLiteral("The extra delay of the command 'TAB' is not a number.");
            return CellOutcome::Error;
        }
        Wait(SecondsToMs(*extra));
    }
    return CellOutcome::Next;
}

bool LoadRunner::Paste(const QString& value, RunState& state, QString& failure) {
    // Load Control announces the text and renders it on request. So does a clipboard whose
    // pastes this program serves: changing it for the next cell before the target has fetched
    // this one would paste the wrong text.
    const bool served = env_.clipboard.OwnerServesPastes();
    bool announced = false;
    if (loadControl_ || served) {
        announced = paste_.Announce(env_.clipboard, value);
    }
    // Without Load Control, and when the announcement failed (the paste keys would otherwise
    // paste whatever the clipboard held before), the text goes on the clipboard now.
    if (!announced) {
        while (!env_.clipboard.SetText(value)) {
            if (waiter_.StopRequested()) {
                return false;
            }
            Wait(kClipboardRetryMs);
        }
    }
    const QString keys =
        load_.options.pasteCtrlV ? QStringLiteral("^v") : QStringLiteral("+{INSERT}");
    const SendKeysResult sent = sender_.SendKeys(keys, loadControl_);
    state.expectedEvents += sent.events;
    if (!sent.failure.isEmpty()) {
        failure = sent.failure;
        return true;
    }
    // Without the paste keys the target never asks for the text.
    if (announced && !guard_.tripped()) {
        waiter_.WaitUntil([this] { return !paste_.isPending(); },
                          loadControl_ ? -1 : kPasteFetchMs);
    }
    return true;
}

// A monitor that counts input events sees them delivered, not handled: Java handles them on
// threads of its own, and Swing moves the focus on Tab only when it gets there, while keys
// delivered meanwhile still go to the old field. So the next cell waits until the program's
// input threads have been seen waiting for a few milliseconds on end (between two events, or
// while it waits for the display to answer, a thread waits for an instant too), at most for
// the quiet time; where the desktop cannot tell, a short settling time stands in.
void LoadRunner::AwaitJavaHandled() {
    WindowId window = windows_.activatedWindow();
    if (window == 0) {
        window = env_.desktop.ForegroundWindow();
    }
    env_.desktop.MarkJavaInput(window);
    std::optional<qint64> idleSince;
    bool known = true;
    waiter_.WaitUntil(
        [&] {
            const std::optional<bool> handled = env_.desktop.JavaInputHandled(window);
            known = handled.has_value();
            if (!handled.value_or(false)) {
                idleSince.reset();
            } else if (!idleSince) {
                idleSince = env_.clock.NowMs();
            }
            return !known || (idleSince && env_.clock.NowMs() - *idleSince >= kJavaIdleMs);
        },
        kJavaQuietMs);
    if (!known) {
        Wait(kJavaSettleMs);
    }
}

bool LoadRunner::AwaitJavaQuiet(std::optional<quint32> target, qint64 quietMs) {
    const HookCounters& counters = env_.counters;
    quint32 seen = counters.javaEvents();
    qint64 lastEvent = env_.clock.NowMs();
    bool counted = false;
    waiter_.WaitUntil([&] {
        const quint32 now = counters.javaEvents();
        if (target && now >= *target) {
            counted = true;
            return true;
        }
        if (now != seen) {
            seen = now;
            lastEvent = env_.clock.NowMs();
        }
        return env_.clock.NowMs() - lastEvent >= quietMs;
    });
    return counted;
}

} // namespace qv

#include "script/ScriptHost.h"

#include "platform/HookCounters.h"
#include "platform/RunFiles.h"
#include "platform/ScriptProcess.h"
#include "script/ScriptChannel.h"
#include "script/ScriptProtocol.h"
#include "script/TPHPHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>

namespace qv {

namespace {

const QString kMissingPhp =
    QStringLiteral("Unable to find the PHP executable. Is the PHP scripting option installed?");
const QString kUnwritableScript =
    QStringLiteral("Unable to write the file named below - the script will not start. Ensure you "
                   "can write to the PHP directory and to this file then start this script.");
const QString kNoProcess = QStringLiteral("Unable to create PHP script process.");
const QString kTerminated = QStringLiteral("PHP script has unexpectedly terminated!");

const QString kTemporaryScript = QStringLiteral("PHP/qvtempfile.php");
const QString kTemporaryStem = QStringLiteral("qvtempfile");
const QString kTemporarySuffix = QStringLiteral("php");
const QString kTnsNames = QStringLiteral("PHP/tnsnames.ora");

constexpr int kPipeCheckMs = 50;
// Stop shows the waiting window only for a script that has not ended this long after "EXIT",
// so that an ordinary stop does not flash it.
constexpr int kExitGraceMs = 150;
// After php has ended, how long a program it started may keep its output open before what is
// still unread is given up.
constexpr int kOutputEndGraceMs = 250;
// Messages served in one go before other events get their turn.
constexpr int kDrainBatch = 64;
// The error output of one check: lines shown at most, and the longest line.
constexpr int kMaxErrorLinesPerCheck = 200;
constexpr qsizetype kMaxErrorLineBytes = 16 * 1024;
// How much of a message that is no command is shown.
constexpr qsizetype kStrayShownChars = 200;
// How many such messages of one run are shown.
constexpr int kStrayShownMessages = 20;
// What the script said last (its error output and stray messages), kept for the text of a
// failure: lines, and the longest line.
constexpr qsizetype kRecentLines = 8;
constexpr qsizetype kRecentLineChars = 400;

// The options that keep php's standard output for the conversation alone: its own messages go
// to standard error, as plain text, and nothing is held back in an output buffer.
const QStringList kPhpOptions = {
    QStringLiteral("-d"), QStringLiteral("display_errors=stderr"),
    QStringLiteral("-d"), QStringLiteral("display_startup_errors=1"),
    QStringLiteral("-d"), QStringLiteral("html_errors=0"),
    QStringLiteral("-d"), QStringLiteral("log_errors=0"),
    QStringLiteral("-d"), QStringLiteral("output_buffering=0"),
    QStringLiteral("-d"), QStringLiteral("implicit_flush=1"),
};

// The editor's text as php gets it: UTF-8, each line ended by CR LF. No byte-order mark: php
// takes one as output before the script, which makes declare(strict_types=1) and namespace
// fatal errors.
bool SaveScriptFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray bytes;
    if (!text.isEmpty()) {
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        QStringList lines = text.split(lineBreak);
        if (lines.size() > 1 && lines.last().isEmpty()) {
            lines.removeLast(); // a final line break ends the last line, it starts none
        }
        for (const QString& line : lines) {
            bytes += line.toUtf8();
            bytes += "\r\n";
        }
    }
    return file.write(bytes) == bytes.size() && file.commit();
}

// Restores a flag when the scope ends.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

class ScriptHost::Impl final : public ScriptChannel {
public:
    Impl(ScriptHost& host, LoadDocument& load, AppPaths paths)
        : q(host), paths_(std::move(paths)),
          protocol_(load, *this, paths_.programFolder(), paths_.userDataFolder()) {
        pipeCheck_.setInterval(kPipeCheckMs);
        QObject::connect(&pipeCheck_, &QTimer::timeout, &q, [this] { CheckProcess(); });
    }

    ~Impl() override {
        running_ = false;
        awaiting_ = false;
        pipeCheck_.stop();
        if (reader_) {
            reader_->Shutdown();
        }
        if (process_) {
            process_->disconnect(&q);
            process_->kill();
            process_->waitForFinished(1000);
        }
        RemoveScriptFile();
    }

    // --- ScriptChannel --------------------------------------------------------------------

    void Reply(const QString& text) override { Send(text); }
    void Done() override {
        // The "DONE" of a call whose wait was given up (Esc, a time-out) ends nothing now.
        if (abandonedCalls_ > 0) {
            --abandonedCalls_;
        } else {
            awaiting_ = false;
        }
    }
    bool DebugEcho() const override { return debugEcho_; }
    void SetDebugEcho(bool on) override { debugEcho_ = on; }
    void CancelMacro(const QString& reason) override {
        macroCancelled_ = true;
        cancelReason_ = reason.trimmed();
    }
    void Hourglass(bool on) override { emit q.hourglass(on); }
    void ErrorLine(const QString& text) override {
        Remember(text);
        emit q.errorLine(text);
    }
    void ScriptTabLine(const QString& text) override { emit q.scriptTabLine(text); }
    void InfoLine(const QString& text) override { emit q.infoLine(text); }
    void ClearInfo() override { emit q.infoCleared(); }
    void ClearErrors() override { emit q.errorsCleared(); }
    void UnknownMessage(const QString& text) override {
        // A script that floods its output with them is shown the first, then one line.
        if (++strayShown_ > kStrayShownMessages) {
            if (strayShown_ == kStrayShownMessages + 1) {
                emit q.errorLine(
                    QStringLiteral("(more messages of the script that are no command not shown)"));
            }
            return;
        }
        // Stray output is often the only word of why a script goes wrong: shown, not dropped.
        const QString shown = text.size() > kStrayShownChars
                                  ? text.first(kStrayShownChars) + QStringLiteral("…")
                                  : text;
        const QString line = QStringLiteral("The script wrote: ") + shown;
        Remember(line);
        emit q.errorLine(line);
    }
    bool IsRunning() const override { return running_; }

    // --- Paths ----------------------------------------------------------------------------

    QString PhpProgram() const {
        if (!phpProgram_.isEmpty()) {
            if (phpProgram_.contains(u'/')) {
                return QFileInfo::exists(phpProgram_) ? phpProgram_ : QString();
            }
            return QStandardPaths::findExecutable(phpProgram_);
        }
        const QString bundled = paths_.programFolder() + QStringLiteral("PHP/php");
        if (QFileInfo(bundled).isFile()) {
            return bundled;
        }
        return QStandardPaths::findExecutable(QStringLiteral("php"));
    }

    QString WorkingFolder() const {
        const QString bundled = paths_.programFolder() + QStringLiteral("PHP");
        if (QFileInfo(bundled).isDir()) {
            return bundled;
        }
        return paths_.userDataFolder() + QStringLiteral("PHP");
    }

    QString ScriptFolder() const {
        return QFileInfo(paths_.installationFileToWrite(kTemporaryScript)).absolutePath();
    }

    // The environment php starts with: the program's own, with the Oracle client pointed at the
    // aliases file the connection dialog writes, unless the user points it elsewhere.
    QProcessEnvironment PhpEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (environment.value(QStringLiteral("TNS_ADMIN")).isEmpty()) {
            environment.insert(QStringLiteral("TNS_ADMIN"),
                               QFileInfo(paths_.installationFileToRead(kTnsNames)).absolutePath());
        }
        return environment;
    }

    // --- Start and stop -------------------------------------------------------------------

    bool Start(const QString& scriptText) {
        if (running_ || stopping_) {
            return running_;
        }
        const QString php = PhpProgram();
        if (php.isEmpty()) {
            emit q.startFailed(kMissingPhp);
            return false;
        }
        debugEcho_ = false;
        failure_.clear();
        recentLines_.clear();
        strayShown_ = 0;
        abandonedCalls_ = 0;
        emit q.hourglass(true);

        QString error;
        // The script's place first: making it may make the program folder's PHP folder.
        const QString scriptFolder = ScriptFolder();
        const QString folder = WorkingFolder();
        QDir().mkpath(folder);
        // Files of runs that ended without removing theirs (killed, crashed).
        RunFiles::RemoveStale(scriptFolder, kTemporaryStem, kTemporarySuffix);
        const std::optional<QString> script =
            RunFiles::Create(scriptFolder, kTemporaryStem, kTemporarySuffix);
        if (!script || !SaveScriptFile(*script, scriptText)) {
            if (script) {
                QFile::remove(*script);
            }
            error = kUnwritableScript + QStringLiteral("\n\n") +
                    QDir::toNativeSeparators(scriptFolder + u'/' + kTemporaryStem + u'.' +
                                             kTemporarySuffix);
        }

        std::unique_ptr<ScriptProcess> process;
        if (error.isEmpty()) {
            scriptPath_ = *script;
            process = std::make_unique<ScriptProcess>();
            process->setProgram(php);
            process->setArguments(kPhpOptions + QStringList{QStringLiteral("-f"), scriptPath_});
            process->setWorkingDirectory(folder);
            process->setProcessEnvironment(PhpEnvironment());
            QString problem;
            if (!process->StartWithOutputPipe(problem)) {
                error = kNoProcess;
                emit q.errorLine(problem);
                process.reset();
                RemoveScriptFile();
            }
        }
        if (!error.isEmpty()) {
            emit q.hourglass(false);
            emit q.startFailed(error);
            return false;
        }

        process_ = std::move(process);
        const int outputPipe = process_->TakeOutputPipe();
        QObject::connect(process_.get(), &QProcess::finished, &q, [this] { CheckProcess(); });
        stderrPending_.clear();
        emit q.errorsCleared();
        emit q.infoCleared();
        // The reader is joined before the host goes, and a queued call for a host that has gone
        // is dropped, so the host may be named from the reader thread.
        ScriptHost* host = &q;
        reader_ = std::make_unique<TPHPHandler>(outputPipe, [host] {
            QMetaObject::invokeMethod(
                host, [host] { host->d->DrainMessages(); }, Qt::QueuedConnection);
        });
        reader_->start();
        running_ = true;
        awaiting_ = false;
        pipeCheck_.start();
        emit q.started();
        emit q.hourglass(false);
        return true;
    }

    void Stop(const QString& report) {
        if (!running_) {
            return;
        }
        running_ = false;
        awaiting_ = false;
        pipeCheck_.stop();
        Write(QStringLiteral("EXIT"));
        const FlagScope stopping(stopping_);
        if (process_->state() != QProcess::NotRunning) {
            // End of input too: a script that reads past "EXIT" sees the end of its input.
            process_->closeWriteChannel();
            if (!WaitForExit(kExitGraceMs)) {
                emit q.waitingForExit();
                WaitForExit(-1);
                emit q.exitWaitOver();
            }
        }
        ReadErrors(true);
        if (reader_) {
            reader_->Shutdown();
            // Text the script printed without ending it as a message: often php's own words
            // of why it could not run.
            if (const QByteArray rest = reader_->Unfinished(); !rest.trimmed().isEmpty()) {
                UnknownMessage(QString::fromUtf8(rest.trimmed()));
            }
            reader_.reset();
        }
        if (!report.isEmpty() && failure_.isEmpty()) {
            failure_ = EndedText();
        }
        // Stop may run inside one of the process's own signals: let it go once that returns.
        process_->disconnect(&q);
        process_.release()->deleteLater();
        RemoveScriptFile();
        emit q.stopped(report);
    }

    void RemoveScriptFile() {
        if (!scriptPath_.isEmpty()) {
            QFile::remove(scriptPath_);
        }
    }

    // The failure of a script that ended by itself, with what it said last.
    QString EndedText() const {
        QString text = process_->exitStatus() == QProcess::CrashExit
                           ? QStringLiteral("The PHP script ended unexpectedly: it crashed or "
                                            "was killed.")
                           : QStringLiteral("The PHP script ended unexpectedly (exit status %1).")
                                 .arg(process_->exitCode());
        return text + RecentWords();
    }

    // What the script said last, for the text of a failure.
    QString RecentWords() const {
        return recentLines_.isEmpty() ? QString()
                                      : QStringLiteral("\nIt said:\n") + recentLines_.join(u'\n');
    }

    void Remember(const QString& line) {
        recentLines_.append(line.size() > kRecentLineChars
                                ? line.first(kRecentLineChars) + QStringLiteral("…")
                                : line);
        if (recentLines_.size() > kRecentLines) {
            recentLines_.removeFirst();
        }
    }

    void Fail(const QString& text) {
        if (failure_.isEmpty()) {
            failure_ = text;
        }
        AbandonCall();
    }

    void AbandonCall() {
        if (awaiting_) {
            ++abandonedCalls_;
            awaiting_ = false;
        }
    }

    void ForceStop() {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->kill();
        }
    }

    // Waits (serving events) until php has ended; `ms` < 0 without limit.
    bool WaitForExit(int ms) {
        if (process_->state() == QProcess::NotRunning) {
            return true;
        }
        QEventLoop loop;
        QObject::connect(process_.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer limit;
        if (ms >= 0) {
            limit.setSingleShot(true);
            QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(ms);
        }
        loop.exec();
        return process_->state() == QProcess::NotRunning;
    }

    // tmrPHPPipeCheck: the error output, and whether php still runs.
    void CheckProcess() {
        if (!running_ || !process_) {
            return;
        }
        ReadErrors(false);
        if (process_->state() != QProcess::NotRunning) {
            return;
        }
        // Serve what the script wrote before it ended (its last ERR or MSG lines) when nothing
        // else is being served just now.
        if (reader_ && !dispatching_) {
            reader_->WaitForEnd(kOutputEndGraceMs);
            while (running_ && reader_ && !reader_->Finished()) {
                if (!DispatchNext()) {
                    break;
                }
            }
        }
        Stop(kTerminated);
    }

    // --- Messages -------------------------------------------------------------------------

    void Send(const QString& text) {
        // A script that failed gets nothing more: not the reply to the question that made it
        // fail, not another event.
        if (running_ && failure_.isEmpty()) {
            Write(text);
        }
    }

    void Write(const QString& text) {
        if (!process_ || process_->state() != QProcess::Running) {
            return;
        }
        QByteArray bytes = text.toUtf8();
        bytes.append('\x1C');
        process_->write(bytes);
        if (debugEcho_) {
            emit q.scriptTabLine(QStringLiteral("SEND: ") + text);
        }
        // Hand the bytes to the pipe now rather than on the next pass of the event loop: an
        // event call waits for the script's answer to exactly these bytes. (This may notice
        // that php has ended and stop the script, so nothing of it is used afterwards.)
        process_->waitForBytesWritten(0);
    }

    void CallScript(const QString& call) {
        if (!running_ || awaiting_ || !failure_.isEmpty()) {
            return;
        }
        if (stopSource_ != nullptr && stopSource_->terminating()) {
            return; // the program is ending: no call waits for the script now
        }
        // Esc ends the wait only when pressed during it: a load stopped by Esc still tells the
        // script it has ended.
        const bool stopAtStart = stopSource_ != nullptr && stopSource_->stopRequested();
        awaiting_ = true;
        silence_.start();
        Send(call);
        // The script's commands arrive as posted events from the reader, its "DONE" among
        // them; a stop, php's end and the pipe check (every 50 ms while it runs) are events too,
        // so waiting for the next event never misses the end of the wait.
        while (awaiting_ && running_) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (!awaiting_ || !running_) {
                break;
            }
            if (stopSource_ != nullptr &&
                (stopSource_->terminating() || (!stopAtStart && stopSource_->stopRequested()))) {
                AbandonCall();
            } else if (answerTimeoutMs_ > 0 && silence_.elapsed() >= answerTimeoutMs_) {
                Fail(SilenceText(call));
            }
        }
        awaiting_ = false;
        emit q.hourglass(false);
    }

    QString SilenceText(const QString& call) const {
        QString text = QStringLiteral("The PHP script did not answer the event '%1' within %2 "
                                      "seconds.")
                           .arg(call.left(kStrayShownChars))
                           .arg((answerTimeoutMs_ + 999) / 1000);
        const QByteArray unfinished = reader_ ? reader_->Unfinished() : QByteArray();
        if (!unfinished.trimmed().isEmpty()) {
            text += QStringLiteral("\nIt wrote, without ending the message: ") +
                    QString::fromUtf8(unfinished.left(kStrayShownChars));
        }
        return text + RecentWords();
    }

    // Serves one queued message; false when none was queued.
    bool DispatchNext() {
        std::optional<ScriptMessageSplitter::Piece> piece = reader_->Take();
        if (!piece) {
            return false;
        }
        const FlagScope busy(dispatching_);
        silence_.start();
        if (piece->oversized) {
            protocol_.RefuseOversized(piece->bytes);
        } else {
            protocol_.Dispatch(piece->bytes);
        }
        return true;
    }

    void DrainMessages() {
        // One message at a time: a command's dialog serves events, and the next message waits
        // until that command is done.
        if (dispatching_) {
            return;
        }
        for (int i = 0; i < kDrainBatch; ++i) {
            if (!running_ || !reader_ || !DispatchNext()) {
                return;
            }
        }
        ScriptHost* host = &q;
        QMetaObject::invokeMethod(
            host, [host] { host->d->DrainMessages(); }, Qt::QueuedConnection);
    }

    // What php wrote to its standard error: lines ended by the byte 1C or by a line feed (php's
    // own warnings and errors end with one).
    void ReadErrors(bool final) {
        if (!process_) {
            return;
        }
        stderrPending_ += process_->readAllStandardError();
        int shown = 0;
        int hidden = 0;
        const auto emitLine = [&](QByteArrayView bytes) {
            if (bytes.endsWith('\r')) {
                bytes.chop(1);
            }
            if (bytes.trimmed().isEmpty()) {
                return;
            }
            if (shown < kMaxErrorLinesPerCheck) {
                ++shown;
                // php names the file it runs: the user knows it by its shared name.
                const QString line = RunFiles::WithSharedName(
                    QString::fromUtf8(bytes.first(std::min(bytes.size(), kMaxErrorLineBytes))),
                    kTemporaryStem, kTemporarySuffix);
                Remember(line);
                emit q.errorLine(line);
            } else {
                ++hidden;
            }
        };
        qsizetype start = 0;
        for (qsizetype i = 0; i < stderrPending_.size(); ++i) {
            const char c = stderrPending_[i];
            if (c == '\x1C' || c == '\n') {
                emitLine(QByteArrayView(stderrPending_).sliced(start, i - start));
                start = i + 1;
            }
        }
        stderrPending_.remove(0, start);
        if (final || stderrPending_.size() > kMaxErrorLineBytes) {
            emitLine(stderrPending_);
            stderrPending_.clear();
        }
        if (hidden > 0) {
            emit q.errorLine(
                QStringLiteral("(%1 more lines of the script's error output not shown)")
                    .arg(hidden));
        }
    }

    ScriptHost& q;
    AppPaths paths_;
    ScriptProtocol protocol_;
    QString phpProgram_;
    std::unique_ptr<ScriptProcess> process_;
    std::unique_ptr<TPHPHandler> reader_;
    QString scriptPath_;
    const HookCounters* stopSource_ = nullptr;
    int answerTimeoutMs_ = 0;
    // Time since the script's last message, while a call waits.
    QElapsedTimer silence_;
    // Calls whose wait was given up and whose "DONE" is still to come.
    int abandonedCalls_ = 0;
    QString failure_;
    QStringList recentLines_;
    QString cancelReason_;
    int strayShown_ = 0;
    QTimer pipeCheck_;
    QByteArray stderrPending_;
    bool running_ = false;
    bool awaiting_ = false;
    bool stopping_ = false;
    bool dispatching_ = false;
    bool debugEcho_ = false;
    bool macroCancelled_ = false;
};

ScriptHost::ScriptHost(LoadDocument& load, AppPaths paths, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(*this, load, std::move(paths))) {}

ScriptHost::~ScriptHost() = default;

void ScriptHost::SetSurface(ScriptSurface* surface) {
    d->protocol_.peers.surface = surface;
}

void ScriptHost::SetScopeAsker(LoadScopeAsker* asker) {
    d->protocol_.peers.scopeAsker = asker;
}

void ScriptHost::SetBrowser(BrowserDriver* driver, BrowserState* state) {
    d->protocol_.peers.browser = driver;
    d->protocol_.peers.browserState = state;
}

void ScriptHost::SetDesktop(Desktop* desktop) {
    d->protocol_.peers.desktop = desktop;
}

void ScriptHost::SetPhpProgram(const QString& program) {
    d->phpProgram_ = program;
}

QString ScriptHost::PhpProgram() const {
    return d->PhpProgram();
}

QString ScriptHost::WorkingFolder() const {
    return d->WorkingFolder();
}

QString ScriptHost::TemporaryScriptPath() const {
    return d->scriptPath_;
}

void ScriptHost::SetStopSource(const HookCounters* counters) {
    d->stopSource_ = counters;
}

void ScriptHost::SetAnswerTimeout(int ms) {
    d->answerTimeoutMs_ = std::max(ms, 0);
}

void ScriptHost::Fail(const QString& text) {
    d->Fail(text);
}

QString ScriptHost::FailureText() const {
    return d->failure_;
}

QString ScriptHost::MacroCancelReason() const {
    return d->cancelReason_;
}

bool ScriptHost::Start(const QString& scriptText) {
    return d->Start(scriptText);
}

void ScriptHost::Stop() {
    d->Stop(QString());
}

bool ScriptHost::Restart(const QString& scriptText) {
    d->Stop(QString());
    return d->Start(scriptText);
}

void ScriptHost::ForceStop() {
    d->ForceStop();
}

void ScriptHost::Send(const QString& text) {
    d->Send(text);
}

bool ScriptHost::IsRunning() const {
    return d->running_;
}

void ScriptHost::CallScript(const QString& call) {
    d->CallScript(call);
}

bool ScriptHost::MacroCancelled() const {
    return d->macroCancelled_;
}

void ScriptHost::ClearMacroCancel() {
    d->macroCancelled_ = false;
    d->cancelReason_.clear();
}

bool ScriptHost::IsAwaitingReply() const {
    return d->awaiting_;
}

bool ScriptHost::IsProcessAlive() const {
    return d->process_ && d->process_->state() != QProcess::NotRunning;
}

qint64 ScriptHost::ProcessId() const {
    return d->process_ ? d->process_->processId() : 0;
}

bool ScriptHost::DebugEcho() const {
    return d->debugEcho_;
}

bool ScriptHost::StartsWithPhpTag(const QString& scriptText) {
    qsizetype i = 0;
    while (i < scriptText.size() && scriptText[i].unicode() <= 32) {
        ++i;
    }
    return QStringView(scriptText).sliced(i).startsWith(u"<?php", Qt::CaseInsensitive);
}

} // namespace qv

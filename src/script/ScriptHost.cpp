#include "script/ScriptHost.h"

#include "script/ScriptChannel.h"
#include "script/ScriptProtocol.h"
#include "script/TPHPHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

namespace {

const QString kMissingPhp =
    QStringLiteral("Unable to find the PHP executable. Is the PHP scripting option installed?");
const QString kNoStdoutPipe =
    QStringLiteral("Unable to create stdout pipe, the Script will not start.");
const QString kUnwritableScript =
    QStringLiteral("Unable to write the file named below - the script will not start. Ensure you "
                   "can write to the PHP directory and to this file then start this script.");
const QString kNoProcess = QStringLiteral("Unable to create PHP script process.");
const QString kTerminated = QStringLiteral("PHP script has unexpectedly terminated!");

const QString kTemporaryScript = QStringLiteral("PHP/qvtempfile.php");
const QString kErrorLog = QStringLiteral("phperrors.log");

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

// The editor's text as php gets it: UTF-8 with a byte-order mark, each line ended by CR LF.
bool SaveScriptFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray bytes("\xEF\xBB\xBF");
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
    }

    // --- ScriptChannel --------------------------------------------------------------------

    void Reply(const QString& text) override { Send(text); }
    void Done() override { awaiting_ = false; }
    bool DebugEcho() const override { return debugEcho_; }
    void SetDebugEcho(bool on) override { debugEcho_ = on; }
    void CancelMacro() override { macroCancelled_ = true; }
    void Hourglass(bool on) override { emit q.hourglass(on); }
    void ErrorLine(const QString& text) override { emit q.errorLine(text); }
    void ScriptTabLine(const QString& text) override { emit q.scriptTabLine(text); }
    void InfoLine(const QString& text) override { emit q.infoLine(text); }
    void ClearInfo() override { emit q.infoCleared(); }
    void ClearErrors() override { emit q.errorsCleared(); }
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

    QString TemporaryScriptPath() const { return paths_.installationFileToWrite(kTemporaryScript); }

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
        int out[2] = {-1, -1};
        if (::pipe2(out, O_CLOEXEC) != 0) {
            emit q.startFailed(kNoStdoutPipe);
            return false;
        }
        emit q.hourglass(true);

        QString error;
        // The script's place first: making it may make the program folder's PHP folder.
        const QString script = TemporaryScriptPath();
        const QString folder = WorkingFolder();
        QDir().mkpath(folder);
        QFile::remove(folder + u'/' + kErrorLog);
        QFile::remove(script);
        if (!SaveScriptFile(script, scriptText)) {
            error = kUnwritableScript + QStringLiteral("\n\n") + QDir::toNativeSeparators(script);
        }

        std::unique_ptr<QProcess> process;
        if (error.isEmpty()) {
            process = std::make_unique<QProcess>();
            process->setProgram(php);
            process->setArguments(kPhpOptions + QStringList{QStringLiteral("-f"), script});
            process->setWorkingDirectory(folder);
            // Standard output is our own pipe, read by the reader thread; QProcess keeps
            // standard input and standard error.
            process->setStandardOutputFile(QProcess::nullDevice());
            const int childOut = out[1];
            process->setChildProcessModifier([childOut] { ::dup2(childOut, STDOUT_FILENO); });
            process->start();
            if (!process->waitForStarted(-1)) {
                error = kNoProcess;
                emit q.errorLine(process->errorString());
                process.reset();
            }
        }
        ::close(out[1]);
        if (!error.isEmpty()) {
            ::close(out[0]);
            emit q.hourglass(false);
            emit q.startFailed(error);
            return false;
        }

        process_ = std::move(process);
        QObject::connect(process_.get(), &QProcess::finished, &q, [this] { CheckProcess(); });
        stderrPending_.clear();
        emit q.errorsCleared();
        emit q.infoCleared();
        // The reader is joined before the host goes, and a queued call for a host that has gone
        // is dropped, so the host may be named from the reader thread.
        ScriptHost* host = &q;
        reader_ = std::make_unique<TPHPHandler>(out[0], [host] {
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
            reader_.reset();
        }
        // Stop may run inside one of the process's own signals: let it go once that returns.
        process_->disconnect(&q);
        process_.release()->deleteLater();
        emit q.stopped(report);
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
        if (running_) {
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
        if (!running_ || awaiting_) {
            return;
        }
        awaiting_ = true;
        Send(call);
        // The script's commands arrive as posted events from the reader, its "DONE" among
        // them; a stop, php's end and the pipe check are events too, so waiting for the next
        // event never misses the end of the wait.
        while (awaiting_ && running_) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        awaiting_ = false;
        emit q.hourglass(false);
    }

    // Serves one queued message; false when none was queued.
    bool DispatchNext() {
        std::optional<ScriptMessageSplitter::Piece> piece = reader_->Take();
        if (!piece) {
            return false;
        }
        const FlagScope busy(dispatching_);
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
                emit q.errorLine(
                    QString::fromUtf8(bytes.first(std::min(bytes.size(), kMaxErrorLineBytes))));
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
    std::unique_ptr<QProcess> process_;
    std::unique_ptr<TPHPHandler> reader_;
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
    return d->TemporaryScriptPath();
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

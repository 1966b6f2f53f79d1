#include "script/ui/ExternalScriptEditor.h"

#include "core/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The edit file is polled at this pace, as the editor saves it.
constexpr int kCheckMs = 250;
// How long an editor that is asked to close gets before it is killed.
constexpr int kTerminateGraceMs = 2000;

} // namespace

ExternalScriptEditor::ExternalScriptEditor(QObject* parent) : QObject(parent) {
    timer_ = new QTimer(this);
    timer_->setObjectName(u"tmrPHPEditorCheck"_s);
    timer_->setInterval(kCheckMs);
    connect(timer_, &QTimer::timeout, this, &ExternalScriptEditor::Check);
}

ExternalScriptEditor::~ExternalScriptEditor() {
    if (editing_) {
        // Nothing may come back any more: the editor goes with the program.
        disconnect(this, nullptr, nullptr, nullptr);
        Terminate();
    }
}

QString ExternalScriptEditor::Start(const EditorLaunch& launch, const QString& editFile,
                                    const QString& text) {
    if (editing_) {
        return QString();
    }
    launch_ = launch;
    editFile_ = editFile;
    QFile::remove(editFile_);
    QDir().mkpath(QFileInfo(editFile_).absolutePath());
    const QByteArray bytes = EncodeTextFileLines(SplitTextLines(text));
    QString error;
    if (!WriteFileAtomically(editFile_, bytes, &error)) {
        return u"Unable to write the file named below - the script cannot be edited.\n\n"_s +
               editFile_ + (error.isEmpty() ? QString() : u"\n\n"_s + error);
    }
    applied_ = ReadStamp().value_or(Stamp{});
    appliedBytes_ = bytes;

    process_ = std::make_unique<QProcess>();
    process_->setProgram(launch_.program);
    process_->setArguments(launch_.arguments);
    process_->setWorkingDirectory(QFileInfo(editFile_).absolutePath());
    // The editor talks to the user, not to us; what it prints must not fill a pipe.
    process_->setStandardInputFile(QProcess::nullDevice());
    process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setStandardErrorFile(QProcess::nullDevice());
    processEnded_ = false;
    waitsForUser_ = false;
    process_->start();
    if (!process_->waitForStarted()) {
        const QString message = u"Failed to start "_s + launch_.name + u". Error code: "_s +
                                QString::number(int(process_->error())) + u". "_s +
                                process_->errorString();
        process_.reset();
        QFile::remove(editFile_);
        return message;
    }
    connect(process_.get(), &QProcess::finished, this, &ExternalScriptEditor::ProcessEnded);
    sinceStart_.start();
    editing_ = true;
    timer_->start();
    return QString();
}

std::optional<ExternalScriptEditor::Stamp> ExternalScriptEditor::ReadStamp() const {
    // Nanoseconds: two saves within the same millisecond are still told apart.
    std::error_code error;
    const std::filesystem::path path(editFile_.toStdU16String());
    const auto modified = std::filesystem::last_write_time(path, error);
    if (error) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, error);
    if (error) {
        return std::nullopt;
    }
    return Stamp{qint64(modified.time_since_epoch().count()), qint64(size)};
}

bool ExternalScriptEditor::ApplySavedVersion() {
    if (!QFileInfo::exists(editFile_)) {
        // Between the two steps of a save that replaces the file, or deleted by the user:
        // nothing to apply now.
        return true;
    }
    const std::optional<Stamp> stamp = ReadStamp();
    if (!stamp) {
        return false;
    }
    if (*stamp == applied_) {
        return true;
    }
    QFile file(editFile_);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return false;
    }
    applied_ = *stamp;
    if (bytes == appliedBytes_) {
        return true;
    }
    appliedBytes_ = bytes;
    emit saved(SplitTextLines(DecodeTextFile(bytes)).join(u'\n'));
    return true;
}

void ExternalScriptEditor::Check() {
    // A version saved just before the editor closed is applied before the editing ends.
    if (!ApplySavedVersion()) {
        return;
    }
    if (processEnded_ && !waitsForUser_) {
        End();
    }
}

void ExternalScriptEditor::ProcessEnded(int exitCode, QProcess::ExitStatus status) {
    processEnded_ = true;
    if (!editing_ || sinceStart_.elapsed() >= promptExitMs_) {
        return;
    }
    if (status == QProcess::NormalExit && exitCode == 0) {
        waitsForUser_ = true;
        emit waitingForUser();
        return;
    }
    emit failed(u"Failed to start "_s + launch_.name + u". Error code: "_s +
                QString::number(status == QProcess::NormalExit ? exitCode : -1) +
                u". The editor ended at once."_s);
}

void ExternalScriptEditor::Finish() {
    if (!editing_) {
        return;
    }
    ApplySavedVersion();
    End();
}

void ExternalScriptEditor::Terminate() {
    if (!editing_) {
        return;
    }
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->disconnect(this);
        process_->terminate();
        if (!process_->waitForFinished(kTerminateGraceMs)) {
            process_->kill();
            process_->waitForFinished(kTerminateGraceMs);
        }
    }
    End();
}

void ExternalScriptEditor::Abandon() {
    if (!editing_) {
        return;
    }
    if (process_ && process_->state() != QProcess::NotRunning) {
        // The user's editor keeps running; its process object goes once it ends.
        QProcess* process = process_.release();
        process->disconnect(this);
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
    }
    End();
}

void ExternalScriptEditor::End() {
    timer_->stop();
    process_.reset();
    QFile::remove(editFile_);
    editing_ = false;
    waitsForUser_ = false;
    processEnded_ = false;
    emit finished();
}

} // namespace qv

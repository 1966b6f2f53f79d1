#pragma once

#include "script/ui/EditorLaunch.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QString>
#include <memory>
#include <optional>

class QTimer;

namespace qv {

// One editing of the script in the user's editor: the script goes to the edit file, the editor
// is started on it, every version the editor saves comes back through saved(), and the editing
// ends when the editor closes. Editors that return at once (a launcher, an instance that was
// already running) cannot say when they close; then the file is watched until the user says
// the editing is over (Finish).
class ExternalScriptEditor : public QObject {
    Q_OBJECT

public:
    explicit ExternalScriptEditor(QObject* parent = nullptr);
    ~ExternalScriptEditor() override;
    ExternalScriptEditor(const ExternalScriptEditor&) = delete;
    ExternalScriptEditor& operator=(const ExternalScriptEditor&) = delete;

    // Writes `text` to `editFile` (UTF-8 with byte-order mark, CR LF after every line) and
    // starts `launch` on it. An empty answer when the editor started; otherwise the message to
    // show, and nothing is being edited.
    QString Start(const EditorLaunch& launch, const QString& editFile, const QString& text);

    bool IsEditing() const { return editing_; }
    // The editor returned at once and the user ends the editing.
    bool WaitsForUser() const { return waitsForUser_; }
    const QString& EditorName() const { return launch_.name; }
    // The file of the current (or last) edit.
    const QString& EditFile() const { return editFile_; }
    QTimer* CheckTimer() const { return timer_; }

    // An editor process that ends within this time after its start is taken for one that handed
    // the file on and returned (without an error) or that could not start (with one).
    void SetPromptExitMs(int ms) { promptExitMs_ = ms; }

    // "Finish editing": applies a version saved since the last check, then ends the editing.
    void Finish();
    // The program closes: ends the editor process when it still runs, then the editing.
    void Terminate();
    // The script was replaced by another load's: the editing ends without reading the file
    // again; an editor that still runs is left to the user.
    void Abandon();

signals:
    // The editor saved a version of the script that differs from the last one applied.
    void saved(const QString& text);
    // The editor process returned at once: the user ends the editing.
    void waitingForUser();
    // The editor process failed at once (an error status or a crash): the message to show. The
    // editing ends at the next check.
    void failed(const QString& message);
    // The editing is over: the edit file is gone and the script may be edited here again.
    void finished();

private:
    struct Stamp {
        qint64 modified = -1; // nanoseconds
        qint64 size = -1;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> ReadStamp() const;
    // Step 1 of a check: applies a saved version; false when the file could not be read.
    bool ApplySavedVersion();
    void Check();
    void ProcessEnded(int exitCode, QProcess::ExitStatus status);
    void End();

    EditorLaunch launch_;
    QString editFile_;
    std::unique_ptr<QProcess> process_;
    QTimer* timer_ = nullptr;
    QElapsedTimer sinceStart_;
    Stamp applied_;
    QByteArray appliedBytes_;
    int promptExitMs_ = 2000;
    bool editing_ = false;
    bool processEnded_ = false;
    bool waitsForUser_ = false;
};

} // namespace qv

#pragma once

#include <QObject>

class QWidget;

namespace qv {

class LoadDocument;
class ScriptEditor;
class TEditGrid;
class TfrmFind;
class UserPrompts;

// Edit > Find and Edit > Replace: two modeless dialogs that search the main sheet, whatever sheet
// is active, and bring the main window back when they close. While the Script tab is shown they
// search the script instead.
class FindReplaceCommands : public QObject {
    Q_OBJECT

public:
    FindReplaceCommands(QWidget* window, LoadDocument& load, TEditGrid* mainSheet,
                        ScriptEditor* script, UserPrompts& prompts);

    void Show(bool replace);

signals:
    // Replace All changed cells.
    void modified();
    void currentCellChanged();

private:
    TfrmFind* Create(bool replace);
    void FindNext(TfrmFind* dialog);
    void ReplaceOne(TfrmFind* dialog);
    void ReplaceAll(TfrmFind* dialog);
    // The script's editor when it is the one shown (its tab is the current one).
    ScriptEditor* ShownScript() const;
    void FindInScript(TfrmFind* dialog, ScriptEditor* script);
    void ReplaceInScript(TfrmFind* dialog, ScriptEditor* script, bool all);

    QWidget* window_;
    LoadDocument& load_;
    TEditGrid* mainSheet_;
    ScriptEditor* script_;
    UserPrompts& prompts_;
    TfrmFind* find_ = nullptr;
    TfrmFind* replace_ = nullptr;
};

} // namespace qv

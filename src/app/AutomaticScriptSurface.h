#pragma once

#include "macro/LoadParams.h"
#include "script/ScriptSurface.h"

#include <QString>
#include <functional>

namespace qv {

// The dialogs a script opens, in a run nobody watches. A box that only informs (OK alone) is
// printed and answered OK. A question (a box with a choice, an input, the scope, the database
// dialog) has nobody to answer it: without an answer given on the command line it fails the
// script, and the load stops; with one, the box gets that button and a dialog its contents as
// they open (yes), or is cancelled (no, cancel).
class AutomaticScriptSurface final : public ScriptSurface, public LoadScopeAsker {
public:
    enum class Answer { None, Yes, No, Cancel };

    // `print` shows a line to the user (standard error); `fail` fails the script with a text.
    AutomaticScriptSurface(Answer answer, std::function<void(const QString&)> print,
                           std::function<void(const QString&)> fail);

    // "yes", "no", "cancel"; anything else is no answer.
    static Answer AnswerNamed(const QString& name);

    int MessageBox(const QString& text, const QString& caption, int flags) override;
    std::optional<QString> InputQuery(const QString& caption, const QString& prompt,
                                      const QString& value) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& defaultValue) override;
    ScriptChoice ListOfValues(const QString& caption, const QStringList& items) override;
    bool DatabaseConnection(QStringList& fields) override;
    void ShowMainWindow() override {}
    void ShowConsole() override {}
    void HideConsole() override {}
    ScriptConsoleData ConsoleData() const override { return console_; }
    void SetConsoleData(const ScriptConsoleData& data) override { console_ = data; }
    void ShowSheet(int, bool) override {}
    void ApplyPermissions() override {}

    // The script's GETSCOPE: whole sheets for yes.
    bool AskLoadScope(LoadParamsRec& params, bool force) override;

private:
    // A question met: true when it is to be answered, after failing the script when not.
    bool Answerable(const QString& what);

    Answer answer_;
    std::function<void(const QString&)> print_;
    std::function<void(const QString&)> fail_;
    ScriptConsoleData console_;
};

} // namespace qv

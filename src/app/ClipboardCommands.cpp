#include "app/ClipboardCommands.h"

#include "grid/EditCommands.h"
#include "grid/ui/GridClipboard.h"
#include "grid/ui/TEditGrid.h"
#include "script/ui/ScriptEditor.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qv {

ClipboardCommands::ClipboardCommands(QWidget* window, std::array<TEditGrid*, 3> sheets,
                                     UserPrompts& prompts)
    : QObject(window), window_(window), sheets_(sheets), prompts_(prompts) {}

namespace {

// The line a focused text widget edits: a line edit, or the text of an editable combo box (the
// target window box), which keeps the focus itself.
QLineEdit* LineEditOf(QWidget* focus) {
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        return line;
    }
    if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        return combo->lineEdit();
    }
    return nullptr;
}

// The script's editor when it, or its text area, has the focus.
ScriptEditor* ScriptEditorOf(QWidget* focus) {
    if (auto* editor = qobject_cast<ScriptEditor*>(focus)) {
        return editor;
    }
    return focus ? qobject_cast<ScriptEditor*>(focus->parentWidget()) : nullptr;
}

} // namespace

TEditGrid* ClipboardCommands::FocusedSheet() const {
    QWidget* focus = QApplication::focusWidget();
    for (TEditGrid* sheet : sheets_) {
        if (focus == sheet || focus == sheet->viewport()) {
            return sheet;
        }
    }
    return nullptr;
}

void ClipboardCommands::Copy() {
    TEditGrid* sheet = FocusedSheet();
    if (sheet && CopyTakesSheetCells(sheet->Model())) {
        if (!CopyToClipboard(sheet->Model())) {
            prompts_.Tell(window_,
                          QStringLiteral("An error occured while copying data to the clipboard."),
                          QStringLiteral("Quorvane Error"), QMessageBox::Critical);
        }
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (QLineEdit* line = LineEditOf(focus)) {
        line->copy();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->copy();
    } else if (ScriptEditor* script = ScriptEditorOf(focus)) {
        script->copy();
    }
}

void ClipboardCommands::Cut() {
    Copy();
    Clear();
}

PasteResult ClipboardCommands::PasteInto(TEditGrid* sheet) {
    const int top = sheet->Model().Selection().Top;
    const PasteResult result = PasteFromClipboard(sheet->Model());
    emit pasted(sheet, top);
    sheet->viewport()->update();
    if (!result.Message.isEmpty()) {
        prompts_.Tell(window_, result.Message, QStringLiteral("Quorvane"), QMessageBox::Warning);
    }
    emit pasteFinished(sheet);
    emit currentCellChanged();
    return result;
}

void ClipboardCommands::Paste() {
    if (TEditGrid* sheet = FocusedSheet()) {
        PasteInto(sheet);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (QLineEdit* line = LineEditOf(focus)) {
        line->paste();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->paste();
    } else if (ScriptEditor* script = ScriptEditorOf(focus)) {
        script->paste();
    }
}

void ClipboardCommands::Clear() {
    if (TEditGrid* sheet = FocusedSheet()) {
        sheet->Model().ClearSelectedCells();
        sheet->viewport()->update();
        emit currentCellChanged();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* line = LineEditOf(focus);
    if (line && line->hasSelectedText() && !line->isReadOnly()) {
        line->del();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus);
               text && text->textCursor().hasSelection() && !text->isReadOnly()) {
        text->textCursor().removeSelectedText();
        emit modified();
    } else if (ScriptEditor* script = ScriptEditorOf(focus);
               script && script->hasSelectedText() && !script->isReadOnly()) {
        script->removeSelectedText();
        emit modified();
    }
}

void ClipboardCommands::SelectAll() {
    if (TEditGrid* sheet = FocusedSheet()) {
        sheet->Model().Select(3);
        sheet->viewport()->update();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (QLineEdit* line = LineEditOf(focus)) {
        line->selectAll();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(focus)) {
        text->selectAll();
    } else if (ScriptEditor* script = ScriptEditorOf(focus)) {
        script->selectAll();
    }
}

} // namespace qv

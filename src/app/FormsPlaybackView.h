#pragma once

#include "forms/DropLists.h"
#include "forms/ui/WindowFormsPrompts.h"
#include "grid/SheetModel.h"
#include "loadfile/LoadFile.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QWidget;

namespace qv {

class CellTextBox;
class LoadDocument;
class TEditGrid;
class UserPrompts;

// The forms playback side of the main window: the drop-list box over the current cell and the
// checks that keep drop-list columns to their recorded values, the Source tab with the playback
// text, reading recordings and saving playback files with the window's dialogs, and the value
// list dialog. The window owns it; it works on the window's load and sheets.
class FormsPlaybackView : public QObject {
    Q_OBJECT

public:
    FormsPlaybackView(LoadDocument& load, UserPrompts& prompts, QWidget* window);

    // Adds the Source tab (hidden until a forms playback load) and follows the sheets' current
    // cells, scrolling and column sizes.
    void Attach(QTabWidget* tabs, const std::array<TEditGrid*, 3>& grids, CellTextBox* cellText);

    // Where droplists.dat is read and written (the installation's file unless told otherwise).
    void SetDropListFile(DropListFile file) { dropLists_ = std::move(file); }
    const DropListFile& DropListFileUsed() const { return dropLists_; }

    // The reader of recordings for an open, in the character set of the options in force now.
    FormsReader Reader();
    // A new forms playback load starts with the remembered drop-list values.
    void ReadDropLists();
    // The Source tab only in forms playback mode; the drop-list box hidden.
    void EnableByMode();

    // A forms playback save with broken validation rules goes on only when the user says so.
    bool ConfirmBrokenRules();
    // Writes the playback file (".frp" appended when missing).
    SaveOutcome Save(const QString& path);

    // The drop-list checks after a paste into `grid` and after a fill of it.
    void AfterPaste(TEditGrid* grid);
    void AfterFill(TEditGrid* grid, QStringView direction);

    // Fills the Source tab with the playback text of the load.
    void RefreshSource();

    struct LovChoice {
        bool ok = false;
        QString value;
    };
    // The value list dialog: one of `values` chosen by the user, or nothing after Cancel.
    LovChoice SelectValue(const QString& caption, const QStringList& values);

    QComboBox* DropListBox() const { return cmbDropList_; }
    QPlainTextEdit* SourceBox() const { return memSource_; }
    QWidget* SourcePage() const { return sourcePage_; }
    FormsPrompts& Prompts() { return formsPrompts_; }

private:
    void CellChanged(TEditGrid* grid);
    void PlaceDropListBox(TEditGrid* grid);
    void FitDropListBox();
    void HideDropListBox();
    void DropListChosen(int index);
    int SheetIndex(const TEditGrid* grid) const;
    bool FormsMode() const;
    void ShowMessage(const FileMessage& message);

    LoadDocument& load_;
    UserPrompts& prompts_;
    QWidget* window_;
    WindowFormsPrompts formsPrompts_;
    DropListFile dropLists_;
    std::array<TEditGrid*, 3> grids_{};
    QTabWidget* tabs_ = nullptr;
    CellTextBox* cellText_ = nullptr;
    QWidget* sourcePage_ = nullptr;
    QPlainTextEdit* memSource_ = nullptr;
    QComboBox* cmbDropList_ = nullptr;
    // The sheet and cell the box stands over.
    QPointer<TEditGrid> boxGrid_;
    CellPos boxCell_;
    bool checking_ = false;
};

} // namespace qv

#pragma once

#include "grid/SheetModel.h"
#include "macro/RecorderEncoder.h"
#include "macro/RecorderHooks.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace qv {

class Desktop;
class InputHooks;
class TEditGrid;
class UserPrompts;

// The macro recorder: keys and clicks made in other applications, or keys typed into its
// keystroke box, shown as the codes of the keystroke notation and grouped into the cells the
// user copies into a sheet. Listens to other applications only while one of them is active.
class TfrmRecorder final : public QDialog {
    Q_OBJECT
public:
    // `hooks` and `desktop` may be null: then only the keystroke box is encoded.
    TfrmRecorder(InputHooks* hooks, Desktop* desktop, UserPrompts& prompts,
                 QWidget* parent = nullptr);
    ~TfrmRecorder() override;

    static QString OpeningMessage();

    RecorderHooks::State hookState() const { return hooks_.state(); }
    const RecorderEncoder& encoder() const { return encoder_; }
    QPlainTextEdit* memKeystrokes() const { return memKeystrokes_; }
    QPlainTextEdit* memEncoding() const { return memEncoding_; }
    TEditGrid* grdEncoding() const { return grdEncoding_; }
    QCheckBox* chkMouseClicks() const { return chkMouseClicks_; }
    QPushButton* btnPause() const { return btnPause_; }
    QMenu* popupMenu() const { return mnuPopupMenu_; }

    // Looks again at which application is active (also done on a timer while shown).
    void CheckActiveApplication();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreatePopupMenu();
    // Feeds one event; shows its code and places it in the grid.
    void Record(const RecorderEvent& event);
    void OnHookKey(const RecordedKey& key);
    void OnHookMouse(MouseMessage message);
    // Shows the encoder's cells from `first` on in the grid.
    void ShowCells(qsizetype first);
    void ScrollToLastCell();
    // The grid's selected columns as cell indexes.
    std::pair<qsizetype, qsizetype> SelectedCells() const;
    void PauseClick();
    // The popup menu's commands on the box that has the focus.
    QWidget* FocusedBox() const;
    void SelectAllCommand();
    void CopyCommand();
    void ClearAllCommand();
    void DeleteColumnsCommand();
    void MergeCellsCommand();

    Desktop* desktop_;
    UserPrompts& prompts_;
    RecorderEncoder encoder_;
    RecorderHooks hooks_;
    SheetModel encoding_;
    QPlainTextEdit* memKeystrokes_ = nullptr;
    QPlainTextEdit* memEncoding_ = nullptr;
    TEditGrid* grdEncoding_ = nullptr;
    QCheckBox* chkMouseClicks_ = nullptr;
    QPushButton* btnPause_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QMenu* mnuPopupMenu_ = nullptr;
    QAction* mnuDeleteColumns_ = nullptr;
    QAction* mnuMergeCells_ = nullptr;
    QPointer<QWidget> popupBox_;
    QTimer* activeWatch_ = nullptr;
    bool greeted_ = false;
    // The last foreground window and whether it is one of the program's own.
    quint64 lastForeground_ = 0;
    bool lastForegroundOwn_ = true;
};

} // namespace qv

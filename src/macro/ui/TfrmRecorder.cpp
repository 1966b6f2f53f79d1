#include "macro/ui/TfrmRecorder.h"

#include "grid/ui/GridClipboard.h"
#include "grid/ui/TEditGrid.h"
#include "platform/Desktop.h"
#include "platform/gui/QtKeyEvents.h"
#include "ui/ScreenPlacement.h"
#include "ui/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr int kInitialColumns = 100;
// How often the active application is looked at: a window manager tells Qt at once, but
// without one only the input focus moves, and nobody tells.
constexpr int kActiveWatchMs = 100;

} // namespace

TfrmRecorder::TfrmRecorder(InputHooks* hooks, Desktop* desktop, UserPrompts& prompts,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      desktop_(desktop), prompts_(prompts), hooks_(hooks) {
    setObjectName(u"frmRecorder"_s);
    setWindowTitle(u"Macro Recording & Encoding"_s);
    setMinimumSize(455, 350);
    resize(640, 420);
    setSizeGripEnabled(true);
    CreateControls();
    CreatePopupMenu();
    if (hooks != nullptr) {
        // Queued by the hooks' own thread; the recorder only ever sees them on this one.
        connect(hooks, &InputHooks::recorderKey, this,
                [this](const RecordedKey& key) { OnHookKey(key); });
        connect(hooks, &InputHooks::mouseEvent, this,
                [this](MouseMessage message) { OnHookMouse(message); });
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this] { CheckActiveApplication(); });
    activeWatch_ = new QTimer(this);
    activeWatch_->setInterval(kActiveWatchMs);
    connect(activeWatch_, &QTimer::timeout, this, [this] { CheckActiveApplication(); });
}

TfrmRecorder::~TfrmRecorder() = default;

QString TfrmRecorder::OpeningMessage() {
    return u"Quorvane will now record keys pressed in all Windows applications.\n"
           "These and their Quorvane Macro encodings will be shown in the following window.\n"
           "Keys may also be entered directly in this window to reveal the Quorvane encoding.\n"
           "\n"
           "Mouse clicks will be recorded if this option is enabled.\n"_s;
}

void TfrmRecorder::CreateControls() {
    memKeystrokes_ = new QPlainTextEdit(this);
    memKeystrokes_->setObjectName(u"memKeystrokes"_s);
    memKeystrokes_->setTabChangesFocus(false);
    memKeystrokes_->installEventFilter(this);

    memEncoding_ = new QPlainTextEdit(this);
    memEncoding_->setObjectName(u"memEncoding"_s);
    memEncoding_->setReadOnly(true);
    QPalette grey = memEncoding_->palette();
    grey.setColor(QPalette::Base, QColor(0xe8, 0xe8, 0xe8));
    memEncoding_->setPalette(grey);

    encoding_.SetRowCount(SheetModel::kFixedRows + 1);
    encoding_.SetColCount(SheetModel::kFixedCols + kInitialColumns);
    encoding_.ReadOnly = true;
    encoding_.RowSelection = false;
    encoding_.UseDatePicker = false;
    grdEncoding_ = new TEditGrid(&encoding_, this);
    grdEncoding_->setObjectName(u"grdEncoding"_s);
    // The titles, the one row and the scroll bar: the grid never grows downwards.
    grdEncoding_->setFixedHeight(encoding_.RowHeights(0) + encoding_.RowHeights(1) +
                                 style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                 2 * grdEncoding_->frameWidth() + 4);

    chkMouseClicks_ = new QCheckBox(u"Record mouse clicks"_s, this);
    chkMouseClicks_->setObjectName(u"chkMouseClicks"_s);
    connect(chkMouseClicks_, &QCheckBox::toggled, this,
            [this](bool on) { encoder_.SetRecordMouseClicks(on); });
    btnPause_ = new QPushButton(u"Pause"_s, this);
    btnPause_->setObjectName(u"btnPause"_s);
    btnPause_->setAutoDefault(false);
    connect(btnPause_, &QPushButton::clicked, this, [this] { PauseClick(); });
    btnClose_ = new QPushButton(u"Close"_s, this);
    btnClose_->setObjectName(u"btnClose"_s);
    btnClose_->setAutoDefault(false);
    connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Keystrokes:"_s, this));
    layout->addWidget(memKeystrokes_, 2);
    layout->addWidget(new QLabel(u"Encoding:"_s, this));
    layout->addWidget(memEncoding_, 2);
    layout->addWidget(new QLabel(u"Cells (copy them into a sheet):"_s, this));
    layout->addWidget(grdEncoding_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkMouseClicks_);
    buttons->addStretch(1);
    buttons->addWidget(btnPause_);
    buttons->addWidget(btnClose_);
    layout->addLayout(buttons);
    memKeystrokes_->setFocus();
}

void TfrmRecorder::CreatePopupMenu() {
    mnuPopupMenu_ = new QMenu(this);
    mnuPopupMenu_->setObjectName(u"mnuPopupMenu"_s);
    QAction* selectAll =
        mnuPopupMenu_->addAction(u"Select All"_s, this, [this] { SelectAllCommand(); });
    selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QAction* copy = mnuPopupMenu_->addAction(u"Copy"_s, this, [this] { CopyCommand(); });
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuPopupMenu_->addAction(u"Clear"_s); // no action of its own
    mnuPopupMenu_->addAction(u"Clear All"_s, this, [this] { ClearAllCommand(); });
    mnuDeleteColumns_ =
        mnuPopupMenu_->addAction(u"Delete Columns"_s, this, [this] { DeleteColumnsCommand(); });
    mnuMergeCells_ =
        mnuPopupMenu_->addAction(u"Merge Cells"_s, this, [this] { MergeCellsCommand(); });
    for (QWidget* box : {static_cast<QWidget*>(memKeystrokes_), static_cast<QWidget*>(memEncoding_),
                         static_cast<QWidget*>(grdEncoding_)}) {
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this, [this, box](QPoint at) {
            box->setFocus(Qt::PopupFocusReason);
            popupBox_ = box;
            const bool grid = box == grdEncoding_;
            mnuDeleteColumns_->setVisible(grid);
            mnuMergeCells_->setVisible(grid);
            mnuPopupMenu_->popup(box->mapToGlobal(at));
        });
    }
}

void TfrmRecorder::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!greeted_) {
        greeted_ = true;
        CentreOnScreen(*this);
        QTimer::singleShot(0, this, [this] {
            prompts_.Tell(this, OpeningMessage(), u"Quorvane Macro Recorder"_s);
            memKeystrokes_->setFocus();
        });
    }
    activeWatch_->start();
}

void TfrmRecorder::CheckActiveApplication() {
    if (!isVisible()) {
        return;
    }
    bool own = QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (desktop_ != nullptr) {
        const WindowId foreground = desktop_->ForegroundWindow();
        if (foreground == 0) {
            return; // no window has the focus: nobody else became active either
        }
        if (foreground != lastForeground_) {
            lastForeground_ = foreground;
            lastForegroundOwn_ =
                desktop_->WindowProcess(foreground) == QCoreApplication::applicationPid();
        }
        own = lastForegroundOwn_;
    }
    if (own) {
        hooks_.ProgramActive();
    } else {
        hooks_.OtherApplicationActive(encoder_.paused());
    }
}

bool TfrmRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memKeystrokes_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            QString text = key->text();
            // Some platforms leave Ctrl+letter as the letter; the encoder wants what a
            // terminal would get, the control character.
            if (key->modifiers().testFlag(Qt::ControlModifier) && text.size() == 1 &&
                text[0].isLetter() && text[0].unicode() < 0x80) {
                text = QString(QChar(text[0].toUpper().unicode() - 0x40));
            }
            Record(RecorderEvent::Down(KeyOfQtEvent(*key), text, key->isAutoRepeat()));
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) {
                Record(RecorderEvent::Up(KeyOfQtEvent(*key)));
            }
        }
    }
    // The box shows what was typed into it as any edit box would.
    return QDialog::eventFilter(watched, event);
}

void TfrmRecorder::OnHookKey(const RecordedKey& key) {
    Record(key.press ? RecorderEvent::Down(key.key, key.text, key.autoRepeat)
                     : RecorderEvent::Up(key.key));
}

void TfrmRecorder::OnHookMouse(MouseMessage message) {
    const QPoint at = desktop_ != nullptr ? desktop_->PointerPosition() : QCursor::pos();
    // The click that brings the recorder back is the user returning, not a step of the task.
    const QWidget* under = QApplication::topLevelAt(at);
    if (under != nullptr && under->isVisible()) {
        return;
    }
    Record(RecorderEvent::Click(message, at));
}

void TfrmRecorder::Record(const RecorderEvent& event) {
    const qsizetype before = encoder_.cells().size();
    const QString code = encoder_.Feed(event);
    if (code.isEmpty()) {
        return;
    }
    memEncoding_->moveCursor(QTextCursor::End);
    memEncoding_->insertPlainText(code);
    ShowCells(std::max<qsizetype>(0, before - 1));
    ScrollToLastCell();
}

void TfrmRecorder::ShowCells(qsizetype first) {
    const QStringList& cells = encoder_.cells();
    const int needed = SheetModel::kFixedCols + static_cast<int>(cells.size()) + 1;
    if (needed > encoding_.ColCount()) {
        encoding_.SetColCount(std::max(needed, encoding_.ColCount() + kInitialColumns));
    }
    for (qsizetype i = first; i < cells.size(); ++i) {
        const int col = SheetModel::kFixedCols + static_cast<int>(i);
        encoding_.SetCells(col, 1, cells[i]);
        encoding_.SetColWidth(col, 1, 1);
    }
    grdEncoding_->viewport()->update();
}

void TfrmRecorder::ScrollToLastCell() {
    const int last = static_cast<int>(encoder_.cells().size()); // its column
    if (last < SheetModel::kFixedCols) {
        return;
    }
    const int visible = std::max(1, grdEncoding_->VisibleColCount());
    if (last >= grdEncoding_->LeftCol() + visible) {
        grdEncoding_->SetLeftCol(std::max(SheetModel::kFixedCols, last - visible + 2));
    }
}

std::pair<qsizetype, qsizetype> TfrmRecorder::SelectedCells() const {
    const CellRect sel = encoding_.Selection();
    return {sel.Left - SheetModel::kFixedCols, sel.Right - SheetModel::kFixedCols};
}

void TfrmRecorder::PauseClick() {
    encoder_.SetPaused(!encoder_.paused());
    btnPause_->setText(encoder_.paused() ? u"Unpause"_s : u"Pause"_s);
    CheckActiveApplication();
}

QWidget* TfrmRecorder::FocusedBox() const {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* box : {static_cast<QWidget*>(memKeystrokes_), static_cast<QWidget*>(memEncoding_),
                         static_cast<QWidget*>(grdEncoding_)}) {
        if (focus != nullptr && (focus == box || box->isAncestorOf(focus))) {
            return box;
        }
    }
    return popupBox_.data();
}

void TfrmRecorder::SelectAllCommand() {
    QWidget* box = FocusedBox();
    if (box == grdEncoding_) {
        const int last =
            std::max(SheetModel::kFixedCols, static_cast<int>(encoder_.cells().size()));
        encoding_.SetSelection({SheetModel::kFixedCols, 1}, {last, 1});
        grdEncoding_->viewport()->update();
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->selectAll();
    }
}

void TfrmRecorder::CopyCommand() {
    QWidget* box = FocusedBox();
    if (box == grdEncoding_) {
        if (!CopyToClipboard(encoding_)) {
            prompts_.Tell(this, u"An error occured while copying data to the clipboard."_s,
                          u"Quorvane Error"_s, QMessageBox::Critical);
        }
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(box)) {
        edit->copy();
    }
}

void TfrmRecorder::ClearAllCommand() {
    QWidget* box = FocusedBox();
    if (box == grdEncoding_) {
        encoder_.ClearCells();
        encoding_.ClearGrid();
        encoding_.SetColCount(SheetModel::kFixedCols + kInitialColumns);
        grdEncoding_->SetLeftCol(SheetModel::kFixedCols);
        grdEncoding_->FocusCell(SheetModel::kFixedCols, 1);
        grdEncoding_->viewport()->update();
    } else if (box == memEncoding_) {
        encoder_.ClearText();
        memEncoding_->clear();
    } else if (box == memKeystrokes_) {
        memKeystrokes_->clear();
    }
}

void TfrmRecorder::DeleteColumnsCommand() {
    const auto [first, last] = SelectedCells();
    encoder_.DeleteCells(first, last);
    encoding_.ClearGrid();
    ShowCells(0);
    grdEncoding_->FocusCell(
        std::clamp(static_cast<int>(first) + SheetModel::kFixedCols, SheetModel::kFixedCols,
                   std::max(SheetModel::kFixedCols, static_cast<int>(encoder_.cells().size()))),
        1);
}

void TfrmRecorder::MergeCellsCommand() {
    const auto [first, last] = SelectedCells();
    encoder_.MergeCells(first, last);
    encoding_.ClearGrid();
    ShowCells(0);
    grdEncoding_->FocusCell(static_cast<int>(first) + SheetModel::kFixedCols, 1);
}

} // namespace qv

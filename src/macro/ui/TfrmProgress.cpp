#include "macro/ui/TfrmProgress.h"

#include "ui/ScreenPlacement.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

constexpr int kWidth = 375;
constexpr int kConsoleHeight = 400;
constexpr int kProgressAlpha = 200;

QLabel* NewLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QProgressBar* NewBar(const QString& name, QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

QPlainTextEdit* NewMemo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

} // namespace

TfrmProgress::TfrmProgress(std::function<bool()> progressMode, QWidget* parent)
    : QWidget(parent), progressMode_(std::move(progressMode)) {
    setObjectName(u"frmProgress"_s);
    // Showing the window must leave the keyboard with the target application.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window lives as long as the program; closing the main window still ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    UpdateWindowFlags();

    barPanel_ = new QWidget(this);
    auto* bars = new QGridLayout(barPanel_);
    lblCol_ = NewLabel(u"lblCol"_s, barPanel_);
    prgCol_ = NewBar(u"prgCol"_s, barPanel_);
    lblColCnt_ = NewLabel(u"lblColCnt"_s, barPanel_);
    lblRow_ = NewLabel(u"lblRow"_s, barPanel_);
    prgRow_ = NewBar(u"prgRow"_s, barPanel_);
    lblRowCnt_ = NewLabel(u"lblRowCnt"_s, barPanel_);
    lblInfoLabel_ = NewLabel(u"lblInfoLabel"_s, barPanel_);
    lblInfoText_ = NewLabel(u"lblInfoText"_s, barPanel_);
    // A long or multi-line cell must not widen or heighten the fixed window: one clipped line.
    lblInfoText_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblInfoText_->setFixedHeight(lblInfoText_->fontMetrics().height());
    for (QLabel* count : {lblColCnt_, lblRowCnt_}) {
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        count->setMinimumWidth(count->fontMetrics().horizontalAdvance(u"00000/00000"_s));
    }
    bars->addWidget(lblCol_, 0, 0);
    bars->addWidget(prgCol_, 0, 1);
    bars->addWidget(lblColCnt_, 0, 2);
    bars->addWidget(lblRow_, 1, 0);
    bars->addWidget(prgRow_, 1, 1);
    bars->addWidget(lblRowCnt_, 1, 2);
    bars->addWidget(lblInfoLabel_, 2, 0);
    bars->addWidget(lblInfoText_, 2, 1, 1, 2);
    bars->setColumnStretch(1, 1);

    splitter_ = new QSplitter(Qt::Vertical, this);
    memInfo_ = NewMemo(u"memInfo"_s, splitter_);
    memErrors_ = NewMemo(u"memErrors"_s, splitter_);
    splitter_->addWidget(memInfo_);
    splitter_->addWidget(memErrors_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 1);

    buttonPanel_ = new QWidget(this);
    auto* buttons = new QHBoxLayout(buttonPanel_);
    buttons->addStretch();
    btnHide_ = new QPushButton(u"Hide"_s, buttonPanel_);
    btnHide_->setObjectName(u"btnHide"_s);
    btnHide_->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(btnHide_);
    btnHide_->setEnabled(false);
    connect(btnHide_, &QPushButton::clicked, this, &QWidget::hide);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barPanel_);
    layout->addWidget(splitter_, 1);
    layout->addWidget(buttonPanel_);

    ApplyMode(Mode::Progress);
    placement_ = Placement::None;
}

void TfrmProgress::ShowForMode(bool userMayHide) {
    const bool firstPlacement =
        ApplyMode(!progressMode_ || progressMode_() ? Mode::Progress : Mode::Console);
    // Hide and the close box only where the user may take the window away (not in a load).
    SetUserMayHide(userMayHide);
    show();
    if (firstPlacement) {
        // The frame is known once the window is shown.
        PlaceFirstTime(mode_);
    }
    raise();
}

bool TfrmProgress::ApplyMode(Mode mode) {
    // Leaving a mode keeps the user's place for it.
    if (placement_ == Placement::Progress && mode != Mode::Progress) {
        progressPos_ = pos();
    } else if (placement_ == Placement::Console && mode != Mode::Console) {
        consolePos_ = pos();
    }
    mode_ = mode;
    const bool progress = mode == Mode::Progress;
    splitter_->setVisible(!progress);
    buttonPanel_->setVisible(!progress);
    setWindowTitle(progress ? u"Quorvane: Esc to stop load"_s : u"Quorvane Script Console"_s);
    lblCol_->setText(progress ? u"Cols"_s : u"Script"_s);
    lblRow_->setText(u"Rows"_s);
    lblInfoLabel_->setText(progress ? u"Cell"_s : u"Errors:"_s);
    if (progress) {
        barPanel_->adjustSize();
        setFixedSize(kWidth, barPanel_->sizeHint().height());
    } else {
        setMinimumSize(layout()->minimumSize());
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(kWidth, kConsoleHeight);
    }
    const Placement wanted = progress ? Placement::Progress : Placement::Console;
    bool firstPlacement = false;
    if (placement_ != wanted) {
        const std::optional<QPoint>& kept = progress ? progressPos_ : consolePos_;
        if (kept) {
            move(*kept);
        } else {
            PlaceFirstTime(mode);
            firstPlacement = true;
        }
        placement_ = wanted;
    }
    setWindowOpacity(progress ? kProgressAlpha / 255.0 : 1.0);
    cols_ = Counter{};
    rows_ = Counter{};
    ShowCounter(cols_, lblColCnt_, prgCol_);
    ShowCounter(rows_, lblRowCnt_, prgRow_);
    lblInfoText_->setText(u"-"_s);
    return firstPlacement;
}

void TfrmProgress::PlaceFirstTime(Mode mode) {
    if (mode == Mode::Progress) {
        const QRect area = MainScreenArea();
        move(area.right() + 1 - frameGeometry().width(), area.top());
    } else {
        CentreOnScreen(*this);
    }
}

void TfrmProgress::SetUserMayHide(bool on) {
    userMayHide_ = on;
    btnHide_->setEnabled(on);
    UpdateWindowFlags();
}

void TfrmProgress::SetStaysOnTop(bool on) {
    staysOnTop_ = on;
    UpdateWindowFlags();
}

void TfrmProgress::UpdateWindowFlags() {
    Qt::WindowFlags flags =
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus;
    if (userMayHide_) {
        flags |= Qt::WindowCloseButtonHint;
    }
    if (staysOnTop_) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    if (flags == windowFlags()) {
        return;
    }
    // New flags hide a visible window; it comes back where it was.
    const bool wasVisible = isVisible();
    const QPoint at = pos();
    setWindowFlags(flags);
    if (wasVisible) {
        move(at);
        show();
    }
}

void TfrmProgress::closeEvent(QCloseEvent* event) {
    // During a load the window stays (the locked pointer of Load Control rests on it).
    if (!userMayHide_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

int TfrmProgress::BarPosition(int done, int total) {
    if (total < 1) {
        return 0;
    }
    const qint64 percent = qint64(done) * 100 / total;
    return int(std::clamp<qint64>(percent, 0, 100));
}

void TfrmProgress::ShowCounter(const Counter& counter, QLabel* text, QProgressBar* bar) {
    text->setText(QString::number(counter.done) + u'/' +
                  (counter.total ? QString::number(*counter.total) : u"-"_s));
    bar->setValue(BarPosition(counter.done, counter.total.value_or(0)));
    text->repaint();
    bar->repaint();
}

void TfrmProgress::SetRowTotal(int total) {
    rows_.total = total;
    ShowCounter(rows_, lblRowCnt_, prgRow_);
}

void TfrmProgress::SetRowsDone(int done) {
    rows_.done = done;
    ShowCounter(rows_, lblRowCnt_, prgRow_);
}

void TfrmProgress::SetColumnTotal(int total) {
    cols_.total = total;
    ShowCounter(cols_, lblColCnt_, prgCol_);
}

void TfrmProgress::SetColumnsDone(int done) {
    cols_.done = done;
    ShowCounter(cols_, lblColCnt_, prgCol_);
}

void TfrmProgress::SetCellText(const QString& text) {
    lblInfoText_->setText(text);
    lblInfoText_->repaint();
}

QString TfrmProgress::CellText() const {
    return lblInfoText_->text();
}

void TfrmProgress::AppendInfo(const QString& text) {
    memInfo_->appendPlainText(text);
}

void TfrmProgress::AppendError(const QString& text) {
    memErrors_->appendPlainText(text);
}

void TfrmProgress::ClearInfo() {
    memInfo_->clear();
}

void TfrmProgress::ClearErrors() {
    memErrors_->clear();
}

} // namespace qv

#pragma once

#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSplitter;

namespace qv {

// The small window a load shows while it runs: the column and row bars of the sheet being
// loaded and the cell being processed. Outside macro loads it is the script console, with the
// script's messages and errors below the bars. It never takes the keyboard focus: the target
// application must keep it while the load types.
class TfrmProgress : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Progress, Console };
    // Which mode the window was last placed for.
    enum class Placement { None, Progress, Console };

    // `progressMode` answers, each time the window is shown, whether it shows a load's progress
    // (a macro load with macro loads enabled) or the script console; none means progress.
    explicit TfrmProgress(std::function<bool()> progressMode = {}, QWidget* parent = nullptr);

    // Lays the window out for the current mode and shows it. The first time in a mode it goes to
    // the top right corner of the screen (progress) or the centre (console); later it keeps the
    // place the user gave it in that mode. `userMayHide`: Hide and the close box work (not during
    // a load).
    void ShowForMode(bool userMayHide = false);
    // Hide and the close box.
    void SetUserMayHide(bool on);
    bool UserMayHide() const { return userMayHide_; }
    void SetStaysOnTop(bool on);

    Mode CurrentMode() const { return mode_; }
    Placement PlacedFor() const { return placement_; }

    // Counters: done "/" total, the bar at done * 100 / total (0 while total < 1).
    void SetRowTotal(int total);
    void SetRowsDone(int done);
    void SetColumnTotal(int total);
    void SetColumnsDone(int done);
    void SetCellText(const QString& text);
    // What the counters and the information label show; a total not known yet counts as 0.
    int ColumnsDone() const { return cols_.done; }
    int ColumnTotal() const { return cols_.total.value_or(0); }
    int RowsDone() const { return rows_.done; }
    int RowTotal() const { return rows_.total.value_or(0); }
    QString CellText() const;

    // The script console's lists.
    void AppendInfo(const QString& text);
    void AppendError(const QString& text);
    void ClearInfo();
    void ClearErrors();

    // Bar position for `done` of `total`.
    static int BarPosition(int done, int total);

    QLabel* lblCol() const { return lblCol_; }
    QProgressBar* prgCol() const { return prgCol_; }
    QLabel* lblColCnt() const { return lblColCnt_; }
    QLabel* lblRow() const { return lblRow_; }
    QProgressBar* prgRow() const { return prgRow_; }
    QLabel* lblRowCnt() const { return lblRowCnt_; }
    QLabel* lblInfoLabel() const { return lblInfoLabel_; }
    QLabel* lblInfoText() const { return lblInfoText_; }
    QPlainTextEdit* memInfo() const { return memInfo_; }
    QPlainTextEdit* memErrors() const { return memErrors_; }
    QPushButton* btnHide() const { return btnHide_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Counter {
        int done = 0;
        std::optional<int> total; // "-" until known
    };

    // Answers whether the window was placed for the mode for the first time.
    bool ApplyMode(Mode mode);
    void PlaceFirstTime(Mode mode);
    void UpdateWindowFlags();
    void ShowCounter(const Counter& counter, QLabel* text, QProgressBar* bar);

    std::function<bool()> progressMode_;
    Mode mode_ = Mode::Progress;
    Placement placement_ = Placement::None;
    // Where the user left the window in each mode, kept while the other mode is shown.
    std::optional<QPoint> progressPos_;
    std::optional<QPoint> consolePos_;
    bool userMayHide_ = false;
    bool staysOnTop_ = false;
    Counter cols_;
    Counter rows_;

    QWidget* barPanel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QWidget* buttonPanel_ = nullptr;
    QLabel* lblCol_ = nullptr;
    QProgressBar* prgCol_ = nullptr;
    QLabel* lblColCnt_ = nullptr;
    QLabel* lblRow_ = nullptr;
    QProgressBar* prgRow_ = nullptr;
    QLabel* lblRowCnt_ = nullptr;
    QLabel* lblInfoLabel_ = nullptr;
    QLabel* lblInfoText_ = nullptr;
    QPlainTextEdit* memInfo_ = nullptr;
    QPlainTextEdit* memErrors_ = nullptr;
    QPushButton* btnHide_ = nullptr;
};

} // namespace qv

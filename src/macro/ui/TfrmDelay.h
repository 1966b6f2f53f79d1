#pragma once

#include "macro/model/Delays.h"

#include <QDialog>
#include <QLocale>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace qv {

// "Quorvane Delays & Timeouts": edits the delays of the load. The boxes and the per-command table
// are a working copy; OK stores them in the load's delays, Cancel shows the stored values again.
class TfrmDelay : public QDialog {
    Q_OBJECT
public:
    // `delays` belongs to the load and must outlive the dialog.
    explicit TfrmDelay(Delays& delays, const QStringList& commandNames, QWidget* parent = nullptr,
                       const QLocale& locale = QLocale());

    // One per-command row per command name; called when the commands were confirmed and after a
    // load file was opened.
    void SyncCommandDelays(const QStringList& commandNames);

    // Shows the stored values (after the load's delays were replaced, e.g. by opening a file).
    void ShowStoredValues();

    bool IsChanged() const { return changed_; }

signals:
    // OK stored values that differ from those before: the load is modified.
    void loadModified();

private slots:
    void btnOKClick();
    void btnCancelClick();
    void btnResetClick();

private:
    QLineEdit* AddBox(QWidget* page, const QString& name, const QString& label, bool digitsOnly);
    void CheckTyping(QLineEdit* box, bool digitsOnly, const QString& text);
    void FillCommandTable();
    void closeEvent(QCloseEvent* event) override;

    Delays& delays_;
    QLocale locale_;
    bool changed_ = false;
    bool filling_ = false;

    QTabWidget* pages_ = nullptr;
    QLineEdit* txtDataDelay = nullptr;
    QLineEdit* txtCellDelay = nullptr;
    QLineEdit* txtFormDelay = nullptr;
    QLineEdit* txtKeyHold = nullptr;
    QLineEdit* txtSystemHold = nullptr;
    QLineEdit* txtHourGlass = nullptr;
    QLineEdit* txtCWTimeout = nullptr;
    QLineEdit* txtBrowserTimeout = nullptr;
    QLineEdit* txtFieldTimeout = nullptr;
    QTableWidget* grdDelays = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReset = nullptr;
};

} // namespace qv

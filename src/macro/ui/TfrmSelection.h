#pragma once

#include "macro/LoadContinuation.h"
#include "macro/LoadParams.h"
#include "macro/RunLoadChoices.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class LoadDocument;
class UserPrompts;

// "Run Load": confirms the scope of a load, the target window and the command group, and the
// Browser Control, step mode and Load Control choices. Its answers last until the next new load;
// the choices that travel in load files are read from and written back to the load.
class TfrmSelection : public QDialog, public LoadScopeAsker {
    Q_OBJECT
public:
    // `load` and `prompts` must outlive the dialog.
    TfrmSelection(LoadDocument& load, UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows the dialog (modally) unless it was confirmed during this Start Load and `force` is
    // off; then fills `params` from the answers. False when the user cancelled.
    bool AskLoadScope(LoadParamsRec& params, bool force) override;
    void ResetConfirmation() override { confirmed_ = false; }
    // Each showing presets the rest of the stopped load and says so above the scope, until
    // the next load runs or a new load.
    void OfferContinuation(const LoadContinuation* next) override;
    const std::optional<LoadContinuation>& offeredContinuation() const { return continuation_; }

    // A new load: every answer back to its default.
    void ResetForNewLoad();

    // How a named browser window is looked for; none means it is never found.
    void SetNamedBrowserFinder(NamedBrowserFinder finder) { findNamedBrowser_ = std::move(finder); }
    // The titles the window box offers when it drops down.
    void SetWindowLister(std::function<QStringList()> lister) { listWindows_ = std::move(lister); }

    const RunLoadChoices& Choices() const { return choices_; }

signals:
    // OK copied a changed group, window or file-kept choice back to the load (now modified).
    void loadChanged();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void btnOKClick();

private:
    void PrepareToShow();
    void ShowChoices();
    void ShowWindowHint();
    void UpdateBrowserControls();
    void RowBoxEdited();
    void PresetContinuation();

    LoadDocument& load_;
    UserPrompts& prompts_;
    RunLoadChoices choices_;
    NamedBrowserFinder findNamedBrowser_;
    std::function<QStringList()> listWindows_;
    std::optional<LoadContinuation> continuation_;
    bool confirmed_ = false;
    bool filling_ = false;

    QLabel* lblContinue = nullptr;
    QComboBox* cmbHeader = nullptr;
    QComboBox* cmbMain = nullptr;
    QComboBox* cmbFooter = nullptr;
    QLineEdit* txtRow1 = nullptr;
    QLineEdit* txtRow2 = nullptr;
    QComboBox* cmbGroup = nullptr;
    QComboBox* cmbWindow = nullptr;
    QCheckBox* chkStepMode = nullptr;
    QGroupBox* grpBrowser = nullptr;
    QCheckBox* chkUseBC = nullptr;
    QRadioButton* rdoActiveWindow = nullptr;
    QRadioButton* rdoIEWindow = nullptr;
    QCheckBox* chkIECheck = nullptr;
    QCheckBox* chkSkipBlank = nullptr;
    QCheckBox* chkLoadControl = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace qv

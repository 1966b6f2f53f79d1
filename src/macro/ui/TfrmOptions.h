#pragma once

#include "macro/model/Options.h"

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace qv {

class ColourPanel;
class LoadDocument;
class SecretStore;
class UserPrompts;

// "Options & Preferences": edits the options of the open load; Make Default saves them as the
// user's defaults for new loads, Load Defaults brings those back.
class TfrmOptions : public QDialog {
    Q_OBJECT
public:
    TfrmOptions(LoadDocument& load, SecretStore& secrets, UserPrompts& prompts,
                QWidget* parent = nullptr);

    // Puts the load's options into the controls and clears the changed flag.
    void ShowOptionValues();
    // Reads the user's defaults into the load's options (Load Defaults).
    void ReadDefaults();
    // Enables the controls that apply to the load's mode.
    void EnableByMode();

    bool Changed() const { return changed_; }

    QPushButton* okButton() const { return btnOK_; }
    QPushButton* cancelButton() const { return btnCancel_; }
    QPushButton* makeDefaultButton() const { return btnMakeDefault_; }
    QPushButton* loadDefaultsButton() const { return btnLoadDefaults_; }

signals:
    // The font options changed and should be put into the data entry areas.
    void fontOptionsChanged();
    // OK took the controls' values; the sheets need repainting and, when `modified`, the load
    // is marked modified.
    void optionsApplied(bool modified);

protected:
    void showEvent(QShowEvent* event) override;

private:
    OptionsRec ControlValues() const;
    void Confirm();
    void MakeDefault();
    void RestoreDefaults();
    void SwapLoadMethodTitles();
    void ChooseColour(ColourPanel* panel);
    void OnShowMsgToggled(bool on);
    // The Browser tab: the user's browser control settings, not a part of the load.
    QWidget* CreateBrowserPage();
    void ShowBrowserSettings();
    void WriteBrowserSettings();
    void ChooseBrowser();

    LoadDocument& load_;
    SecretStore& secrets_;
    UserPrompts& prompts_;
    bool changed_ = false;
    bool showing_ = false;

    QFontComboBox* cmbFont_ = nullptr;
    QSpinBox* txtFontSize_ = nullptr;
    QCheckBox* chkShowMsg_ = nullptr;
    QCheckBox* chkTitleSize_ = nullptr;
    QCheckBox* chkShowDatePicker_ = nullptr;
    QCheckBox* chkShowFlash_ = nullptr;
    QCheckBox* chkEnableMacro_ = nullptr;
    QCheckBox* chkProgressBar_ = nullptr;
    QCheckBox* chkHourGlass_ = nullptr;
    QCheckBox* chkAutoInsert_ = nullptr;
    QCheckBox* chkAutoTab_ = nullptr;
    QCheckBox* chkLegacyKeyMode_ = nullptr;
    QCheckBox* chkFocusGuard_ = nullptr;
    QCheckBox* chkRowLog_ = nullptr;
    ColourPanel* setDataColour_ = nullptr;
    ColourPanel* setCommandColour_ = nullptr;
    ColourPanel* setKeystrokeColour_ = nullptr;
    QRadioButton* rdoPaste_ = nullptr;
    QRadioButton* rdoKeys_ = nullptr;
    QRadioButton* rdoCtrlV_ = nullptr;
    QRadioButton* rdoShiftInsert_ = nullptr;
    QLineEdit* txtCellComment_ = nullptr;
    QCheckBox* chkAppsExport_ = nullptr;
    QRadioButton* rdoSelectedData_ = nullptr;
    QRadioButton* rdoAllData_ = nullptr;
    QRadioButton* rdoImportOnly_ = nullptr;
    QRadioButton* rdoImportStart_ = nullptr;
    QCheckBox* chkExitApps_ = nullptr;
    QComboBox* cmbCharSet_ = nullptr;
    QLineEdit* txtUserName_ = nullptr;
    QLineEdit* txtPassword_ = nullptr;
    QLineEdit* txtResponsibility_ = nullptr;
    QLineEdit* txtBrowserPath_ = nullptr;
    QPushButton* btnBrowserPath_ = nullptr;
    QLineEdit* txtDebuggingPort_ = nullptr;
    QLineEdit* txtBrowserHome_ = nullptr;
    QCheckBox* chkTrustedClicks_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnMakeDefault_ = nullptr;
    QPushButton* btnLoadDefaults_ = nullptr;
};

} // namespace qv

#pragma once

#include "core/AppPaths.h"
#include "db/ConnectionRec.h"
#include "db/OracleClientPlaces.h"
#include "db/SavedConnections.h"

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qv {

class LinkLabel;
class SecretStore;
class UserPrompts;

// "Enter Connection Details": the connection a script is to use. The user picks a saved
// connection or sets one up (a tnsnames alias, or database name, server and port, and the
// optional Oracle E-Business Suite gateway logon) and enters the logon credentials. OK keeps
// the settings, not the password, for the next time. A new dialog is made for each opening.
class TfrmDatabases : public QDialog {
    Q_OBJECT

public:
    // `setupAllowed` is false while the load is protected without permission for database
    // setup: the setup panel is then hidden and cannot be shown. `places` says where the
    // tnsnames.ora files are looked for; PHP/databases.cfg and PHP/tnsnames.ora are files of
    // `paths`' installation. Messages go to `prompts`, the gateway passwords to `secrets`.
    TfrmDatabases(UserPrompts& prompts, SecretStore& secrets, AppPaths paths, bool setupAllowed,
                  QWidget* parent = nullptr,
                  OracleClientPlaces places = OracleClientPlaces::forSystem());

    // The connection the controls show.
    ConnectionRec Connection() const;
    // What a script receives: the connection, the user name and the password as shown.
    QStringList ScriptRecord() const;

    bool IsSetupShown() const;
    // The height the setup panel adds to the window, measured when the dialog was made.
    int SetupPanelHeight() const { return setupHeight_; }

    // Where a window whose frame is `frame`, shown without the setup panel, goes so that
    // showing the panel (`setupHeight` more) still fits `area` with 20 pixels to spare; never
    // above the area's top. A window that fits stays where it is.
    static QPoint FittedPosition(const QRect& frame, int setupHeight, const QRect& area);

public slots:
    // OK: checks that the connection and the credentials are complete, keeps the settings.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void Reset();
    void SearchAliases();
    void ShowRemembered();
    void SelectConnection(const QString& name);
    void ShowConnection(const ConnectionRec& connection);
    void SelectAlias(const QString& alias);
    void SetAliasMode(bool useTns);
    void ApplyMode();
    void ApplyEbs();
    void SetSetupShown(bool shown);
    void ToggleSetup();
    void AddName(const QString& name);
    bool WriteConnections();
    void WarnPasswordNotKept();
    void Tell(const QString& text);

    void btnSaveClick();
    void btnClearClick();
    void btnDeleteClick();

    UserPrompts& prompts_;
    SecretStore& secrets_;
    AppPaths paths_;
    OracleClientPlaces places_;
    bool setupAllowed_;
    SavedConnections saved_;
    int setupHeight_ = 0;

    QComboBox* cmbDatabases = nullptr;
    LinkLabel* lblSetup = nullptr;
    LinkLabel* lblOpenCloseSetup = nullptr;
    QGroupBox* grpSetup = nullptr;
    QRadioButton* rdoTnsnames = nullptr;
    QLabel* lblAlias = nullptr;
    QComboBox* cmbAliases = nullptr;
    QRadioButton* rdoManual = nullptr;
    QLabel* lblSID = nullptr;
    QLineEdit* txtSID = nullptr;
    QLabel* lblHost = nullptr;
    QLineEdit* txtHost = nullptr;
    QLabel* lblPort = nullptr;
    QLineEdit* txtPort = nullptr;
    QCheckBox* chkEBS = nullptr;
    QLabel* lblGatewayUser = nullptr;
    QLineEdit* txtGatewayUser = nullptr;
    QToolButton* imgHelp1 = nullptr;
    QLabel* lblGatewayPassword = nullptr;
    QLineEdit* txtGatewayPassword = nullptr;
    QToolButton* imgHelp2 = nullptr;
    QLabel* lblServerID = nullptr;
    QLineEdit* txtServerID = nullptr;
    QToolButton* imgHelp3 = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClear = nullptr;
    QPushButton* btnDelete = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLineEdit* txtPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Opens a new connection dialog modally and, when it has closed by whatever button, puts the
// script's record of the controls into `record`. Answers whether it was closed with OK.
bool AskDatabaseConnection(UserPrompts& prompts, SecretStore& secrets, const AppPaths& paths,
                           bool setupAllowed, QWidget* parent, QStringList& record,
                           const OracleClientPlaces& places = OracleClientPlaces::forSystem());

} // namespace qv

#include "db/ui/TfrmDatabases.h"

#include "core/SecretStore.h"
#include "core/Settings.h"
#include "db/RememberedConnection.h"
#include "db/TnsNamesIncludeFile.h"
#include "db/TnsNamesReader.h"
#include "db/ui/LinkLabel.h"
#include "ui/OkCancelButtons.h"
#include "ui/ScreenPlacement.h"
#include "ui/UserPrompts.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

const QString kCaption = u"Quorvane"_s;
const QString kWarningCaption = u"Quorvane Warning"_s;
const QString kErrorCaption = u"Quorvane Error"_s;
const QString kDefaultPort = u"1521"_s;
// Room left below the window when it is moved up to fit the setup panel.
constexpr int kSpareBelow = 20;

const QString kGatewayUserHelp =
    u"Every Oracle E-Business Suite system has a gateway user. This is normally 'applsyspub'."_s;
const QString kGatewayPasswordHelp =
    u"Every Oracle E-Business Suite system has a gateway user. Enter that user's password here. "
    u"This is normally 'vrx'."_s;
const QString kServerIdHelp =
    u"If security is enabled the APPL_SERVER_ID must be provided to enable access to the "
    u"database.\n\n1. Run the following SQL as the APPS or APPLSYS user. If it returns 'OFF' "
    u"then the APPL_SERVER_ID should be left blank: \n\nselect SERVER_ID from FND_NODES\n"
    u"where SERVER_ADDRESS='*'\n\n2. To find the required APPL_SERVER_ ID run the following "
    u"SQL:\n\nselect UNIQUE SERVER_ID from FND_NODES\nwhere SERVER_ADDRESS!='*'"_s;

QLineEdit* NamedBox(const QString& name, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setBuddy(buddy);
    return label;
}

QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter is OK only in the password box, so no button takes it by default.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmDatabases::TfrmDatabases(UserPrompts& prompts, SecretStore& secrets, AppPaths paths,
                             bool setupAllowed, QWidget* parent, OracleClientPlaces places)
    : QDialog(parent), prompts_(prompts), secrets_(secrets), paths_(std::move(paths)),
      places_(std::move(places)), setupAllowed_(setupAllowed) {
    setObjectName(u"frmDatabases"_s);
    setWindowTitle(u"Enter Connection Details"_s);
    setModal(true);
    BuildControls();

    saved_ = SavedConnections::Read(paths_.installationFileToRead(SavedConnections::kRelativePath));
    for (const QString& name : saved_.names()) {
        AddName(name);
    }
}

void TfrmDatabases::BuildControls() {
    // The name panel: the saved connections and the links that show or hide the setup.
    auto* namePanel = new QWidget(this);
    cmbDatabases = new QComboBox(namePanel);
    cmbDatabases->setObjectName(u"cmbDatabases"_s);
    cmbDatabases->setEditable(true);
    cmbDatabases->setInsertPolicy(QComboBox::NoInsert);
    cmbDatabases->setMinimumWidth(220);
    auto* lblDatabases = NamedLabel(u"lblDatabases"_s, u"Database Name"_s, cmbDatabases, namePanel);
    lblSetup = new LinkLabel(u"Database Setup / Quick Connect"_s, namePanel);
    lblSetup->setObjectName(u"lblSetup"_s);
    lblOpenCloseSetup = new LinkLabel(u"(Hide)"_s, namePanel);
    lblOpenCloseSetup->setObjectName(u"lblOpenCloseSetup"_s);
    auto* nameLayout = new QGridLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->addWidget(lblDatabases, 0, 0);
    nameLayout->addWidget(cmbDatabases, 0, 1, 1, 2);
    auto* links = new QHBoxLayout;
    links->addWidget(lblSetup);
    links->addWidget(lblOpenCloseSetup);
    links->addStretch();
    nameLayout->addLayout(links, 1, 1, 1, 2);

    // The setup panel.
    grpSetup = new QGroupBox(u"Database Connection"_s, this);
    grpSetup->setObjectName(u"grpSetup"_s);
    auto* intro = new QLabel(
        u"Select a tnsnames alias or manually enter the database's settings:"_s, grpSetup);
    rdoTnsnames = new QRadioButton(u"Use alias from \"tnsnames.ora\" file"_s, grpSetup);
    rdoTnsnames->setObjectName(u"rdoTnsnames"_s);
    cmbAliases = new QComboBox(grpSetup);
    cmbAliases->setObjectName(u"cmbAliases"_s);
    lblAlias = NamedLabel(u"lblAlias"_s, u"Database Alias Name"_s, cmbAliases, grpSetup);
    rdoManual = new QRadioButton(u"Use these connection details (Oracle EZConnect)"_s, grpSetup);
    rdoManual->setObjectName(u"rdoManual"_s);
    txtSID = NamedBox(u"txtSID"_s, grpSetup);
    lblSID = NamedLabel(u"lblSID"_s, u"Database Name (\"SID\")"_s, txtSID, grpSetup);
    txtHost = NamedBox(u"txtHost"_s, grpSetup);
    lblHost = NamedLabel(u"lblHost"_s, u"Server Name or IP"_s, txtHost, grpSetup);
    txtPort = NamedBox(u"txtPort"_s, grpSetup);
    txtPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), txtPort));
    lblPort = NamedLabel(u"lblPort"_s, u"Database Listener Port"_s, txtPort, grpSetup);
    chkEBS = new QCheckBox(u"Database is Oracle E-Business Suite"_s, grpSetup);
    chkEBS->setObjectName(u"chkEBS"_s);

    const QIcon helpIcon = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    const auto helpButton = [this, &helpIcon](const QString& name, const QString& text) {
        auto* button = new QToolButton(grpSetup);
        button->setObjectName(name);
        button->setIcon(helpIcon);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, text] { Tell(text); });
        return button;
    };
    txtGatewayUser = NamedBox(u"txtGatewayUser"_s, grpSetup);
    lblGatewayUser = NamedLabel(u"lblGatewayUser"_s, u"Gateway User"_s, txtGatewayUser, grpSetup);
    imgHelp1 = helpButton(u"imgHelp1"_s, kGatewayUserHelp);
    txtGatewayPassword = NamedBox(u"txtGatewayPassword"_s, grpSetup);
    lblGatewayPassword =
        NamedLabel(u"lblGatewayPassword"_s, u"Gateway Password"_s, txtGatewayPassword, grpSetup);
    imgHelp2 = helpButton(u"imgHelp2"_s, kGatewayPasswordHelp);
    txtServerID = NamedBox(u"txtServerID"_s, grpSetup);
    lblServerID = NamedLabel(u"lblServerID"_s, u"Appl Server ID"_s, txtServerID, grpSetup);
    imgHelp3 = helpButton(u"imgHelp3"_s, kServerIdHelp);

    btnSave = NamedButton(u"btnSave"_s, u"Save"_s, grpSetup);
    btnClear = NamedButton(u"btnClear"_s, u"Clear"_s, grpSetup);
    btnDelete = NamedButton(u"btnDelete"_s, u"Delete"_s, grpSetup);

    auto* setup = new QGridLayout(grpSetup);
    int row = 0;
    setup->addWidget(intro, row++, 0, 1, 3);
    setup->addWidget(rdoTnsnames, row++, 0, 1, 3);
    setup->addWidget(lblAlias, row, 0);
    setup->addWidget(cmbAliases, row++, 1);
    setup->addWidget(rdoManual, row++, 0, 1, 3);
    setup->addWidget(lblSID, row, 0);
    setup->addWidget(txtSID, row++, 1);
    setup->addWidget(lblHost, row, 0);
    setup->addWidget(txtHost, row++, 1);
    setup->addWidget(lblPort, row, 0);
    setup->addWidget(txtPort, row++, 1);
    setup->addWidget(chkEBS, row++, 0, 1, 3);
    setup->addWidget(lblGatewayUser, row, 0);
    setup->addWidget(txtGatewayUser, row, 1);
    setup->addWidget(imgHelp1, row++, 2);
    setup->addWidget(lblGatewayPassword, row, 0);
    setup->addWidget(txtGatewayPassword, row, 1);
    setup->addWidget(imgHelp2, row++, 2);
    setup->addWidget(lblServerID, row, 0);
    setup->addWidget(txtServerID, row, 1);
    setup->addWidget(imgHelp3, row++, 2);
    auto* manage = new QHBoxLayout;
    manage->addStretch();
    manage->addWidget(btnSave);
    manage->addWidget(btnClear);
    manage->addWidget(btnDelete);
    setup->addLayout(manage, row++, 0, 1, 3);

    // The credentials panel.
    auto* grpCredentials = new QGroupBox(u"Logon Credentials"_s, this);
    grpCredentials->setObjectName(u"grpCredentials"_s);
    txtUserName = NamedBox(u"txtUserName"_s, grpCredentials);
    auto* lblUserName = NamedLabel(u"lblUserName"_s, u"User Name"_s, txtUserName, grpCredentials);
    txtPassword = NamedBox(u"txtPassword"_s, grpCredentials);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(u"lineedit-password-character: 42;"_s);
    txtPassword->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                                     Qt::ImhHiddenText);
    auto* lblPassword = NamedLabel(u"lblPassword"_s, u"Password"_s, txtPassword, grpCredentials);
    auto* credentials = new QGridLayout(grpCredentials);
    credentials->addWidget(lblUserName, 0, 0);
    credentials->addWidget(txtUserName, 0, 1);
    credentials->addWidget(lblPassword, 1, 0);
    credentials->addWidget(txtPassword, 1, 1);

    const OkCancelButtons buttons = MakeOkCancelButtons(this);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(namePanel);
    layout->addWidget(grpSetup);
    layout->addWidget(grpCredentials);
    layout->addLayout(buttons.row);
    // The window always has the height of what it shows: hiding the panel shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setupHeight_ = grpSetup->sizeHint().height() + layout->spacing();

    connect(cmbDatabases, &QComboBox::activated, this,
            [this](int index) { SelectConnection(cmbDatabases->itemText(index)); });
    connect(lblSetup, &LinkLabel::clicked, this, &TfrmDatabases::ToggleSetup);
    connect(lblOpenCloseSetup, &LinkLabel::clicked, this, &TfrmDatabases::ToggleSetup);
    connect(rdoTnsnames, &QRadioButton::toggled, this, &TfrmDatabases::ApplyMode);
    connect(chkEBS, &QCheckBox::toggled, this, &TfrmDatabases::ApplyEbs);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDatabases::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmDatabases::btnClearClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmDatabases::btnDeleteClick);
    connect(txtPassword, &QLineEdit::returnPressed, btnOK, &QPushButton::click);

    rdoManual->setChecked(true);
    ApplyMode();
    ApplyEbs();
}

ConnectionRec TfrmDatabases::Connection() const {
    ConnectionRec c;
    c.useTns = rdoTnsnames->isChecked();
    c.alias = cmbAliases->currentText();
    c.sid = txtSID->text();
    c.host = txtHost->text();
    c.port = txtPort->text();
    c.ebs = chkEBS->isChecked();
    c.gatewayUser = txtGatewayUser->text();
    c.gatewayPassword = txtGatewayPassword->text();
    c.serverId = txtServerID->text();
    return c;
}

QStringList TfrmDatabases::ScriptRecord() const {
    return ScriptConnectionRecord(Connection(), txtUserName->text(), txtPassword->text());
}

bool TfrmDatabases::IsSetupShown() const {
    return !grpSetup->isHidden();
}

QPoint TfrmDatabases::FittedPosition(const QRect& frame, int setupHeight, const QRect& area) {
    const int bottomWithSetup = frame.y() + frame.height() + setupHeight;
    const int areaBottom = area.y() + area.height();
    if (bottomWithSetup <= areaBottom) {
        return frame.topLeft();
    }
    const int top = areaBottom - kSpareBelow - frame.height() - setupHeight;
    return {frame.x(), std::max(area.y(), top)};
}

void TfrmDatabases::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return; // shown again by the window system (restored), not opened
    }
    if ((IsSetupShown() && !saved_.names().isEmpty()) || !setupAllowed_) {
        SetSetupShown(false);
    }
    layout()->activate();
    CentreOnScreen(*this);
    if (!IsSetupShown()) {
        move(FittedPosition(frameGeometry(), setupHeight_, MainScreenArea()));
    }
    Reset();
    ShowRemembered();
    if (Connection().isComplete()) {
        (txtUserName->text().isEmpty() ? txtUserName : txtPassword)->setFocus();
    }
}

void TfrmDatabases::Reset() {
    SearchAliases();
    cmbDatabases->setCurrentIndex(-1);
    cmbDatabases->setEditText(QString());
    cmbAliases->setCurrentIndex(-1);
    txtSID->clear();
    txtHost->clear();
    txtUserName->clear();
    txtPassword->clear();
    txtPort->setText(kDefaultPort);
    chkEBS->setChecked(false);
    txtGatewayUser->clear();
    txtGatewayPassword->clear();
    txtServerID->clear();
    SetAliasMode(cmbAliases->count() > 0);
    ApplyEbs();
}

void TfrmDatabases::SearchAliases() {
    const TnsNamesReader found = SearchTnsNames(places_.folders());
    cmbAliases->clear();
    cmbAliases->addItems(found.aliases());
    // The script's Oracle client is pointed at this file; without it the script lacks only
    // the aliases, so a failed write is not worth stopping the dialog for.
    TnsNamesIncludeFile::Write(paths_.installationFileToWrite(TnsNamesIncludeFile::kRelativePath),
                               found.filesRead());
}

void TfrmDatabases::ShowRemembered() {
    const auto user = OpenSettings(SettingsScope::User);
    const RememberedConnection r = RememberedConnection::Read(*user, secrets_);
    if (r.dbName && saved_.contains(*r.dbName)) {
        cmbDatabases->setCurrentIndex(
            cmbDatabases->findText(*r.dbName, Qt::MatchExactly | Qt::MatchCaseSensitive));
        cmbDatabases->setEditText(*r.dbName);
        SelectConnection(*r.dbName);
    } else {
        if (r.useTns) {
            SetAliasMode(*r.useTns);
        }
        if (r.alias) {
            SelectAlias(*r.alias);
        }
        if (r.sid) {
            txtSID->setText(*r.sid);
        }
        if (r.host) {
            txtHost->setText(*r.host);
        }
        if (r.port) {
            txtPort->setText(*r.port);
        }
        if (r.ebs) {
            chkEBS->setChecked(*r.ebs);
        }
        if (r.gatewayUser) {
            txtGatewayUser->setText(*r.gatewayUser);
        }
        if (r.gatewayPassword) {
            txtGatewayPassword->setText(*r.gatewayPassword);
        }
        if (r.serverId) {
            txtServerID->setText(*r.serverId);
        }
    }
    if (r.userName) {
        txtUserName->setText(*r.userName);
    }
}

void TfrmDatabases::SelectConnection(const QString& name) {
    if (const std::optional<ConnectionRec> connection = saved_.find(name, secrets_)) {
        ShowConnection(*connection);
    }
}

void TfrmDatabases::ShowConnection(const ConnectionRec& c) {
    SetAliasMode(c.useTns);
    SelectAlias(c.alias);
    txtSID->setText(c.sid);
    txtHost->setText(c.host);
    txtPort->setText(c.port);
    chkEBS->setChecked(c.ebs);
    txtGatewayUser->setText(c.gatewayUser);
    txtGatewayPassword->setText(c.gatewayPassword);
    txtServerID->setText(c.serverId);
}

void TfrmDatabases::SelectAlias(const QString& alias) {
    // Aliases are not case-sensitive to the Oracle client.
    cmbAliases->setCurrentIndex(
        alias.isEmpty() ? -1 : cmbAliases->findText(alias, Qt::MatchFixedString));
}

void TfrmDatabases::SetAliasMode(bool useTns) {
    (useTns ? rdoTnsnames : rdoManual)->setChecked(true);
    ApplyMode();
}

void TfrmDatabases::ApplyMode() {
    const bool useTns = rdoTnsnames->isChecked();
    QWidget* const byAlias[] = {lblAlias, cmbAliases};
    for (QWidget* w : byAlias) {
        w->setEnabled(useTns);
    }
    QWidget* const byAddress[] = {lblSID, txtSID, lblHost, txtHost, lblPort, txtPort};
    for (QWidget* w : byAddress) {
        w->setEnabled(!useTns);
    }
}

void TfrmDatabases::ApplyEbs() {
    const bool ebs = chkEBS->isChecked();
    QWidget* const gateway[] = {lblGatewayUser,     txtGatewayUser,     imgHelp1,
                                lblGatewayPassword, txtGatewayPassword, imgHelp2,
                                lblServerID,        txtServerID,        imgHelp3};
    for (QWidget* w : gateway) {
        w->setEnabled(ebs);
    }
}

void TfrmDatabases::SetSetupShown(bool shown) {
    grpSetup->setVisible(shown);
    lblOpenCloseSetup->setText(shown ? u"(Hide)"_s : u"(Show)"_s);
    layout()->activate();
}

void TfrmDatabases::ToggleSetup() {
    if (IsSetupShown()) {
        SetSetupShown(false);
    } else if (setupAllowed_) {
        SetSetupShown(true);
    }
}

void TfrmDatabases::AddName(const QString& name) {
    if (cmbDatabases->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        return;
    }
    // Sorted as the user's locale sorts, without regard to case.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    int at = 0;
    while (at < cmbDatabases->count() && collator.compare(cmbDatabases->itemText(at), name) <= 0) {
        ++at;
    }
    const QString text = cmbDatabases->currentText();
    cmbDatabases->insertItem(at, name);
    cmbDatabases->setEditText(text);
}

bool TfrmDatabases::WriteConnections() {
    QString error;
    if (saved_.write(paths_.installationFileToWrite(SavedConnections::kRelativePath), &error)) {
        return true;
    }
    prompts_.Tell(this,
                  u"Failed to save the database connections file."_s +
                      (error.isEmpty() ? QString() : u"\n\n"_s + error),
                  kErrorCaption, QMessageBox::Critical);
    return false;
}

void TfrmDatabases::WarnPasswordNotKept() {
    prompts_.Tell(this,
                  secrets_.isPersistent()
                      ? u"The system keychain did not take the gateway password."_s
                      : u"The system keychain is not available: the gateway password is kept "
                        u"for this session only."_s,
                  kWarningCaption, QMessageBox::Warning);
}

void TfrmDatabases::Tell(const QString& text) {
    prompts_.Tell(this, text, kCaption);
}

void TfrmDatabases::btnSaveClick() {
    const QString name = cmbDatabases->currentText();
    if (name.trimmed().isEmpty()) {
        Tell(u"A database name must be entered."_s);
        return;
    }
    AddName(name);
    cmbDatabases->setCurrentIndex(
        cmbDatabases->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    const ConnectionRec connection = Connection();
    const std::optional<QString> before = secrets_.read(SavedConnections::SecretKey(name));
    const bool kept = saved_.put(name, connection, secrets_);
    WriteConnections();
    if (!kept && before != connection.gatewayPassword) {
        WarnPasswordNotKept();
    }
}

void TfrmDatabases::btnClearClick() {
    Reset();
}

void TfrmDatabases::btnDeleteClick() {
    const QString name = cmbDatabases->currentText();
    if (saved_.remove(name, secrets_)) {
        WriteConnections();
    }
    const int index = cmbDatabases->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0 && !saved_.contains(name)) {
        cmbDatabases->removeItem(index);
    }
    Reset();
}

void TfrmDatabases::accept() {
    const ConnectionRec connection = Connection();
    if (connection.useTns && cmbAliases->currentIndex() < 0) {
        Tell(u"Please select a database alias from the drop list."_s);
        return;
    }
    if (!connection.useTns && !connection.isComplete()) {
        Tell(u"Please ensure all the connection details are entered."_s);
        return;
    }
    if (txtUserName->text().isEmpty() || txtPassword->text().isEmpty()) {
        Tell(u"Please enter a User Name and Password."_s);
        return;
    }
    bool kept = true;
    std::optional<QString> before;
    {
        const auto user = OpenSettings(SettingsScope::User);
        before = secrets_.read(RememberedConnection::kSecretKey);
        kept = RememberedConnection::Write(*user, secrets_, cmbDatabases->currentText(), connection,
                                           txtUserName->text());
    }
    if (!kept && before != connection.gatewayPassword) {
        WarnPasswordNotKept();
    }
    QDialog::accept();
}

bool AskDatabaseConnection(UserPrompts& prompts, SecretStore& secrets, const AppPaths& paths,
                           bool setupAllowed, QWidget* parent, QStringList& record,
                           const OracleClientPlaces& places) {
    TfrmDatabases dialog(prompts, secrets, paths, setupAllowed, parent, places);
    const bool ok = dialog.exec() == QDialog::Accepted;
    record = dialog.ScriptRecord();
    return ok;
}

} // namespace qv

#include "DbTestSupport.h"
#include "MemorySecrets.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "WhenShown.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "db/RememberedConnection.h"
#include "db/SavedConnections.h"
#include "db/ui/TfrmDatabases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Entry;
using test::PutFile;
using test::WhenShown;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A program folder with its PHP folder, a tnsnames folder that stands in for $TNS_ADMIN, and
// the dialog over them.
class DatabaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            const auto user = OpenSettings(SettingsScope::User);
            user->clear();
            user->sync();
        }
        root = QFileInfo(test::MakeTempFolder(u"db"_s)).canonicalFilePath();
        program = root + u"/program"_s;
        QDir().mkpath(program);
        tnsFolder = root + u"/tns"_s;
        QDir().mkpath(tnsFolder);
        places.tnsAdmin = tnsFolder;
    }

    TfrmDatabases& Make(bool setupAllowed = true) {
        dialog.reset(); // one dialog at a time, as the program makes them
        dialog = std::make_unique<TfrmDatabases>(prompts, *secrets, Paths(), setupAllowed, nullptr,
                                                 places);
        return *dialog;
    }
    TfrmDatabases& Show(bool setupAllowed = true) {
        Make(setupAllowed).show();
        return *dialog;
    }
    AppPaths Paths() const { return AppPaths(program, root + u"/data"_s); }
    QString ConfigPath() const { return program + u"/PHP/databases.cfg"_s; }
    QString IncludePath() const { return program + u"/PHP/tnsnames.ora"_s; }
    void PutConnections(const QByteArray& lines) {
        PutFile(program, u"PHP/databases.cfg"_s, "\xEF\xBB\xBF" + lines);
    }
    void PutAliases(const QByteArray& text) { PutFile(tnsFolder, u"tnsnames.ora"_s, text); }
    static void Remember(const QString& key, const QVariant& value) {
        const auto user = OpenSettings(SettingsScope::User);
        user->setValue(key, value);
        user->sync();
    }

    template <typename T>
    T* Get(const char* name) const {
        T* w = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* Databases() const { return Get<QComboBox>("cmbDatabases"); }
    QComboBox* Aliases() const { return Get<QComboBox>("cmbAliases"); }
    QLineEdit* Box(const char* name) const { return Get<QLineEdit>(name); }
    QPushButton* Button(const char* name) const { return Get<QPushButton>(name); }
    QStringList Items(QComboBox* box) const {
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i);
        }
        return items;
    }
    // Picks a saved connection from the list as the user does, with the arrow keys.
    void PickDatabase(const QString& name) {
        QComboBox* box = Databases();
        const int target = box->findText(name);
        ASSERT_GE(target, 0) << name.toStdString();
        box->setCurrentIndex(-1);
        for (int i = 0; i <= target; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        ASSERT_EQ(box->currentIndex(), target);
    }

    QString root, program, tnsFolder;
    OracleClientPlaces places;
    test::ScriptedPrompts prompts;
    QStringList& told = prompts.script().told;
    test::MemorySecrets keychain;
    SecretStore* secrets = &keychain;
    std::unique_ptr<TfrmDatabases> dialog;
};

const QByteArray kThreeConnections =
    "Beta\t0\t\tbeta\tbetahost\t1522\t0\t\t\t\r\n"
    "alpha\t1\tSALES\t\t\t1521\t0\t\t\t\r\n"
    "Gamma\t1\tNOT_THERE\t\t\t1521\t1\tapplsyspub\tplainpw\tSRV\r\n";

TEST_F(DatabaseDialogTest, ControlsCarryTheirNamesAndTexts) {
    Make();
    EXPECT_EQ(dialog->objectName(), u"frmDatabases"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Enter Connection Details"_s);
    const struct {
        const char* name;
        const char16_t* text;
    } labels[] = {
        {"lblDatabases", u"Database Name"},
        {"lblSetup", u"Database Setup / Quick Connect"},
        {"lblOpenCloseSetup", u"(Hide)"},
        {"lblAlias", u"Database Alias Name"},
        {"lblSID", u"Database Name (\"SID\")"},
        {"lblHost", u"Server Name or IP"},
        {"lblPort", u"Database Listener Port"},
        {"lblGatewayUser", u"Gateway User"},
        {"lblGatewayPassword", u"Gateway Password"},
        {"lblServerID", u"Appl Server ID"},
        {"lblUserName", u"User Name"},
        {"lblPassword", u"Password"},
    };
    for (const auto& l : labels) {
        if (auto* label = Get<QLabel>(l.name)) {
            EXPECT_EQ(label->text(), QString::fromUtf16(l.text)) << l.name;
        }
    }
    const struct {
        const char* name;
        const char16_t* text;
    } buttons[] = {
        {"rdoTnsnames", u"Use alias from \"tnsnames.ora\" file"},
        {"rdoManual", u"Use these connection details (Oracle EZConnect)"},
        {"chkEBS", u"Database is Oracle E-Business Suite"},
        {"btnSave", u"Save"},
        {"btnClear", u"Clear"},
        {"btnDelete", u"Delete"},
        {"btnOK", u"OK"},
        {"btnCancel", u"Cancel"},
    };
    for (const auto& b : buttons) {
        if (auto* button = Get<QAbstractButton>(b.name)) {
            EXPECT_EQ(button->text(), QString::fromUtf16(b.text)) << b.name;
        }
    }
    EXPECT_EQ(Get<QGroupBox>("grpSetup")->title(), u"Database Connection"_s);
    EXPECT_EQ(Get<QGroupBox>("grpCredentials")->title(), u"Logon Credentials"_s);
    for (const char* name : {"txtSID", "txtHost", "txtPort", "txtGatewayUser", "txtGatewayPassword",
                             "txtServerID", "txtUserName"}) {
        EXPECT_EQ(Box(name)->echoMode(), QLineEdit::Normal) << name;
    }
    EXPECT_EQ(Box("txtPassword")->echoMode(), QLineEdit::Password);
    for (const char* name : {"imgHelp1", "imgHelp2", "imgHelp3"}) {
        EXPECT_NE(Get<QToolButton>(name), nullptr);
    }
    EXPECT_TRUE(Databases()->isEditable());
    EXPECT_FALSE(Aliases()->isEditable());

    // The port takes digits only.
    QLineEdit* port = Box("txtPort");
    port->clear();
    QTest::keyClicks(port, u"15x2-1"_s);
    EXPECT_EQ(port->text(), u"1521"_s);
}

TEST_F(DatabaseDialogTest, WithoutAliasesItStartsWithTheConnectionDetailsAndPort1521) {
    Show();
    EXPECT_TRUE(Get<QRadioButton>("rdoManual")->isChecked());
    EXPECT_EQ(Aliases()->count(), 0);
    EXPECT_EQ(Box("txtPort")->text(), u"1521"_s);
    for (const char* name : {"lblSID", "txtSID", "lblHost", "txtHost", "lblPort", "txtPort"}) {
        EXPECT_TRUE(Get<QWidget>(name)->isEnabled()) << name;
    }
    for (const char* name : {"lblAlias", "cmbAliases"}) {
        EXPECT_FALSE(Get<QWidget>(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(QFileInfo::exists(IncludePath()));
    EXPECT_EQ(QFileInfo(IncludePath()).size(), 0);
}

TEST_F(DatabaseDialogTest, AliasesComeFromTheClientsFilesAndAreGivenToTheScript) {
    const QString shared = PutFile(root, u"shared/common.ora"_s, Entry("COMMON"));
    const QString main = PutFile(tnsFolder, u"tnsnames.ora"_s,
                                 Entry("SALES, SALES_BKP") + Entry("FNDFS_HOST") +
                                     "IFILE=" + shared.toUtf8() + "\n");
    // A second Oracle home whose admin folder is the same folder.
    QDir().mkpath(root + u"/home/network"_s);
    ASSERT_TRUE(QFile::link(tnsFolder, root + u"/home/network/admin"_s));
    places.oracleHome = root + u"/home"_s;

    Show();
    EXPECT_EQ(Items(Aliases()), (QStringList{u"SALES"_s, u"SALES_BKP"_s, u"COMMON"_s}));
    EXPECT_EQ(Aliases()->currentIndex(), -1) << "no alias is chosen for the user";
    EXPECT_TRUE(Get<QRadioButton>("rdoTnsnames")->isChecked());
    EXPECT_TRUE(Aliases()->isEnabled());
    EXPECT_FALSE(Box("txtSID")->isEnabled());
    // Sorted: <root>/shared/... before <root>/tns/...
    EXPECT_EQ(FileBytes(IncludePath()),
              "IFILE=" + shared.toUtf8() + "\nIFILE=" + main.toUtf8() + "\n");
}

TEST_F(DatabaseDialogTest, TheChoicesEnableTheirBoxes) {
    PutAliases(Entry("SALES"));
    Show();
    auto* manual = Get<QRadioButton>("rdoManual");
    auto* alias = Get<QRadioButton>("rdoTnsnames");
    const char* addressBoxes[] = {"lblSID", "txtSID", "lblHost", "txtHost", "lblPort", "txtPort"};
    const char* aliasBoxes[] = {"lblAlias", "cmbAliases"};
    for (QRadioButton* chosen : {manual, alias, manual}) {
        chosen->click();
        for (const char* name : addressBoxes) {
            EXPECT_EQ(Get<QWidget>(name)->isEnabled(), chosen == manual) << name;
        }
        for (const char* name : aliasBoxes) {
            EXPECT_EQ(Get<QWidget>(name)->isEnabled(), chosen == alias) << name;
        }
    }
    const char* gateway[] = {"lblGatewayUser",     "txtGatewayUser",     "imgHelp1",
                             "lblGatewayPassword", "txtGatewayPassword", "imgHelp2",
                             "lblServerID",        "txtServerID",        "imgHelp3"};
    auto* ebs = Get<QCheckBox>("chkEBS");
    EXPECT_FALSE(ebs->isChecked());
    for (const bool on : {false, true, false}) {
        ebs->setChecked(on);
        for (const char* name : gateway) {
            EXPECT_EQ(Get<QWidget>(name)->isEnabled(), on) << name;
        }
    }
}

TEST_F(DatabaseDialogTest, HelpIconsExplainTheGatewayBoxes) {
    Show();
    Get<QCheckBox>("chkEBS")->setChecked(true);
    Get<QToolButton>("imgHelp1")->click();
    Get<QToolButton>("imgHelp2")->click();
    Get<QToolButton>("imgHelp3")->click();
    EXPECT_EQ(
        told,
        (QStringList{u"Quorvane: Every Oracle E-Business Suite system has a gateway user. This is "
                     u"normally 'applsyspub'."_s,
                     u"Quorvane: Every Oracle E-Business Suite system has a gateway user. Enter "
                     u"that user's password here. This is normally 'vrx'."_s,
                     u"Quorvane: If security is enabled the APPL_SERVER_ID must be provided to "
                     u"enable access to the database.\n\n1. Run the following SQL as the APPS or "
                     u"APPLSYS user. If it returns 'OFF' then the APPL_SERVER_ID should be left "
                     u"blank: \n\nselect SERVER_ID from FND_NODES\nwhere SERVER_ADDRESS='*'\n\n2. "
                     u"To find the required APPL_SERVER_ ID run the following SQL:\n\nselect "
                     u"UNIQUE SERVER_ID from FND_NODES\nwhere SERVER_ADDRESS!='*'"_s}));
}

TEST_F(DatabaseDialogTest, SetupPanelAtShowing) {
    const struct {
        const char* name;
        bool savedConnections;
        bool allowed;
        bool shown;
    } cases[] = {
        {"nothing saved", false, true, true},
        {"saved connections to pick from", true, true, false},
        {"protected without permission", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ConfigPath());
        if (c.savedConnections) {
            PutConnections(kThreeConnections);
        }
        Show(c.allowed);
        EXPECT_EQ(dialog->IsSetupShown(), c.shown);
        EXPECT_EQ(Get<QWidget>("grpSetup")->isVisible(), c.shown);
        EXPECT_EQ(Get<QLabel>("lblOpenCloseSetup")->text(), c.shown ? u"(Hide)"_s : u"(Show)"_s);
    }
}

TEST_F(DatabaseDialogTest, EitherLinkHidesAndShowsTheSetupPanel) {
    Show();
    const int tall = dialog->height();
    ASSERT_GT(dialog->SetupPanelHeight(), 0);
    auto* openClose = Get<QLabel>("lblOpenCloseSetup");
    auto* setup = Get<QLabel>("lblSetup");

    QTest::mouseClick(openClose, Qt::LeftButton);
    EXPECT_FALSE(dialog->IsSetupShown());
    EXPECT_EQ(openClose->text(), u"(Show)"_s);
    EXPECT_EQ(dialog->height(), tall - dialog->SetupPanelHeight());

    QTest::mouseClick(setup, Qt::LeftButton);
    EXPECT_TRUE(dialog->IsSetupShown());
    EXPECT_EQ(openClose->text(), u"(Hide)"_s);
    EXPECT_EQ(dialog->height(), tall);

    QTest::mouseClick(setup, Qt::LeftButton);
    EXPECT_FALSE(dialog->IsSetupShown());
}

TEST_F(DatabaseDialogTest, AProtectedLoadCannotShowTheSetupPanel) {
    Show(false);
    const int height = dialog->height();
    for (const char* link : {"lblSetup", "lblOpenCloseSetup"}) {
        QTest::mouseClick(Get<QLabel>(link), Qt::LeftButton);
        EXPECT_FALSE(dialog->IsSetupShown()) << link;
        EXPECT_EQ(Get<QLabel>("lblOpenCloseSetup")->text(), u"(Show)"_s);
        EXPECT_EQ(dialog->height(), height);
    }
}

TEST_F(DatabaseDialogTest, AWindowThatWouldNotFitWithThePanelMovesUp) {
    const QRect area(0, 30, 1000, 700); // bottom edge at 730
    const struct {
        const char* name;
        QRect frame;
        int setup;
        QPoint at;
    } cases[] = {
        {"fits", QRect(100, 200, 300, 300), 200, QPoint(100, 200)},
        {"fits exactly", QRect(100, 230, 300, 300), 200, QPoint(100, 230)},
        {"one pixel over", QRect(100, 231, 300, 300), 200, QPoint(100, 210)},
        {"far over", QRect(100, 600, 300, 300), 200, QPoint(100, 210)},
        {"never above the top", QRect(100, 400, 300, 500), 200, QPoint(100, 30)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TfrmDatabases::FittedPosition(c.frame, c.setup, area), c.at) << c.name;
    }
}

TEST_F(DatabaseDialogTest, RemembersASavedConnectionByName) {
    PutAliases(Entry("SALES") + Entry("OTHER"));
    PutConnections(kThreeConnections);
    Remember(u"DBName"_s, u"alpha"_s);
    Remember(u"OraDB.UseTNS"_s, 0);
    Remember(u"OraDB.SID"_s, u"ignored"_s);
    Remember(u"OraDB.UserName"_s, u"apps"_s);
    Show();
    EXPECT_EQ(Databases()->currentText(), u"alpha"_s);
    EXPECT_TRUE(Get<QRadioButton>("rdoTnsnames")->isChecked());
    EXPECT_EQ(Aliases()->currentText(), u"SALES"_s);
    EXPECT_TRUE(Box("txtSID")->text().isEmpty());
    EXPECT_EQ(Box("txtUserName")->text(), u"apps"_s);
    EXPECT_EQ(dialog->focusWidget(), Box("txtPassword"));
}

TEST_F(DatabaseDialogTest, RemembersTheLastSettingsOtherwise) {
    PutAliases(Entry("SALES") + Entry("OTHER"));
    const struct {
        const char* name;
        QString dbName;
        QString alias;
        QString selected;
        const char* focus; // nullptr: the focus is left alone
    } cases[] = {
        {"alias in the list, in another case", u""_s, u"other"_s, u"OTHER"_s, "txtUserName"},
        {"alias no longer there", u"Gone"_s, u"OLD"_s, u""_s, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Remember(u"DBName"_s, c.dbName);
        Remember(u"OraDB.UseTNS"_s, 1);
        Remember(u"OraDB.TNSAlias"_s, c.alias);
        Remember(u"OraDB.SID"_s, u"sid"_s);
        Remember(u"OraDB.Host"_s, u"host"_s);
        Remember(u"OraDB.Port"_s, u"1600"_s);
        Remember(u"OraDB.EBS"_s, 1);
        Remember(u"OraDB.GatewayUser"_s, u"applsyspub"_s);
        Remember(u"OraDB.ServerID"_s, u"SRV"_s);
        keychain.write(RememberedConnection::kSecretKey, u"gw"_s);
        Show();
        EXPECT_TRUE(Databases()->currentText().isEmpty());
        EXPECT_EQ(Aliases()->currentText(), c.selected);
        EXPECT_EQ(dialog->Connection().fields(),
                  (QStringList{u"1"_s, c.selected, u"sid"_s, u"host"_s, u"1600"_s, u"1"_s,
                               u"applsyspub"_s, u"gw"_s, u"SRV"_s}));
        EXPECT_TRUE(Box("txtGatewayUser")->isEnabled());
        if (c.focus) {
            EXPECT_EQ(dialog->focusWidget(), Box(c.focus));
        } else {
            EXPECT_NE(dialog->focusWidget(), Box("txtUserName"));
            EXPECT_NE(dialog->focusWidget(), Box("txtPassword"));
        }
    }
}

TEST_F(DatabaseDialogTest, PickingASavedConnectionShowsIt) {
    PutAliases(Entry("SALES"));
    PutConnections(kThreeConnections);
    keychain.write(SavedConnections::SecretKey(u"Beta"_s), u"beta-gw"_s);
    Show();
    EXPECT_EQ(Items(Databases()), (QStringList{u"alpha"_s, u"Beta"_s, u"Gamma"_s}));
    EXPECT_TRUE(Databases()->currentText().isEmpty());

    PickDatabase(u"Beta"_s);
    EXPECT_EQ(dialog->Connection().fields(),
              (QStringList{u"0"_s, u""_s, u"beta"_s, u"betahost"_s, u"1522"_s, u"0"_s, u""_s,
                           u"beta-gw"_s, u""_s}));
    EXPECT_TRUE(Get<QRadioButton>("rdoManual")->isChecked());

    // An alias this machine does not know is left unchosen; a password in the file still reads.
    PickDatabase(u"Gamma"_s);
    EXPECT_EQ(dialog->Connection().fields(),
              (QStringList{u"1"_s, u""_s, u""_s, u""_s, u"1521"_s, u"1"_s, u"applsyspub"_s,
                           u"plainpw"_s, u"SRV"_s}));
    EXPECT_TRUE(Box("txtServerID")->isEnabled());
}

TEST_F(DatabaseDialogTest, SaveNeedsAName) {
    Show();
    for (const QString& name : {QString(), u"   "_s}) {
        Databases()->setEditText(name);
        Button("btnSave")->click();
    }
    EXPECT_EQ(told, (QStringList{u"Quorvane: A database name must be entered."_s,
                                 u"Quorvane: A database name must be entered."_s}));
    EXPECT_FALSE(QFileInfo::exists(ConfigPath()));
    EXPECT_EQ(Databases()->count(), 0);
}

TEST_F(DatabaseDialogTest, SavingAddsOrReplacesTheConnectionsLine) {
    PutConnections(kThreeConnections);
    Show();
    Databases()->setEditText(u"delta"_s);
    Box("txtSID")->setText(u"d"_s);
    Box("txtHost")->setText(u"dhost"_s);
    Get<QCheckBox>("chkEBS")->setChecked(true);
    Box("txtGatewayUser")->setText(u"applsyspub"_s);
    Box("txtGatewayPassword")->setText(u"secret-gw"_s);
    Button("btnSave")->click();
    EXPECT_EQ(Items(Databases()), (QStringList{u"alpha"_s, u"Beta"_s, u"delta"_s, u"Gamma"_s}));
    EXPECT_EQ(Databases()->currentText(), u"delta"_s);

    // Saving under an existing name replaces that line; the others keep their order.
    Databases()->setEditText(u"Beta"_s);
    Get<QCheckBox>("chkEBS")->setChecked(false);
    Box("txtGatewayPassword")->clear();
    Box("txtPort")->setText(u"1600"_s);
    Button("btnSave")->click();
    EXPECT_EQ(Items(Databases()), (QStringList{u"alpha"_s, u"Beta"_s, u"delta"_s, u"Gamma"_s}));
    EXPECT_TRUE(told.isEmpty()) << told.join(u'\n').toStdString();

    EXPECT_EQ(FileBytes(ConfigPath()),
              "\xEF\xBB\xBF"
              "alpha\t1\tSALES\t\t\t1521\t0\t\t\t\r\n"
              "Gamma\t1\tNOT_THERE\t\t\t1521\t1\tapplsyspub\tplainpw\tSRV\r\n"
              "delta\t0\t\td\tdhost\t1521\t1\tapplsyspub\t\t\r\n"
              "Beta\t0\t\td\tdhost\t1600\t0\tapplsyspub\t\t\r\n");
    EXPECT_EQ(keychain.read(SavedConnections::SecretKey(u"delta"_s)), u"secret-gw"_s);
    EXPECT_FALSE(keychain.read(SavedConnections::SecretKey(u"Beta"_s)));
}

TEST_F(DatabaseDialogTest, DeleteRemovesTheConnectionAndStartsAfresh) {
    PutConnections(kThreeConnections);
    keychain.write(SavedConnections::SecretKey(u"Beta"_s), u"beta-gw"_s);
    Show();
    PickDatabase(u"Beta"_s);
    Box("txtUserName")->setText(u"someone"_s);
    Button("btnDelete")->click();
    EXPECT_EQ(Items(Databases()), (QStringList{u"alpha"_s, u"Gamma"_s}));
    EXPECT_EQ(FileBytes(ConfigPath()),
              "\xEF\xBB\xBF"
              "alpha\t1\tSALES\t\t\t1521\t0\t\t\t\r\n"
              "Gamma\t1\tNOT_THERE\t\t\t1521\t1\tapplsyspub\tplainpw\tSRV\r\n");
    EXPECT_FALSE(keychain.read(SavedConnections::SecretKey(u"Beta"_s)));
    EXPECT_TRUE(Databases()->currentText().isEmpty());
    EXPECT_EQ(dialog->ScriptRecord(),
              (QStringList{u"0"_s, {}, {}, {}, u"1521"_s, u"0"_s, {}, {}, {}, {}, {}}));

    // A name that is no saved connection leaves the file alone.
    const QByteArray before = FileBytes(ConfigPath());
    Databases()->setEditText(u"nothing"_s);
    Button("btnDelete")->click();
    EXPECT_EQ(FileBytes(ConfigPath()), before);
    EXPECT_EQ(Items(Databases()), (QStringList{u"alpha"_s, u"Gamma"_s}));
}

TEST_F(DatabaseDialogTest, ClearStartsAfreshAndLooksForAliasesAgain) {
    Show();
    EXPECT_TRUE(Get<QRadioButton>("rdoManual")->isChecked());
    Box("txtSID")->setText(u"s"_s);
    Box("txtPort")->setText(u"9"_s);
    Box("txtPassword")->setText(u"pw"_s);
    Get<QCheckBox>("chkEBS")->setChecked(true);
    PutAliases(Entry("NEWLY_ADDED"));
    Button("btnClear")->click();
    EXPECT_EQ(Items(Aliases()), QStringList{u"NEWLY_ADDED"_s});
    EXPECT_TRUE(Get<QRadioButton>("rdoTnsnames")->isChecked());
    EXPECT_EQ(dialog->ScriptRecord(),
              (QStringList{u"1"_s, {}, {}, {}, u"1521"_s, u"0"_s, {}, {}, {}, {}, {}}));
    EXPECT_FALSE(Box("txtGatewayUser")->isEnabled());
    EXPECT_TRUE(FileBytes(IncludePath()).startsWith("IFILE="));
}

TEST_F(DatabaseDialogTest, OkChecksTheConnectionAndTheCredentials) {
    PutAliases(Entry("SALES"));
    const struct {
        const char* name;
        bool useTns;
        int alias;
        QString sid, host, port, user, password;
        QString message; // empty: accepted
    } cases[] = {
        {"alias mode without an alias", true, -1, u"s"_s, u"h"_s, u"1"_s, u"u"_s, u"p"_s,
         u"Quorvane: Please select a database alias from the drop list."_s},
        {"no database name",
         false,
         0,
         {},
         u"h"_s,
         u"1"_s,
         u"u"_s,
         u"p"_s,
         u"Quorvane: Please ensure all the connection details are entered."_s},
        {"no server",
         false,
         0,
         u"s"_s,
         {},
         u"1"_s,
         u"u"_s,
         u"p"_s,
         u"Quorvane: Please ensure all the connection details are entered."_s},
        {"no port",
         false,
         0,
         u"s"_s,
         u"h"_s,
         {},
         u"u"_s,
         u"p"_s,
         u"Quorvane: Please ensure all the connection details are entered."_s},
        {"no user name",
         true,
         0,
         {},
         {},
         {},
         {},
         u"p"_s,
         u"Quorvane: Please enter a User Name and Password."_s},
        {"no password",
         false,
         -1,
         u"s"_s,
         u"h"_s,
         u"1"_s,
         u"u"_s,
         {},
         u"Quorvane: Please enter a User Name and Password."_s},
        {"alias", true, 0, {}, {}, {}, u"u"_s, u"p"_s, {}},
        {"details", false, -1, u"s"_s, u"h"_s, u"1"_s, u"u"_s, u"p"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        Show();
        Get<QRadioButton>(c.useTns ? "rdoTnsnames" : "rdoManual")->click();
        Aliases()->setCurrentIndex(c.alias);
        Box("txtSID")->setText(c.sid);
        Box("txtHost")->setText(c.host);
        Box("txtPort")->setText(c.port);
        Box("txtUserName")->setText(c.user);
        Box("txtPassword")->setText(c.password);
        Button("btnOK")->click();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(dialog->result(), QDialog::Accepted);
            EXPECT_FALSE(dialog->isVisible());
        } else {
            EXPECT_EQ(told, QStringList{c.message});
            EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        }
    }
}

TEST_F(DatabaseDialogTest, OkKeepsTheSettingsButNotThePasswords) {
    PutAliases(Entry("SALES"));
    Show();
    Databases()->setEditText(u"My DB"_s);
    Get<QRadioButton>("rdoManual")->click();
    Box("txtSID")->setText(u"orcl"_s);
    Box("txtHost")->setText(u"dbhost"_s);
    Box("txtPort")->setText(u"1530"_s);
    Get<QCheckBox>("chkEBS")->setChecked(true);
    Box("txtGatewayUser")->setText(u"applsyspub"_s);
    Box("txtGatewayPassword")->setText(u"gateway-secret"_s);
    Box("txtServerID")->setText(u"SRV1"_s);
    Box("txtUserName")->setText(u"apps"_s);
    Box("txtPassword")->setText(u"db-secret"_s);
    Button("btnOK")->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    const auto user = OpenSettings(SettingsScope::User);
    const struct {
        const char* key;
        QVariant value;
    } values[] = {
        {"DBName", u"My DB"_s},
        {"OraDB.UseTNS", 0},
        {"OraDB.TNSAlias", u""_s},
        {"OraDB.SID", u"orcl"_s},
        {"OraDB.Host", u"dbhost"_s},
        {"OraDB.Port", u"1530"_s},
        {"OraDB.EBS", 1},
        {"OraDB.GatewayUser", u"applsyspub"_s},
        {"OraDB.ServerID", u"SRV1"_s},
        {"OraDB.UserName", u"apps"_s},
    };
    for (const auto& v : values) {
        EXPECT_EQ(user->value(QString::fromLatin1(v.key)).toString(), v.value.toString()) << v.key;
    }
    const QByteArray file = FileBytes(user->fileName());
    EXPECT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("gateway-secret"));
    EXPECT_FALSE(file.contains("db-secret"));
    EXPECT_EQ(keychain.read(RememberedConnection::kSecretKey), u"gateway-secret"_s);

    // The next dialog starts from them, focus on the password.
    Show();
    EXPECT_EQ(dialog->ScriptRecord(),
              (QStringList{u"0"_s, u""_s, u"orcl"_s, u"dbhost"_s, u"1530"_s, u"1"_s,
                           u"applsyspub"_s, u"gateway-secret"_s, u"SRV1"_s, u"apps"_s, u""_s}));
    EXPECT_EQ(dialog->focusWidget(), Box("txtPassword"));
}

TEST_F(DatabaseDialogTest, EnterInThePasswordBoxIsOk) {
    Show();
    Box("txtSID")->setText(u"s"_s);
    Box("txtHost")->setText(u"h"_s);
    Box("txtUserName")->setText(u"u"_s);
    QTest::keyClick(Box("txtUserName"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter elsewhere is no OK";
    EXPECT_TRUE(told.isEmpty());
    QTest::keyClick(Box("txtPassword"), Qt::Key_Return);
    EXPECT_EQ(told, QStringList{u"Quorvane: Please enter a User Name and Password."_s});
    QTest::keyClicks(Box("txtPassword"), u"pw"_s);
    QTest::keyClick(Box("txtPassword"), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(DatabaseDialogTest, AScriptGetsTheRecordAfterOkAndAfterCancel) {
    PutAliases(Entry("SALES"));
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"cancel", false}, {"ok", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WhenShown(u"frmDatabases"_s, [&c](QWidget* w) {
            auto* aliases = w->findChild<QComboBox*>(u"cmbAliases"_s);
            aliases->setCurrentIndex(0);
            w->findChild<QLineEdit*>(u"txtUserName"_s)->setText(u"apps"_s);
            w->findChild<QLineEdit*>(u"txtPassword"_s)->setText(u"pw"_s);
            w->findChild<QPushButton*>(c.ok ? u"btnOK"_s : u"btnCancel"_s)->click();
        });
        QStringList record;
        EXPECT_EQ(AskDatabaseConnection(prompts, keychain, Paths(), true, nullptr, record, places),
                  c.ok);
        EXPECT_EQ(
            record,
            (QStringList{
                u"1"_s, u"SALES"_s, {}, {}, u"1521"_s, u"0"_s, {}, {}, {}, u"apps"_s, u"pw"_s}));
    }
}

TEST_F(DatabaseDialogTest, WithoutAKeychainTheGatewayPasswordLastsTheSession) {
    // The test environment has no session bus, so no secret service answers.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    const std::unique_ptr<SecretStore> system = OpenSystemSecretStore();
    ASSERT_FALSE(system->isPersistent());
    secrets = system.get();
    const QString warning = u"Quorvane Warning: The system keychain is not available: the "
                            u"gateway password is kept for this session only."_s;

    Show();
    Databases()->setEditText(u"EBS"_s);
    Box("txtSID")->setText(u"s"_s);
    Box("txtHost")->setText(u"h"_s);
    Get<QCheckBox>("chkEBS")->setChecked(true);
    Box("txtGatewayPassword")->setText(u"gw"_s);
    Button("btnSave")->click();
    EXPECT_EQ(told, QStringList{warning});
    Button("btnSave")->click(); // told once for the same password
    EXPECT_EQ(told, QStringList{warning});
    EXPECT_FALSE(FileBytes(ConfigPath()).contains("gw\t"));

    Box("txtUserName")->setText(u"u"_s);
    Box("txtPassword")->setText(u"p"_s);
    Button("btnOK")->click();
    EXPECT_EQ(told, (QStringList{warning, warning}));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);

    // A new dialog in the same session has it, from the remembered settings and the saved line.
    Show();
    EXPECT_EQ(Box("txtGatewayPassword")->text(), u"gw"_s);
    Button("btnClear")->click();
    PickDatabase(u"EBS"_s);
    EXPECT_EQ(Box("txtGatewayPassword")->text(), u"gw"_s);
    EXPECT_EQ(told.size(), 2);
}

} // namespace
} // namespace qv

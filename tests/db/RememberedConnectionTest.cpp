#include "db/RememberedConnection.h"

#include "DbTestSupport.h"
#include "MemorySecrets.h"
#include "TestEnvironment.h"
#include "core/SecretStore.h"

#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class RememberedConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = test::MakeTempFolder(u"settings"_s) + u"/Quorvane.conf"_s;
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    QByteArray FileText() {
        settings->sync();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString path;
    std::unique_ptr<QSettings> settings;
    test::MemorySecrets secrets;
};

TEST_F(RememberedConnectionTest, NothingRememberedReadsAsNothing) {
    const RememberedConnection r = RememberedConnection::Read(*settings, secrets);
    EXPECT_FALSE(r.dbName || r.useTns || r.alias || r.sid || r.host || r.port || r.ebs ||
                 r.gatewayUser || r.gatewayPassword || r.serverId || r.userName);
}

TEST_F(RememberedConnectionTest, WritesEveryValueAndThePasswordToTheKeychain) {
    ConnectionRec c;
    c.useTns = true;
    c.alias = u"PROD"_s;
    c.sid = u"prod"_s;
    c.host = u"db1"_s;
    c.port = u"1522"_s;
    c.ebs = true;
    c.gatewayUser = u"applsyspub"_s;
    c.gatewayPassword = u"gw-secret"_s;
    c.serverId = u"SRV"_s;
    EXPECT_TRUE(RememberedConnection::Write(*settings, secrets, u"Production"_s, c, u"apps"_s));

    const QByteArray text = FileText();
    EXPECT_FALSE(text.contains("gw-secret"));
    EXPECT_FALSE(text.contains("GatewayPW"));
    EXPECT_TRUE(text.contains("OraDB.UseTNS=1"));
    EXPECT_TRUE(text.contains("OraDB.EBS=1"));
    EXPECT_EQ(secrets.read(RememberedConnection::kSecretKey), u"gw-secret"_s);

    const RememberedConnection r = RememberedConnection::Read(*settings, secrets);
    EXPECT_EQ(r.dbName, u"Production"_s);
    EXPECT_EQ(r.useTns, true);
    EXPECT_EQ(r.alias, u"PROD"_s);
    EXPECT_EQ(r.sid, u"prod"_s);
    EXPECT_EQ(r.host, u"db1"_s);
    EXPECT_EQ(r.port, u"1522"_s);
    EXPECT_EQ(r.ebs, true);
    EXPECT_EQ(r.gatewayUser, u"applsyspub"_s);
    EXPECT_EQ(r.gatewayPassword, u"gw-secret"_s);
    EXPECT_EQ(r.serverId, u"SRV"_s);
    EXPECT_EQ(r.userName, u"apps"_s);

    // Flags off are 0; an empty gateway password leaves nothing in the keychain.
    EXPECT_TRUE(
        RememberedConnection::Write(*settings, secrets, QString(), ConnectionRec(), QString()));
    EXPECT_TRUE(FileText().contains("OraDB.UseTNS=0"));
    EXPECT_FALSE(secrets.read(RememberedConnection::kSecretKey));
    const RememberedConnection cleared = RememberedConnection::Read(*settings, secrets);
    EXPECT_EQ(cleared.useTns, false);
    EXPECT_EQ(cleared.dbName, QString());
    EXPECT_FALSE(cleared.gatewayPassword);
}

TEST_F(RememberedConnectionTest, FlagsThatAreNoNumberReadAsOff) {
    const struct {
        QString value;
        bool on;
    } cases[] = {{u"1"_s, true}, {u"0"_s, false}, {u"7"_s, true}, {u"yes"_s, false}, {{}, false}};
    for (const auto& c : cases) {
        settings->setValue(u"OraDB.EBS"_s, c.value);
        EXPECT_EQ(RememberedConnection::Read(*settings, secrets).ebs, c.on)
            << c.value.toStdString();
    }
}

TEST_F(RememberedConnectionTest, APlainPasswordMovesToAKeychainThatKeepsIt) {
    const struct {
        const char* name;
        bool session;
        bool movedOut;
    } cases[] = {{"keychain", false, true}, {"no keychain", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings->clear();
        settings->setValue(u"OraDB.GatewayPW"_s, u"legacy-pw"_s);
        SessionSecretStore session;
        test::MemorySecrets keychain;
        SecretStore& store = c.session ? static_cast<SecretStore&>(session) : keychain;
        EXPECT_EQ(RememberedConnection::Read(*settings, store).gatewayPassword, u"legacy-pw"_s);
        EXPECT_EQ(FileText().contains("legacy-pw"), !c.movedOut);
        EXPECT_EQ(store.read(RememberedConnection::kSecretKey).has_value(), c.movedOut);
        // Confirming a connection never leaves it there, keychain or not.
        RememberedConnection::Write(*settings, store, QString(), ConnectionRec(), QString());
        EXPECT_FALSE(FileText().contains("legacy-pw"));
    }
}

TEST_F(RememberedConnectionTest, APasswordKeptForThisRunOnlyIsReported) {
    SessionSecretStore session;
    ConnectionRec c;
    c.gatewayPassword = u"pw"_s;
    EXPECT_FALSE(RememberedConnection::Write(*settings, session, QString(), c, QString()));
    EXPECT_EQ(RememberedConnection::Read(*settings, session).gatewayPassword, u"pw"_s);
    secrets.refuse = true;
    EXPECT_FALSE(RememberedConnection::Write(*settings, secrets, QString(), c, QString()));
}

} // namespace
} // namespace qv

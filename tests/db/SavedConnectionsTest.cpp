#include "db/SavedConnections.h"

#include "DbTestSupport.h"
#include "MemorySecrets.h"
#include "TestEnvironment.h"
#include "core/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

ConnectionRec Manual(const QString& sid, const QString& gatewayPassword = {}) {
    ConnectionRec c;
    c.sid = sid;
    c.host = u"host-"_s + sid;
    c.port = u"1521"_s;
    c.ebs = !gatewayPassword.isEmpty();
    c.gatewayUser = c.ebs ? u"applsyspub"_s : QString();
    c.gatewayPassword = gatewayPassword;
    return c;
}

class SavedConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override { path = test::MakeTempFolder(u"db"_s) + u"/databases.cfg"_s; }

    QString path;
    test::MemorySecrets secrets;
};

TEST_F(SavedConnectionsTest, AMissingFileHasNoConnections) {
    const SavedConnections saved = SavedConnections::Read(path);
    EXPECT_TRUE(saved.names().isEmpty());
    EXPECT_FALSE(saved.find(u"PROD"_s, secrets));
}

TEST_F(SavedConnectionsTest, ReadsLinesInFileOrder) {
    WriteBytes(path, "\xEF\xBB\xBF"
                     "Prod\t1\tPROD\t\t\t1521\t0\t\t\t\r\n"
                     "\r\n"
                     "\"Dev, east\"\t0\t\tdev\tdevhost\t1522\t1\tapplsyspub\tplainpw\tSRV\r\n"
                     "\t0\t\tnameless\th\t1\t0\t\t\t\r\n"
                     "Prod\t0\t\tsecond\th\t1\t0\t\t\t\r\n"
                     "Short\t1\tSHORT\r\n");
    const SavedConnections saved = SavedConnections::Read(path);
    EXPECT_EQ(saved.names(), (QStringList{u"Prod"_s, u"Dev, east"_s, u"Short"_s}));

    ConnectionRec prod;
    prod.useTns = true;
    prod.alias = u"PROD"_s;
    prod.port = u"1521"_s;
    EXPECT_EQ(saved.find(u"Prod"_s, secrets), prod) << "the first line of a name";

    // A password in the file, from a file written elsewhere, is read as it is.
    ConnectionRec dev;
    dev.sid = u"dev"_s;
    dev.host = u"devhost"_s;
    dev.port = u"1522"_s;
    dev.ebs = true;
    dev.gatewayUser = u"applsyspub"_s;
    dev.gatewayPassword = u"plainpw"_s;
    dev.serverId = u"SRV"_s;
    EXPECT_EQ(saved.find(u"Dev, east"_s, secrets), dev);

    ConnectionRec shortLine;
    shortLine.useTns = true;
    shortLine.alias = u"SHORT"_s;
    EXPECT_EQ(saved.find(u"Short"_s, secrets), shortLine);
    EXPECT_FALSE(saved.find(u"prod"_s, secrets)) << "names are compared exactly";
}

TEST_F(SavedConnectionsTest, SavingReplacesTheLineAndKeepsTheOthersInOrder) {
    WriteBytes(path, "A\t0\t\ta\th\t1\t0\t\t\t\r\n"
                     "B\t0\t\tb\th\t1\t0\t\t\t\r\n"
                     "C\t0\t\tc\th\t1\t0\t\t\t\r\n");
    SavedConnections saved = SavedConnections::Read(path);
    EXPECT_TRUE(saved.put(u"B"_s, Manual(u"bb"_s, u"gw-secret"_s), secrets));
    EXPECT_TRUE(saved.put(u"New"_s, Manual(u"n"_s), secrets));
    ASSERT_TRUE(saved.write(path));

    EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF"
                               "A\t0\t\ta\th\t1\t0\t\t\t\r\n"
                               "C\t0\t\tc\th\t1\t0\t\t\t\r\n"
                               "B\t0\t\tbb\thost-bb\t1521\t1\tapplsyspub\t\t\r\n"
                               "New\t0\t\tn\thost-n\t1521\t0\t\t\t\r\n");
    // The gateway password went to the keychain under the connection's name.
    EXPECT_EQ(secrets.read(SavedConnections::SecretKey(u"B"_s)), u"gw-secret"_s);
    EXPECT_FALSE(secrets.read(SavedConnections::SecretKey(u"New"_s)));
    EXPECT_EQ(SavedConnections::Read(path).find(u"B"_s, secrets), Manual(u"bb"_s, u"gw-secret"_s));
}

TEST_F(SavedConnectionsTest, UntouchedLinesAreWrittenBackAsTheyWere) {
    const QByteArray legacy = "Old\t1\t\"PROD\"\t\t\t1521\tyes\tapplsyspub\tplainpw\t\r\n";
    WriteBytes(path, legacy);
    SavedConnections saved = SavedConnections::Read(path);
    saved.put(u"Other"_s, Manual(u"o"_s), secrets);
    ASSERT_TRUE(saved.write(path));
    EXPECT_TRUE(FileBytes(path).contains(legacy));
    EXPECT_EQ(saved.find(u"Old"_s, secrets)->gatewayPassword, u"plainpw"_s);

    // Saving that connection again moves its password out of the file.
    ConnectionRec old = *saved.find(u"Old"_s, secrets);
    saved.put(u"Old"_s, old, secrets);
    ASSERT_TRUE(saved.write(path));
    EXPECT_FALSE(FileBytes(path).contains("plainpw"));
    EXPECT_EQ(SavedConnections::Read(path).find(u"Old"_s, secrets), old);
}

TEST_F(SavedConnectionsTest, PasswordsKeptForThisRunOnlyAreReported) {
    const struct {
        const char* name;
        bool session;
        bool refuse;
        QString password;
        bool kept;
    } cases[] = {
        {"keychain", false, false, u"pw"_s, true},
        {"keychain refuses", false, true, u"pw"_s, false},
        {"no keychain", true, false, u"pw"_s, false},
        {"no keychain, no password", true, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionSecretStore session;
        test::MemorySecrets keychain;
        keychain.refuse = c.refuse;
        SecretStore& store = c.session ? static_cast<SecretStore&>(session) : keychain;
        SavedConnections saved;
        EXPECT_EQ(saved.put(u"X"_s, Manual(u"x"_s, c.password), store), c.kept);
        // The session store still serves the password for the rest of the run.
        const bool served = !c.refuse && !c.password.isEmpty();
        EXPECT_EQ(saved.find(u"X"_s, store)->gatewayPassword, served ? c.password : QString());
        EXPECT_FALSE(saved.lines().first().contains(u"pw"_s));
    }
}

TEST_F(SavedConnectionsTest, SavingWithoutPasswordForgetsTheOldOne) {
    SavedConnections saved;
    saved.put(u"X"_s, Manual(u"x"_s, u"pw"_s), secrets);
    saved.put(u"X"_s, Manual(u"x"_s), secrets);
    EXPECT_FALSE(secrets.read(SavedConnections::SecretKey(u"X"_s)));
    EXPECT_EQ(saved.names(), QStringList{u"X"_s});
}

TEST_F(SavedConnectionsTest, RemovingTakesTheFirstLineAndItsPassword) {
    SavedConnections saved;
    saved.put(u"A"_s, Manual(u"a"_s, u"pa"_s), secrets);
    saved.put(u"B"_s, Manual(u"b"_s, u"pb"_s), secrets);
    EXPECT_TRUE(saved.remove(u"A"_s, secrets));
    EXPECT_FALSE(saved.remove(u"A"_s, secrets));
    EXPECT_FALSE(saved.remove(u"none"_s, secrets));
    EXPECT_EQ(saved.names(), QStringList{u"B"_s});
    EXPECT_FALSE(secrets.read(SavedConnections::SecretKey(u"A"_s)));
    EXPECT_EQ(secrets.read(SavedConnections::SecretKey(u"B"_s)), u"pb"_s);

    // Of two lines with one name (a file edited by hand) the second keeps the password.
    WriteBytes(path, "D\t0\t\tfirst\th\t1\t0\t\t\t\r\nD\t0\t\tsecond\th\t1\t0\t\t\t\r\n");
    SavedConnections twice = SavedConnections::Read(path);
    secrets.write(SavedConnections::SecretKey(u"D"_s), u"pd"_s);
    EXPECT_TRUE(twice.remove(u"D"_s, secrets));
    EXPECT_EQ(twice.find(u"D"_s, secrets)->sid, u"second"_s);
    EXPECT_EQ(twice.find(u"D"_s, secrets)->gatewayPassword, u"pd"_s);
}

TEST_F(SavedConnectionsTest, AFailedWriteSaysSoAndKeepsTheOldFile) {
    WriteBytes(path, "A\t0\t\ta\th\t1\t0\t\t\t\r\n");
    const QByteArray before = FileBytes(path);
    SavedConnections saved = SavedConnections::Read(path);
    saved.put(u"B"_s, Manual(u"b"_s), secrets);
    QString error;
    // A folder where the file should be: the temporary file cannot take its place.
    const QString blocked = test::MakeTempFolder(u"db"_s) + u"/databases.cfg"_s;
    ASSERT_TRUE(QDir().mkpath(blocked + u"/inside"_s));
    EXPECT_FALSE(saved.write(blocked, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(blocked).isDir());
    EXPECT_EQ(FileBytes(path), before);
}

} // namespace
} // namespace qv

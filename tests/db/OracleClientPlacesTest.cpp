#include "db/OracleClientPlaces.h"

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// A machine's Oracle folders in a folder of the test's own.
class OracleClientPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = QFileInfo(test::MakeTempFolder(u"oracle"_s)).canonicalFilePath();
        places.tnsAdmin = root + u"/tns_admin"_s;
        places.oracleHome = root + u"/home"_s;
        places.configFolder = root + u"/etc/oracle"_s;
        places.clientRoot = root + u"/usr/lib/oracle"_s;
        places.homesRoot = root + u"/opt/oracle"_s;
    }
    QString Make(const QString& relative) const {
        const QString path = root + u'/' + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    QString root;
    OracleClientPlaces places;
};

TEST_F(OracleClientPlacesTest, FoldersInSearchOrder) {
    const QString tnsAdmin = Make(u"tns_admin"_s);
    const QString home = Make(u"home/network/admin"_s);
    const QString config = Make(u"etc/oracle"_s);
    const QString client196 = Make(u"usr/lib/oracle/19.6/client64/network/admin"_s);
    const QString client21 = Make(u"usr/lib/oracle/21/client/network/admin"_s);
    Make(u"usr/lib/oracle/21/sdk/network/admin"_s); // not a client folder
    Make(u"usr/lib/oracle/21/client32/lib"_s);      // a client without an admin folder
    const QString dbHome = Make(u"opt/oracle/product/19c/dbhome_1/network/admin"_s);
    Make(u"opt/oracle/product/19c/dbhome_1/inner/network/admin"_s); // inside a home: not one
    const QString instant = Make(u"opt/oracle/instantclient_21_9/network/admin"_s);
    const QString base = Make(u"opt/oracle/network/admin"_s); // the root itself is a home
    EXPECT_EQ(places.folders(), (QStringList{tnsAdmin, home, config, client196, client21, base}));

    // Without an admin folder of its own, the root's homes are looked for below it.
    ASSERT_TRUE(QDir(root + u"/opt/oracle/network"_s).removeRecursively());
    EXPECT_EQ(places.folders(),
              (QStringList{tnsAdmin, home, config, client196, client21, instant, dbHome}));
}

TEST_F(OracleClientPlacesTest, MissingPlacesAndSecondWaysAreLeftOut) {
    const QString home = Make(u"home/network/admin"_s);
    places.tnsAdmin = home; // $TNS_ADMIN naming the home's own admin folder
    ASSERT_TRUE(QFile::link(root + u"/home"_s, Make(u"opt/oracle"_s) + u"/current"_s));
    EXPECT_EQ(places.folders(), QStringList{home});

    places.tnsAdmin.clear();
    places.oracleHome.clear();
    EXPECT_EQ(places.folders(), QStringList{root + u"/opt/oracle/current/network/admin"_s});

    const OracleClientPlaces none;
    EXPECT_TRUE(none.folders().isEmpty());
}

TEST_F(OracleClientPlacesTest, TheHomesWalkEndsOnLinkLoopsAndDepth) {
    Make(u"opt/oracle/a"_s);
    ASSERT_TRUE(QFile::link(root + u"/opt/oracle"_s, root + u"/opt/oracle/a/up"_s));
    Make(u"opt/oracle/x/1/2/3/4/network/admin"_s);
    Make(u"opt/oracle/y/1/2/3/4/5/network/admin"_s); // deeper than any installation lays out
    EXPECT_EQ(places.folders(), QStringList{root + u"/opt/oracle/x/1/2/3/4/network/admin"_s});
}

TEST(OracleClientPlaces, SystemPlacesComeFromTheEnvironment) {
    qputenv("TNS_ADMIN", "/srv/tns");
    qputenv("ORACLE_HOME", "/srv/home");
    const OracleClientPlaces places = OracleClientPlaces::forSystem();
    EXPECT_EQ(places.tnsAdmin, u"/srv/tns"_s);
    EXPECT_EQ(places.oracleHome, u"/srv/home"_s);
    EXPECT_EQ(places.configFolder, u"/etc/oracle"_s);
    EXPECT_EQ(places.clientRoot, u"/usr/lib/oracle"_s);
    EXPECT_EQ(places.homesRoot, u"/opt/oracle"_s);
    qunsetenv("TNS_ADMIN");
    qunsetenv("ORACLE_HOME");
    EXPECT_TRUE(OracleClientPlaces::forSystem().tnsAdmin.isEmpty());
}

} // namespace
} // namespace qv

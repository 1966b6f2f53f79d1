#include "core/Settings.h"

#include "TestEnvironment.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

class SettingsMigration : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(test::UserConfigFolder()).removeRecursively();
        QDir(test::SystemConfigFolder()).removeRecursively();
    }
    static void Put(SettingsScope scope, bool formerVendor, const QString& key,
                    const QVariant& value) {
        auto s = formerVendor ? OpenFormerVendorSettings(scope) : OpenSettings(scope);
        s->setValue(key, value);
        s->sync();
    }
    static QVariant Get(SettingsScope scope, bool formerVendor, const QString& key) {
        auto s = formerVendor ? OpenFormerVendorSettings(scope) : OpenSettings(scope);
        return s->value(key);
    }
};

TEST_F(SettingsMigration, SubGroupsMoveAndTheRootStaysWhenOneOfThemMoved) {
    Put(SettingsScope::User, true, u"RecentFiles/File1"_s, u"/data/a.qvn"_s);
    Put(SettingsScope::User, true, u"Options/AutoTab"_s, 1);
    Put(SettingsScope::User, true, u"LatestVer"_s, 5600);

    MigrateFormerVendorSettings();

    EXPECT_EQ(Get(SettingsScope::User, false, u"RecentFiles/File1"_s).toString(), u"/data/a.qvn"_s);
    EXPECT_EQ(Get(SettingsScope::User, false, u"Options/AutoTab"_s).toInt(), 1);
    EXPECT_FALSE(Get(SettingsScope::User, true, u"RecentFiles/File1"_s).isValid());
    EXPECT_FALSE(Get(SettingsScope::User, true, u"Options/AutoTab"_s).isValid());
    // The root move finds the new root present and leaves the old root's values alone.
    EXPECT_FALSE(Get(SettingsScope::User, false, u"LatestVer"_s).isValid());
    EXPECT_EQ(Get(SettingsScope::User, true, u"LatestVer"_s).toInt(), 5600);
}

TEST_F(SettingsMigration, RootMovesWhenNothingElseDid) {
    Put(SettingsScope::User, true, u"LatestVer"_s, 5600);
    Put(SettingsScope::User, true, u"Connection/User"_s, u"apps"_s);

    MigrateFormerVendorSettings();

    EXPECT_EQ(Get(SettingsScope::User, false, u"LatestVer"_s).toInt(), 5600);
    EXPECT_EQ(Get(SettingsScope::User, false, u"Connection/User"_s).toString(), u"apps"_s);
    EXPECT_FALSE(Get(SettingsScope::User, true, u"LatestVer"_s).isValid());
}

TEST_F(SettingsMigration, NothingMovesOntoExistingSettings) {
    Put(SettingsScope::User, true, u"Options/AutoTab"_s, 1);
    Put(SettingsScope::User, true, u"RecentFiles/File1"_s, u"old"_s);
    Put(SettingsScope::User, false, u"Options/AutoTab"_s, 0);

    MigrateFormerVendorSettings();

    EXPECT_EQ(Get(SettingsScope::User, false, u"Options/AutoTab"_s).toInt(), 0);
    EXPECT_EQ(Get(SettingsScope::User, true, u"Options/AutoTab"_s).toInt(), 1);
    EXPECT_EQ(Get(SettingsScope::User, false, u"RecentFiles/File1"_s).toString(), u"old"_s);
}

TEST_F(SettingsMigration, MachineSettingsMoveSeparately) {
    Put(SettingsScope::System, true, u"Options/CharSet"_s, u"UTF8"_s);

    MigrateFormerVendorSettings();

    EXPECT_EQ(Get(SettingsScope::System, false, u"Options/CharSet"_s).toString(), u"UTF8"_s);
    EXPECT_FALSE(Get(SettingsScope::System, true, u"Options/CharSet"_s).isValid());
    // The user's settings do not see the machine's.
    EXPECT_FALSE(Get(SettingsScope::User, false, u"Options/CharSet"_s).isValid());
}

TEST_F(SettingsMigration, RunningTwiceChangesNothingMore) {
    Put(SettingsScope::User, true, u"Options/AutoTab"_s, 1);
    MigrateFormerVendorSettings();
    Put(SettingsScope::User, false, u"Options/AutoTab"_s, 0);
    MigrateFormerVendorSettings();
    EXPECT_EQ(Get(SettingsScope::User, false, u"Options/AutoTab"_s).toInt(), 0);
}

TEST(Settings, UserSettingsLiveInTheIsolatedHome) {
    auto s = OpenSettings(SettingsScope::User);
    EXPECT_TRUE(s->fileName().startsWith(test::IsolatedRoot())) << s->fileName().toStdString();
    EXPECT_TRUE(s->fileName().endsWith(u"Quorvane/Quorvane.conf"_s));
}

} // namespace
} // namespace qv

#include "import/SpreadsheetImportSettings.h"

#include "TestEnvironment.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct SettingsFixture : ::testing::Test {
    QString file = test::MakeTempFolder(u"import-settings"_s) + u"/Quorvane.conf"_s;
    QSettings settings{file, QSettings::IniFormat};
};

TEST_F(SettingsFixture, DefaultsNameCalcAndGnumericWithTheirKeys) {
    const SpreadsheetImportSettings s = SpreadsheetImportSettings::Read(settings);
    ASSERT_EQ(s.programs.size(), 2u);
    EXPECT_EQ(s.programs[0].windowClass, u"libreoffice-calc"_s);
    EXPECT_EQ(s.programs[0].cellsFormat, u"application/x-libreoffice-tsvc"_s);
    EXPECT_EQ(s.programs[1].windowClass, u"Gnumeric"_s);
    EXPECT_EQ(s.programs[1].cellsFormat, u"application/x-gnumeric"_s);
    for (const auto& p : s.programs) {
        EXPECT_EQ(p.selectAllKeys, u"^a"_s);
        EXPECT_EQ(p.copyKeys, u"^c"_s);
    }
    EXPECT_EQ(s.copyTimeoutMs, 30000);
    EXPECT_EQ(s.transferTimeoutMs, 60000);
}

TEST_F(SettingsFixture, WrittenSettingsReadBack) {
    SpreadsheetImportSettings s;
    s.programs.push_back({u"MySheet"_s, u"^+{F8}"_s, u"{F3}"_s, QString()});
    s.copyTimeoutMs = 1500;
    s.transferTimeoutMs = 2500;
    s.Write(settings);
    settings.sync();
    QSettings again(file, QSettings::IniFormat);
    EXPECT_EQ(SpreadsheetImportSettings::Read(again), s);
}

TEST_F(SettingsFixture, AListReplacesTheDefaultsAndUnnamedEntriesAreDropped) {
    settings.beginGroup(u"SpreadsheetImport"_s);
    settings.beginWriteArray(u"Programs"_s, 2);
    settings.setArrayIndex(0);
    settings.setValue(u"WindowClass"_s, u"  "_s);
    settings.setArrayIndex(1);
    settings.setValue(u"WindowClass"_s, u"Other"_s);
    settings.endArray();
    settings.setValue(u"CopyTimeout"_s, u"soon"_s);
    settings.setValue(u"TransferTimeout"_s, -5);
    settings.endGroup();
    const SpreadsheetImportSettings s = SpreadsheetImportSettings::Read(settings);
    ASSERT_EQ(s.programs.size(), 1u);
    EXPECT_EQ(s.programs[0].windowClass, u"Other"_s);
    // Keys left out take the usual ones.
    EXPECT_EQ(s.programs[0].selectAllKeys, u"^a"_s);
    EXPECT_EQ(s.programs[0].copyKeys, u"^c"_s);
    EXPECT_TRUE(s.programs[0].cellsFormat.isEmpty());
    EXPECT_EQ(s.copyTimeoutMs, 30000);
    EXPECT_EQ(s.transferTimeoutMs, 60000);
}

} // namespace
} // namespace qv

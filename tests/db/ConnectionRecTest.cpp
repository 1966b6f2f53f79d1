#include "db/ConnectionRec.h"

#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(ConnectionRec, FieldsInRecordOrder) {
    ConnectionRec c;
    c.useTns = true;
    c.alias = u"PROD"_s;
    c.sid = u"prod"_s;
    c.host = u"db1"_s;
    c.port = u"1522"_s;
    c.ebs = true;
    c.gatewayUser = u"applsyspub"_s;
    c.gatewayPassword = u"pub"_s;
    c.serverId = u"ABC"_s;
    const QStringList fields{u"1"_s, u"PROD"_s,       u"prod"_s, u"db1"_s, u"1522"_s,
                             u"1"_s, u"applsyspub"_s, u"pub"_s,  u"ABC"_s};
    EXPECT_EQ(c.fields(), fields);
    EXPECT_EQ(ConnectionRec::fromFields(fields), c);
    EXPECT_EQ(ScriptConnectionRecord(c, u"apps"_s, u"pw"_s),
              (fields + QStringList{u"apps"_s, u"pw"_s}));
    EXPECT_EQ(ConnectionRec().fields(), (QStringList{u"0"_s, {}, {}, {}, {}, u"0"_s, {}, {}, {}}));
}

TEST(ConnectionRec, FlagsReadFromASavedLine) {
    const struct {
        QString text;
        bool on;
    } cases[] = {
        {u"1"_s, true}, {u"0"_s, false}, {u"2"_s, false},  {u"-1"_s, false},
        {u""_s, true},  {u"x"_s, true},  {u"1.0"_s, true}, {u"01"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const ConnectionRec r =
            ConnectionRec::fromFields({c.text, {}, {}, {}, {}, c.text, {}, {}, {}});
        EXPECT_EQ(r.useTns, c.on);
        EXPECT_EQ(r.ebs, c.on);
    }
}

TEST(ConnectionRec, ShortLinesGiveEmptyFieldsAndFlagsOff) {
    ConnectionRec expected;
    expected.useTns = true;
    expected.alias = u"PROD"_s;
    EXPECT_EQ(ConnectionRec::fromFields({u"1"_s, u"PROD"_s}), expected);
    EXPECT_EQ(ConnectionRec::fromFields({}), ConnectionRec());
    // Fields beyond the ninth are not the record's.
    const QStringList long_{u"0"_s, u"a"_s, u"s"_s, u"h"_s, u"p"_s,
                            u"0"_s, u"u"_s, u"w"_s, u"i"_s, u"extra"_s};
    EXPECT_EQ(ConnectionRec::fromFields(long_).fields(), long_.first(9));
}

TEST(ConnectionRec, CompleteWhenTheDatabaseCanBeReached) {
    const struct {
        const char* name;
        bool useTns;
        QString alias, sid, host, port;
        bool complete;
    } cases[] = {
        {"alias", true, u"PROD"_s, {}, {}, {}, true},
        {"alias mode without alias", true, {}, u"s"_s, u"h"_s, u"1521"_s, false},
        {"address", false, {}, u"s"_s, u"h"_s, u"1521"_s, true},
        {"address mode with an alias only", false, u"PROD"_s, {}, {}, {}, false},
        {"no database name", false, {}, {}, u"h"_s, u"1521"_s, false},
        {"no server", false, {}, u"s"_s, {}, u"1521"_s, false},
        {"no port", false, {}, u"s"_s, u"h"_s, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionRec r;
        r.useTns = c.useTns;
        r.alias = c.alias;
        r.sid = c.sid;
        r.host = c.host;
        r.port = c.port;
        EXPECT_EQ(r.isComplete(), c.complete);
    }
}

} // namespace
} // namespace qv

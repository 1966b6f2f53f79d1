#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(ParseCommandLine, JoinsTheArgumentsIntoOneFileName) {
    struct Case {
        QStringList args;
        bool automatic;
        QString file;
    } const cases[] = {
        {{}, false, {}},
        {{u"/data/orders.qvn"_s}, false, u"/data/orders.qvn"_s},
        {{u"/data/my"_s, u"orders.qvn"_s}, false, u"/data/my orders.qvn"_s},
        {{u"-AUTO"_s, u"/data/a.qvn"_s}, true, u"/data/a.qvn"_s},
        {{u"-auto"_s, u"/data/my"_s, u"load.qvn"_s}, true, u"/data/my load.qvn"_s},
        {{u"-Auto"_s}, true, {}},
        {{u"  spaced  "_s}, false, u"spaced"_s},
        {{u"x.qvn"_s, u"-AUTO"_s}, false, u"x.qvn -AUTO"_s}, // only the first argument counts
    };
    for (const auto& c : cases) {
        const CommandLineRec rec = ParseCommandLine(c.args);
        EXPECT_EQ(rec.action, CommandLineRec::Action::Open);
        EXPECT_EQ(rec.automaticRun, c.automatic) << c.args.join(u' ').toStdString();
        EXPECT_EQ(rec.file, c.file) << c.args.join(u' ').toStdString();
    }
}

TEST(ParseCommandLine, VersionAndHelp) {
    EXPECT_EQ(ParseCommandLine({u"--version"_s}).action, CommandLineRec::Action::Version);
    EXPECT_EQ(ParseCommandLine({u"--help"_s}).action, CommandLineRec::Action::Help);
}

} // namespace
} // namespace qv

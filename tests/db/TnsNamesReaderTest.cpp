#include "db/TnsNamesReader.h"

#include "DbTestSupport.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using test::Entry;
using test::PutFile;

struct ReaderCase {
    const char* name;
    std::vector<std::pair<QString, QByteArray>> files;
    QStringList start;     // the files handed to the reader, in order
    QStringList aliases;   // the aliases in the order found
    QStringList filesRead; // relative to the case's folder
};

// Reads each case in a folder of its own and compares aliases and the files read.
class TnsNamesReaderTable : public ::testing::Test {
protected:
    static void Run(const ReaderCase& c) {
        SCOPED_TRACE(c.name);
        const QString folder = QFileInfo(test::MakeTempFolder(u"tns"_s)).canonicalFilePath();
        for (const auto& [path, bytes] : c.files) {
            PutFile(folder, path, bytes);
        }
        TnsNamesReader reader;
        for (const QString& start : c.start) {
            reader.ReadFile(folder + u'/' + start);
        }
        EXPECT_EQ(reader.aliases(), c.aliases);
        QStringList expectedFiles;
        for (const QString& f : c.filesRead) {
            expectedFiles << folder + u'/' + f;
        }
        EXPECT_EQ(reader.filesRead(), expectedFiles);
    }
};

TEST_F(TnsNamesReaderTable, AliasesOfWellFormedFiles) {
    const ReaderCase cases[] = {
        {"one entry", {{u"t.ora"_s, Entry("SALES")}}, {u"t.ora"_s}, {u"SALES"_s}, {u"t.ora"_s}},
        {"several names for one description",
         {{u"t.ora"_s, Entry("SALES, SALES_BKP")}},
         {u"t.ora"_s},
         {u"SALES"_s, u"SALES_BKP"_s},
         {u"t.ora"_s}},
        {"entries in file order, domain names kept",
         {{u"t.ora"_s, Entry("prod.world") + Entry("TEST1") + Entry("dev_02.example.com")}},
         {u"t.ora"_s},
         {u"prod.world"_s, u"TEST1"_s, u"dev_02.example.com"_s},
         {u"t.ora"_s}},
        {"the report and E-Business Suite service entries are not databases",
         {{u"t.ora"_s, Entry("FNDFS_APPS01") + Entry("fndsm_apps01_PROD") + Entry("REP60_SRV") +
                           Entry("PROD") + Entry("XFNDFSX, ORDERS") + Entry("Rep60")}},
         {u"t.ora"_s},
         {u"PROD"_s, u"ORDERS"_s},
         {u"t.ora"_s}},
        {"a name may run over several lines and blanks inside it are dropped",
         {{u"t.ora"_s, "SAL\nES_\n  BKP =\n (DESCRIPTION=(ADDRESS=(HOST=h)))\nMY DB=(x)\n"}},
         {u"t.ora"_s},
         {u"SALES_BKP"_s, u"MYDB"_s},
         {u"t.ora"_s}},
        {"a comma list may break after a comma",
         {{u"t.ora"_s, "A,\nB,\n\nC = (DESCRIPTION=(ADDRESS=(HOST=h)))\n"}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s, u"C"_s},
         {u"t.ora"_s}},
        {"other characters at the top level are ignored",
         {{u"t.ora"_s, "MY-DB$1 = (x)\n\"Q\" = (y)\n"}},
         {u"t.ora"_s},
         {u"MYDB1"_s, u"Q"_s},
         {u"t.ora"_s}},
        {"the same alias twice, in any case, is offered once",
         {{u"t.ora"_s, Entry("prod") + Entry("PROD") + Entry("Prod, TEST") + Entry("test")}},
         {u"t.ora"_s},
         {u"prod"_s, u"TEST"_s},
         {u"t.ora"_s}},
        {"comments, also after an entry and indented, name nothing",
         {{u"t.ora"_s, "# OLD = (x)\n#IFILE=gone.ora\nPROD = # was OLDPROD\n (DESCRIPTION=(x))"
                       "  # trailing (\n   # note\nTEST = (y)\n"}},
         {u"t.ora"_s},
         {u"PROD"_s, u"TEST"_s},
         {u"t.ora"_s}},
        {"CR LF and CR line ends",
         {{u"t.ora"_s, "A = (x)\r\nB\r = (y)\rC=(z)"}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s, u"C"_s},
         {u"t.ora"_s}},
        {"UTF-16 with its byte-order mark",
         {{u"t.ora"_s, QByteArray("\xFF\xFE", 2) +
                           QByteArray(reinterpret_cast<const char*>(u"WIDE = (x)\r\n"), 24)}},
         {u"t.ora"_s},
         {u"WIDE"_s},
         {u"t.ora"_s}},
        {"an empty file", {{u"t.ora"_s, ""}}, {u"t.ora"_s}, {}, {u"t.ora"_s}},
        {"a missing file is skipped", {}, {u"t.ora"_s}, {}, {}},
    };
    for (const ReaderCase& c : cases) {
        Run(c);
    }
}

TEST_F(TnsNamesReaderTable, IncludedFiles) {
    const ReaderCase cases[] = {
        {"aliases of an included file come where its IFILE line is",
         {{u"t.ora"_s, Entry("A") + "IFILE = inc/more.ora\n" + Entry("B")},
          {u"inc/more.ora"_s, Entry("C")}},
         {u"t.ora"_s},
         {u"A"_s, u"C"_s, u"B"_s},
         {u"t.ora"_s, u"inc/more.ora"_s}},
        {"IFILE in any case, blanks around the path",
         {{u"t.ora"_s, "ifile=  one.ora  \n  IFile = two.ora\n"},
          {u"one.ora"_s, Entry("ONE")},
          {u"two.ora"_s, Entry("TWO")}},
         {u"t.ora"_s},
         {u"ONE"_s, u"TWO"_s},
         {u"t.ora"_s, u"one.ora"_s, u"two.ora"_s}},
        {"an included file has a depth and a name of its own",
         {{u"t.ora"_s, "A = (DESCRIPTION=\nIFILE=inc.ora\n (x))\nB = (y)\n"},
          {u"inc.ora"_s, "PART\n"}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s},
         {u"t.ora"_s, u"inc.ora"_s}},
        {"a file that includes itself is read once",
         {{u"t.ora"_s, Entry("A") + "IFILE=t.ora\n" + Entry("B")}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s},
         {u"t.ora"_s}},
        {"two files that include each other",
         {{u"a.ora"_s, Entry("A") + "IFILE=b.ora\n"},
          {u"b.ora"_s, "IFILE=a.ora\n" + Entry("B") + "IFILE=./a.ora\n"}},
         {u"a.ora"_s},
         {u"A"_s, u"B"_s},
         {u"a.ora"_s, u"b.ora"_s}},
        {"a file reached twice, from a home and through an IFILE",
         {{u"h1/t.ora"_s, Entry("ONE") + "IFILE=../shared.ora\n"},
          {u"h2/t.ora"_s, "IFILE=../shared.ora\n" + Entry("TWO")},
          {u"shared.ora"_s, Entry("SHARED")}},
         {u"h1/t.ora"_s, u"h2/t.ora"_s, u"shared.ora"_s},
         {u"ONE"_s, u"SHARED"_s, u"TWO"_s},
         {u"h1/t.ora"_s, u"shared.ora"_s, u"h2/t.ora"_s}},
        {"an IFILE line without a file names nothing",
         {{u"t.ora"_s, "IFILE\nIFILE=\nIFILE =   \n" + Entry("A")}},
         {u"t.ora"_s},
         {u"A"_s},
         {u"t.ora"_s}},
    };
    for (const ReaderCase& c : cases) {
        Run(c);
    }
}

TEST_F(TnsNamesReaderTable, BadInputGivesWhatCanBeRead) {
    QByteArray junk;
    for (int i = 0; i < 4096; ++i) {
        // every byte but the line ends, the zero that ends a text and the brackets
        const char b = char(1 + (i * 37) % 255);
        if (b != '\n' && b != '\r' && b != '(' && b != ')' && b != '=' && b != ',' &&
            !(b >= 'A' && b <= 'Z') && !(b >= 'a' && b <= 'z') && !(b >= '0' && b <= '9') &&
            b != '_' && b != '.' && b != '#') {
            junk.append(b);
        }
    }
    const QByteArray longName(1'000'000, 'L');
    const ReaderCase cases[] = {
        {"a stray closing bracket does not hide the entries after it",
         {{u"t.ora"_s, "A = (x))\n)\n" + Entry("B")}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s},
         {u"t.ora"_s}},
        {"an unclosed bracket hides the rest of its own file only",
         {{u"t.ora"_s, "A = (DESCRIPTION = (x)\n" + Entry("HIDDEN") + "IFILE=next.ora\n"},
          {u"next.ora"_s, Entry("NEXT")},
          {u"other.ora"_s, Entry("OTHER")}},
         {u"t.ora"_s, u"other.ora"_s},
         {u"A"_s, u"NEXT"_s, u"OTHER"_s},
         {u"t.ora"_s, u"next.ora"_s, u"other.ora"_s}},
        {"binary junk names nothing",
         {{u"t.ora"_s, junk + "\n" + junk + "\n" + Entry("AFTER")}},
         {u"t.ora"_s},
         {u"AFTER"_s},
         {u"t.ora"_s}},
        {"a zero byte ends the text",
         {{u"t.ora"_s, Entry("BEFORE") + QByteArray("\0", 1) + Entry("AFTER")}},
         {u"t.ora"_s},
         {u"BEFORE"_s},
         {u"t.ora"_s}},
        {"very long lines",
         {{u"t.ora"_s, longName + " = (x)\n" + QByteArray(500'000, '(') + QByteArray(500'000, ')') +
                           "B=(y)" + QByteArray(1'000'000, ' ') + "\n"}},
         {u"t.ora"_s},
         {QString::fromLatin1(longName), u"B"_s},
         {u"t.ora"_s}},
        {"included files that cannot be read are skipped",
         {{u"t.ora"_s,
           Entry("A") + "IFILE=missing.ora\nIFILE=folder\nIFILE=folder/\n" + Entry("B")},
          {u"folder/x"_s, ""}},
         {u"t.ora"_s},
         {u"A"_s, u"B"_s},
         {u"t.ora"_s}},
    };
    for (const ReaderCase& c : cases) {
        Run(c);
    }
}

// Files that are there but are no text files: they are skipped, never waited on.
TEST(TnsNamesReader, SkipsWhatIsNotARegularFileOfSensibleSize) {
    const QString folder = QFileInfo(test::MakeTempFolder(u"tns"_s)).canonicalFilePath();
    const QString fifo = folder + u"/pipe.ora"_s;
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(folder + u"/nowhere.ora"_s, folder + u"/dangling.ora"_s));
    {
        QFile huge(folder + u"/huge.ora"_s);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        huge.write(Entry("HUGE"));
        ASSERT_TRUE(huge.resize(TnsNamesReader::kMaxFileSize + 1)); // sparse: costs no disk
    }
    const QString main = PutFile(folder, u"t.ora"_s,
                                 Entry("A") +
                                     "IFILE=pipe.ora\nIFILE=dangling.ora\n"
                                     "IFILE=huge.ora\nIFILE=/dev/zero\n" +
                                     Entry("B"));
    TnsNamesReader reader;
    reader.ReadFile(main);
    reader.ReadFile(fifo);
    EXPECT_EQ(reader.aliases(), (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(reader.filesRead(), QStringList{main});
}

TEST(TnsNamesReader, AnIncludeChainEndsAtItsDepthLimit) {
    const QString folder = QFileInfo(test::MakeTempFolder(u"tns"_s)).canonicalFilePath();
    const int files = TnsNamesReader::kMaxIncludeDepth + 5;
    for (int i = 0; i < files; ++i) {
        PutFile(folder, QString::number(i) + u".ora"_s,
                "N" + QByteArray::number(i) + "=(x)\nIFILE=" + QByteArray::number(i + 1) +
                    ".ora\n");
    }
    TnsNamesReader reader;
    reader.ReadFile(folder + u"/0.ora"_s);
    // The starting file and kMaxIncludeDepth levels below it.
    ASSERT_EQ(reader.aliases().size(), TnsNamesReader::kMaxIncludeDepth + 1);
    EXPECT_EQ(reader.aliases().last(), u"N"_s + QString::number(TnsNamesReader::kMaxIncludeDepth));
}

TEST(TnsNamesReader, TextResolvesIncludesAgainstItsFolder) {
    const QString folder = QFileInfo(test::MakeTempFolder(u"tns"_s)).canonicalFilePath();
    const QString inc = PutFile(folder, u"inc.ora"_s, Entry("INC"));
    TnsNamesReader reader;
    reader.ReadText(u"TOP = (x)\nIFILE = inc.ora\nIFILE = inc.ora\n"_s, folder);
    EXPECT_EQ(reader.aliases(), (QStringList{u"TOP"_s, u"INC"_s}));
    EXPECT_EQ(reader.filesRead(), QStringList{inc});
}

TEST(TnsNamesReader, SearchReadsEachFolderInOrderAndASharedFileOnce) {
    const QString root = QFileInfo(test::MakeTempFolder(u"tns"_s)).canonicalFilePath();
    const QString first = PutFile(root, u"first/tnsnames.ora"_s, Entry("FIRST") + Entry("BOTH"));
    const QString second = PutFile(root, u"second/tnsnames.ora"_s, Entry("SECOND") + Entry("both"));
    // A second home whose admin folder is a link to the first one's.
    ASSERT_TRUE(QFile::link(root + u"/first"_s, root + u"/linked"_s));
    const TnsNamesReader found =
        SearchTnsNames({root + u"/first"_s, root + u"/linked"_s, root + u"/none"_s,
                        root + u"/second"_s, root + u"/first"_s});
    EXPECT_EQ(found.aliases(), (QStringList{u"FIRST"_s, u"BOTH"_s, u"SECOND"_s}));
    EXPECT_EQ(found.filesRead(), (QStringList{first, second}));
}

} // namespace
} // namespace qv

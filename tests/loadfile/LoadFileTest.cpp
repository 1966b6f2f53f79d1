#include "loadfile/LoadFile.h"

#include "TestEnvironment.h"
#include "browser/model/HTMLInfo.h"
#include "core/TextFile.h"
#include "loadfile/SheetLines.h"

#include <QFile>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

LoadDefaults Defaults() {
    LoadDefaults d;
    d.options = DefaultOptions(u"Sans Serif"_s, u"9"_s);
    d.commands =
        CommandTable::fromLines({u"Command\tForms\tWeb\tDescription"_s,
                                 u"*SAVE\t^s\t{ENTER}\tsave"_s, u"*NEXT\t{DOWN}\t\tnext"_s});
    d.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return d;
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A load that uses every section of the file.
void FillEverything(LoadDocument& load) {
    SheetModel& main = load.main();
    main.SetCells(1, 0, u"Order"_s);
    main.SetCells(2, 0, u"Keystrokes"_s);
    main.SetCells(1, 1, u"SO-1001"_s);
    main.SetCells(2, 1, u"a\tb"_s);
    main.SetCells(3, 1, u"*SAVE"_s);
    main.SetCells(1, 2, u"line1\r\nline2"_s);
    main.SetCells(2, 2, u"Grüße €5"_s);
    main.SetCells(3, 3, u"\"quoted\" start"_s);
    main.SetComment(3, 5, u"first\r\nsecond"_s);
    main.SetComment(1, 1, u"note on A1"_s);
    main.SetColWidths(2, 120);
    main.SetRowHeights(2, 40);
    ValidationRule rule;
    rule.NotNull = true;
    rule.DataType = DataTypeCode::Numeric;
    rule.Min = u"1"_s;
    rule.Max = u"99"_s;
    main.SetValidationRule(4, rule);
    auto field = std::make_unique<HTMLInfo>();
    field->Name = u"order_no"_s;
    field->ID = u"ord*"_s;
    field->Tag = u"INPUT"_s;
    field->Number = 2;
    main.SetTitleObject(1, std::move(field));

    load.header().SetCells(1, 0, u"Supplier"_s);
    load.header().SetCells(1, 1, u"ACME"_s);
    load.header().SetColWidths(1, 90);
    load.footer().SetCells(2, 1, u"*SAVE"_s);
    load.footer().SetComment(2, 1, u"save at the end"_s);

    load.targetWindow = u"Oracle Applications - Vision, \"Orders\""_s;
    load.notes = u"Load the orders.\r\nThen check them."_s;
    load.commandGroup = u"Web"_s;
    load.options.autoTab = true;
    load.options.cellComment = u"//"_s;
    load.options.fontName = u"DejaVu Sans"_s;
    load.options.fontSize = u"11"_s;
    load.runLoad.loadControl = true;
    load.protection.password = u"s3cret:x"_s;
    load.protection.setAllowed(ProtectionRec::Options, false);
    load.delays.cellDelay = 0.5;
    load.delays.hourGlass = 400;
    load.delays.SetDelay(u"*SAVE"_s, 1.5, load.locale());
    load.script = u"<?php\nfunction OnOpenFile() {}\n"_s;
}

TEST(LoadFile, NewLoadWritesTheSkeletonOfAnEmptyFile) {
    LoadDocument load(Defaults());
    const QStringList lines = WriteLoadFile(load);
    EXPECT_EQ(lines.first(), u"begindelays"_s);
    EXPECT_EQ(lines.mid(1, 9),
              (QStringList{u"DataDelay=0"_s, u"CellDelay=0.2"_s, u"FormDelay=0.25"_s,
                           u"KeyHold=50"_s, u"SystemHold=50"_s, u"HourGlass=250"_s,
                           u"CWTimeout=10"_s, u"BrowserTimeout=10"_s, u"FieldTimeout=10"_s}));
    EXPECT_EQ(lines.mid(10, 3), (QStringList{u"*SAVE=0"_s, u"*NEXT=0"_s, u"enddelays"_s}));
    const qsizetype header = lines.indexOf(u"beginheader"_s);
    EXPECT_EQ(lines[header + 1], QString(99, u'\t')); // 100 columns give 99 titles
    EXPECT_EQ(lines.indexOf(u"endheader"_s), header + 4);
    EXPECT_TRUE(lines.contains(u"CommandGroup=Forms"_s));
    const qsizetype data = lines.indexOf(u"begindata"_s);
    EXPECT_EQ(lines[data + 1], u"enddata"_s);
    EXPECT_EQ(lines.indexOf(u"endoptions"_s) - lines.indexOf(u"beginoptions"_s), 23);
    EXPECT_TRUE(lines.contains(u"Protection="_s +
                               EncodeProtectionValue(ProtectionRec(), load.keys().protection)));
    EXPECT_EQ(lines.last(), u"endftrgrid"_s); // no script section without a PHP script
}

TEST(LoadFile, EverySectionRoundTripsByteForByte) {
    const QString folder = test::MakeTempFolder(u"roundtrip"_s);
    LoadDocument load(Defaults());
    FillEverything(load);
    const SaveOutcome first = SaveLoadFile(load, folder + u"/orders"_s, false);
    ASSERT_TRUE(first.saved);
    EXPECT_EQ(first.path, folder + u"/orders.qvn"_s);

    LoadDocument read(Defaults());
    const OpenOutcome opened = OpenLoadFile(read, first.path);
    ASSERT_TRUE(opened.opened) << opened.message->text.toStdString();
    const SaveOutcome second = SaveLoadFile(read, folder + u"/again.qvn"_s, false);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(ReadBytes(second.path), ReadBytes(first.path));

    // What came back, field by field.
    const SheetModel& main = read.main();
    EXPECT_EQ(main.GetCells(2, 1), u"a\tb"_s);
    EXPECT_EQ(main.GetCells(1, 2), u"line1\r\nline2"_s);
    EXPECT_EQ(main.GetCells(2, 2), u"Grüße €5"_s);
    EXPECT_EQ(main.GetCells(3, 3), u"\"quoted\" start"_s);
    EXPECT_EQ(main.GetComment(3, 5), u"first\r\nsecond"_s);
    EXPECT_EQ(main.GetCells(1, 0), u"Order"_s);
    EXPECT_EQ(main.ColWidths(2), 120);
    EXPECT_EQ(main.RowHeights(2), 40);
    EXPECT_EQ(main.GetValidationRule(4).Max, u"99"_s);
    const auto* field = dynamic_cast<const HTMLInfo*>(main.GetTitleObject(1));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->ID, u"ord*"_s);
    EXPECT_EQ(field->Number, 2);
    EXPECT_EQ(read.header().GetCells(1, 1), u"ACME"_s);
    EXPECT_EQ(read.header().ColWidths(1), 90);
    EXPECT_EQ(read.footer().GetComment(2, 1), u"save at the end"_s);
    EXPECT_EQ(read.notes, load.notes);
    EXPECT_EQ(read.targetWindow, load.targetWindow);
    EXPECT_EQ(read.commandGroup, u"Web"_s);
    EXPECT_EQ(read.options, load.options);
    EXPECT_EQ(read.runLoad, load.runLoad);
    EXPECT_EQ(read.protection, load.protection);
    EXPECT_EQ(read.delays, load.delays);
    EXPECT_EQ(read.script, load.script.trimmed());
    EXPECT_FALSE(read.modified);
}

// Notes and comments as the text boxes give them, with bare line feeds (and the separators a
// paste can bring): each line break travels as the token, so a second line that looks like a
// line of the file ("Comment...", "ColumnWidth...") stays inside its text.
TEST(LoadFile, TypedLineBreaksInNotesAndCommentsStayInTheirTexts) {
    const QString folder = test::MakeTempFolder(u"typedbreaks"_s);
    LoadDocument load(Defaults());
    load.main().SetCells(1, 1, u"x"_s);
    load.notes = u"line one\nCommentary follows\rthird\u2029fourth"_s;
    load.main().SetComment(1, 1, u"check\nComment2,1=not a comment"_s);
    load.main().SetComment(2, 1, u"wide\nColumnWidth1=300\u2028RowHeight1=90"_s);
    const SaveOutcome first = SaveLoadFile(load, folder + u"/notes.qvn"_s, false);
    ASSERT_TRUE(first.saved);

    LoadDocument read(Defaults());
    const OpenOutcome opened = OpenLoadFile(read, first.path);
    ASSERT_TRUE(opened.opened) << opened.message->text.toStdString();
    EXPECT_EQ(read.notes, u"line one\r\nCommentary follows\r\nthird\r\nfourth"_s);
    const SheetModel& main = read.main();
    EXPECT_EQ(main.GetComment(1, 1), u"check\r\nComment2,1=not a comment"_s);
    EXPECT_EQ(main.GetComment(2, 1), u"wide\r\nColumnWidth1=300\r\nRowHeight1=90"_s);
    // Nothing of the texts became lines of their own.
    EXPECT_EQ(main.ColWidths(1), 64);
    EXPECT_EQ(main.RowHeights(1), read.main().RowHeights(2));

    const SaveOutcome second = SaveLoadFile(read, folder + u"/again.qvn"_s, false);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(ReadBytes(second.path), ReadBytes(first.path));
}

TEST(LoadFile, BrowserFieldsHoldAnythingAPageCanHold) {
    // What Column Setup captures from real pages: an image link whose inner HTML spans lines, a
    // name that begins with a quote, texts holding tabs, the line's own separators and percent
    // signs.
    const QList<QStringList> fields = {
        {u"qs"_s, QString(), u"image"_s, u"A"_s,
         u"\n  <img src=\"/i/qs.gif\" alt=\"Quick Select\">\r\n  Quick\rSelect\n"_s},
        {u"\"abc"_s, u"\"quoted\""_s, QString(), u"INPUT"_s, QString()},
        {u"a\tb"_s, u"x\u001Ey\u001Fz"_s, u"50% off"_s, u"SELECT"_s, u"\u001F"_s},
        {u"last"_s, u"id-1"_s, u"text"_s, u"INPUT"_s, u"\""_s},
    };
    const QString folder = test::MakeTempFolder(u"browserfields"_s);
    LoadDocument load(Defaults());
    ValidationRule rule;
    rule.NotNull = true;
    for (int c = 1; c <= fields.size(); ++c) {
        const QStringList& f = fields[c - 1];
        auto info = std::make_unique<HTMLInfo>();
        info->Name = f[0];
        info->ID = f[1];
        info->Type = f[2];
        info->Tag = f[3];
        info->Link = f[4];
        info->Number = c;
        load.main().SetTitleObject(c, std::move(info));
        load.main().SetCells(c, 1, u"v%1"_s.arg(c));
        load.main().SetValidationRule(c, rule);
    }
    const SaveOutcome first = SaveLoadFile(load, folder + u"/fields.qvn"_s, false);
    ASSERT_TRUE(first.saved);

    LoadDocument read(Defaults());
    const OpenOutcome opened = OpenLoadFile(read, first.path);
    ASSERT_TRUE(opened.opened) << opened.message->text.toStdString();
    for (int c = 1; c <= fields.size(); ++c) {
        SCOPED_TRACE(c);
        const auto* info = dynamic_cast<const HTMLInfo*>(read.main().GetTitleObject(c));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ((QStringList{info->Name, info->ID, info->Type, info->Tag, info->Link}),
                  fields[c - 1]);
        EXPECT_EQ(info->Number, c);
        EXPECT_TRUE(read.main().GetValidationRule(c).NotNull);
        EXPECT_EQ(read.main().GetCells(c, 1), u"v%1"_s.arg(c));
    }
    const SaveOutcome second = SaveLoadFile(read, folder + u"/again.qvn"_s, false);
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(ReadBytes(second.path), ReadBytes(first.path));
}

TEST(LoadFile, FileBytesAreTheLinesEncoded) {
    LoadDocument load(Defaults());
    FillEverything(load);
    const QStringList lines = WriteLoadFile(load);
    EXPECT_EQ(EncodeLoadFile(load, false), EncodeTextFileLines(lines));
    EXPECT_EQ(EncodeLoadFile(load, true), EncodeEncipheredFile(lines, load.keys().file));
}

// Cells that each take a different way through the byte writer: every length a short cell can
// have, with a character that must not be copied as it is at every position of it; cells kept as
// UTF-16 or on the heap; a leading quote; empty cells and rows.
QStringList AwkwardCells() {
    QStringList cells;
    const QChar specials[] = {u'\t',   u'\r',   u'\n',       u'"',        u'\x01',
                              u'\x1F', u'\x7F', QChar(0xE9), QChar(0xFF), QChar(0x20AC)};
    for (int length = 1; length <= 15; ++length) {
        for (int at = 0; at < length; ++at) {
            for (const QChar special : specials) {
                QString cell(length, u'k');
                cell[at] = special;
                cells << cell;
            }
        }
        cells << QString(length, u' ') << QString(length, u'~') << QString(length, u'%');
    }
    cells << QString() << u"Grüße €5"_s << u"日本語"_s << u"😀 and 𝄞"_s << u"\"quoted\" start"_s
          << u"a longer cell with a\ttab, a line\r\nbreak and ümlauts past fifteen"_s
          << QString(300, u'x') << u"%TB% stays as it is written"_s;
    return cells;
}

// A load whose data runs to several chunks of the writer, filled from AwkwardCells; every
// seventh row stays empty.
void FillAwkwardRows(LoadDocument& load, int rows) {
    const QStringList cells = AwkwardCells();
    SheetModel& main = load.main();
    main.SetRowCount(rows + 1 + main.BlankRows());
    qsizetype next = 0;
    for (int r = 1; r <= rows; ++r) {
        if (r % 7 == 0) {
            continue;
        }
        for (int c = 1; c <= 20; ++c) {
            main.SetCells(c, r, cells[next++ % cells.size()]);
        }
    }
}

TEST(LoadFile, SavedBytesAreTheLinesEncodedAcrossManyChunks) {
    const QString folder = test::MakeTempFolder(u"bigsave"_s);
    for (const int rows : {1, 40, 4000}) {
        LoadDocument load(Defaults());
        FillEverything(load);
        FillAwkwardRows(load, rows);
        const QStringList lines = WriteLoadFile(load);
        const QByteArray plain = EncodeTextFileLines(lines);
        if (rows == 4000) {
            ASSERT_GT(plain.size(), 3 * Utf8Sink::kChunkSize);
        }
        EXPECT_EQ(EncodeLoadFile(load, false), plain) << rows;
        ASSERT_TRUE(SaveLoadFile(load, folder + u"/plain.qvn"_s, false).saved);
        EXPECT_EQ(ReadBytes(folder + u"/plain.qvn"_s), plain) << rows;

        const QByteArray enciphered = EncodeEncipheredFile(lines, load.keys().file);
        EXPECT_EQ(EncodeLoadFile(load, true), enciphered) << rows;
        ASSERT_TRUE(SaveLoadFile(load, folder + u"/cipher.qvnx"_s, true).saved);
        EXPECT_EQ(ReadBytes(folder + u"/cipher.qvnx"_s), enciphered) << rows;

        // Both files open to the same cells.
        for (const QString& name : {u"plain.qvn"_s, u"cipher.qvnx"_s}) {
            LoadDocument read(Defaults());
            ASSERT_TRUE(OpenLoadFile(read, folder + u'/' + name).opened) << name.toStdString();
            ASSERT_EQ(read.main().LastRow(), load.main().LastRow());
            for (int r = 1; r <= rows; ++r) {
                for (int c = 1; c <= 20; ++c) {
                    QString expected = load.main().GetCells(c, r);
                    expected.replace(u"%TB%"_s, u"\t"_s);
                    ASSERT_EQ(read.main().GetCells(c, r), expected)
                        << name.toStdString() << " " << c << "," << r;
                }
            }
        }
    }
}

// The sink hands on whole chunks in order, and a failed output shows at the end.
TEST(Utf8Sink, ChunksJoinToTheBytesMadeInMemory) {
    LoadDocument load(Defaults());
    FillAwkwardRows(load, 60);
    Utf8Sink memory("\xEF\xBB\xBF");
    WriteDataLines(load.main(), memory);
    const QByteArray whole = memory.take();

    QByteArray joined;
    int chunks = 0;
    qsizetype longest = 0;
    Utf8Sink streamed(
        "\xEF\xBB\xBF",
        [&](QByteArrayView chunk) {
            joined += chunk;
            ++chunks;
            longest = std::max(longest, chunk.size());
            return true;
        },
        100);
    WriteDataLines(load.main(), streamed);
    EXPECT_TRUE(streamed.finish());
    EXPECT_EQ(joined, whole);
    // No cell of these rows needs more than a chunk, so the buffer never grew past one.
    EXPECT_LE(longest, 103);
    EXPECT_GE(chunks, whole.size() / 103);

    int calls = 0;
    Utf8Sink failing(
        {},
        [&](QByteArrayView) {
            ++calls;
            return false;
        },
        100);
    WriteDataLines(load.main(), failing);
    EXPECT_FALSE(failing.finish());
    EXPECT_EQ(calls, 1); // nothing more is handed on after a failure
}

TEST(LoadFile, LinesCarryEscapesNotesCommentsAndWidths) {
    LoadDocument load(Defaults());
    FillEverything(load);
    const QStringList lines = WriteLoadFile(load);
    const qsizetype data = lines.indexOf(u"begindata"_s);
    // Four columns: the rule on column 4 counts as data for the extent.
    EXPECT_EQ(lines[data + 1], u"SO-1001\ta%TB%b\t*SAVE\t"_s);
    EXPECT_EQ(lines[data + 2], u"line1%CR%%LF%line2\tGrüße €5\t\t"_s);
    // A cell that begins with a double quote is written quoted, so that it reads back.
    EXPECT_EQ(lines[data + 3], u"\t\t\"\"quoted\" start\"\t"_s);
    EXPECT_TRUE(lines.contains(u"Description=Load the orders.%CRLF%Then check them."_s));
    EXPECT_TRUE(lines.contains(u"Comment3,5=first%CRLF%second"_s));
    EXPECT_TRUE(lines.contains(u"ColumnWidth2=120"_s));
    EXPECT_FALSE(lines.contains(u"ColumnWidth1=64"_s));
    // The comment on (3, 5) lies below the data; it is kept all the same.
    EXPECT_EQ(load.main().LastRow(), 3);
    // Comments are written in the reverse of row-by-row order.
    EXPECT_LT(lines.indexOf(u"Comment3,5=first%CRLF%second"_s),
              lines.indexOf(u"Comment1,1=note on A1"_s));
}

TEST(LoadFile, LiteralTokenInAFileOpensAsATab) {
    LoadDocument load(Defaults());
    QStringList lines = WriteLoadFile(load);
    const qsizetype data = lines.indexOf(u"begindata"_s);
    lines.insert(data + 1, u"x%tb%y\t%TB%"_s);
    ASSERT_FALSE(ReadLoadFile(load, lines).has_value());
    EXPECT_EQ(load.main().GetCells(1, 1), u"x\ty"_s);
    EXPECT_EQ(load.main().GetCells(2, 1), u"\t"_s);
    EXPECT_EQ(load.main().GetCells(0, 1), u"1"_s);
}

TEST(LoadFile, FileEndingAfterTheDataOpensWithDefaults) {
    const QString path = test::MakeTempFolder(u"short"_s) + u"/short.qvn"_s;
    ASSERT_TRUE(WriteTextFileLines(path, {u"begindelays"_s, u"CellDelay=1"_s, u"enddelays"_s,
                                          u"beginheader"_s, u"A\tB"_s, u"endheader"_s,
                                          u"beginother"_s, u"Window=Target"_s, u"endother"_s,
                                          u"begindata"_s, u"1\t2"_s, u"3"_s, u"enddata"_s}));
    LoadDocument load(Defaults());
    const OpenOutcome opened = OpenLoadFile(load, path);
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ(load.main().GetCells(2, 0), u"B"_s);
    EXPECT_EQ(load.main().LastRow(), 2);
    EXPECT_EQ(load.main().LastCol(), 2);
    EXPECT_EQ(load.delays.cellDelay, 1.0);
    EXPECT_EQ(load.targetWindow, u"Target"_s);
    EXPECT_EQ(load.options, Defaults().options);
    EXPECT_EQ(load.commands, Defaults().commands);
}

TEST(LoadFile, DelayRowsFollowTheCommandsAlsoWithoutACommandsSection) {
    // A file that ends before its commands keeps the default commands; delay rows of other
    // names go, so that the load reads back the same after it is written.
    LoadDocument load(Defaults());
    ASSERT_FALSE(ReadLoadFile(load, {u"begindelays"_s, u"*SAVE=2"_s, u"KjyHold=50"_s,
                                     u"enddelays"_s, u"beginheader"_s, u"endheader"_s,
                                     u"beginother"_s, u"endother"_s, u"begindata"_s, u"enddata"_s})
                     .has_value());
    EXPECT_EQ(load.delays.commandDelays,
              (std::vector<Delays::CommandDelay>{{u"*SAVE"_s, u"2"_s}, {u"*NEXT"_s, u"0"_s}}));
    LoadDocument again(Defaults());
    ASSERT_FALSE(ReadLoadFile(again, WriteLoadFile(load)).has_value());
    EXPECT_EQ(WriteLoadFile(again), WriteLoadFile(load));
}

// Files that must fail to open, leaving a new, empty macro load.
TEST(LoadFile, DamagedFilesGiveTheMessageAndAnEmptyLoad) {
    LoadDocument good(Defaults());
    FillEverything(good);
    const QStringList lines = WriteLoadFile(good);
    const auto replaced = [&](const QString& from, const QString& to) {
        QStringList copy = lines;
        for (QString& line : copy) {
            if (line.startsWith(from)) {
                line = to;
            }
        }
        return copy;
    };
    const struct {
        const char* what;
        QStringList lines;
        FileMessage message;
    } cases[] = {
        {"no endheader nor later marker",
         {u"begindelays"_s, u"enddelays"_s, u"beginheader"_s, u"a"_s, u"b"_s, u"c"_s},
         OpenFailedMessage()},
        {"truncated in the options", lines.mid(0, lines.indexOf(u"beginoptions"_s) + 3),
         OpenFailedMessage()},
        {"colour not a number", replaced(u"DataColour="_s, u"DataColour=red"_s),
         OpenFailedMessage()},
        {"delay not a number", replaced(u"KeyHold="_s, u"KeyHold=fast"_s), OpenFailedMessage()},
        {"width not a number", replaced(u"ColumnWidth2="_s, u"ColumnWidthB=120"_s),
         OpenFailedMessage()},
        {"comment row not a number", replaced(u"Comment3,5="_s, u"Comment3,x=hi"_s),
         OpenFailedMessage()},
        {"protection too short", replaced(u"Protection="_s, u"Protection=abc"_s),
         OpenFailedMessage()},
        {"browser entry too short", replaced(u"order_no"_s, u"a"_s + QChar(0x1F) + u"b"_s),
         OpenFailedMessage()},
        {"missing enddelays", {u"begindelays"_s, u"CellDelay=1"_s}, OpenFailedMessage()},
        {"empty", {}, UnsupportedFileMessage()},
        {"not a load file", {u"hello"_s, u"world"_s}, UnsupportedFileMessage()},
    };
    const QString folder = test::MakeTempFolder(u"damaged"_s);
    for (const auto& c : cases) {
        const QString path = folder + u"/damaged.qvn"_s;
        ASSERT_TRUE(WriteTextFileLines(path, c.lines));
        LoadDocument load(Defaults());
        load.main().SetCells(1, 1, u"before"_s);
        const OpenOutcome opened = OpenLoadFile(load, path);
        EXPECT_FALSE(opened.opened) << c.what;
        EXPECT_EQ(opened.message, c.message) << c.what;
        EXPECT_EQ(load.main().LastRow(), 0) << c.what;
        EXPECT_EQ(load.mode, LoadMode::Macro) << c.what;
        EXPECT_TRUE(load.currentFile.isEmpty()) << c.what;
    }
}

TEST(LoadFile, BinaryGarbageAndUtf16Files) {
    const QString folder = test::MakeTempFolder(u"odd"_s);
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i) {
        garbage.append(char((i * 7919) % 256));
    }
    WriteBytes(folder + u"/garbage.qvn"_s, garbage);
    LoadDocument load(Defaults());
    EXPECT_EQ(OpenLoadFile(load, folder + u"/garbage.qvn"_s).message, UnsupportedFileMessage());

    // The same load saved as UTF-16 with a byte-order mark opens like the UTF-8 file.
    LoadDocument source(Defaults());
    FillEverything(source);
    const QString text = WriteLoadFile(source).join(u"\r\n"_s) + u"\r\n"_s;
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteBytes(folder + u"/utf16.qvn"_s, utf16);
    const OpenOutcome opened = OpenLoadFile(load, folder + u"/utf16.qvn"_s);
    ASSERT_TRUE(opened.opened);
    EXPECT_EQ(load.main().GetCells(2, 2), u"Grüße €5"_s);

    LoadDocument untouched(Defaults());
    EXPECT_EQ(OpenLoadFile(untouched, folder + u"/missing.qvn"_s).message, FileMissingMessage());
}

TEST(LoadFile, ReadingOtherLinesIsRefused) {
    LoadDocument load(Defaults());
    EXPECT_EQ(ReadLoadFile(load, {u"# Forms Event File"_s}),
              (FileMessage{u"Error reading Quorvane file. Is it the correct format?"_s,
                           u"Quorvane Error"_s}));
}

TEST(LoadFile, EncipheredFilesAndNames) {
    const QString folder = test::MakeTempFolder(u"cipher"_s);
    LoadDocument load(Defaults());
    FillEverything(load);
    // A plain save under a ".qvnx" name drops the "x".
    EXPECT_EQ(SaveLoadFile(load, folder + u"/report.qvnx"_s, false).path,
              folder + u"/report.qvn"_s);
    // A load that forbids plain files is written enciphered whatever the user chose.
    load.protection.setAllowed(ProtectionRec::UnencryptedFiles, false);
    const SaveOutcome saved = SaveLoadFile(load, folder + u"/report.qvn"_s, false);
    ASSERT_TRUE(saved.saved);
    EXPECT_EQ(saved.path, folder + u"/report.qvnx"_s);
    EXPECT_TRUE(load.enciphered);
    const QByteArray bytes = ReadBytes(saved.path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(bytes.contains("begindelays"));
    EXPECT_FALSE(bytes.contains("SO-1001"));

    LoadDocument read(Defaults());
    ASSERT_TRUE(OpenLoadFile(read, saved.path).opened);
    EXPECT_TRUE(read.enciphered);
    EXPECT_EQ(read.main().GetCells(2, 2), u"Grüße €5"_s);
    EXPECT_FALSE(read.protection.allows(ProtectionRec::UnencryptedFiles));
    // Saving it again gives the same bytes.
    ASSERT_TRUE(SaveLoadFile(read, folder + u"/copy.qvnx"_s, true).saved);
    EXPECT_EQ(ReadBytes(folder + u"/copy.qvnx"_s), bytes);
}

TEST(LoadFile, FailedSaveLeavesTheOldFileAndReportsIt) {
    const QString folder = test::MakeTempFolder(u"failsave"_s);
    LoadDocument load(Defaults());
    const SaveOutcome missingFolder = SaveLoadFile(load, folder + u"/no/such/x.qvn"_s, false);
    EXPECT_FALSE(missingFolder.saved);
    EXPECT_EQ(missingFolder.message, SaveFailedMessage());
    EXPECT_TRUE(load.currentFile.isEmpty());
}

TEST(LoadFile, ScriptTravelsOnlyWhenItIsPhp) {
    LoadDocument load(Defaults());
    load.script = u"echo 'not php';"_s;
    EXPECT_FALSE(WriteLoadFile(load).contains(u"beginscript"_s));
    load.script = u"  <?PHP\necho 1;"_s;
    const QStringList lines = WriteLoadFile(load);
    EXPECT_EQ(lines.mid(lines.size() - 4),
              (QStringList{u"beginscript"_s, u"  <?PHP"_s, u"echo 1;"_s, u"endscript"_s}));
}

TEST(LoadFile, TitlesWithTabsAndLineBreaksKeepTheirColumns) {
    const QString folder = test::MakeTempFolder(u"titles"_s);
    LoadDocument load(Defaults());
    load.main().SetCells(1, 0, u"Order\tNumber"_s);
    load.main().SetCells(2, 0, u"Ship\r\nDate"_s);
    load.main().SetCells(3, 0, u"Amount"_s);
    load.main().SetCells(3, 1, u"12"_s);
    ASSERT_TRUE(SaveLoadFile(load, folder + u"/titles.qvn"_s, false).saved);

    LoadDocument read(Defaults());
    ASSERT_TRUE(OpenLoadFile(read, folder + u"/titles.qvn"_s).opened);
    EXPECT_EQ(read.main().GetCells(1, 0), u"Order\tNumber"_s);
    EXPECT_EQ(read.main().GetCells(2, 0), u"Ship\r\nDate"_s);
    EXPECT_EQ(read.main().GetCells(3, 0), u"Amount"_s);
    EXPECT_EQ(read.main().GetCells(3, 1), u"12"_s);
}

TEST(LoadFile, TheDatePickerChoiceReachesTheSheets) {
    const QString folder = test::MakeTempFolder(u"datepicker"_s);
    LoadDocument load(Defaults());
    load.options.datePicker = false;
    ASSERT_TRUE(SaveLoadFile(load, folder + u"/off.qvn"_s, false).saved);
    LoadDocument read(Defaults());
    for (int s = 0; s < 3; ++s) {
        ASSERT_TRUE(read.sheet(s).UseDatePicker);
    }
    ASSERT_TRUE(OpenLoadFile(read, folder + u"/off.qvn"_s).opened);
    for (int s = 0; s < 3; ++s) {
        EXPECT_FALSE(read.sheet(s).UseDatePicker) << s;
    }
    // A new load takes the user's default again.
    read.NewLoad();
    for (int s = 0; s < 3; ++s) {
        EXPECT_TRUE(read.sheet(s).UseDatePicker) << s;
    }
}

TEST(LoadFile, AnEmptyOrForeignPlaybackFileIsNotARecording) {
    const QString folder = test::MakeTempFolder(u"emptyfrp"_s);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello\r\n")}) {
        QFile file(folder + u"/empty.frp"_s);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        LoadDocument load(Defaults());
        bool readerCalled = false;
        const OpenOutcome outcome =
            OpenLoadFile(load, file.fileName(), [&](LoadDocument&, const QByteArray&) {
                readerCalled = true;
                return std::optional<FileMessage>();
            });
        EXPECT_FALSE(outcome.opened);
        EXPECT_FALSE(readerCalled);
        ASSERT_TRUE(outcome.message);
        EXPECT_EQ(outcome.message->text, u"Quorvane is unable to open this file.\nPlease ensure "
                                         u"the file is supported by this version of Quorvane."_s);
        EXPECT_EQ(load.mode, LoadMode::Macro);
    }
}

} // namespace
} // namespace qv

#include "grid/ui/GridClipboard.h"

#include "SheetTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

TEST(GridClipboardTest, CellsCommentsAndLineBreaksTravelBetweenSheets) {
    auto from = test::MakeSheet();
    test::FillRows(*from, {{u"a", u"two\r\nlines"}, {u"say \"hi\"", u"d"}});
    from->SetComment(2, 2, u"first\r\nsecond"_s);
    from->SetSelection({1, 1}, {2, 2});
    ASSERT_TRUE(CopyToClipboard(*from));

    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), u"a\t\"two\nlines\"\r\nsay \"hi\"\td\r\n"_s);
    ASSERT_TRUE(mime->hasFormat(QString::fromLatin1(kClipboardFormat)));
    EXPECT_EQ(DecodeClipboardComments(mime->data(QString::fromLatin1(kClipboardFormat))),
              u"Comment2,2=first%CRLF%second\r\n"_s.trimmed() + u"\r\n"_s);

    auto to = test::MakeSheet();
    to->SetSelection({3, 4}, {3, 4});
    const PasteResult result = PasteFromClipboard(*to);
    EXPECT_TRUE(result.Message.isEmpty());
    EXPECT_EQ(to->GetCells(3, 4), u"a"_s);
    EXPECT_EQ(to->GetCells(4, 4), u"two\r\nlines"_s);
    EXPECT_EQ(to->GetCells(3, 5), u"say \"hi\""_s);
    EXPECT_EQ(to->GetComment(4, 5), u"first\r\nsecond"_s);
    EXPECT_EQ(to->LastRow(), 5);
}

TEST(GridClipboardTest, CopyWithoutCommentsReplacesEarlierComments) {
    auto from = test::MakeSheet();
    test::FillRows(*from, {{u"x"}});
    from->SetComment(1, 1, u"note"_s);
    from->SetSelection({1, 1}, {1, 1});
    CopyToClipboard(*from);
    auto plain = test::MakeSheet();
    test::FillRows(*plain, {{u"y"}});
    plain->SetSelection({1, 1}, {1, 1});
    CopyToClipboard(*plain);
    EXPECT_FALSE(
        QGuiApplication::clipboard()->mimeData()->hasFormat(QString::fromLatin1(kClipboardFormat)));
}

TEST(GridClipboardTest, SingleCellRepeatsOverALargerSelectionWithItsComment) {
    auto from = test::MakeSheet();
    test::FillRows(*from, {{u"v"}});
    from->SetComment(1, 1, u"c"_s);
    from->SetSelection({1, 1}, {1, 1});
    CopyToClipboard(*from);
    auto to = test::MakeSheet();
    to->SetSelection({2, 1}, {3, 4});
    PasteFromClipboard(*to);
    for (int row = 1; row <= 4; ++row) {
        for (int col = 2; col <= 3; ++col) {
            EXPECT_EQ(to->GetCells(col, row), u"v"_s) << col << "," << row;
            EXPECT_EQ(to->GetComment(col, row), u"c"_s) << col << "," << row;
        }
    }
    EXPECT_TRUE(to->IsCellEmpty(1, 1));
}

TEST(GridClipboardTest, TextFromAnotherProgramPastesAsCells) {
    QGuiApplication::clipboard()->setText(u"1\t2\r\n3\t4\r\n"_s);
    auto to = test::MakeSheet();
    PasteFromClipboard(*to);
    EXPECT_EQ(to->GetRows(2).mid(1, 2), (QStringList{u"3"_s, u"4"_s}));
    EXPECT_EQ(to->GetComment(1, 1), QString());
}

TEST(GridClipboardTest, CommentBytesAreZeroTerminatedUtf16) {
    const QByteArray bytes = EncodeClipboardComments(u"Comment1,1=é"_s);
    ASSERT_EQ(bytes.size(), (11 + 1 + 1) * 2);
    EXPECT_EQ(bytes.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(DecodeClipboardComments(bytes), u"Comment1,1=é"_s);
    // Bytes after the terminator and an odd trailing byte are not part of the text.
    EXPECT_EQ(DecodeClipboardComments(bytes + QByteArray("x\0y\0z", 5)), u"Comment1,1=é"_s);
    EXPECT_EQ(DecodeClipboardComments(QByteArray()), QString());
}

} // namespace
} // namespace qv

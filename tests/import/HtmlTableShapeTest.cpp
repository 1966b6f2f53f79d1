#include "import/HtmlTableShape.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

using Cell = HtmlTableShape::Cell;
using Rows = std::vector<std::vector<Cell>>;

struct ShapeCase {
    const char16_t* name;
    const char16_t* html;
    Rows rows;
};

TEST(HtmlTableShape, CountsEachCellsLineBreaksAndTabs) {
    const ShapeCase cases[] = {
        {u"plain cells",
         u"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td><td></td></tr></table>",
         {{{}, {}}, {{}, {}}}},
        {u"line breaks as br, the source's own line ends ignored",
         u"<table>\n<tr>\n<td>two<br>\nlines<BR/>x</td>\n</tr>\n</table>",
         {{{2, 0}}}},
        {u"tabs as they stand and as entities",
         u"<table><tr><td>a\tb&#9;c&#x9;d</td><td>&#10;</td></tr></table>",
         {{{0, 3}, {1, 0}}}},
        {u"header cells and attributes",
         u"<TABLE border=\"0\"><TR><TH align=\"left\">a<br></TH><td "
         u"style=\"x\">b</td></TR></TABLE>",
         {{{1, 0}, {}}}},
        {u"cells without their end tags",
         u"<table><tr><td>a<br><td>b<tr><td>c</table>",
         {{{1, 0}, {}}, {{}}}},
        {u"a merged cell across columns",
         u"<table><tr><td colspan=\"3\">a<br>b</td><td>c</td></tr></table>",
         {{{1, 0}, {}, {}, {}}}},
        {u"a merged cell across rows",
         u"<table><tr><td rowspan=2>a</td><td>b</td></tr><tr><td>c\td</td></tr></table>",
         {{{}, {}}, {{}, {0, 1}}}},
        {u"a merged block at a row's end",
         u"<table><tr><td>a</td><td rowspan='2' colspan='2'>b</td></tr><tr><td>c</td></tr></table>",
         {{{}, {}, {}}, {{}, {}, {}}}},
        {u"comments and other tags",
         u"<html><body><!-- <td>x</td> --><p>t\t</p><table><tr><td><b>a</b>\t<font>b</font></td>"
         u"</tr></table><table><tr><td>second</td></tr></table></body></html>",
         {{{0, 1}}}},
    };
    for (const ShapeCase& c : cases) {
        const auto shape = HtmlTableShape::Read(QString::fromUtf16(c.html));
        ASSERT_TRUE(shape.has_value()) << QString::fromUtf16(c.name).toStdString();
        EXPECT_EQ(shape->rows(), c.rows) << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(HtmlTableShape, RefusesTextWithoutOneFlatTable) {
    const char16_t* const refused[] = {
        u"",
        u"plain text\twith a tab",
        u"<html><body><p>no table</p></body></html>",
        u"<table><tr><td><table><tr><td>inner</td></tr></table></td></tr></table>",
    };
    for (const char16_t* html : refused) {
        EXPECT_FALSE(HtmlTableShape::Read(QString::fromUtf16(html)).has_value())
            << QString::fromUtf16(html).toStdString();
    }
}

TEST(HtmlTableShape, TakesAnAbsurdSpanForOne) {
    const auto shape = HtmlTableShape::Read(
        u"<table><tr><td colspan=\"99999999\">a</td><td colspan=\"x\">b</td></tr></table>"_s);
    ASSERT_TRUE(shape.has_value());
    EXPECT_EQ(shape->rows(), (Rows{{{}, {}}}));
}

} // namespace
} // namespace qv

#include "core/MaskMatch.h"

#include <QString>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

struct MaskCase {
    const char16_t* text;
    const char16_t* mask;
    bool matches;
};

TEST(MatchesMask, MatchesTheWholeTextWithWildcardsAndSets) {
    const MaskCase cases[] = {
        {u"", u"", true},
        {u"a", u"", false}, // an empty mask matches only an empty text
        {u"", u"*", true},
        {u"anything", u"*", true},
        {u"*LOV(ABC)", u"[*]LOV(*)", true},
        {u"*lov(abc)", u"[*]LOV(*)", true},
        {u"*LOV(ABC", u"[*]LOV(*)", false},
        {u"XLOV(A)", u"[*]LOV(*)", false},
        {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},
        {u"b", u"[a-c]", true},
        {u"B", u"[a-c]", true},
        {u"d", u"[a-c]", false},
        {u"d", u"[!a-c]", true},
        {u"b", u"[!a-c]", false},
        {u"x", u"[!x]", false},
        {u"y", u"[!x]", true},
        {u"Hello", u"h*O", true},
        {u"Hello", u"h*l", false},
        {u"<a alt=\"Quick Select\" href=x>", u"*alt=\"Quick Select\"*", true},
        {u"mississippi", u"*sip*", true},
        {u"mississippi", u"m*iss*ppi", true},
        {u"mississippi", u"m*x*", false},
        {u"É", u"é", true},
        {u"a-b", u"a[-]b", true},
        {u"a]b", u"a]b", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchesMask(c.text, c.mask), c.matches)
            << QString::fromUtf16(c.text).toStdString() << " ~ "
            << QString::fromUtf16(c.mask).toStdString();
    }
}

TEST(MatchesMask, MalformedMaskMatchesNothing) {
    for (const char16_t* mask : {u"[abc", u"[", u"[]", u"[!]", u"a[b-]", u"*[a-"}) {
        EXPECT_FALSE(IsValidMask(mask)) << QString::fromUtf16(mask).toStdString();
        EXPECT_FALSE(MatchesMask(u"abc", mask));
        EXPECT_FALSE(MatchesMask(u"", mask));
    }
    EXPECT_TRUE(IsValidMask(u"[a-c]*?"));
}

TEST(MatchesMask, ManyStarsStayFast) {
    // Patterns that are exponential for naive backtracking finish at once.
    const QString text(5000, u'a');
    const QString mask = u"*a*a*a*a*a*a*a*a*a*a*a*a*b"_s;
    EXPECT_FALSE(MatchesMask(text, mask));
    EXPECT_TRUE(MatchesMask(text + u"b"_s, mask));
}

} // namespace
} // namespace qv

// The user guide's links: every "#anchor" names an id of the page, every relative href or src
// names a file that exists beside the guide, no id is given twice, every picture has its alt
// text. First shown to fail on small pages with one fault each, then run on the real guide.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString AttributeValue(const QRegularExpressionMatch& m) {
    for (int group : {3, 4, 5}) {
        if (m.capturedStart(group) >= 0) {
            return m.captured(group);
        }
    }
    return QString();
}

QString DecodeEntities(QString text) {
    return text.replace(u"&quot;"_s, u"\""_s)
        .replace(u"&lt;"_s, u"<"_s)
        .replace(u"&gt;"_s, u">"_s)
        .replace(u"&amp;"_s, u"&"_s);
}

// The problems of the page `html`, whose relative links are resolved in `folder`; empty when
// every link holds.
QStringList LinkProblems(QString html, const QDir& folder) {
    static const QRegularExpression comment(u"<!--.*?-->"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    html.remove(comment);
    static const QRegularExpression tag(u"<([A-Za-z][A-Za-z0-9]*)\\b([^>]*)>"_s);
    static const QRegularExpression attribute(
        u"([A-Za-z][A-Za-z0-9-]*)\\s*=\\s*(\"([^\"]*)\"|'([^']*)'|([^\\s\"'>]+))"_s);
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:"_s);

    QStringList problems;
    QSet<QString> ids;
    QStringList anchors; // "#x" links, checked once all ids are known
    for (const QRegularExpressionMatch& t : tag.globalMatch(html)) {
        const QString element = t.captured(1).toLower();
        bool hasAlt = false;
        for (const QRegularExpressionMatch& a : attribute.globalMatch(t.captured(2))) {
            const QString name = a.captured(1).toLower();
            const QString value = DecodeEntities(AttributeValue(a));
            if (name == u"alt"_s) {
                hasAlt = !value.trimmed().isEmpty();
            } else if (name == u"id"_s) {
                if (value.isEmpty()) {
                    problems << u"an empty id on <%1>"_s.arg(element);
                } else if (ids.contains(value)) {
                    problems << u"the id \"%1\" is given twice"_s.arg(value);
                }
                ids.insert(value);
            } else if (name == u"href"_s || name == u"src"_s) {
                if (value.isEmpty()) {
                    problems << u"an empty %1 on <%2>"_s.arg(name, element);
                } else if (value.startsWith(u'#')) {
                    anchors << value.mid(1);
                } else if (!scheme.match(value).hasMatch() && !value.startsWith(u"//"_s)) {
                    QString file = value.section(u'#', 0, 0).section(u'?', 0, 0);
                    file = QUrl::fromPercentEncoding(file.toUtf8());
                    if (file.startsWith(u'/')) {
                        problems << u"the %1 \"%2\" leaves the guide's folder"_s.arg(name, value);
                    } else if (!QFileInfo(folder.filePath(file)).isFile()) {
                        problems << u"the %1 \"%2\" names no file"_s.arg(name, value);
                    }
                }
            }
        }
        if (element == u"img"_s && !hasAlt) {
            problems << u"a picture without alt text: %1"_s.arg(t.captured(0));
        }
    }
    for (const QString& anchor : anchors) {
        if (!ids.contains(anchor)) {
            problems << u"the link \"#%1\" has no id to go to"_s.arg(anchor);
        }
    }
    return problems;
}

class HelpLinksTest : public ::testing::Test {
protected:
    QDir helpFolder{QStringLiteral(QUORVANE_SOURCE_ROOT "/data/help")};

    QString Guide() const {
        QFile file(helpFolder.filePath(u"index.htm"_s));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(HelpLinksTest, FindsEachKindOfBrokenLink) {
    // Relative files are resolved in the test's own folder, where this source file exists.
    const QDir here(QStringLiteral(QUORVANE_SOURCE_ROOT "/tests/docs"));
    const struct {
        const char* what;
        QString html;
        qsizetype problems;
    } cases[] = {
        {"sound links and pictures", uR"(<h2 id="a">A</h2><a href="#a">A</a>
            <a href='#b'>B</a><p id=b>x</p><a href="HelpLinksTest.cpp#top">file</a>
            <img src="HelpLinksTest.cpp" alt="a picture"><a href="https://example.org/x">web</a>
            <a href="mailto:someone@example.org">mail</a>)"_s,
         0},
        {"an anchor without its id", uR"(<p id="a"></p><a href="#b">B</a>)"_s, 1},
        {"an anchor whose id differs in case", uR"(<p id="Top"></p><a href="#top">t</a>)"_s, 1},
        {"an id only inside a comment", uR"(<!-- <p id="b"> --><a href="#b">B</a>)"_s, 1},
        {"a missing file", uR"(<a href="images/none.png">x</a>)"_s, 1},
        {"a missing picture", uR"(<img src="images/none.png" alt="none">)"_s, 1},
        {"a missing file with an anchor", uR"(<a href="other.htm#x">x</a>)"_s, 1},
        {"a path from the root", uR"(<a href="/etc/hostname">x</a>)"_s, 1},
        {"an id given twice", uR"(<h2 id="a">A</h2><h3 id="a">B</h3>)"_s, 1},
        {"an id given twice, once unquoted", uR"(<h2 id=a>A</h2><p id='a'>B</p>)"_s, 1},
        {"an empty link", uR"(<a href="">x</a>)"_s, 1},
        {"a picture without alt text", uR"(<img src="HelpLinksTest.cpp">)"_s, 1},
        {"two faults", uR"(<a href="#x">x</a><img src="none.png" alt="n">)"_s, 2},
    };
    for (const auto& c : cases) {
        const QStringList problems = LinkProblems(c.html, here);
        EXPECT_EQ(problems.size(), c.problems)
            << c.what << ": " << problems.join(u"; "_s).toStdString();
    }
}

TEST_F(HelpLinksTest, TheGuidesLinksAllHold) {
    const QString guide = Guide();
    ASSERT_FALSE(guide.isEmpty());
    const QStringList problems = LinkProblems(guide, helpFolder);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

TEST_F(HelpLinksTest, EveryPictureOfTheGuideIsShown) {
    // A picture the guide no longer shows is a stale file in the package.
    const QString guide = Guide();
    const QStringList pictures =
        QDir(helpFolder.filePath(u"images"_s)).entryList({u"*.png"_s}, QDir::Files);
    for (const QString& picture : pictures) {
        EXPECT_TRUE(guide.contains(u"src=\"images/%1\""_s.arg(picture))) << picture.toStdString();
    }
}

TEST_F(HelpLinksTest, EveryChapterIsInTheContents) {
    // Each numbered chapter and section heading has an id that the contents list links to.
    const QString guide = Guide();
    static const QRegularExpression heading(u"<h([23]) id=\"([^\"]+)\">(\\d+)"_s);
    qsizetype headings = 0;
    for (const QRegularExpressionMatch& m : heading.globalMatch(guide)) {
        ++headings;
        EXPECT_TRUE(guide.contains(u"<a href=\"#%1\">"_s.arg(m.captured(2))))
            << m.captured(2).toStdString();
    }
    EXPECT_GT(headings, 20);
}

TEST_F(HelpLinksTest, ChaptersAreNumberedInOrder) {
    // Chapters 1, 2, 3...; the sections of chapter n are n.1, n.2... A chapter put in or taken
    // out without renumbering the rest shows up here.
    const QString guide = Guide();
    static const QRegularExpression heading(u"<h([23]) id=\"[^\"]+\">(\\d+)(?:\\.(\\d+))?"_s);
    int chapter = 0;
    int section = 0;
    for (const QRegularExpressionMatch& m : heading.globalMatch(guide)) {
        if (m.captured(1) == u"2"_s) {
            ++chapter;
            section = 0;
            EXPECT_EQ(m.captured(2).toInt(), chapter) << m.captured(0).toStdString();
            EXPECT_TRUE(m.captured(3).isEmpty()) << m.captured(0).toStdString();
        } else {
            ++section;
            EXPECT_EQ(m.captured(2).toInt(), chapter) << m.captured(0).toStdString();
            EXPECT_EQ(m.captured(3).toInt(), section) << m.captured(0).toStdString();
        }
    }
    EXPECT_GT(chapter, 10);
}

} // namespace

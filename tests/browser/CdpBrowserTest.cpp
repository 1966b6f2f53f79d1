#include "BrowserTestSupport.h"
#include "browser/BrowserLauncher.h"
#include "browser/PageScript.h"
#include "core/MaskMatch.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace qv;

namespace {

class CdpBrowserTest : public BrowserTestBase {};

ElementQuery Query(const char* tag, const char* id, const char* name, const char* type,
                   int number = -1, const char* link = "") {
    ElementQuery q;
    q.tag = QString::fromUtf8(tag);
    q.id = QString::fromUtf8(id);
    q.name = QString::fromUtf8(name);
    q.type = QString::fromUtf8(type);
    q.link = QString::fromUtf8(link);
    q.number = number;
    return q;
}

QString IdOf(const BrowserPage& page, ElementQuery& query) {
    const FieldOutcome outcome =
        BrowserTestBase::browser_->ActOnField(page, query, {FieldAction::Kind::ReadId, {}, false});
    return outcome.found ? outcome.id : QStringLiteral("<none>");
}

TEST_F(CdpBrowserTest, PageMasksAgreeWithTheProgramsMaskMatcher) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "a*"},
        {"ABC", "a?c"},
        {"abc", "[a-c]bc"},
        {"xbc", "[!a-c]bc"},
        {"", ""},
        {"a", ""},
        {"", "*"},
        {"abc", "[a-"},
        {"abc", "[]abc"},
        {"a]", "a]"},
        {"b", "[c-a]"},
        {"é", "É"},
        {"a*b", "a[*]b"},
        {"aXbXc", "a*b*c"},
        {"mississippi", "m*iss*pi"},
        {"file.txt", "*.TXT"},
        {"x", "[!]"},
        {"ab", "a**b"},
        {"abc", "?"},
        {"cust_name", "CUST_*"},
        {"a-b", "a[-]b"},
        {"Z", "[a-z]"},
        {"_", "[!a-z]"},
        {"abcabd", "*abd"},
        {"x1", "x[0-9"},
        {"x", "x*"},
        {"", "?"},
    };
    QJsonArray pairs;
    for (const auto& [text, mask] : cases) {
        pairs.append(QJsonArray{QString::fromUtf8(text), QString::fromUtf8(mask)});
    }
    const QString expression =
        QStringLiteral("(function (lib, pairs) { return pairs.map(function (p) { return "
                       "lib.matches(p[0], p[1]); }); })(") +
        PageScript::Library() + u',' +
        QString::fromUtf8(QJsonDocument(pairs).toJson(QJsonDocument::Compact)) + u')';
    const QJsonArray answers =
        browser_->EvaluateValue(page, expression).value_or(QJsonValue()).toArray();
    ASSERT_EQ(answers.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const auto& [text, mask] = cases[i];
        EXPECT_EQ(answers[i].toBool(),
                  MatchesMask(QString::fromUtf8(text), QString::fromUtf8(mask)))
            << "text '" << text << "' mask '" << mask << "'";
    }
}

TEST_F(CdpBrowserTest, FindsByMasksAndOrdinalsAndWritesTheOrdinalBack) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    struct Case {
        ElementQuery query;
        const char* id;
        int number;
    };
    const Case cases[] = {
        {Query("INPUT", "*", "cust_*", "text", 2), "second", 2},
        {Query("input", "*", "cust_*", "text", -1), "first", 1},
        {Query("INPUT", "*", "*", "TEXT", 3), "third", 3},
        {Query("INPUT", "th?rd", "*", "*", -1), "third", 1},
        // No type attribute: only an empty Type mask takes it, and "*" does not.
        {Query("INPUT", "*", "plain", "", -1), "notype", 1},
        {Query("INPUT", "*", "plain", "*", -1), "<none>", -1},
        {Query("A", "", "", "", -1, "second*"), "", 1},
        {Query("SELECT", "*", "answer", "", -1), "answer", 1},
        // The ordinal past the last match finds nothing.
        {Query("INPUT", "*", "cust_*", "text", 3), "<none>", 3},
    };
    for (const Case& c : cases) {
        ElementQuery query = c.query;
        EXPECT_EQ(IdOf(page, query), QString::fromUtf8(c.id))
            << query.tag.toStdString() << " " << query.name.toStdString();
        EXPECT_EQ(query.number, c.number) << query.name.toStdString();
    }
}

TEST_F(CdpBrowserTest, AnExactIdIsLookedUpOnlyInThePageAndAMaskedOneAlsoInFrames) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    // An exact id fails at once even though a frame holds it and the name matches elsewhere.
    ElementQuery exact = Query("INPUT", "framed", "*", "*");
    EXPECT_EQ(IdOf(page, exact), QStringLiteral("<none>"));
    ElementQuery masked = Query("INPUT", "frame*", "*", "*");
    EXPECT_EQ(IdOf(page, masked), QStringLiteral("framed"));
    // The ordinal counts within the frame's own document.
    ElementQuery second = Query("INPUT", "*", "*_field", "text", 2);
    EXPECT_EQ(IdOf(page, second), QStringLiteral("shared"));
    EXPECT_EQ(second.number, 2);
    // A frame of another origin is searched through its own target.
    ElementQuery remote = Query("INPUT", "remo*", "*", "*");
    ASSERT_TRUE(WaitFor([&] {
        ElementQuery q = remote;
        return IdOf(page, q) == QLatin1String("remote");
    }));
    ElementQuery exactRemote = Query("INPUT", "remote", "*", "*");
    EXPECT_EQ(IdOf(page, exactRemote), QStringLiteral("<none>"));
}

TEST_F(CdpBrowserTest, SetsListsCheckBoxesAndFieldsAsAUserWould) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    const auto set = [&](const char* id, const QString& value) {
        ElementQuery q = Query("*", id, "*", "*");
        q.tag = QStringLiteral("*");
        return browser_->ActOnField(page, q, {FieldAction::Kind::SetValue, value, true});
    };
    EXPECT_EQ(set("answer", QStringLiteral("yes")).result, SetValueResult::Done);
    EXPECT_EQ(Eval(page, "document.getElementById('answer').value").toString(), "Yes");
    EXPECT_EQ(set("answer", QStringLiteral("Maybe")).result, SetValueResult::NoListMatch);
    EXPECT_EQ(Eval(page, "document.getElementById('answer').value").toString(), "Yes");

    EXPECT_EQ(set("agree", QStringLiteral("N")).result, SetValueResult::Done);
    EXPECT_TRUE(Eval(page, "document.getElementById('agree').checked").toBool());
    EXPECT_EQ(set("agree", QString()).result, SetValueResult::Done);
    EXPECT_FALSE(Eval(page, "document.getElementById('agree').checked").toBool());

    // The value it already has raises no change; a new one raises input and change once.
    EXPECT_EQ(set("watched", QStringLiteral("same")).result, SetValueResult::Done);
    EXPECT_EQ(Eval(page, "window.changes").toInt(), 0);
    EXPECT_EQ(set("watched", QStringLiteral("Grüße 東京")).result, SetValueResult::Done);
    EXPECT_EQ(Eval(page, "window.changes").toInt(), 1);
    EXPECT_EQ(Eval(page, "window.inputs").toInt(), 1);
    EXPECT_EQ(Eval(page, "document.getElementById('watched').value").toString(),
              QStringLiteral("Grüße 東京"));
    // Blurred afterwards.
    EXPECT_EQ(Eval(page, "document.activeElement.id").toString(), QString());
}

TEST_F(CdpBrowserTest, AnAlertRaisedByTheChangeIsDismissedAndLogged) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    ElementQuery q = Query("INPUT", "alerting", "*", "*");
    const FieldOutcome outcome =
        browser_->ActOnField(page, q, {FieldAction::Kind::SetValue, QStringLiteral("x1"), true});
    EXPECT_EQ(outcome.result, SetValueResult::Done);
    EXPECT_EQ(Eval(page, "window.afterAlert").toString(), "x1");
    EXPECT_TRUE(log_->join(u'\n').contains(QStringLiteral("Changed to x1")));
}

TEST_F(CdpBrowserTest, APageScriptThatNeverReturnsTimesOutAndThePageStaysUsable) {
    const BrowserPage page = OpenPath(QStringLiteral("hang.html"));
    browser_->SetCallTimeout(1500);
    ElementQuery q = Query("INPUT", "stuck", "*", "*");
    const FieldOutcome outcome =
        browser_->ActOnField(page, q, {FieldAction::Kind::SetValue, QStringLiteral("v"), true});
    EXPECT_NE(outcome.result, SetValueResult::Done);
    browser_->SetCallTimeout(10000);
    // The runaway script was ended: the page answers again.
    EXPECT_EQ(Eval(page, "1 + 1").toInt(), 2);
}

TEST_F(CdpBrowserTest, AnEndlessRunOfAlertsEndsWithTheCallTimeOut) {
    const BrowserPage page = OpenPath(QStringLiteral("alerts.html"));
    browser_->SetCallTimeout(1500);
    ElementQuery nag = Query("BUTTON", "nag", "", "");
    EXPECT_NE(browser_->ActOnField(page, nag, {FieldAction::Kind::Click, {}, false}).result,
              SetValueResult::Done);
    browser_->SetCallTimeout(10000);
    EXPECT_TRUE(log_->join(u'\n').contains(QStringLiteral("again")));
    // The runaway script is ended and the page takes calls again; on a busy machine the end
    // may take a call or two to arrive.
    ElementQuery calm = Query("INPUT", "calm", "", "");
    SetValueResult result = SetValueResult::Failed;
    for (int attempt = 0; attempt < 3 && result != SetValueResult::Done; ++attempt) {
        result =
            browser_
                ->ActOnField(page, calm, {FieldAction::Kind::SetValue, QStringLiteral("ok"), true})
                .result;
    }
    EXPECT_EQ(result, SetValueResult::Done);
}

TEST_F(CdpBrowserTest, TheFocusedElementAndItsDetails) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    Eval(page, "document.getElementById('notype').focus(), 0");
    const ElementRef focused = browser_->ActiveElement(page);
    ASSERT_TRUE(focused);
    const std::optional<ElementDetails> details = browser_->Details(focused);
    ASSERT_TRUE(details);
    EXPECT_EQ(details->tag, "INPUT");
    EXPECT_EQ(details->id, "notype");
    EXPECT_EQ(details->name, "plain");
    EXPECT_EQ(details->type, QString());
    // Its ordinal among the elements with the same details, none of which has a type.
    ElementQuery q = Query("INPUT", "*", "plain", "", -1);
    q.id = QStringLiteral("*");
    EXPECT_TRUE(browser_->FindElement(page, q, focused));
    EXPECT_EQ(q.number, 1);
    ElementQuery texts = Query("INPUT", "*", "*", "text");
    EXPECT_FALSE(browser_->FindElement(page, texts, focused));

    // In a frame of the same origin the focus is followed into the frame.
    Eval(page, "document.getElementById('inner').contentDocument.getElementById('shared')"
               ".focus(), 0");
    const std::optional<ElementDetails> inFrame = browser_->Details(browser_->ActiveElement(page));
    ASSERT_TRUE(inFrame);
    EXPECT_EQ(inFrame->id, "shared");
}

TEST_F(CdpBrowserTest, NamedPagesMatchTheWholeTitleInAnyCaseAndLogTheSearch) {
    OpenPath(QStringLiteral("lov.html"));
    EXPECT_TRUE(browser_->NamedPage(QStringLiteral("list of VALUES")));
    EXPECT_FALSE(browser_->NamedPage(QStringLiteral("List")));
    const QString log = log_->join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("GetNamedIE - Start. Search: list of VALUES")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("GetNamedIE - Search: LIST OF VALUES Found: LIST OF VALUES")));
    EXPECT_TRUE(log.contains(QStringLiteral("GetNamedIE - Finish - True")));
    EXPECT_TRUE(log.contains(QStringLiteral("GetNamedIE - Finish - False")));
    log_->clear();
    EXPECT_FALSE(browser_->NamedPage(QString()));
    EXPECT_EQ(*log_, QStringList{QStringLiteral("GetNamedIE - Start. Search: ")});
}

TEST_F(CdpBrowserTest, NavigatesBackAndForward) {
    const BrowserPage page = OpenPath(QStringLiteral("fields.html"));
    OpenPath(QStringLiteral("lov.html"));
    browser_->GoBack(page);
    EXPECT_TRUE(WaitFor([&] { return Eval(page, "document.title").toString() == "Fields"; }));
    browser_->GoForward(page);
    EXPECT_TRUE(
        WaitFor([&] { return Eval(page, "document.title").toString() == "List of Values"; }));
}

TEST_F(CdpBrowserTest, APageThatNeverFinishesStaysBusy) {
    const BrowserPage page = browser_->Pages().value(0);
    browser_->Navigate(page, server_->Url(QStringLiteral("never-ends")));
    QDeadlineTimer settle(1500);
    while (!settle.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_NE(browser_->State(page), PageState::Complete);
}

TEST_F(CdpBrowserTest, TrustedClicksArriveAsTheUsersOwnMouseClicks) {
    for (const bool trusted : {false, true}) {
        const BrowserPage page = OpenPath(QStringLiteral("rows.html"));
        BrowserSettings settings;
        settings.trustedClicks = trusted;
        browser_->SetSettings(settings);
        ElementQuery q = Query("BUTTON", "go", "", "");
        EXPECT_EQ(browser_->ActOnField(page, q, {FieldAction::Kind::Click, {}, false}).result,
                  SetValueResult::Done);
        EXPECT_EQ(Eval(page, "window.clicked").toInt(), 1);
        EXPECT_EQ(Eval(page, "window.trusted").toBool(), trusted);
    }
    browser_->SetSettings({});
}

TEST_F(CdpBrowserTest, LoopbackOnly) {
    struct Case {
        const char* address;
        bool accepted;
    };
    const Case cases[] = {{"9222", true},
                          {"127.0.0.1:9222", true},
                          {"localhost:9222", true},
                          {"[::1]:9222", true},
                          {"http://127.0.0.1:9222/", true},
                          {"192.168.1.5:9222", false},
                          {"example.com:9222", false},
                          {"0.0.0.0:9222", false},
                          {"abc", false},
                          {"127.0.0.1:99999", false}};
    for (const Case& c : cases) {
        QString problem;
        EXPECT_EQ(BrowserLauncher::ParseLoopbackAddress(QString::fromUtf8(c.address), problem)
                      .has_value(),
                  c.accepted)
            << c.address;
        EXPECT_EQ(problem.isEmpty(), c.accepted) << c.address;
    }
    QString problem;
    EXPECT_FALSE(BrowserLauncher::AttachToAddress(QStringLiteral("10.0.0.1:9222"), problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("not on this computer")));
}

} // namespace

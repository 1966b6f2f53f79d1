#pragma once

// A browser driver in memory for the widgets and windows that use browser control.
#include "browser/BrowserDriver.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace qv::test {

// An element of the fake page: what Details answers for it.
struct FakeElement : BrowserElement {
    explicit FakeElement(ElementDetails d) : details(std::move(d)) {}
    ElementDetails details;
};
using FakeElementPtr = std::shared_ptr<FakeElement>;

inline FakeElementPtr Element(const QString& tag, const QString& id, const QString& name,
                              const QString& type, const QString& link = QString()) {
    return std::make_shared<FakeElement>(ElementDetails{tag, id, name, type, link});
}

// A browser showing one page whose elements the test chooses. Its search compares the query's
// texts exactly (no masks) and counts the elements that pass, as a load would number them.
class FakeBrowserDriver : public BrowserDriver {
public:
    std::optional<BrowserPage> active;
    QList<WindowInfo> windows;
    std::vector<FakeElementPtr> elements; // the page's elements in document order
    FakeElementPtr focused;
    bool detailsFail = false;
    int activePageCalls = 0;
    // What OpenBrowser answers: nothing for success, else the problem it reports.
    std::optional<QString> openProblem;
    int openCalls = 0;

    bool IsAvailable() override { return true; }
    QString Problem() const override { return {}; }
    std::optional<BrowserPage> ActivePage() override {
        ++activePageCalls;
        return active;
    }
    std::optional<BrowserPage> NamedPage(const QString&) override { return std::nullopt; }
    QList<WindowInfo> Windows() override { return windows; }
    PageState State(const BrowserPage&) override { return PageState::Complete; }
    ElementRef ActiveElement(const BrowserPage&) override { return focused; }
    ElementRef FindElement(const BrowserPage&, ElementQuery& query,
                           const ElementRef& required) override {
        int passed = 0;
        for (const FakeElementPtr& e : elements) {
            const ElementDetails& d = e->details;
            if (d.tag != query.tag || d.id != query.id || d.name != query.name ||
                d.type != query.type || d.link != query.link ||
                query.inner != QStringLiteral("*")) {
                continue;
            }
            ++passed;
            if ((required && e != required) || (query.number != -1 && query.number != passed)) {
                continue;
            }
            query.number = passed;
            return e;
        }
        return nullptr;
    }
    std::optional<ElementDetails> Details(const ElementRef& element) override {
        if (detailsFail || !element) {
            return std::nullopt;
        }
        return static_cast<const FakeElement&>(*element).details;
    }
    bool Click(const ElementRef&) override { return false; }
    SetValueResult SetValue(const ElementRef&, const QString&, bool) override {
        return SetValueResult::Failed;
    }
    FieldOutcome ActOnField(const BrowserPage&, ElementQuery&, const FieldAction&) override {
        return {};
    }
    FieldOutcome ActOnFocused(const BrowserPage&, const FieldAction&) override { return {}; }
    void Navigate(const BrowserPage&, const QString&) override {}
    void GoBack(const BrowserPage&) override {}
    void GoForward(const BrowserPage&) override {}
    void GoHome(const BrowserPage&) override {}
    void Quit(const BrowserPage&) override {}
    bool OpenBrowser(QString& problem) override {
        ++openCalls;
        if (openProblem) {
            problem = *openProblem;
            return false;
        }
        return true;
    }
};

} // namespace qv::test

#pragma once

#include "browser/BrowserSettings.h"
#include "browser/ElementQuery.h"
#include "platform/Desktop.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace qv {

// A page (a tab) of the browser and the top-level window that shows it (0 when it has none, as
// in a headless browser).
struct BrowserPage {
    QString targetId;
    QString title;
    QString url;
    WindowId window = 0;

    friend bool operator==(const BrowserPage& a, const BrowserPage& b) {
        return a.targetId == b.targetId;
    }
};

// An element of a page held by the browser for us; the browser lets go of it when the last
// reference goes.
class BrowserElement {
public:
    virtual ~BrowserElement() = default;
};
using ElementRef = std::shared_ptr<const BrowserElement>;

// What the column setup shows of an element. A missing attribute reads as empty.
struct ElementDetails {
    QString tag;
    QString id;
    QString name;
    QString type;
    QString link; // the inner HTML of an "A" element, empty for other tags
};

// How far a page has loaded.
enum class PageState {
    Busy,     // a navigation is under way
    Loading,  // the document is still loading
    Complete, // the document has loaded
    Failed,   // the page is gone or does not answer
};

// How setting a value went.
enum class SetValueResult {
    Done,
    NoListMatch, // a drop-down list has no option with that text
    Failed,
};

// What to do with a field found in one step with its search.
struct FieldAction {
    enum class Kind { Click, SetValue, ReadId };
    Kind kind = Kind::Click;
    QString value; // SetValue
    bool blur = false;
};

struct FieldOutcome {
    bool found = false;
    // How the action went: Done, NoListMatch for a list without that option, Failed when the
    // page did not carry it out.
    SetValueResult result = SetValueResult::Failed;
    QString id; // ReadId: the element's id
};

// The operations a load, the column setup and scripts perform on the browser. Every call returns
// within the driver's time-outs, also when the page hangs, raises dialogs or the browser dies.
class BrowserDriver {
public:
    virtual ~BrowserDriver() = default;

    // Asked while a call waits for the browser: true ends the wait (Esc during a load). Null:
    // nothing but the time-outs ends it.
    virtual void SetStopCheck(std::function<bool()> stop) { Q_UNUSED(stop); }
    // The longest wait for one answer of the page.
    virtual void SetCallTimeout(int ms) { Q_UNUSED(ms); }
    // The user changed the browser settings.
    virtual void ApplySettings(const BrowserSettings& settings) { Q_UNUSED(settings); }

    // Whether a browser is there to work with (connecting to it first when needed).
    virtual bool IsAvailable() = 0;
    // Why no browser is available; empty when one is.
    virtual QString Problem() const = 0;

    // The page shown in the foreground window, when that window is the browser's.
    virtual std::optional<BrowserPage> ActivePage() = 0;
    // The page whose title, or whose window's full title, equals `title` regardless of case.
    // Writes the search's progress to the debug log.
    virtual std::optional<BrowserPage> NamedPage(const QString& title) = 0;
    // The browser's top-level windows, in the desktop's order.
    virtual QList<WindowInfo> Windows() = 0;

    virtual PageState State(const BrowserPage& page) = 0;

    // The element that has the focus, descending into frames that have loaded.
    virtual ElementRef ActiveElement(const BrowserPage& page) = 0;
    // The element the query describes; writes the ordinal found into `query.number`. With
    // `required`, only that element is accepted (to learn its ordinal).
    virtual ElementRef FindElement(const BrowserPage& page, ElementQuery& query,
                                   const ElementRef& required = {}) = 0;
    virtual std::optional<ElementDetails> Details(const ElementRef& element) = 0;

    // Focuses and clicks the element.
    virtual bool Click(const ElementRef& element) = 0;
    // Lists by option text (any case), check boxes by a click when the state must change (empty
    // value: unchecked), other fields by their value with the page's input and change events
    // when it changes; then blurs the field when asked.
    virtual SetValueResult SetValue(const ElementRef& element, const QString& value, bool blur) = 0;

    // The load's fast path: finds the query's element and acts on it in one exchange with the
    // page (the same outcome as FindElement followed by Click, SetValue or reading the id).
    virtual FieldOutcome ActOnField(const BrowserPage& page, ElementQuery& query,
                                    const FieldAction& action) = 0;
    // The same for the focused element (ActiveElement).
    virtual FieldOutcome ActOnFocused(const BrowserPage& page, const FieldAction& action) = 0;

    virtual void Navigate(const BrowserPage& page, const QString& url) = 0;
    virtual void GoBack(const BrowserPage& page) = 0;
    virtual void GoForward(const BrowserPage& page) = 0;
    virtual void GoHome(const BrowserPage& page) = 0;
    // Closes the page's window (never the whole browser of a user).
    virtual void Quit(const BrowserPage& page) = 0;
    // Opens a browser window: starts the browser when none is running.
    virtual bool OpenBrowser(QString& problem) = 0;
};

} // namespace qv

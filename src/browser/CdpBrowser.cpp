/*
 * Drives a Chromium-family browser over the Chrome DevTools Protocol for the rest of the program:
 * it starts or attaches to a browser, tracks its targets (tabs and frames of other origins) from
 * protocol events, and runs a page script in them to find fields, read them, set them and click
 * them. A connection comes from Launch, from IsAvailable (attach to the profile's browser or the
 * configured debugging address) or from OpenBrowser, and every path ends in Adopt, which wires
 * events to OnEvent and fills targets_. Page work first calls Attach to get a session ("channel")
 * for a target, then sends Runtime calls through RunInPage. Elements are remote objects held as
 * Element handles that release themselves. State such as navigating, probedState and pageEvents
 * lives on each Target and is shared between ActivePage, State, Navigate and the event handlers.
 */
#include "browser/CdpBrowser.h"

#include "browser/BrowserLauncher.h"
#include "browser/CdpPipeTransport.h"
#include "browser/PageScript.h"
#include "core/AppPaths.h"
#include "core/Settings.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace qv {

namespace {

// The protocol's target type for a tab; other types (frames, workers) are kept in targets_ but
// never offered as pages.
const QString kPage = QStringLiteral("page");

// Compact JSON text for splicing into a page-script expression; objects and arrays are serialized
// directly, because QJsonDocument cannot hold a lone value.
QString Json(const QJsonValue& value) {
    if (value.isObject()) {
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    // A lone value: wrap it in an array and unwrap the text.
    const QString text =
        QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    // Strips the array's brackets: 5 becomes "[5]" then "5", and the string a becomes ["a"] then
    // "a" with its quotes and escapes kept.
    return text.mid(1, text.size() - 2);
}

// The key names here are the ones the page script reads from its query argument; "exact" and
// "loose" are derived from the query rather than copied fields.
QJsonObject QueryJson(const ElementQuery& query) {
    return {{QStringLiteral("tag"), query.tag},
            {QStringLiteral("id"), query.id},
            {QStringLiteral("inner"), query.inner},
            {QStringLiteral("link"), query.link},
            {QStringLiteral("type"), query.type},
            {QStringLiteral("name"), query.name},
            {QStringLiteral("number"), query.number},
            {QStringLiteral("exact"), query.IsExactId()},
            {QStringLiteral("loose"), query.anyMaskTakesAbsent}};
}

// The page script's answer to a click or set is a string: "ok" and "nomatch" map to their results,
// and anything else, including a non-string answer (which reads as empty), counts as Failed.
SetValueResult ResultOf(const QJsonValue& answer) {
    const QString text = answer.toString();
    if (text == QLatin1String("ok")) {
        return SetValueResult::Done;
    }
    if (text == QLatin1String("nomatch")) {
        return SetValueResult::NoListMatch;
    }
    return SetValueResult::Failed;
}

} // namespace

// An element held by the browser for us; let go when the last reference goes.
class CdpBrowser::Element : public BrowserElement {
public:
    // Keeps the session the object lives in, because a remote object id is only valid within that
    // session.
    Element(std::weak_ptr<CdpConnection> connection, QString channelId, QString object)
        : connection_(std::move(connection)), channel(std::move(channelId)),
          objectId(std::move(object)) {}
    // Only a weak reference to the connection is kept, so a handle outliving Disconnect posts
    // nothing and does not keep the connection alive.
    ~Element() override {
        if (const auto connection = connection_.lock()) {
            connection->Post(QStringLiteral("Runtime.releaseObject"),
                             {{QStringLiteral("objectId"), objectId}}, channel);
        }
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Weak so that handles held by callers never extend the connection's lifetime.
    std::weak_ptr<CdpConnection> connection_;
    const QString channel;
    const QString objectId;
};

CdpBrowser::CdpBrowser(Desktop* desktop, BrowserSettings settings, QString profileFolder,
                       LogFunction log)
    : desktop_(desktop), settings_(std::move(settings)), profileFolder_(std::move(profileFolder)),
      log_(std::move(log)) {}

// Disconnect closes a browser this object launched, so destroying the object also ends that child
// process.
CdpBrowser::~CdpBrowser() {
    Disconnect();
}

void CdpBrowser::Log(const QString& line) const {
    if (log_) {
        log_(line);
    }
}

// Reads the user settings scope and uses the "Browser" folder under the user data folder as the
// profile of the program's own browser.
std::unique_ptr<CdpBrowser> CdpBrowser::ForThisUser(Desktop* desktop, LogFunction log) {
    const auto settings = OpenSettings(SettingsScope::User);
    return std::make_unique<CdpBrowser>(
        desktop, BrowserSettings::Read(*settings),
        AppPaths::forRunningProgram().userDataFolder() + QStringLiteral("Browser"), std::move(log));
}

void CdpBrowser::ApplySettings(const BrowserSettings& settings) {
    // Only a change of the debugging address means another browser; path, home and click mode take
    // effect on the next use without reconnecting.
    const bool otherBrowser = settings.debuggingPort != settings_.debuggingPort;
    settings_ = settings;
    // A browser launched by this object stays connected; only an attached browser is dropped.
    if (otherBrowser && !ownBrowser_) {
        Disconnect(); // the next call connects to the browser the settings now name
        // Clears the retry throttle so the very next IsAvailable tries the new address at once.
        lastAttempt_.invalidate();
    }
}

void CdpBrowser::SetStopCheck(std::function<bool()> stop) {
    // Kept in a member so that connections made later receive it in Adopt.
    stop_ = std::move(stop);
    if (connection_) {
        connection_->SetStopCheck(stop_);
    }
}

void CdpBrowser::SetCallTimeout(int ms) {
    // Kept so Adopt can give each new connection the same default timeout.
    callTimeoutMs_ = ms;
    if (connection_) {
        connection_->SetDefaultTimeout(ms);
    }
}

// Starts a fresh browser as a child on a pipe; any existing connection, ours or attached, is
// dropped first.
bool CdpBrowser::Launch(const LaunchOptions& options, QString& problem) {
    Disconnect();
    const QString program = options.program.isEmpty() ? settings_.ResolvedPath() : options.program;
    const QString profile =
        options.profileFolder.isEmpty() ? profileFolder_ : options.profileFolder;
    // The profile folder must exist before the browser starts with it.
    QDir().mkpath(profile);
    QStringList arguments = BrowserLauncher::QuietArguments(profile);
    if (options.headless) {
        arguments << QStringLiteral("--headless=new");
    }
    // The URL goes last so that it follows every switch on the command line.
    arguments << options.extraArguments << options.url;
    std::unique_ptr<CdpConnection> connection =
        BrowserLauncher::LaunchPiped(program, arguments, problem);
    if (!connection) {
        problem_ = problem;
        return false;
    }
    // Read before the connection is moved into Adopt; the pipe transport knows the child process
    // it started.
    const qint64 pid = static_cast<CdpPipeTransport&>(connection->transport()).ProcessId();
    if (!Adopt(std::move(connection), problem)) {
        return false;
    }
    // Set after Adopt because Adopt resets browserPid_ and fills it from SystemInfo; for our own
    // child the transport's process id is used instead.
    browserPid_ = pid;
    // Marks the browser as ours, which makes Disconnect close it rather than just hang up.
    ownBrowser_ = true;
    return true;
}

// Every connection path ends here: the stored timeout and stop check are applied, events are
// routed to OnEvent, and the target list is rebuilt from scratch.
bool CdpBrowser::Adopt(std::unique_ptr<CdpConnection> connection, QString& problem) {
    connection_ = std::move(connection);
    connection_->SetDefaultTimeout(callTimeoutMs_);
    connection_->SetStopCheck(stop_);
    connect(connection_.get(), &CdpConnection::eventReceived, this, &CdpBrowser::OnEvent);
    connect(connection_.get(), &CdpConnection::closed, this,
            [this] { Log(QStringLiteral("Browser control: the browser closed the connection.")); });
    targets_.clear();
    // Target discovery must be on for the browser to send targetCreated, targetInfoChanged and
    // targetDestroyed events that keep targets_ current.
    const CdpReply discover = connection_->Call(QStringLiteral("Target.setDiscoverTargets"),
                                                {{QStringLiteral("discover"), true}});
    const CdpReply listed = connection_->Call(QStringLiteral("Target.getTargets"));
    if (!discover.ok() || !listed.ok()) {
        problem = problem_ = QStringLiteral("The browser does not answer: ") + listed.error;
        // On failure the connection is dropped again, leaving the object unconnected with the
        // reason in problem_.
        connection_.reset();
        return false;
    }
    // Existing targets are fed through the same handler as announced ones, so the list is built by
    // one code path.
    for (const QJsonValue& value : listed.result.value(QStringLiteral("targetInfos")).toArray()) {
        OnEvent(QStringLiteral("Target.targetCreated"), {{QStringLiteral("targetInfo"), value}},
                {});
    }
    // Stays 0 if SystemInfo fails or reports no "browser" process; IsBrowserWindow then rejects
    // every window.
    browserPid_ = 0;
    const CdpReply info = connection_->Call(QStringLiteral("SystemInfo.getProcessInfo"));
    for (const QJsonValue& process : info.result.value(QStringLiteral("processInfo")).toArray()) {
        if (process.toObject().value(QStringLiteral("type")).toString() ==
            QLatin1String("browser")) {
            browserPid_ = process.toObject().value(QStringLiteral("id")).toInteger();
        }
    }
    problem_.clear();
    return true;
}

void CdpBrowser::Disconnect() {
    if (connection_ && ownBrowser_) {
        // Our own child: let it close its profile cleanly, then see it gone.
        connection_->Call(QStringLiteral("Browser.close"), {}, {}, 3000);
        static_cast<CdpPipeTransport&>(connection_->transport()).process().Stop(5000);
    }
    if (connection_) {
        // Signals are cut before the reset so no event or closed message of the old connection
        // reaches this object afterwards.
        disconnect(connection_.get(), nullptr, this, nullptr);
    }
    connection_.reset();
    targets_.clear();
    // Window-to-process answers belong to the old browser's process id, so the cache is dropped
    // with it.
    windowProcesses_.clear();
    ownBrowser_ = false;
    browserPid_ = 0;
}

// Answers whether a live connection exists, and tries once to attach when there is none.
bool CdpBrowser::IsAvailable() {
    if (connection_ && connection_->IsOpen()) {
        return true;
    }
    // A connection that is no longer open is torn down so the next steps can attach anew.
    if (connection_) {
        Disconnect();
        problem_ = QStringLiteral("The browser has closed.");
    }
    // A failed attempt is not repeated at once: every cell of a load asks.
    if (lastAttempt_.isValid() && lastAttempt_.elapsed() < 500) {
        // Example: a failed attempt at 0 ms makes a call at 200 ms return false without trying; a
        // call at 600 ms tries again.
        return false;
    }
    lastAttempt_.start();
    QString problem;
    // With no debugging address the program's own profile is tried; otherwise the configured
    // address.
    std::unique_ptr<CdpConnection> connection =
        settings_.debuggingPort.isEmpty()
            ? BrowserLauncher::AttachToProfile(profileFolder_, problem)
            : BrowserLauncher::AttachToAddress(settings_.debuggingPort, problem);
    if (!connection) {
        problem_ = problem;
        return false;
    }
    return Adopt(std::move(connection), problem);
}

// The empty channel is for browser-level events; page events carry the session they came from.
void CdpBrowser::OnEvent(const QString& method, const QJsonObject& params, const QString& channel) {
    if (method == QLatin1String("Target.targetCreated") ||
        method == QLatin1String("Target.targetInfoChanged")) {
        const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
        const QString id = info.value(QStringLiteral("targetId")).toString();
        Target* target = FindTarget(id);
        // Created and changed events are handled alike: an unknown id is appended, a known one
        // updated in place.
        if (target == nullptr) {
            targets_.append(Target{});
            target = &targets_.last();
            target->targetId = id;
        }
        target->type = info.value(QStringLiteral("type")).toString();
        target->title = info.value(QStringLiteral("title")).toString();
        target->url = info.value(QStringLiteral("url")).toString();
    } else if (method == QLatin1String("Target.targetDestroyed")) {
        const QString id = params.value(QStringLiteral("targetId")).toString();
        // Removing the target also forgets it as the last active page so ActivePage does not
        // favour a stale id.
        targets_.removeIf([&](const Target& t) { return t.targetId == id; });
        if (lastActive_ == id) {
            lastActive_.clear();
        }
    } else if (method == QLatin1String("Target.attachedToTarget")) {
        // A frame of another origin inside a page we attached to (auto-attach).
        const QJsonObject info = params.value(QStringLiteral("targetInfo")).toObject();
        const QString child = params.value(QStringLiteral("sessionId")).toString();
        // Only non-page targets under a page we are attached to are recorded as frames; a child is
        // enabled for page events and resumed in case it waits for a debugger.
        if (Target* parent = TargetOfChannel(channel);
            parent != nullptr && info.value(QStringLiteral("type")).toString() != kPage) {
            parent->frames.append({info.value(QStringLiteral("targetId")).toString(), child});
            connection_->Post(QStringLiteral("Page.enable"), {}, child);
            connection_->Post(QStringLiteral("Runtime.runIfWaitingForDebugger"), {}, child);
        }
    } else if (method == QLatin1String("Target.detachedFromTarget")) {
        const QString gone = params.value(QStringLiteral("sessionId")).toString();
        // The lost session is either a page's own session, which resets that page's channel,
        // frames and loading flag so Attach starts over, or one of its frames, which is removed
        // from every target.
        for (Target& t : targets_) {
            if (t.channel == gone) {
                t.channel.clear();
                t.frames.clear();
                t.navigating = false;
            }
            t.frames.removeIf([&](const Frame& f) { return f.channel == gone; });
        }
    } else if (method.startsWith(QLatin1String("Page."))) {
        OnPageEvent(method, params, channel);
    }
}

void CdpBrowser::OnPageEvent(const QString& method, const QJsonObject& params,
                             const QString& channel) {
    // pageEvents counts page events per target; State compares it with probedAt to see whether the
    // readyState that ActivePage cached is still current.
    if (Target* target = TargetOfChannel(channel)) {
        ++target->pageEvents; // what the page said before may no longer hold
    }
    if (method == QLatin1String("Page.frameStartedLoading") ||
        method == QLatin1String("Page.frameStoppedLoading")) {
        // The main frame's id is the page's target id.
        Target* target = TargetOfChannel(channel);
        if (target != nullptr &&
            params.value(QStringLiteral("frameId")).toString() == target->targetId) {
            // Only the main frame's loading changes navigating, so subframes loading do not make
            // the page look busy.
            target->navigating = method == QLatin1String("Page.frameStartedLoading");
        }
    } else if (method == QLatin1String("Page.javascriptDialogOpening")) {
        // A dialog blocks every script of the page: dismiss it so that the load goes on.
        Log(QStringLiteral("Browser control: dismissed a %1 dialog of %2: %3")
                .arg(params.value(QStringLiteral("type")).toString(),
                     params.value(QStringLiteral("url")).toString(),
                     params.value(QStringLiteral("message")).toString()));
        // accept false dismisses the dialog; the call is posted because waiting for it could block
        // while the dialog holds the page.
        connection_->Post(QStringLiteral("Page.handleJavaScriptDialog"),
                          {{QStringLiteral("accept"), false}}, channel);
    }
}

// Returns a pointer into targets_; it is valid only until the list changes, which any protocol
// call can cause by delivering events.
CdpBrowser::Target* CdpBrowser::FindTarget(const QString& targetId) {
    for (Target& t : targets_) {
        if (t.targetId == targetId) {
            return &t;
        }
    }
    return nullptr;
}

CdpBrowser::Target* CdpBrowser::TargetOfChannel(const QString& channel) {
    // Browser-level events have no channel and must not match a target whose channel is still
    // empty.
    if (channel.isEmpty()) {
        return nullptr;
    }
    for (Target& t : targets_) {
        if (t.channel == channel) {
            return &t;
        }
    }
    return nullptr;
}

// Returns the target's session id, attaching on first use; empty when unconnected, the target is
// unknown or the attach fails.
QString CdpBrowser::Attach(const QString& targetId) {
    if (!connection_ || !connection_->IsOpen()) {
        return {};
    }
    Target* target = FindTarget(targetId);
    if (target == nullptr) {
        return {};
    }
    if (!target->channel.isEmpty()) {
        return target->channel;
    }
    const CdpReply reply = connection_->Call(
        QStringLiteral("Target.attachToTarget"),
        {{QStringLiteral("targetId"), targetId}, {QStringLiteral("flatten"), true}});
    // The pointer found before the call may no longer be valid, as appending to the list can move
    // its elements.
    target = FindTarget(targetId); // events may have changed the list meanwhile
    if (!reply.ok() || target == nullptr) {
        return {};
    }
    target->channel = reply.result.value(QStringLiteral("sessionId")).toString();
    const QString channel = target->channel;
    // Posted, not awaited: the page handles its messages in order, so every later call finds
    // them done.
    connection_->Post(QStringLiteral("Page.enable"), {}, channel);
    // Auto-attach makes the browser report frames of other origins as attachedToTarget events,
    // which OnEvent records in the target's frames.
    connection_->Post(QStringLiteral("Target.setAutoAttach"),
                      {{QStringLiteral("autoAttach"), true},
                       {QStringLiteral("waitForDebuggerOnStart"), false},
                       {QStringLiteral("flatten"), true}},
                      channel);
    return channel;
}

// Every page-script call passes here: it adds userGesture and turns timeouts and script exceptions
// into failed replies.
CdpReply CdpBrowser::RunInPage(const QString& channel, const QString& method, QJsonObject params) {
    if (!connection_ || channel.isEmpty()) {
        return {};
    }
    params.insert(QStringLiteral("userGesture"), true);
    CdpReply reply = connection_->Call(method, params, channel);
    if (reply.status == CdpReply::Status::TimedOut) {
        // A page script that never returns would block every later call too.
        connection_->Post(QStringLiteral("Runtime.terminateExecution"), {}, channel);
    }
    // A thrown exception still arrives as a successful protocol reply, so it is turned into an
    // Error with the exception's description, or the bare text when there is none.
    if (reply.ok() && reply.result.contains(QStringLiteral("exceptionDetails"))) {
        reply.status = CdpReply::Status::Error;
        const QJsonObject details =
            reply.result.value(QStringLiteral("exceptionDetails")).toObject();
        reply.error = details.value(QStringLiteral("exception"))
                          .toObject()
                          .value(QStringLiteral("description"))
                          .toString(details.value(QStringLiteral("text")).toString());
    }
    return reply;
}

CdpReply CdpBrowser::Evaluate(const QString& channel, const QString& expression, bool byValue) {
    return RunInPage(
        channel, QStringLiteral("Runtime.evaluate"),
        {{QStringLiteral("expression"), expression}, {QStringLiteral("returnByValue"), byValue}});
}

// Each argument is wrapped as an object with a "value" key, the form Runtime.callFunctionOn
// expects for plain JSON arguments.
CdpReply CdpBrowser::CallOn(const QString& channel, const QString& objectId,
                            const QString& function, const QJsonArray& arguments, bool byValue) {
    QJsonArray callArguments;
    for (const QJsonValue& a : arguments) {
        callArguments.append(QJsonObject{{QStringLiteral("value"), a}});
    }
    return RunInPage(channel, QStringLiteral("Runtime.callFunctionOn"),
                     {{QStringLiteral("objectId"), objectId},
                      {QStringLiteral("functionDeclaration"), function},
                      {QStringLiteral("arguments"), callArguments},
                      {QStringLiteral("returnByValue"), byValue}});
}

// Returns the expression's value by value; on failure, nothing, with the reason in problem when
// one was passed.
std::optional<QJsonValue> CdpBrowser::EvaluateValue(const BrowserPage& page,
                                                    const QString& expression, QString* problem) {
    const CdpReply reply = Evaluate(Attach(page.targetId), expression, true);
    if (!reply.ok()) {
        if (problem != nullptr) {
            *problem = reply.error;
        }
        return std::nullopt;
    }
    return reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"));
}

// The script returns a two-item array by reference; item 0 becomes an element handle and item 1 is
// read as a plain value, and the array itself is released at once.
std::pair<ElementRef, QJsonValue> CdpBrowser::TakePair(const QString& channel,
                                                       const CdpReply& reply) {
    if (!reply.ok()) {
        return {};
    }
    const QString arrayId = reply.result.value(QStringLiteral("result"))
                                .toObject()
                                .value(QStringLiteral("objectId"))
                                .toString();
    // A null or primitive result has no object id, so nothing was found.
    if (arrayId.isEmpty()) {
        return {};
    }
    const CdpReply properties = connection_->Call(
        QStringLiteral("Runtime.getProperties"),
        {{QStringLiteral("objectId"), arrayId}, {QStringLiteral("ownProperties"), true}}, channel);
    connection_->Post(QStringLiteral("Runtime.releaseObject"),
                      {{QStringLiteral("objectId"), arrayId}}, channel);
    ElementRef element;
    QJsonValue extra;
    for (const QJsonValue& p : properties.result.value(QStringLiteral("result")).toArray()) {
        const QJsonObject property = p.toObject();
        const QJsonObject value = property.value(QStringLiteral("value")).toObject();
        const QString name = property.value(QStringLiteral("name")).toString();
        if (name == QLatin1String("0")) {
            const QString objectId = value.value(QStringLiteral("objectId")).toString();
            // An item 0 that is not an object (null when nothing matched) leaves the returned
            // element empty.
            if (!objectId.isEmpty()) {
                element = std::make_shared<const Element>(connection_, channel, objectId);
            }
        } else if (name == QLatin1String("1")) {
            extra = value.value(QStringLiteral("value"));
        }
    }
    return {element, extra};
}

// Lists tabs from targets_ without asking the browser; DevTools windows are left out, and window
// stays 0 until a caller finds one.
QList<BrowserPage> CdpBrowser::Pages() {
    QList<BrowserPage> pages;
    if (!IsAvailable()) {
        return pages;
    }
    for (const Target& t : targets_) {
        if (t.type == kPage && !t.url.startsWith(QLatin1String("devtools://"))) {
            pages.append({t.targetId, t.title, t.url, 0});
        }
    }
    return pages;
}

// A window belongs to the browser when its process is the browser process; each window's process
// is looked up once and cached until Disconnect.
bool CdpBrowser::IsBrowserWindow(WindowId window) {
    if (desktop_ == nullptr || window == 0 || browserPid_ == 0) {
        return false;
    }
    auto it = windowProcesses_.find(window);
    if (it == windowProcesses_.end()) {
        it = windowProcesses_.insert(window, desktop_->WindowProcess(window));
    }
    return *it == browserPid_;
}

// Visible top-level windows of the browser process; empty when unconnected or without a desktop.
QList<WindowInfo> CdpBrowser::Windows() {
    QList<WindowInfo> windows;
    if (desktop_ == nullptr || !IsAvailable()) {
        return windows;
    }
    for (const WindowInfo& w : desktop_->TopLevelWindows()) {
        if (w.visible && IsBrowserWindow(w.id)) {
            windows.append(w);
        }
    }
    return windows;
}

// Finds the tab the user is looking at, but only when a browser window is in the foreground.
std::optional<BrowserPage> CdpBrowser::ActivePage() {
    if (desktop_ == nullptr || !IsAvailable()) {
        return std::nullopt;
    }
    const WindowId foreground = desktop_->ForegroundWindow();
    if (!IsBrowserWindow(foreground)) {
        return std::nullopt;
    }
    QList<BrowserPage> pages = Pages();
    // The page found last time is asked first: it is nearly always the one.
    std::stable_partition(pages.begin(), pages.end(),
                          [this](const BrowserPage& p) { return p.targetId == lastActive_; });
    // One small question per page: its focus, whether it is shown, and how far it has loaded
    // (kept for the wait that follows, so that it costs no second exchange).
    const QString probe = QStringLiteral(
        "[document.hasFocus(), document.visibilityState === 'visible', document.readyState, "
        "document.title]");
    // Visible pages that lacked document focus, kept for the window title test below.
    QList<BrowserPage> shown;
    for (BrowserPage& page : pages) {
        const QString channel = Attach(page.targetId);
        const CdpReply reply = Evaluate(channel, probe, true);
        const QJsonArray answer = reply.result.value(QStringLiteral("result"))
                                      .toObject()
                                      .value(QStringLiteral("value"))
                                      .toArray();
        // A failed probe or a hidden tab (a background tab of the window) is skipped.
        if (!reply.ok() || !answer.at(1).toBool()) {
            continue;
        }
        if (Target* target = FindTarget(page.targetId)) {
            target->probedState = answer.at(2).toString();
            // Caches readyState together with the event count it was taken at; State uses it only
            // if no page event arrived since.
            target->probedAt = target->pageEvents;
        }
        page.window = foreground;
        // The browser does not announce every change of a title; the document knows it.
        page.title = answer.at(3).toString();
        if (answer.at(0).toBool()) {
            lastActive_ = page.targetId;
            return page;
        }
        shown.append(page);
    }
    // The keyboard may be in the browser's own controls (the address bar after a page was
    // opened from here): the page the focused window shows is the one, known by its title.
    QString windowTitle;
    for (const WindowInfo& w : desktop_->TopLevelWindows()) {
        if (w.id == foreground) {
            windowTitle = w.title;
        }
    }
    for (const BrowserPage& page : shown) {
        // Example: a window titled "Inbox - …" matches the page titled "Inbox"; the first matching
        // visible page wins.
        if (windowTitle.startsWith(page.title + QStringLiteral(" - "))) {
            lastActive_ = page.targetId;
            return page;
        }
    }
    return std::nullopt;
}

// The first visible browser window whose title starts with the page title and " - "; 0 when none,
// so two windows showing the same title resolve to the first listed.
WindowId CdpBrowser::WindowOf(const BrowserPage& page) {
    // A window shows its active page's title followed by the browser's name.
    for (const WindowInfo& w : Windows()) {
        if (w.title.startsWith(page.title + QStringLiteral(" - "))) {
            return w.id;
        }
    }
    return 0;
}

// Finds a tab by its title or by its window's full title, compared case-insensitively; the
// numbered log lines mark progress and change nothing.
std::optional<BrowserPage> CdpBrowser::NamedPage(const QString& title) {
    const QString prefix = QStringLiteral("GetNamedIE - ");
    Log(prefix + QStringLiteral("Start. Search: ") + title);
    if (title.isEmpty()) {
        return std::nullopt;
    }
    std::optional<BrowserPage> found;
    if (IsAvailable()) {
        // Titles as they are now, not as the last events left them.
        const CdpReply listed = connection_->Call(QStringLiteral("Target.getTargets"));
        for (const QJsonValue& value :
             listed.result.value(QStringLiteral("targetInfos")).toArray()) {
            // Fed as changed events so known targets are updated in place and new ones appended.
            OnEvent(QStringLiteral("Target.targetInfoChanged"),
                    {{QStringLiteral("targetInfo"), value}}, {});
        }
    }
    {
        const QList<BrowserPage> pages = Pages();
        const QList<WindowInfo> windows = Windows();
        // Both sides are compared in upper case, so "inbox" finds a page titled "Inbox".
        const QString search = title.toUpper();
        Log(prefix + QStringLiteral("IEWindows->Count: ") + QString::number(pages.size()));
        // Stops at the first page that matches.
        for (qsizetype i = 0; i < pages.size() && !found; ++i) {
            Log(prefix + QStringLiteral("Loop: ") + QString::number(i));
            for (const char* step : {"10", "20", "30", "40", "50", "60", "70", "80"}) {
                Log(prefix + QString::fromLatin1(step));
            }
            const BrowserPage& page = pages[i];
            // The page's own title, or the full title of the window that shows it.
            QString shown = page.title.trimmed().left(259);
            WindowId window = 0;
            for (const WindowInfo& w : windows) {
                // A window counts only if it shows this page and its full title equals the search;
                // then the full title is compared and that window is kept.
                if (w.title.startsWith(page.title + QStringLiteral(" - ")) &&
                    w.title.toUpper() == search) {
                    shown = w.title;
                    window = w.id;
                }
            }
            Log(prefix + QStringLiteral("90"));
            Log(prefix + QStringLiteral("Search: ") + search + QStringLiteral(" Found: ") +
                shown.toUpper());
            if (shown.toUpper() == search) {
                Log(prefix + QStringLiteral("100"));
                found = page;
                // Without a matching window title, the window is looked up by the page title
                // alone, and may be 0.
                found->window = window != 0 ? window : WindowOf(page);
            }
        }
    }
    Log(prefix + QStringLiteral("__finally"));
    Log(prefix + QStringLiteral("Finish - ") +
        (found ? QStringLiteral("True") : QStringLiteral("False")));
    return found;
}

// Busy while a navigation started here or by the page has not stopped; otherwise "complete" gives
// Complete and any other readyState, such as "loading" or "interactive", gives Loading.
PageState CdpBrowser::State(const BrowserPage& page) {
    const QString channel = Attach(page.targetId);
    Target* target = FindTarget(page.targetId);
    if (channel.isEmpty() || target == nullptr) {
        return PageState::Failed;
    }
    if (target->navigating) {
        return PageState::Busy;
    }
    if (!target->probedState.isEmpty() && target->probedAt == target->pageEvents) {
        // Nothing happened in the page since the look for the foreground page asked.
        const QString probed = std::exchange(target->probedState, {});
        return probed == QLatin1String("complete") ? PageState::Complete : PageState::Loading;
    }
    const CdpReply reply = Evaluate(channel, QStringLiteral("document.readyState"), true);
    if (!reply.ok()) {
        return PageState::Failed;
    }
    const QString state = reply.result.value(QStringLiteral("result"))
                              .toObject()
                              .value(QStringLiteral("value"))
                              .toString();
    return state == QLatin1String("complete") ? PageState::Complete : PageState::Loading;
}

// A frame target's id is also the frame id the DOM reports, which lets a frame element be mapped
// to its session; empty when no frame has that id.
QString CdpBrowser::ChannelOfFrame(const QString& frameId) {
    for (const Target& t : targets_) {
        for (const Frame& f : t.frames) {
            if (f.targetId == frameId) {
                return f.channel;
            }
        }
    }
    return {};
}

// The page script answers the focused element and whether it is a frame of another origin; the
// search then continues inside that frame's own session.
ElementRef CdpBrowser::FocusedIn(const QString& channel, int depth) {
    const auto [element, remote] = TakePair(
        channel, Evaluate(channel, PageScript::Call(QStringLiteral("focused"), {}), false));
    // Recursion stops once depth passes 8, so the deepest call is at depth 9.
    if (!element || !remote.toBool() || depth > 8) {
        return element;
    }
    // A focused frame of another origin: go on in the frame's own target.
    const auto* frame = static_cast<const Element*>(element.get());
    // describeNode on the frame element gives the id of the frame it hosts.
    const CdpReply node =
        connection_->Call(QStringLiteral("DOM.describeNode"),
                          {{QStringLiteral("objectId"), frame->objectId}}, channel);
    const QString frameId = node.result.value(QStringLiteral("node"))
                                .toObject()
                                .value(QStringLiteral("frameId"))
                                .toString();
    const QString inner = ChannelOfFrame(frameId);
    if (inner.isEmpty()) {
        return element;
    }
    ElementRef deeper = FocusedIn(inner, depth + 1);
    // When the inner frame has no focused element, the frame element itself is the answer.
    return deeper ? deeper : element;
}

ElementRef CdpBrowser::ActiveElement(const BrowserPage& page) {
    const QString channel = Attach(page.targetId);
    return channel.isEmpty() ? nullptr : FocusedIn(channel, 0);
}

// On success the query's number is set from the page script's answer; with a required element, the
// search runs from that element in its own session instead of the page.
ElementRef CdpBrowser::FindElement(const BrowserPage& page, ElementQuery& query,
                                   const ElementRef& required) {
    const QJsonObject q = QueryJson(query);
    if (required) {
        const auto* element = static_cast<const Element*>(required.get());
        const auto [found, number] =
            TakePair(element->channel, CallOn(element->channel, element->objectId,
                                              PageScript::OnElement(QStringLiteral("findRequired")),
                                              QJsonArray{q}, false));
        if (found) {
            query.number = number.toInt();
        }
        return found;
    }
    const QString channel = Attach(page.targetId);
    if (channel.isEmpty()) {
        return nullptr;
    }
    const QString expression = PageScript::Call(QStringLiteral("find"), Json(q));
    auto [found, extra] = TakePair(channel, Evaluate(channel, expression, false));
    if (found) {
        query.number = extra.toInt();
        return found;
    }
    // When nothing matched, item 1 tells whether the page has frames of other origins; an exact id
    // search never goes into them.
    if (!extra.toBool() || query.IsExactId()) {
        return nullptr;
    }
    // Frames of other origins: the same search in each of them.
    const Target* target = FindTarget(page.targetId);
    // A copy, because each Evaluate can deliver events that change the target's frame list.
    const QList<Frame> frames = target != nullptr ? target->frames : QList<Frame>{};
    for (const Frame& frame : frames) {
        auto [inFrame, number] =
            TakePair(frame.channel, Evaluate(frame.channel, expression, false));
        if (inFrame) {
            query.number = number.toInt();
            return inFrame;
        }
    }
    return nullptr;
}

// Reads the element's tag, id, name, type and link in one call by value.
std::optional<ElementDetails> CdpBrowser::Details(const ElementRef& element) {
    if (!element || !connection_) {
        return std::nullopt;
    }
    const auto* e = static_cast<const Element*>(element.get());
    const CdpReply reply =
        CallOn(e->channel, e->objectId, PageScript::OnElement(QStringLiteral("details")), {}, true);
    if (!reply.ok()) {
        return std::nullopt;
    }
    const QJsonObject v = reply.result.value(QStringLiteral("result"))
                              .toObject()
                              .value(QStringLiteral("value"))
                              .toObject();
    // A read that failed in the page shows as "X".
    const auto text = [&](const char* key) {
        const QJsonValue value = v.value(QLatin1String(key));
        // Only a null value becomes "X"; a missing key reads as an empty string.
        return value.isNull() ? QStringLiteral("X") : value.toString();
    };
    return ElementDetails{text("tag"), text("id"), text("name"), text("type"), text("link")};
}

// The action as the page script reads it; with trustedClicks set, a click asks for the element's
// box instead of a script click.
QJsonObject CdpBrowser::ActionJson(const FieldAction& action) const {
    switch (action.kind) {
    case FieldAction::Kind::Click:
        return {{QStringLiteral("kind"),
                 settings_.trustedClicks ? QStringLiteral("box") : QStringLiteral("click")}};
    case FieldAction::Kind::SetValue:
        return {{QStringLiteral("kind"), QStringLiteral("set")},
                {QStringLiteral("value"), action.value},
                {QStringLiteral("blur"), action.blur}};
    case FieldAction::Kind::ReadId:
        return {{QStringLiteral("kind"), QStringLiteral("id")}};
    }
    return {};
}

// Clicks at a point with real mouse events, stopping at the first event the browser refuses.
bool CdpBrowser::TrustedClickAt(const QString& channel, const QJsonObject& point) {
    // Mouse input goes to the page's widget, in the coordinates of the page's viewport.
    QString pageChannel = channel;
    // Frames have no input of their own, so a frame's session is replaced by its page's session.
    for (const Target& t : targets_) {
        for (const Frame& f : t.frames) {
            if (f.channel == channel) {
                pageChannel = t.channel;
            }
        }
    }
    const double x = point.value(QStringLiteral("x")).toDouble();
    const double y = point.value(QStringLiteral("y")).toDouble();
    for (const char* type : {"mouseMoved", "mousePressed", "mouseReleased"}) {
        const CdpReply reply =
            connection_->Call(QStringLiteral("Input.dispatchMouseEvent"),
                              {{QStringLiteral("type"), QString::fromLatin1(type)},
                               {QStringLiteral("x"), x},
                               {QStringLiteral("y"), y},
                               {QStringLiteral("button"), QStringLiteral("left")},
                               {QStringLiteral("clickCount"), 1}},
                              pageChannel);
        if (!reply.ok()) {
            return false;
        }
    }
    return true;
}

// Turns a page-script answer into an outcome; not found leaves the defaults.
FieldOutcome CdpBrowser::Interpret(const QString& channel, const QJsonObject& answer,
                                   const FieldAction& action) {
    FieldOutcome outcome;
    outcome.found = answer.value(QStringLiteral("found")).toBool();
    if (!outcome.found) {
        return outcome;
    }
    const QJsonValue r = answer.value(QStringLiteral("r"));
    switch (action.kind) {
    case FieldAction::Kind::Click:
        // An object answer is the point returned for a "box" click, which is then clicked with
        // mouse events; a string answer is the script click's own result.
        if (r.isObject()) {
            outcome.result = TrustedClickAt(channel, r.toObject()) ? SetValueResult::Done
                                                                   : SetValueResult::Failed;
        } else {
            outcome.result = ResultOf(r);
        }
        break;
    case FieldAction::Kind::SetValue:
        outcome.result = ResultOf(r);
        break;
    case FieldAction::Kind::ReadId:
        outcome.id = r.toString();
        outcome.result = SetValueResult::Done;
        break;
    }
    return outcome;
}

// Runs find and act in one page-script call, first in the page, then in each frame of another
// origin if the page says it has some and the query is not an exact id.
FieldOutcome CdpBrowser::ActOnField(const BrowserPage& page, ElementQuery& query,
                                    const FieldAction& action) {
    const QString channel = Attach(page.targetId);
    if (channel.isEmpty()) {
        return {};
    }
    const QString expression = PageScript::Call(
        QStringLiteral("findAct"), Json(QueryJson(query)) + u',' + Json(ActionJson(action)));
    const auto run = [&](const QString& where, bool& remote) {
        const CdpReply reply = Evaluate(where, expression, true);
        const QJsonObject answer = reply.result.value(QStringLiteral("result"))
                                       .toObject()
                                       .value(QStringLiteral("value"))
                                       .toObject();
        // A failed Evaluate leaves an empty answer, which reads as not found and no remote frames.
        remote = answer.value(QStringLiteral("remote")).toBool();
        FieldOutcome outcome = Interpret(where, answer, action);
        if (outcome.found) {
            query.number = answer.value(QStringLiteral("n")).toInt();
        }
        return outcome;
    };
    bool remote = false;
    FieldOutcome outcome = run(channel, remote);
    if (outcome.found || !remote || query.IsExactId()) {
        return outcome;
    }
    const Target* target = FindTarget(page.targetId);
    const QList<Frame> frames = target != nullptr ? target->frames : QList<Frame>{};
    for (const Frame& frame : frames) {
        bool deeper = false;
        outcome = run(frame.channel, deeper);
        if (outcome.found) {
            return outcome;
        }
    }
    return outcome;
}

// Acts on whatever has the keyboard focus in the page; a focus inside a frame of another origin is
// reached through ActiveElement.
FieldOutcome CdpBrowser::ActOnFocused(const BrowserPage& page, const FieldAction& action) {
    const QString channel = Attach(page.targetId);
    if (channel.isEmpty()) {
        return {};
    }
    const CdpReply reply = Evaluate(
        channel, PageScript::Call(QStringLiteral("focusedAct"), Json(ActionJson(action))), true);
    const QJsonObject answer = reply.result.value(QStringLiteral("result"))
                                   .toObject()
                                   .value(QStringLiteral("value"))
                                   .toObject();
    if (!answer.value(QStringLiteral("remote")).toBool()) {
        return Interpret(channel, answer, action);
    }
    // The focus is in a frame of another origin: act through the element's handle.
    const ElementRef element = ActiveElement(page);
    if (!element) {
        return {};
    }
    const auto* e = static_cast<const Element*>(element.get());
    const CdpReply acted =
        CallOn(e->channel, e->objectId, PageScript::OnElement(QStringLiteral("act")),
               QJsonArray{ActionJson(action)}, true);
    // Wrapped as a found answer, so Interpret treats it like a page answer and a "box" point
    // becomes a mouse click in the element's own session.
    QJsonObject synthetic{{QStringLiteral("found"), true}};
    synthetic.insert(
        QStringLiteral("r"),
        acted.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")));
    return Interpret(e->channel, synthetic, action);
}

// True only when the click, script or mouse, reports Done.
bool CdpBrowser::Click(const ElementRef& element) {
    if (!element || !connection_) {
        return false;
    }
    const auto* e = static_cast<const Element*>(element.get());
    const FieldAction action{FieldAction::Kind::Click, {}, false};
    const CdpReply reply =
        CallOn(e->channel, e->objectId, PageScript::OnElement(QStringLiteral("act")),
               QJsonArray{ActionJson(action)}, true);
    if (!reply.ok()) {
        return false;
    }
    const QJsonObject answer{
        {QStringLiteral("found"), true},
        {QStringLiteral("r"),
         reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value"))}};
    return Interpret(e->channel, answer, action).result == SetValueResult::Done;
}

// A set never returns a point, so the answer goes straight to ResultOf.
SetValueResult CdpBrowser::SetValue(const ElementRef& element, const QString& value, bool blur) {
    if (!element || !connection_) {
        return SetValueResult::Failed;
    }
    const auto* e = static_cast<const Element*>(element.get());
    const FieldAction action{FieldAction::Kind::SetValue, value, blur};
    const CdpReply reply =
        CallOn(e->channel, e->objectId, PageScript::OnElement(QStringLiteral("act")),
               QJsonArray{ActionJson(action)}, true);
    if (!reply.ok()) {
        return SetValueResult::Failed;
    }
    return ResultOf(
        reply.result.value(QStringLiteral("result")).toObject().value(QStringLiteral("value")));
}

void CdpBrowser::Navigate(const BrowserPage& page, const QString& url) {
    const QString channel = Attach(page.targetId);
    if (channel.isEmpty()) {
        return;
    }
    if (Target* target = FindTarget(page.targetId)) {
        // Set before the call so State reports Busy from now on rather than reading the old
        // document.
        target->navigating = true; // until the main frame reports that it stopped loading
    }
    const CdpReply reply =
        connection_->Call(QStringLiteral("Page.navigate"), {{QStringLiteral("url"), url}}, channel);
    // A failed navigation can still be a successful reply carrying errorText; either way it is
    // only logged.
    if (!reply.ok() || reply.result.contains(QStringLiteral("errorText"))) {
        Log(QStringLiteral("Browser control: could not open %1: %2")
                .arg(url, reply.ok() ? reply.result.value(QStringLiteral("errorText")).toString()
                                     : reply.error));
    }
}

void CdpBrowser::GoBack(const BrowserPage& page) {
    Traverse(page, -1);
}

void CdpBrowser::GoForward(const BrowserPage& page) {
    Traverse(page, 1);
}

// Moves step entries in the tab's history; example: at index 0 with step -1 the wanted index is -1
// and nothing happens.
void CdpBrowser::Traverse(const BrowserPage& page, int step) {
    const QString channel = Attach(page.targetId);
    if (channel.isEmpty()) {
        return;
    }
    const CdpReply history =
        connection_->Call(QStringLiteral("Page.getNavigationHistory"), {}, channel);
    // Read before the ok check is safe: a failed reply has an empty result, and the check below
    // rejects it.
    const int wanted = history.result.value(QStringLiteral("currentIndex")).toInt() + step;
    const QJsonArray entries = history.result.value(QStringLiteral("entries")).toArray();
    if (!history.ok() || wanted < 0 || wanted >= entries.size()) {
        return;
    }
    if (Target* target = FindTarget(page.targetId)) {
        // Marked busy like Navigate so a following wait sees the history load.
        target->navigating = true;
    }
    connection_->Call(
        QStringLiteral("Page.navigateToHistoryEntry"),
        {{QStringLiteral("entryId"), entries[wanted].toObject().value(QStringLiteral("id"))}},
        channel);
}

void CdpBrowser::GoHome(const BrowserPage& page) {
    // The protocol knows no home page: ours is a setting.
    if (!settings_.home.trimmed().isEmpty()) {
        Navigate(page, settings_.home.trimmed());
    }
}

// Closes the tab and every other tab of its browser window so the window goes away.
void CdpBrowser::Quit(const BrowserPage& page) {
    if (!connection_) {
        return;
    }
    const auto windowOf = [this](const QString& targetId) {
        const CdpReply reply = connection_->Call(QStringLiteral("Browser.getWindowForTarget"),
                                                 {{QStringLiteral("targetId"), targetId}});
        // -1 marks an unknown window, so then only the given tab is closed.
        return reply.ok() ? reply.result.value(QStringLiteral("windowId")).toInt() : -1;
    };
    const int window = windowOf(page.targetId);
    // Every tab of that window, so the window closes; the browser and its other windows stay.
    for (const BrowserPage& other : Pages()) {
        if (other.targetId == page.targetId ||
            (window >= 0 && windowOf(other.targetId) == window)) {
            connection_->Call(QStringLiteral("Target.closeTarget"),
                              {{QStringLiteral("targetId"), other.targetId}});
        }
    }
}

// Opens a new browser window at the home page, or about:blank when home is empty, starting the
// program's own browser first if none is reachable.
bool CdpBrowser::OpenBrowser(QString& problem) {
    const QString url = settings_.home.trimmed().isEmpty() ? QStringLiteral("about:blank")
                                                           : settings_.home.trimmed();
    // Clears the retry throttle so an explicit open always tries to connect.
    lastAttempt_.invalidate();
    if (IsAvailable()) {
        const CdpReply reply =
            connection_->Call(QStringLiteral("Target.createTarget"),
                              {{QStringLiteral("url"), url}, {QStringLiteral("newWindow"), true}});
        if (!reply.ok()) {
            problem = QStringLiteral("The browser did not open a window: ") + reply.error;
        }
        return reply.ok();
    }
    // A browser at a configured debugging address is not started here, so the reason of the failed
    // attach is reported.
    if (!settings_.debuggingPort.isEmpty()) {
        problem = problem_;
        return false;
    }
    // The start already opens the URL, so no createTarget follows.
    if (!BrowserLauncher::StartWithPort(settings_.ResolvedPath(), profileFolder_, url, problem)) {
        return false;
    }
    // IsAvailable above restarted the throttle, which would block this attach within 500 ms.
    lastAttempt_.invalidate();
    if (!IsAvailable()) {
        problem = problem_;
        return false;
    }
    return true;
}

} // namespace qv

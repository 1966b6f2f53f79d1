#pragma once

#include "browser/BrowserDriver.h"
#include "browser/BrowserSettings.h"
#include "browser/CdpConnection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <memory>

namespace qv {

// The browser driver over the Chrome DevTools protocol. "The browser" is, in this order: one this
// object started itself (Launch), the one at the configured debugging port, or Quorvane's own
// browser found through its profile folder.
class CdpBrowser : public QObject, public BrowserDriver {
    Q_OBJECT

public:
    using LogFunction = std::function<void(const QString&)>;

    // `desktop` maps the browser's windows (may be null: no window is ever the browser's).
    // `profileFolder` is Quorvane's own browser profile.
    CdpBrowser(Desktop* desktop, BrowserSettings settings, QString profileFolder,
               LogFunction log = {});
    ~CdpBrowser() override;

    struct LaunchOptions {
        QString program;       // empty: the settings' browser
        QString profileFolder; // empty: Quorvane's own profile
        bool headless = false;
        QStringList extraArguments;
        QString url = QStringLiteral("about:blank");
    };
    // Starts a browser of our own as a child talking over pipes; it ends with this object.
    bool Launch(const LaunchOptions& options, QString& problem);

    // The browser of the user running the program: the settings of the user settings file and
    // Quorvane's own profile in the per-user data folder.
    static std::unique_ptr<CdpBrowser> ForThisUser(Desktop* desktop, LogFunction log);

    void SetStopCheck(std::function<bool()> stop) override;
    void SetCallTimeout(int ms) override;
    void ApplySettings(const BrowserSettings& settings) override;
    void SetDesktop(Desktop* desktop) {
        desktop_ = desktop;
        windowProcesses_.clear();
    }
    qint64 BrowserProcessId() const { return browserPid_; }
    const BrowserSettings& settings() const { return settings_; }
    void SetSettings(const BrowserSettings& settings) { ApplySettings(settings); }

    // Every page (tab) of the browser, in the order they were opened.
    QList<BrowserPage> Pages();
    // Evaluates `expression` in the page; the value, or nothing with the reason.
    std::optional<QJsonValue> EvaluateValue(const BrowserPage& page, const QString& expression,
                                            QString* problem = nullptr);

    bool IsAvailable() override;
    QString Problem() const override { return problem_; }
    std::optional<BrowserPage> ActivePage() override;
    std::optional<BrowserPage> NamedPage(const QString& title) override;
    QList<WindowInfo> Windows() override;
    PageState State(const BrowserPage& page) override;
    ElementRef ActiveElement(const BrowserPage& page) override;
    ElementRef FindElement(const BrowserPage& page, ElementQuery& query,
                           const ElementRef& required = {}) override;
    std::optional<ElementDetails> Details(const ElementRef& element) override;
    bool Click(const ElementRef& element) override;
    SetValueResult SetValue(const ElementRef& element, const QString& value, bool blur) override;
    FieldOutcome ActOnField(const BrowserPage& page, ElementQuery& query,
                            const FieldAction& action) override;
    FieldOutcome ActOnFocused(const BrowserPage& page, const FieldAction& action) override;
    void Navigate(const BrowserPage& page, const QString& url) override;
    void GoBack(const BrowserPage& page) override;
    void GoForward(const BrowserPage& page) override;
    void GoHome(const BrowserPage& page) override;
    void Quit(const BrowserPage& page) override;
    bool OpenBrowser(QString& problem) override;

private:
    struct Frame {
        QString targetId;
        QString channel;
    };
    struct Target {
        QString targetId;
        QString type;
        QString title;
        QString url;
        QString channel;         // attached: the protocol's sessionId
        bool navigating = false; // between the start and the stop of the main frame's loading
        quint64 pageEvents = 0;  // events of the page so far
        QString probedState;     // the ready state the last look for the foreground page saw
        quint64 probedAt = 0;    // ... when the page had sent this many events
        QList<Frame> frames;     // attached frames of other origins
    };
    class Element;

    bool Adopt(std::unique_ptr<CdpConnection> connection, QString& problem);
    void Disconnect();
    void OnEvent(const QString& method, const QJsonObject& params, const QString& channel);
    void OnPageEvent(const QString& method, const QJsonObject& params, const QString& channel);
    void Log(const QString& line) const;
    Target* FindTarget(const QString& targetId);
    Target* TargetOfChannel(const QString& channel);
    // Attaches to the page when not yet attached; its channel, or empty.
    QString Attach(const QString& targetId);
    // Runtime.evaluate / callFunctionOn, with page exceptions and time-outs turned into errors.
    CdpReply RunInPage(const QString& channel, const QString& method, QJsonObject params);
    CdpReply Evaluate(const QString& channel, const QString& expression, bool byValue);
    CdpReply CallOn(const QString& channel, const QString& objectId, const QString& function,
                    const QJsonArray& arguments, bool byValue);
    // The [element, extra] pair a page operation answered with, as a handle and the extra value.
    std::pair<ElementRef, QJsonValue> TakePair(const QString& channel, const CdpReply& reply);
    ElementRef FocusedIn(const QString& channel, int depth);
    // Back (-1) or forward (1) in the page's history.
    void Traverse(const BrowserPage& page, int step);
    QString ChannelOfFrame(const QString& frameId);
    FieldOutcome Interpret(const QString& channel, const QJsonObject& answer,
                           const FieldAction& action);
    bool TrustedClickAt(const QString& channel, const QJsonObject& point);
    QJsonObject ActionJson(const FieldAction& action) const;
    WindowId WindowOf(const BrowserPage& page);
    bool IsBrowserWindow(WindowId window);

    Desktop* desktop_;
    BrowserSettings settings_;
    QString profileFolder_;
    LogFunction log_;
    std::shared_ptr<CdpConnection> connection_;
    QString problem_;
    qint64 browserPid_ = 0;
    bool ownBrowser_ = false;
    QList<Target> targets_;
    QString lastActive_;
    QHash<WindowId, qint64> windowProcesses_;
    std::function<bool()> stop_;
    int callTimeoutMs_ = 10000;
    QElapsedTimer lastAttempt_;
};

} // namespace qv

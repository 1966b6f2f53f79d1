// Browser control speed: a load of 200 rows × 5 fields (two text boxes, a drop-down list, a check
// box and a text area, found by the columns' browser fields: exact ids and name masks) into a
// local form, in a windowed Chromium on a private Xvfb, active-window mode, every delay at 0. The
// fields of each row simply overwrite those of the row before (the page does not navigate).
//
// Printed side by side from one run:
//  - the whole load (LoadRunner with Browser Control: the target check before each cell, the
//    page's loading state, the field step), fields per second;
//  - the field step alone (CdpBrowser::ActOnField with SetValue), mean time per field;
//  - the bare protocol round trip (Runtime.evaluate of "1" on the same connection);
//  - the same rows typed as keystrokes into the same page ({TAB} between fields);
//  - Playwright (playwright-core driving the same Chromium binary, windowed on the same display:
//    page.fill, selectOption, setChecked) filling the same fields, and its own bare evaluate;
//    once more headless for reference;
//  - browser start to the first evaluate, ours and Playwright's;
// then the ratios the goals are stated in, each field of the form on its own, the parts of the
// field step measured alone, where a field's time goes in the whole load (every call of the
// steps, the driver and the desktop timed and counted), and whether the page ended up holding the
// last row (a mismatch is reported loudly).
//
// QV_BENCH_ROWS sets another row count; QV_BENCH_WM=1 runs openbox on the display (the foreground
// window then comes from the window manager instead of the input focus). Playwright is installed
// into the bench's build folder on first use (npm); without npm or the network it is left out.
#include "../tests/browser/TestHttpServer.h"
#include "../tests/e2e/XServer.h"
#include "browser/BrowserLoadSteps.h"
#include "browser/CdpBrowser.h"
#include "browser/PageScript.h"
#include "browser/model/HTMLInfo.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadRun.h"
#include "platform/HookCounters.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/x11/X11Desktop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using qv::test::XServer;

namespace {

const int kRows = qEnvironmentVariableIntValue("QV_BENCH_ROWS") > 0
                      ? qEnvironmentVariableIntValue("QV_BENCH_ROWS")
                      : 200;
constexpr int kFields = 5;
constexpr int kEvaluations = 1000;
constexpr int kProbes = 300;
constexpr int kWarmUp = 50;
const QString kPage = u"browser_form.html"_s;

// ---- timing of every call through an interface ----------------------------------------------

struct Tally {
    qint64 calls = 0;
    qint64 ns = 0;
};

class Tallies {
public:
    class Scope {
    public:
        explicit Scope(Tally& tally) : tally_(tally) { timer_.start(); }
        ~Scope() {
            ++tally_.calls;
            tally_.ns += timer_.nsecsElapsed();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Tally& tally_;
        QElapsedTimer timer_;
    };

    Scope Time(const char* name) { return Scope(tallies_[name]); }
    Tally Get(const char* name) const {
        const auto it = tallies_.find(name);
        return it == tallies_.end() ? Tally{} : it->second;
    }
    void Clear() { tallies_.clear(); }
    const std::map<std::string, Tally>& all() const { return tallies_; }

private:
    std::map<std::string, Tally> tallies_;
};

// The X11 desktop with every call timed: the load and the driver ask it for the foreground
// window, the Esc key and the browser's process.
class TimedDesktop final : public qv::Desktop {
public:
    TimedDesktop(qv::Desktop& inner, Tallies& tallies) : d_(inner), t_(tallies) {}

    QList<qv::WindowInfo> TopLevelWindows() override {
        const auto s = t_.Time("desktop TopLevelWindows");
        return d_.TopLevelWindows();
    }
    qv::WindowId ForegroundWindow() override {
        const auto s = t_.Time("desktop ForegroundWindow");
        return d_.ForegroundWindow();
    }
    bool IsMinimized(qv::WindowId w) override {
        const auto s = t_.Time("desktop IsMinimized");
        return d_.IsMinimized(w);
    }
    bool RestoreWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop RestoreWindow");
        return d_.RestoreWindow(w);
    }
    bool MaximizeWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop MaximizeWindow");
        return d_.MaximizeWindow(w);
    }
    bool MinimizeWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop MinimizeWindow");
        return d_.MinimizeWindow(w);
    }
    bool CloseWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop CloseWindow");
        return d_.CloseWindow(w);
    }
    bool SetForegroundWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop SetForegroundWindow");
        return d_.SetForegroundWindow(w);
    }
    void RaiseWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop RaiseWindow");
        d_.RaiseWindow(w);
    }
    bool IsJavaWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop IsJavaWindow");
        return d_.IsJavaWindow(w);
    }
    qint64 WindowProcess(qv::WindowId w) override {
        const auto s = t_.Time("desktop WindowProcess");
        return d_.WindowProcess(w);
    }
    void SetKeepAbove(qv::WindowId w, bool above) override {
        const auto s = t_.Time("desktop SetKeepAbove");
        d_.SetKeepAbove(w, above);
    }
    void LowerWindow(qv::WindowId w) override {
        const auto s = t_.Time("desktop LowerWindow");
        d_.LowerWindow(w);
    }
    bool KeyDown(qv::KeyRef key, qv::KeyFlags flags) override {
        const auto s = t_.Time("desktop KeyDown");
        return d_.KeyDown(key, flags);
    }
    bool KeyUp(qv::KeyRef key, qv::KeyFlags flags) override {
        const auto s = t_.Time("desktop KeyUp");
        return d_.KeyUp(key, flags);
    }
    bool CharDown(char32_t c) override {
        const auto s = t_.Time("desktop CharDown");
        return d_.CharDown(c);
    }
    bool CharUp(char32_t c) override {
        const auto s = t_.Time("desktop CharUp");
        return d_.CharUp(c);
    }
    std::optional<qv::LayoutKeystroke> KeyForCharacter(char32_t c) override {
        const auto s = t_.Time("desktop KeyForCharacter");
        return d_.KeyForCharacter(c);
    }
    bool IsCapsLockOn() override {
        const auto s = t_.Time("desktop IsCapsLockOn");
        return d_.IsCapsLockOn();
    }
    bool IsKeyDown(qv::Key key) override {
        const auto s = t_.Time("desktop IsKeyDown");
        return d_.IsKeyDown(key);
    }
    void PrepareToType(const std::u32string& characters) override {
        const auto s = t_.Time("desktop PrepareToType");
        d_.PrepareToType(characters);
    }
    bool MovePointer(QPoint at) override {
        const auto s = t_.Time("desktop MovePointer");
        return d_.MovePointer(at);
    }
    bool PointerButton(qv::MouseButton button, bool down) override {
        const auto s = t_.Time("desktop PointerButton");
        return d_.PointerButton(button, down);
    }
    QPoint PointerPosition() override {
        const auto s = t_.Time("desktop PointerPosition");
        return d_.PointerPosition();
    }
    bool LockPointer(QPoint at) override {
        const auto s = t_.Time("desktop LockPointer");
        return d_.LockPointer(at);
    }
    void UnlockPointer() override {
        const auto s = t_.Time("desktop UnlockPointer");
        d_.UnlockPointer();
    }
    qv::CursorShape CurrentCursorShape() override {
        const auto s = t_.Time("desktop CurrentCursorShape");
        return d_.CurrentCursorShape();
    }
    void SetScreenSaverSuspended(bool suspended) override {
        const auto s = t_.Time("desktop SetScreenSaverSuspended");
        d_.SetScreenSaverSuspended(suspended);
    }
    void ResetScreenSaver() override {
        const auto s = t_.Time("desktop ResetScreenSaver");
        d_.ResetScreenSaver();
    }

private:
    qv::Desktop& d_;
    Tallies& t_;
};

// The DevTools driver with every call timed.
class TimedDriver final : public qv::BrowserDriver {
public:
    TimedDriver(qv::BrowserDriver& inner, Tallies& tallies) : d_(inner), t_(tallies) {}

    bool IsAvailable() override {
        const auto s = t_.Time("driver IsAvailable");
        return d_.IsAvailable();
    }
    QString Problem() const override { return d_.Problem(); }
    std::optional<qv::BrowserPage> ActivePage() override {
        const auto s = t_.Time("driver ActivePage");
        return d_.ActivePage();
    }
    std::optional<qv::BrowserPage> NamedPage(const QString& title) override {
        const auto s = t_.Time("driver NamedPage");
        return d_.NamedPage(title);
    }
    QList<qv::WindowInfo> Windows() override {
        const auto s = t_.Time("driver Windows");
        return d_.Windows();
    }
    qv::PageState State(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver State");
        return d_.State(page);
    }
    qv::ElementRef ActiveElement(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver ActiveElement");
        return d_.ActiveElement(page);
    }
    qv::ElementRef FindElement(const qv::BrowserPage& page, qv::ElementQuery& query,
                               const qv::ElementRef& required) override {
        const auto s = t_.Time("driver FindElement");
        return d_.FindElement(page, query, required);
    }
    std::optional<qv::ElementDetails> Details(const qv::ElementRef& element) override {
        const auto s = t_.Time("driver Details");
        return d_.Details(element);
    }
    bool Click(const qv::ElementRef& element) override {
        const auto s = t_.Time("driver Click");
        return d_.Click(element);
    }
    qv::SetValueResult SetValue(const qv::ElementRef& element, const QString& value,
                                bool blur) override {
        const auto s = t_.Time("driver SetValue");
        return d_.SetValue(element, value, blur);
    }
    qv::FieldOutcome ActOnField(const qv::BrowserPage& page, qv::ElementQuery& query,
                                const qv::FieldAction& action) override {
        const auto s = t_.Time("driver ActOnField");
        return d_.ActOnField(page, query, action);
    }
    qv::FieldOutcome ActOnFocused(const qv::BrowserPage& page,
                                  const qv::FieldAction& action) override {
        const auto s = t_.Time("driver ActOnFocused");
        return d_.ActOnFocused(page, action);
    }
    void Navigate(const qv::BrowserPage& page, const QString& url) override {
        const auto s = t_.Time("driver Navigate");
        d_.Navigate(page, url);
    }
    void GoBack(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver GoBack");
        d_.GoBack(page);
    }
    void GoForward(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver GoForward");
        d_.GoForward(page);
    }
    void GoHome(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver GoHome");
        d_.GoHome(page);
    }
    void Quit(const qv::BrowserPage& page) override {
        const auto s = t_.Time("driver Quit");
        d_.Quit(page);
    }
    bool OpenBrowser(QString& problem) override {
        const auto s = t_.Time("driver OpenBrowser");
        return d_.OpenBrowser(problem);
    }

private:
    qv::BrowserDriver& d_;
    Tallies& t_;
};

// The load's browser steps with every call timed: the check before each cell and the field step.
class TimedSteps final : public qv::BrowserSteps {
public:
    TimedSteps(qv::BrowserSteps& inner, Tallies& tallies) : d_(inner), t_(tallies) {}

    void BeginLoad(const QString& target) override {
        const auto s = t_.Time("steps BeginLoad");
        d_.BeginLoad(target);
    }
    void EndLoad() override {
        const auto s = t_.Time("steps EndLoad");
        d_.EndLoad();
    }
    qv::BrowserStepResult CheckTarget(bool& usable, QString& error) override {
        const auto s = t_.Time("steps CheckTarget");
        return d_.CheckTarget(usable, error);
    }
    void SwitchWaiting(const QString& command) override {
        const auto s = t_.Time("steps SwitchWaiting");
        d_.SwitchWaiting(command);
    }
    qv::BrowserStepResult ChangeWindow(const QString& name, QString& error) override {
        const auto s = t_.Time("steps ChangeWindow");
        return d_.ChangeWindow(name, error);
    }
    qv::BrowserStepResult Navigate(const QString& command, QString& error) override {
        const auto s = t_.Time("steps Navigate");
        return d_.Navigate(command, error);
    }
    qv::BrowserStepResult GoBack(QString& error) override {
        const auto s = t_.Time("steps GoBack");
        return d_.GoBack(error);
    }
    qv::BrowserStepResult GoForward(QString& error) override {
        const auto s = t_.Time("steps GoForward");
        return d_.GoForward(error);
    }
    qv::BrowserStepResult GoHome(QString& error) override {
        const auto s = t_.Time("steps GoHome");
        return d_.GoHome(error);
    }
    qv::BrowserStepResult Quit(QString& error) override {
        const auto s = t_.Time("steps Quit");
        return d_.Quit(error);
    }
    qv::BrowserStepResult PickListValue(const QString& value, QString& error) override {
        const auto s = t_.Time("steps PickListValue");
        return d_.PickListValue(value, error);
    }
    qv::BrowserStepResult Click(const CellPlace& place, QString& error) override {
        const auto s = t_.Time("steps Click");
        return d_.Click(place, error);
    }
    qv::BrowserStepResult SetValue(const CellPlace& place, const QString& value,
                                   QString& error) override {
        const auto s = t_.Time("steps SetValue");
        return d_.SetValue(place, value, error);
    }

private:
    qv::BrowserSteps& d_;
    Tallies& t_;
};

// ---- the form and its rows ------------------------------------------------------------------

struct Field {
    const char* id;   // the element's id, to read it back
    const char* kind; // how Playwright fills it: fill, select, check
    qv::HTMLInfo info;
};

qv::HTMLInfo Info(const char* tag, const char* id, const char* name, const char* type) {
    qv::HTMLInfo info;
    info.Tag = QString::fromUtf8(tag);
    info.ID = QString::fromUtf8(id);
    info.Name = QString::fromUtf8(name);
    info.Type = QString::fromUtf8(type);
    info.Number = 1;
    return info;
}

// As the column setup records them: two by exact id, three by masks that pass over other
// fields of the page (a text area has no "type" attribute, so its type mask is empty).
const std::vector<Field>& Fields() {
    static const std::vector<Field> fields{
        {"customer", "fill", Info("INPUT", "customer", "*", "*")},
        {"city_7", "fill", Info("INPUT", "*", "ship_c*", "text")},
        {"colour", "select", Info("SELECT", "colour", "*", "*")},
        {"rush", "check", Info("INPUT", "*", "agree*", "checkbox")},
        {"notes", "fill", Info("TEXTAREA", "*", "note?", "")},
    };
    return fields;
}

const QStringList kColours{u"Red"_s, u"Green"_s, u"Blue"_s, u"Yellow"_s};

// Row r's cells (from 1). Every value differs from the row before, so each field set is a real
// change with its events; the check box is ticked in odd rows ("" unticks it).
QStringList RowValues(int r) {
    return {u"Customer %1"_s.arg(r), u"City %1 North"_s.arg(r * 3), kColours[r % 4],
            r % 2 == 1 ? u"Y"_s : QString(),
            u"Note for order %1: handle with care, deliver before noon"_s.arg(r)};
}

// What the page shows for row r's cells.
QStringList Shown(const QStringList& values) {
    QStringList shown = values;
    shown[3] = values[3].isEmpty() ? QString() : u"checked"_s;
    return shown;
}

// The keystrokes of row r for the same fields, the focus starting in the first one: Ctrl+A
// replaces a text (a modifier symbol holds its key until the next one, so "^a^"); the list is set
// by Home/End and arrows (type-ahead would run on into the previous row's letters); Space toggles
// the check box when it must change; the row ends back in the first field.
QStringList RowKeys(int r) {
    const QStringList v = RowValues(r);
    static const QStringList listKeys{u"{HOME}"_s, u"{HOME}{DOWN}"_s, u"{END}{UP}"_s, u"{END}"_s};
    const bool before = r > 1 && !RowValues(r - 1)[3].isEmpty();
    const bool now = !v[3].isEmpty();
    return {u"^a^"_s + v[0] + u"{TAB}"_s, u"^a^"_s + v[1] + u"{TAB}"_s,
            listKeys[kColours.indexOf(v[2])] + u"{TAB}"_s,
            (before != now ? u" "_s : QString()) + u"{TAB}"_s, u"^a^"_s + v[4] + u"+{TAB 4}+"_s};
}

const char* kReadValues = R"JS(['customer', 'city_7', 'colour', 'rush', 'notes'].map(function (id) {
  var el = document.getElementById(id);
  if (el.type === 'checkbox') return el.checked ? 'checked' : '';
  if (el.tagName === 'SELECT') return el.options[el.selectedIndex].text;
  return el.value;
}))JS";

QStringList ToStrings(const QJsonArray& array) {
    QStringList list;
    for (const QJsonValue& v : array) {
        list << v.toString();
    }
    return list;
}

// ---- helpers --------------------------------------------------------------------------------

bool WaitFor(const std::function<bool()>& condition, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Stats {
    double mean = 0;
    double median = 0;
    double p95 = 0;
};

Stats StatsOf(std::vector<double> ms) {
    Stats s;
    if (ms.empty()) {
        return s;
    }
    double sum = 0;
    for (const double v : ms) {
        sum += v;
    }
    s.mean = sum / double(ms.size());
    std::sort(ms.begin(), ms.end());
    s.median = ms[ms.size() / 2];
    s.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    return s;
}

double Ms(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Timings {
    Stats roundTrip;
    Stats inPage; // what the expression itself answered: its own time in the page
};

// `count` round trips of `expression`, each with "%1" replaced by its number so that no two
// calls are alike.
Timings Evaluations(qv::CdpBrowser& browser, const qv::BrowserPage& page, const QString& expression,
                    int count) {
    std::vector<double> trips;
    std::vector<double> inPage;
    for (int i = 0; i < count; ++i) {
        const QString text = expression.contains(u"%1"_s) ? expression.arg(i) : expression;
        QElapsedTimer t;
        t.start();
        const QJsonValue answer = browser.EvaluateValue(page, text).value_or(QJsonValue());
        trips.push_back(Ms(t));
        inPage.push_back(answer.toDouble());
    }
    return {StatsOf(trips), StatsOf(inPage)};
}

int failures = 0;

void Mismatch(const char* what, const QStringList& got, const QStringList& want) {
    ++failures;
    std::printf("!!! MISMATCH in %s: the page holds [%s], the last row is [%s]\n", what,
                qPrintable(got.join(u" | "_s)), qPrintable(want.join(u" | "_s)));
}

// Runs `program` until it ends, keeping the event loop (and so the page server) going.
struct Finished {
    bool ok = false;
    QByteArray out;
    QByteArray err;
};

Finished RunProcess(const QString& program, const QStringList& arguments,
                    const QProcessEnvironment& env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (process.waitForStarted(10000)) {
        loop.exec();
    }
    Finished finished;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        finished.err = "timed out";
    }
    finished.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
                  finished.err.isEmpty();
    finished.out = process.readAllStandardOutput();
    finished.err += process.readAllStandardError();
    return finished;
}

// The browser, its page of the form, and the page's window brought to the front.
struct Session {
    qv::CdpBrowser& browser;
    qv::Desktop& desktop;
    QString url;
    qv::BrowserPage page;
    qv::WindowId window = 0;

    // A fresh copy of the form, its window in front and the driver seeing it there.
    bool Reload() {
        browser.Navigate(page, url);
        if (!WaitFor([&] { return browser.State(page) == qv::PageState::Complete; })) {
            return false;
        }
        if (window == 0) {
            WaitFor([&] { return !browser.Windows().isEmpty(); });
            const QList<qv::WindowInfo> windows = browser.Windows();
            window = windows.isEmpty() ? 0 : windows.first().id;
        }
        if (window != 0 && desktop.ForegroundWindow() != window) {
            desktop.SetForegroundWindow(window);
        }
        return WaitFor([&] { return browser.ActivePage().has_value(); });
    }

    QStringList Values() {
        return ToStrings(browser.EvaluateValue(page, QString::fromUtf8(kReadValues))
                             .value_or(QJsonValue())
                             .toArray());
    }

    // The change events each field got, in the order of the fields.
    QList<int> Changes() {
        const QJsonObject changes =
            browser.EvaluateValue(page, u"window.changes"_s).value_or(QJsonValue()).toObject();
        QList<int> counts;
        for (const Field& f : Fields()) {
            counts << changes.value(QString::fromUtf8(f.id)).toInt();
        }
        return counts;
    }

    void CheckChanges(const char* what) {
        const QList<int> counts = Changes();
        for (qsizetype i = 0; i < counts.size(); ++i) {
            if (counts[i] != kRows) {
                ++failures;
                std::printf("!!! MISMATCH in %s: field %s got %d change events, expected %d\n",
                            what, Fields()[size_t(i)].id, counts[i], kRows);
            }
        }
    }
};

// Each part starts on a fresh copy of the form; a page the driver does not see in front would
// fail the part that follows, so say so first.
void ReloadOrComplain(Session& session) {
    if (!session.Reload()) {
        ++failures;
        std::printf("!!! the form did not come back as the active page\n");
    }
}

void PrepareLoad(qv::LoadDocument& load) {
    load.NewLoad();
    load.targetWindow = u"Bench Order Entry - Chromium"_s;
    load.options.progressBar = false;
    load.options.autoTab = false;
    load.options.hourGlass = false;
    load.delays.cellDelay = 0;
    load.delays.formDelay = 0;
    load.delays.dataDelay = 0;
    load.delays.keyHold = 0;
    load.delays.systemHold = 0;
    load.delays.hourGlass = 0;
    load.main().SetColCount(kFields + 2);
    load.main().SetRowCount(kRows + 2);
}

void PrintRow(const char* what, double msPerField, const QByteArray& note = {}) {
    std::printf("  %-52s %9.3f ms %10.0f fields/s  %s\n", what, msPerField,
                msPerField > 0 ? 1000.0 / msPerField : 0.0, note.constData());
}

void PrintRatio(const char* what, double value, const char* goal) {
    std::printf("  %-62s %8.2f   %s\n", what, value, goal);
}

// ---- Playwright -----------------------------------------------------------------------------

struct PlaywrightRun {
    double launchMs = 0;
    double evaluateMs = 0;
    double fieldMs = 0;
    std::vector<double> byField;
    QStringList values;
};

struct PlaywrightFigures {
    bool measured = false;
    QString why;
    PlaywrightRun windowed;
    PlaywrightRun headless;
};

PlaywrightRun ReadRun(const QJsonObject& o) {
    PlaywrightRun run;
    run.launchMs = o.value(u"launchMs"_s).toDouble();
    run.evaluateMs = o.value(u"evaluateMs"_s).toDouble();
    run.fieldMs = o.value(u"fieldMs"_s).toDouble();
    for (const QJsonValue& v : o.value(u"byField"_s).toArray()) {
        run.byField.push_back(v.toDouble());
    }
    run.values = ToStrings(o.value(u"values"_s).toArray());
    return run;
}

PlaywrightFigures RunPlaywright(const XServer& server, const QString& browserPath,
                                const QString& url) {
    PlaywrightFigures figures;
    const QString node = QStandardPaths::findExecutable(u"node"_s);
    const QString npm = QStandardPaths::findExecutable(u"npm"_s);
    // The package goes into the build folder beside this program, never into the sources.
    const QString modules = QCoreApplication::applicationDirPath() + u"/node"_s;
    const QString package = modules + u"/node_modules/playwright-core/package.json"_s;
    if (node.isEmpty()) {
        figures.why = u"node is not installed"_s;
        return figures;
    }
    if (!QFile::exists(package)) {
        if (npm.isEmpty()) {
            figures.why = u"npm is not installed"_s;
            return figures;
        }
        std::printf("(installing playwright-core into the build folder for the comparison)\n");
        std::fflush(stdout);
        QDir().mkpath(modules);
        const Finished installed = RunProcess(npm,
                                              {u"install"_s, u"--prefix"_s, modules, u"--no-save"_s,
                                               u"--no-package-lock"_s, u"--no-audit"_s,
                                               u"--no-fund"_s, u"playwright-core"_s},
                                              QProcessEnvironment::systemEnvironment(), 300000);
        if (!installed.ok || !QFile::exists(package)) {
            figures.why = u"npm could not install playwright-core: "_s +
                          QString::fromUtf8(installed.err.trimmed().right(300));
            return figures;
        }
    }
    QTemporaryDir folder;
    QJsonArray fields;
    for (const Field& f : Fields()) {
        fields.append(QJsonObject{{u"selector"_s, u"#"_s + QString::fromUtf8(f.id)},
                                  {u"kind"_s, QString::fromUtf8(f.kind)}});
    }
    QJsonArray rows;
    for (int r = 1; r <= kRows; ++r) {
        rows.append(QJsonArray::fromStringList(RowValues(r)));
    }
    const QJsonObject job{{u"browser"_s, browserPath}, {u"url"_s, url},
                          {u"warmUp"_s, kWarmUp},      {u"evaluations"_s, kEvaluations},
                          {u"fields"_s, fields},       {u"rows"_s, rows}};
    const QString jobFile = folder.filePath(u"job.json"_s);
    QFile file(jobFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(job).toJson()) < 0) {
        figures.why = u"the job file could not be written"_s;
        return figures;
    }
    file.close();
    const Finished ran = RunProcess(node, {QStringLiteral(QV_PLAYWRIGHT_SCRIPT), modules, jobFile},
                                    server.Environment(), 600000);
    const QList<QByteArray> lines = ran.out.trimmed().split('\n');
    const QJsonObject result = QJsonDocument::fromJson(lines.last()).object();
    if (!ran.ok || result.isEmpty()) {
        figures.why = u"the Playwright script failed: "_s +
                      QString::fromUtf8((ran.err + ran.out).trimmed().right(400));
        return figures;
    }
    figures.measured = true;
    figures.windowed = ReadRun(result.value(u"windowed"_s).toObject());
    figures.headless = ReadRun(result.value(u"headless"_s).toObject());
    return figures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString error;
    const bool windowManager = qEnvironmentVariableIntValue("QV_BENCH_WM") > 0;
    auto server = XServer::Start(windowManager, &error);
    if (!server) {
        std::printf("browser control: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    // The browser we start inherits our environment: it must show on the private server.
    qputenv("DISPLAY", server->display());
    auto x11 = qv::X11Desktop::Open(server->display());
    if (!x11) {
        std::printf("browser control: skipped (the X display does not open)\n");
        return 0;
    }
    Tallies tallies;
    TimedDesktop desktop(*x11, tallies);
    TestHttpServer pages(QStringLiteral(QV_BENCH_DATA));
    const QString url = pages.Url(kPage);
    const QString browserPath = qv::BrowserSettings{}.ResolvedPath();
    if (browserPath.isEmpty()) {
        std::printf("browser control: skipped (no Chromium-family browser installed)\n");
        return 0;
    }

    // Browser start to the first evaluate: the launch, the first page, one round trip.
    QTemporaryDir profile;
    auto browser =
        std::make_unique<qv::CdpBrowser>(&desktop, qv::BrowserSettings{}, profile.path());
    QElapsedTimer startTimer;
    startTimer.start();
    qv::CdpBrowser::LaunchOptions launch;
    launch.headless = false;
    launch.extraArguments = {u"--window-position=0,0"_s, u"--window-size=1024,768"_s};
    // Started on the form itself: a browser started on a blank page keeps the keyboard focus in
    // its address bar, and a page whose document lacks the focus is no active page.
    launch.url = url;
    if (!browser->Launch(launch, error)) {
        std::printf("browser control: skipped (%s)\n", qPrintable(error));
        return 0;
    }
    qv::BrowserPage page;
    const bool evaluated = WaitFor([&] {
        const QList<qv::BrowserPage> all = browser->Pages();
        if (all.isEmpty()) {
            return false;
        }
        page = all.first();
        return browser->EvaluateValue(page, u"1"_s).has_value();
    });
    const double startMs = Ms(startTimer);
    if (!evaluated) {
        std::printf("browser control: skipped (the browser's page does not answer)\n");
        return 0;
    }

    Session session{*browser, desktop, url, page};
    if (!session.Reload()) {
        std::printf("browser control: skipped (the form did not come up as the active page: %s)\n",
                    qPrintable(browser->Problem()));
        return 0;
    }
    page = session.page;
    std::printf("browser control: %d rows x %d fields into a local form, %s windowed on a private "
                "Xvfb (%s), active-window mode, every delay 0\n",
                kRows, kFields, qPrintable(QFileInfo(browserPath).fileName()),
                windowManager ? "openbox" : "no window manager");
    // Two cores shared with whatever else runs: the load tells how far to trust one run.
    QFile loadAverage(u"/proc/loadavg"_s);
    if (loadAverage.open(QIODevice::ReadOnly)) {
        std::printf("machine load average at the start: %s\n",
                    loadAverage.readLine().split(' ').mid(0, 3).join(' ').constData());
    }
    std::fflush(stdout);

    // (a) The bare round trip on the same connection.
    Evaluations(*browser, page, u"1"_s, kWarmUp);
    const Stats bare = Evaluations(*browser, page, u"1"_s, kEvaluations).roundTrip;
    // The parts of a field step, each alone: the page script travels and is compiled with every
    // call; a focus change and the value with its events are what the step does in the page.
    const QString scriptOnly = qv::PageScript::Call(u"state"_s, {});
    const Stats script = Evaluations(*browser, page, scriptOnly, kProbes).roundTrip;
    const Timings focusBlur = Evaluations(
        *browser, page,
        u"(function () { var t = performance.now(), e = document.getElementById("
        u"'city_7'); e.focus(); e.blur(); return performance.now() - t + %1 * 0; })()"_s,
        kProbes);
    const Timings valueEvents = Evaluations(
        *browser, page,
        u"(function () { var t = performance.now(), e = document.getElementById('city_7'); "
        u"e.value = 'v%1'; e.dispatchEvent(new Event('input', {bubbles: true})); "
        u"e.dispatchEvent(new Event('change', {bubbles: true})); return performance.now() - t; "
        u"})()"_s,
        kProbes);

    // The field step alone, on a fresh copy of the form.
    ReloadOrComplain(session);
    std::vector<double> fieldTimes;
    std::vector<std::vector<double>> fieldTimesByField(kFields);
    int notSet = 0;
    for (int r = 1; r <= kRows; ++r) {
        const QStringList values = RowValues(r);
        for (int c = 0; c < kFields; ++c) {
            qv::ElementQuery query = qv::ElementQuery::FromHTMLInfo(Fields()[size_t(c)].info, r, r);
            const qv::FieldAction action{qv::FieldAction::Kind::SetValue, values[c], true};
            QElapsedTimer t;
            t.start();
            const qv::FieldOutcome outcome = browser->ActOnField(page, query, action);
            fieldTimes.push_back(Ms(t));
            fieldTimesByField[size_t(c)].push_back(fieldTimes.back());
            notSet += outcome.found && outcome.result == qv::SetValueResult::Done ? 0 : 1;
        }
    }
    const Stats field = StatsOf(fieldTimes);
    const QStringList last = Shown(RowValues(kRows));
    if (notSet > 0) {
        ++failures;
        std::printf("!!! MISMATCH in the field step: %d fields were not found or not set\n",
                    notSet);
    }
    if (const QStringList got = session.Values(); got != last) {
        Mismatch("the field step", got, last);
    }
    session.CheckChanges("the field step");

    // The whole load with Browser Control.
    ReloadOrComplain(session);
    TimedDriver driver(*browser, tallies);
    qv::SystemClock clock;
    qv::HookCounters counters;
    qv::MemoryClipboard clipboard;
    qv::BrowserState state;
    qv::LoadDocument load{qv::LoadDefaults{}};
    PrepareLoad(load);
    load.options.pasteLoad = true; // data cells are set in the page, not typed
    load.runLoad.useBC = true;
    load.runLoad.ieOnly = false;
    load.runLoad.stopIfNotIE = true; // a page not found must fail, not fall back to pasting
    load.runLoad.skipBlank = false;  // the empty cell unticks the check box
    for (int c = 0; c < kFields; ++c) {
        load.main().SetTitleObject(c + 1, std::make_unique<qv::HTMLInfo>(Fields()[size_t(c)].info));
    }
    for (int r = 1; r <= kRows; ++r) {
        const QStringList values = RowValues(r);
        for (int c = 0; c < kFields; ++c) {
            load.main().SetCells(c + 1, r, values[c]);
        }
    }
    qv::BrowserLoadSteps loadSteps(driver, state, load, desktop,
                                   qv::Waiter(clock, [&] { return counters.stopRequested(); }),
                                   nullptr);
    TimedSteps steps(loadSteps, tallies);
    qv::LoadRunner runner(load, qv::LoadEnvironment{desktop, clipboard, counters, clock, nullptr,
                                                    nullptr, nullptr, &steps});
    runner.Prepare();
    tallies.Clear();
    QElapsedTimer loadTimer;
    loadTimer.start();
    steps.BeginLoad(load.targetWindow);
    const qv::LoadResult result =
        runner.RunLoad(qv::LoadDocument::Main, 1, kRows, 1, kFields, error);
    steps.EndLoad();
    const double loadMs = Ms(loadTimer);
    const std::map<std::string, Tally> loadTallies = tallies.all();
    if (result != qv::LoadResult::Completed) {
        ++failures;
        std::printf("!!! the Browser Control load did not complete: %s\n", qPrintable(error));
    }
    if (const QStringList got = session.Values(); got != last) {
        Mismatch("the Browser Control load", got, last);
    }
    session.CheckChanges("the Browser Control load");

    // (b) The same rows typed as keystrokes into the same page.
    ReloadOrComplain(session);
    browser->EvaluateValue(page, u"document.getElementById('customer').focus(), true"_s);
    qv::LoadDocument typed{qv::LoadDefaults{}};
    PrepareLoad(typed);
    typed.options.pasteLoad = false;
    typed.runLoad.useBC = false;
    for (int r = 1; r <= kRows; ++r) {
        const QStringList keys = RowKeys(r);
        for (int c = 0; c < kFields; ++c) {
            typed.main().SetCells(c + 1, r, keys[c]);
        }
    }
    qv::LoadRunner typist(typed, qv::LoadEnvironment{desktop, clipboard, counters, clock});
    typist.Prepare();
    QElapsedTimer typedTimer;
    typedTimer.start();
    const qv::LoadResult typedResult =
        typist.RunLoad(qv::LoadDocument::Main, 1, kRows, 1, kFields, error);
    const double typedSentMs = Ms(typedTimer);
    // The keys are sent; the page has them once it shows the last row.
    WaitFor([&] { return session.Values() == last; }, 30000);
    const double typedMs = Ms(typedTimer);
    if (typedResult != qv::LoadResult::Completed) {
        ++failures;
        std::printf("!!! the keystroke load did not complete: %s\n", qPrintable(error));
    }
    if (const QStringList got = session.Values(); got != last) {
        Mismatch("the keystroke load", got, last);
    }

    // (c) Playwright, with our browser closed so that both run alone.
    browser.reset();
    const PlaywrightFigures peer = RunPlaywright(*server, browserPath, url);
    if (peer.measured && peer.windowed.values != last) {
        Mismatch("Playwright's fill (windowed)", peer.windowed.values, last);
    }
    if (peer.measured && peer.headless.values != last) {
        Mismatch("Playwright's fill (headless)", peer.headless.values, last);
    }

    // ---- figures ----
    const int fields = kRows * kFields;
    const double loadPerField = loadMs / fields;
    std::printf("\n  %-52s %12s %19s\n", "", "per field", "rate");
    PrintRow("1. whole load, Browser Control (LoadRunner)", loadPerField,
             "load " + QByteArray::number(loadMs / 1000.0, 'f', 2) + " s");
    PrintRow("2. field step alone (ActOnField SetValue, mean)", field.mean,
             "median " + QByteArray::number(field.median, 'f', 3) + ", p95 " +
                 QByteArray::number(field.p95, 'f', 3));
    std::printf("  %-52s %9.3f ms   median %.3f, p95 %.3f\n",
                "3. bare round trip (Runtime.evaluate \"1\", mean)", bare.mean, bare.median,
                bare.p95);
    PrintRow("4. keystroke load into the same page", typedMs / fields,
             "keys sent in " + QByteArray::number(typedSentMs / 1000.0, 'f', 2) +
                 " s, all shown after " + QByteArray::number(typedMs / 1000.0, 'f', 2) + " s");
    if (peer.measured) {
        PrintRow("5. Playwright fill/selectOption/setChecked", peer.windowed.fieldMs,
                 "windowed, as ours");
        std::printf("  %-52s %9.3f ms\n", "   Playwright bare page.evaluate('1'), mean",
                    peer.windowed.evaluateMs);
        PrintRow("   for reference: Playwright headless, per field", peer.headless.fieldMs,
                 "its evaluate " + QByteArray::number(peer.headless.evaluateMs, 'f', 3) + " ms");
    } else {
        std::printf("  5. Playwright: not measured (%s)\n", qPrintable(peer.why));
    }
    std::printf("  %-52s %9.0f ms", "6. browser start to first evaluate, ours", startMs);
    if (peer.measured) {
        std::printf("   Playwright's launch + page + evaluate: %.0f ms", peer.windowed.launchMs);
    }
    std::printf("\n\nratios\n");
    PrintRatio("field step / bare round trip", field.mean / bare.mean, "(goal <= 3)");
    // Means take every stall of a shared machine; the medians show the usual call.
    PrintRatio("field step / bare round trip, medians", field.median / bare.median, "");
    if (peer.measured) {
        PrintRatio("field step / Playwright per field (both windowed)",
                   field.mean / peer.windowed.fieldMs, "(goal <= 0.33)");
        PrintRatio("whole load per field / Playwright per field (both windowed)",
                   loadPerField / peer.windowed.fieldMs, "");
        PrintRatio("field step (windowed) / Playwright headless per field",
                   field.mean / peer.headless.fieldMs, "(reference)");
        PrintRatio("our bare round trip / Playwright's page.evaluate",
                   bare.mean / peer.windowed.evaluateMs, "");
    }
    PrintRatio("whole load per field / field step", loadPerField / field.mean, "");
    PrintRatio("whole load per field / keystroke load per field", loadMs / typedMs, "");

    // Each field of the form, ours and Playwright's.
    std::printf("\nper field of the form, ms (field step alone%s)\n",
                peer.measured ? "; Playwright windowed; Playwright headless" : "");
    for (int c = 0; c < kFields; ++c) {
        const Field& f = Fields()[size_t(c)];
        std::printf("  %-10s %-8s %8.3f", f.id, f.kind, StatsOf(fieldTimesByField[size_t(c)]).mean);
        if (peer.measured && peer.windowed.byField.size() == size_t(kFields) &&
            peer.headless.byField.size() == size_t(kFields)) {
            std::printf(" %10.3f %10.3f", peer.windowed.byField[size_t(c)],
                        peer.headless.byField[size_t(c)]);
        }
        std::printf("\n");
    }

    // The field step's parts, each measured alone as one evaluate on the same page.
    std::printf("\nthe field step's parts, each alone (round trip mean / median, ms)\n");
    std::printf("  %-60s %8.3f %8.3f\n", "bare round trip", bare.mean, bare.median);
    std::printf("  %-60s %8.3f %8.3f\n",
                qPrintable(u"the page script (%1 kB, sent and compiled with every call)"_s.arg(
                    scriptOnly.size() / 1024)),
                script.mean, script.median);
    std::printf("  %-60s %8.3f %8.3f   in the page %.3f\n", "focus() + blur() of a text box",
                focusBlur.roundTrip.mean, focusBlur.roundTrip.median, focusBlur.inPage.mean);
    std::printf("  %-60s %8.3f %8.3f   in the page %.3f\n",
                "value + input/change events, no focus change", valueEvents.roundTrip.mean,
                valueEvents.roundTrip.median, valueEvents.inPage.mean);
    std::printf("  %-60s %8.3f %8.3f\n", "the field step (find, focus, set, events, blur)",
                field.mean, field.median);

    // Where a field's time goes in the whole load: the calls of the steps, the driver and the
    // desktop, per field (nested: the steps call the driver, the driver calls the desktop).
    std::printf("\nwhere a field's time goes in the whole load, per field (the steps contain the "
                "driver's calls, which contain the desktop's)\n");
    std::printf("  %-40s %8s %10s\n", "call", "calls", "ms");
    std::printf("  %-40s %8.2f %10.3f\n", "whole cell (LoadRunner)", 1.0, loadPerField);
    for (const auto& [name, tally] : loadTallies) {
        std::printf("  %-40s %8.2f %10.3f\n", name.c_str(), double(tally.calls) / fields,
                    double(tally.ns) / 1e6 / fields);
    }
    const auto msOf = [&](const char* name) {
        const auto it = loadTallies.find(name);
        return it == loadTallies.end() ? 0.0 : double(it->second.ns) / 1e6 / fields;
    };
    std::printf("  %-40s %8s %10.3f\n", "the runner's own work", "",
                loadPerField - msOf("steps CheckTarget") - msOf("steps SetValue") -
                    msOf("steps BeginLoad") - msOf("steps EndLoad") - msOf("desktop IsKeyDown") -
                    msOf("desktop ResetScreenSaver"));

    if (failures == 0) {
        std::printf("\ncorrectness: every path left the last row in the form, and the Browser "
                    "Control paths raised one change event per field and row\n");
    } else {
        std::printf("\n!!! correctness: %d MISMATCH(ES), see above\n", failures);
    }
    std::fflush(stdout);
    return 0;
}

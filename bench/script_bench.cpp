// Script events during a load: 2,000 rows x 5 columns (10,000 cells) of the main sheet pasted into
// the in-memory desktop with every delay at 0 and a fake clock, while a real php script answers
// each event at once. Each cell costs one event and each row one more: 12,002 events in all with
// OnStartLoad and OnCompleteLoad.
//
// Printed side by side from one run:
//  - the bare pipe round trip to the same php: a php loop reading messages up to the byte 1C
//    and answering "DONE", driven straight over its pipes (no Qt, no host);
//  - the same load without a script, the floor the events are added to;
//  - the load with the host and a script of that same loop;
//  - the load with the host and a script written with the shipped helper library (qv_run and an
//    empty OnCell), as a user's script would be;
//  - for each script, the same events sent through the host's event call alone (no load);
// then the cell events per second and the time each event adds to the load, beside the bare
// round trip. The aim is 20,000 cell events per second or more, i.e. no more than 3x the bare
// round trip per event.
//
// QV_BENCH_ROWS sets another row count.
#include "BenchTiming.h"
#include "core/AppPaths.h"
#include "loadfile/LoadDocument.h"
#include "macro/LoadRun.h"
#include "macro/LoadSetup.h"
#include "platform/HookCounters.h"
#include "platform/memory/FakeClock.h"
#include "platform/memory/MemoryClipboard.h"
#include "platform/memory/MemoryDesktop.h"
#include "platform/memory/MemoryHooks.h"
#include "script/ScriptHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qv::bench::BestMs;
using qv::bench::kRuns;

extern char** environ;

namespace {

const int kRows = qEnvironmentVariableIntValue("QV_BENCH_ROWS") > 0
                      ? qEnvironmentVariableIntValue("QV_BENCH_ROWS")
                      : 2000;
constexpr int kCols = 5;
constexpr int kWarmUp = 500;

// What the host gives php, so that the bare round trip runs the same interpreter the same way.
const QStringList kPhpOptions = {
    u"-d"_s, u"display_errors=stderr"_s, u"-d"_s, u"html_errors=0"_s,
    u"-d"_s, u"log_errors=0"_s,          u"-d"_s, u"output_buffering=0"_s,
};

// A loop that answers every message but "EXIT" with "DONE": reads what has arrived, takes the
// messages out of it up to each byte 1C.
const QString kEchoScript = uR"php(<?php
stream_set_read_buffer(STDIN, 0);
$buffer = '';
while (true) {
    $end = strpos($buffer, "\x1C");
    if ($end === false) {
        $chunk = fread(STDIN, 65536);
        if ($chunk === false || ($chunk === '' && feof(STDIN))) {
            break;
        }
        $buffer .= $chunk;
        continue;
    }
    $message = substr($buffer, 0, $end);
    $buffer = substr($buffer, $end + 1);
    if ($message === 'EXIT') {
        break;
    }
    fwrite(STDOUT, "DONE\x1C");
}
)php"_s;

// A user's script that needs no cell events, written with the helper library.
const QString kLibraryScript = uR"php(<?php
require_once 'quorvane.php';

function OnCell($col, $row)
{
}

qv_run();
)php"_s;

// ---- the bare round trip ----------------------------------------------------------------------

// php on a pair of pipes, nothing between the benchmark and its standard input and output.
class BarePhp {
public:
    BarePhp(const QString& php, const QString& script) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        QList<QByteArray> words = {php.toLocal8Bit()};
        for (const QString& option : kPhpOptions) {
            words << option.toLocal8Bit();
        }
        words << "-f" << script.toLocal8Bit();
        std::vector<char*> argv;
        for (QByteArray& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        write_ = in[1];
        read_ = out[0];
    }

    ~BarePhp() {
        if (write_ >= 0) {
            Write("EXIT\x1C");
            ::close(write_);
        }
        if (read_ >= 0) {
            ::close(read_);
        }
        if (pid_ > 0) {
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BarePhp(const BarePhp&) = delete;
    BarePhp& operator=(const BarePhp&) = delete;

    bool IsRunning() const { return pid_ > 0; }

    // One message out, one answer back.
    bool RoundTrip(const QByteArray& message) {
        if (!Write(message)) {
            return false;
        }
        char buffer[256];
        for (;;) {
            const ssize_t n = ::read(read_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            // The script answers one message at a time, so its answer ends the read.
            if (buffer[n - 1] == '\x1C') {
                return true;
            }
        }
    }

private:
    bool Write(const QByteArray& bytes) {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::write(write_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return false;
            }
            done += n;
        }
        return true;
    }

    pid_t pid_ = -1;
    int write_ = -1;
    int read_ = -1;
};

// ---- the load ---------------------------------------------------------------------------------

// Start Load's host in an automatic run: no questions, nothing shown.
class QuietHost final : public qv::LoadHost {
public:
    bool IsAutomatic() const override { return true; }
    void SetStartLoadEnabled(bool) override {}
    bool ConfirmBrokenRules() override { return true; }
    void HideMainWindow() override {}
    void BringBackMainWindow() override {}
    void ShowError(const QString& text) override {
        std::printf("load error: %s\n", qPrintable(text));
    }
    void ShowReport(const QString&) override {}
};

void FillLoad(qv::LoadDocument& load) {
    load.NewLoad();
    load.targetWindow = u"Orders"_s;
    load.commandGroup = u"Generic Window"_s;
    load.delays.cellDelay = 0;
    load.delays.formDelay = 0;
    load.delays.keyHold = 0;
    load.delays.systemHold = 0;
    load.delays.hourGlass = 0;
    load.options.enableMacro = true;
    load.options.autoTab = false;
    load.options.pasteLoad = true;
    load.main().SetRowCount(kRows + 1 + load.main().BlankRows());
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            load.main().SetCells(c, r, u"r%1c%2"_s.arg(r).arg(c));
        }
    }
}

struct LoadTiming {
    double ms = 0;
    bool completed = false;
    int pastes = 0;
};

// Best of a few whole loads; `script` null for the load without one.
LoadTiming TimeLoad(qv::LoadDocument& load, qv::ScriptHost* script) {
    qv::FakeClock clock;
    qv::MemoryDesktop desktop(&clock);
    qv::MemoryClipboard clipboard;
    qv::MemoryHooks hooks;
    qv::HookCounters counters;
    counters.Attach(hooks);
    desktop.SetForeground(desktop.AddWindow(u"Orders"_s));
    int pastes = 0;
    desktop.SetInputListener([&pastes](const QString& action) {
        if (action == u"down key:V") {
            ++pastes;
        }
    });
    QuietHost host;
    qv::AllCellsScope scope(load);
    LoadTiming timing;
    timing.completed = true;
    timing.ms = BestMs(
        [&] { pastes = 0; },
        [&] {
            qv::LoadRunner runner(load, qv::LoadEnvironment{desktop, clipboard, counters, clock,
                                                            &hooks, nullptr, script, nullptr});
            runner.Prepare();
            const qv::LoadReport report = qv::StartLoad(runner, host, scope);
            timing.completed =
                timing.completed && report.ran && report.result == qv::LoadResult::Completed;
        });
    timing.pastes = pastes;
    return timing;
}

void PrintLoad(const char* name, const LoadTiming& load, const LoadTiming& floor, int events,
               double bareUs) {
    const int cells = kRows * kCols;
    const double addedUs = (load.ms - floor.ms) * 1000.0 / events;
    std::printf("%s\n", name);
    std::printf("  whole load                  %9.1f ms   %8.0f cell events/s   %6.2f us per "
                "cell\n",
                load.ms, cells / (load.ms / 1000.0), load.ms * 1000.0 / cells);
    std::printf("  added by the script         %9.1f ms   %8.2f us per event    %6.2f us per "
                "cell\n",
                load.ms - floor.ms, addedUs, (load.ms - floor.ms) * 1000.0 / cells);
    std::printf("  added per event / bare round trip   %5.2f x   (aim: 3 x or less)\n",
                addedUs / bareUs);
    std::printf("  cell events per second / 20,000     %5.2f     (aim: 1 or more)\n",
                cells / (load.ms / 1000.0) / 20000.0);
    if (!load.completed || load.pastes != cells) {
        std::printf("  !! the load did not complete: %d of %d cells pasted\n", load.pastes, cells);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::signal(SIGPIPE, SIG_IGN);
    const QString php = QStandardPaths::findExecutable(u"php"_s);
    if (php.isEmpty()) {
        std::printf("php is not installed (Debian's php-cli): nothing to measure\n");
        return 0;
    }
    QTemporaryDir programFolder;
    QTemporaryDir dataFolder;
    const QString phpFolder = QDir(programFolder.path()).filePath(u"PHP"_s);
    QDir().mkpath(phpFolder);
    QFile::copy(QStringLiteral(QV_PHP_LIBRARY), phpFolder + u"/quorvane.php"_s);
    const QString echoPath = phpFolder + u"/echo.php"_s;
    {
        QFile file(echoPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(kEchoScript.toUtf8()) < 0) {
            std::printf("cannot write %s\n", qPrintable(echoPath));
            return 1;
        }
    }

    const int cells = kRows * kCols;
    const int events = cells + kRows + 2;
    std::printf("%d rows x %d columns: %d cell events, %d events in all; %s, best of %d\n\n", kRows,
                kCols, cells, events, qPrintable(php), kRuns);

    // The events of the load's cells and rows, in their order.
    QStringList calls;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            calls << u"OnCell(%1,%2)"_s.arg(c).arg(r);
        }
        calls << u"OnRow(%1)"_s.arg(r);
    }

    // The bare round trip, as many trips as the load has events.
    double bareUs = 0;
    {
        BarePhp bare(php, echoPath);
        QList<QByteArray> messages;
        for (const QString& call : calls) {
            messages << call.toUtf8() + '\x1C';
        }
        bool ok = bare.IsRunning();
        for (int i = 0; ok && i < kWarmUp; ++i) {
            ok = bare.RoundTrip(messages[i % messages.size()]);
        }
        const double ms = BestMs([&] {
            for (const QByteArray& message : messages) {
                ok = ok && bare.RoundTrip(message);
            }
        });
        if (!ok) {
            std::printf("the bare php loop did not answer\n");
            return 1;
        }
        bareUs = ms * 1000.0 / messages.size();
        std::printf("bare pipe round trip to php        %9.1f ms for %lld trips   %6.2f us per "
                    "trip\n\n",
                    ms, static_cast<long long>(messages.size()), bareUs);
    }

    qv::LoadDefaults defaults;
    defaults.locale = QLocale::c();
    qv::LoadDocument load(defaults);
    FillLoad(load);
    const qv::AppPaths paths(programFolder.path(), dataFolder.path());

    const LoadTiming floor = TimeLoad(load, nullptr);
    std::printf("load without a script               %9.1f ms   %6.2f us per cell\n\n", floor.ms,
                floor.ms * 1000.0 / cells);

    const auto withScript = [&](const char* name, const QString& script) {
        qv::ScriptHost host(load, paths);
        QObject::connect(&host, &qv::ScriptHost::errorLine,
                         [](const QString& line) { std::printf("  php: %s\n", qPrintable(line)); });
        QObject::connect(&host, &qv::ScriptHost::startFailed,
                         [](const QString& line) { std::printf("  %s\n", qPrintable(line)); });
        if (!host.Start(script)) {
            return;
        }
        host.CallScript(u"OnOpenFile"_s);
        const LoadTiming timing = TimeLoad(load, &host);
        PrintLoad(name, timing, floor, events, bareUs);
        // The same events through the host's event call alone, without the load around them.
        const double callMs = BestMs([&] {
            for (const QString& call : calls) {
                host.CallScript(call);
            }
        });
        const double callUs = callMs * 1000.0 / calls.size();
        std::printf("  the host's event call alone %9.1f ms   %8.2f us per event    %5.2f x the "
                    "bare round trip\n",
                    callMs, callUs, callUs / bareUs);
        if (!host.IsRunning()) {
            std::printf("  !! the script stopped\n");
        }
        host.Stop();
        std::printf("\n");
    };
    withScript("load with the host, echo-loop script", kEchoScript);
    withScript("load with the host, helper-library script (qv_run, empty OnCell)", kLibraryScript);
    return 0;
}

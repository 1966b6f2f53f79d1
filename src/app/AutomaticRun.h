#pragma once

#include <QString>

namespace qv {

struct CommandLineRec;

// Exit statuses of an automatic run, for people who schedule loads.
enum AutomaticRunStatus {
    kRunCompleted = 0,
    kRunStoppedByUser = 1,
    kRunFailed = 2,
    kRunFileNotOpened = 3,
    // The load's script refused the load (CANCELMACRO with a reason).
    kRunRefusedByScript = 4,
};

// `quorvane -AUTO FILE`: opens the file, runs the whole load on the X display without showing the
// main window or any dialog, writes the report to standard error and answers the exit status.
int RunAutomaticLoad(int& argc, char* argv[], const CommandLineRec& commandLine);

} // namespace qv

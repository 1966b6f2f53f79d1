#pragma once

#include <QString>
#include <optional>

namespace qv {

// Files that belong to one run of the program, in a folder that several runs share: each run
// makes its own, named `<stem>-<process id>-<random>.<suffix>` and created exclusively, so that
// two runs started together never write, run or delete each other's. The folder stays the one
// the shared name used to live in, so that what refers to the file's folder (a script's
// require and __DIR__) still finds its neighbours.
class RunFiles {
public:
    // Creates an empty file of this run; nothing with `problem` when it cannot be made.
    static std::optional<QString> Create(const QString& folder, const QString& stem,
                                         const QString& suffix, QString* problem = nullptr);
    // Removes the files of runs whose process is gone (a crash, a kill), leaving those of runs
    // that still go on.
    static void RemoveStale(const QString& folder, const QString& stem, const QString& suffix);
    // `text` with every run file name of this stem written as the shared name `<stem>.<suffix>`,
    // as the user knows it (php's messages name the file it ran).
    static QString WithSharedName(const QString& text, const QString& stem, const QString& suffix);
};

} // namespace qv

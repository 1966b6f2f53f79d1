#pragma once

// A load as the end-to-end tests and the benchmarks type it into their forms: the Generic Window
// group whose only command is *SAVE, no progress window and every delay 0.
#include "loadfile/LoadDocument.h"
#include "macro/model/CommandTable.h"

namespace qv::test {

// The defaults of such a load, *SAVE sending `saveKeys` ("^s", or "\^s" as keystrokes).
inline LoadDefaults QuietLoadDefaults(const QString& saveKeys) {
    LoadDefaults defaults;
    defaults.commands =
        CommandTable::fromLines({QStringLiteral("Command\tGeneric Window\tDescription"),
                                 QStringLiteral("*SAVE\t") + saveKeys + QStringLiteral("\tSave")});
    return defaults;
}

// A new load into `window` with the group chosen and nothing that waits.
inline void PrepareQuietLoad(LoadDocument& load, const QString& window) {
    load.NewLoad();
    load.targetWindow = window;
    load.commandGroup = QStringLiteral("Generic Window");
    load.options.progressBar = false;
    load.delays.cellDelay = 0;
    load.delays.formDelay = 0;
    load.delays.dataDelay = 0;
    load.delays.keyHold = 0;
    load.delays.systemHold = 0;
    load.delays.SyncCommandDelays(load.commands.commandNames());
}

} // namespace qv::test

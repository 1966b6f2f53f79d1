#pragma once

// A load as the end-to-end tests run it with `quorvane -AUTO`: the shipped command table, the
// Generic Window group, no delays and no progress window.
#include "loadfile/LoadDocument.h"
#include "macro/model/CommandTable.h"

#include <memory>

namespace qv::test {

inline std::unique_ptr<LoadDocument> NewShippedLoad(const QString& window, bool autoTab) {
    LoadDefaults defaults;
    defaults.commands = ReadCommandsFile(QStringLiteral(QUORVANE_SOURCE_ROOT) +
                                         QStringLiteral("/data/commands.dat"))
                            .table;
    auto load = std::make_unique<LoadDocument>(defaults);
    load->NewLoad();
    load->targetWindow = window;
    load->commandGroup = QStringLiteral("Generic Window");
    load->options.autoTab = autoTab;
    load->options.progressBar = false;
    load->delays.cellDelay = 0;
    load->delays.formDelay = 0;
    load->delays.keyHold = 0;
    load->delays.systemHold = 0;
    load->delays.SyncCommandDelays(load->commands.commandNames());
    return load;
}

} // namespace qv::test

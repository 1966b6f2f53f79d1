#pragma once

#include "forms/model/FormsState.h"
#include "grid/SheetModel.h"
#include "loadfile/LoadFileFormat.h"
#include "loadfile/Protection.h"
#include "macro/model/CommandTable.h"
#include "macro/model/Delays.h"
#include "macro/model/Options.h"
#include "macro/model/RunLoadSettings.h"

#include <QLocale>
#include <array>
#include <memory>

namespace qv {

// What every new load starts from: the user's default options and commands (read from the
// settings and commands.dat by the caller), the cipher keys and the user's locale.
struct LoadDefaults {
    OptionsRec options;
    CommandTable commands;
    // Why the default command table (commands.dat) could not be read; empty when it was.
    QString commandsError;
    CipherKeys keys = CipherKeys::defaults();
    QLocale locale;
};

// One load: the three sheets and everything that travels with them in a load file.
class LoadDocument {
public:
    enum Sheet { Header = 0, Main = 1, Footer = 2 };

    explicit LoadDocument(LoadDefaults defaults);
    LoadDocument(const LoadDocument&) = delete;
    LoadDocument& operator=(const LoadDocument&) = delete;

    SheetModel& sheet(int index) { return *sheets_.at(size_t(index)); }
    const SheetModel& sheet(int index) const { return *sheets_.at(size_t(index)); }
    SheetModel& header() { return sheet(Header); }
    SheetModel& main() { return sheet(Main); }
    SheetModel& footer() { return sheet(Footer); }
    const SheetModel& header() const { return sheet(Header); }
    const SheetModel& main() const { return sheet(Main); }
    const SheetModel& footer() const { return sheet(Footer); }

    const LoadDefaults& defaults() const { return defaults_; }
    void setDefaults(LoadDefaults defaults) { defaults_ = std::move(defaults); }
    const QLocale& locale() const { return defaults_.locale; }
    const CipherKeys& keys() const { return defaults_.keys; }

    // Resets everything to a new, empty load in `mode`: sheets emptied and their rules gone,
    // options, delays, commands and Run Load settings back to their defaults, protection reset,
    // no notes, window, script or file. Forms playback loads keep no spare columns (and the
    // header sheet no spare rows).
    void NewLoad(LoadMode mode = LoadMode::Macro);

    OptionsRec options;
    Delays delays;
    CommandTable commands;
    RunLoadSettings runLoad;
    ProtectionRec protection;
    QString notes;
    QString targetWindow;
    QString commandGroup;
    QString script;
    LoadMode mode = LoadMode::Macro;
    // The recording pieces of a forms playback load; empty in macro mode.
    FormsState forms;
    QString currentFile;
    bool enciphered = false;
    bool modified = false;

private:
    LoadDefaults defaults_;
    std::shared_ptr<SheetLocale> sheetLocale_;
    std::array<std::unique_ptr<SheetModel>, 3> sheets_;
};

} // namespace qv

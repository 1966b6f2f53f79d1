#pragma once

#include "loadfile/Protection.h"
#include "macro/model/Options.h"
#include "macro/model/RunLoadSettings.h"

#include <QStringList>

namespace qv {

// The options section of a load file: one "Key=value" line per option, always all of them, in a
// fixed order, the load protection among them.
QStringList WriteOptionLines(const OptionsRec& options, const RunLoadSettings& runLoad,
                             const ProtectionRec& protection, ScrambleKeys protectionKeys);

// Applies one line of the section. Keys are recognised by their exact leading characters
// including "="; other lines are ignored. False when the line makes the open fail (a colour
// that is not a whole number, a damaged "Protection=" value).
bool ReadOptionLine(const QString& line, OptionsRec& options, RunLoadSettings& runLoad,
                    ProtectionRec& protection, ScrambleKeys protectionKeys);

} // namespace qv

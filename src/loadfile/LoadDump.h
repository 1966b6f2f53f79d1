#pragma once

#include <QJsonObject>

namespace qv {

class LoadDocument;

// A description of a whole load for people and scripts that check loads: the three sheets
// (titles, cells, comments, rules, sizes, browser fields), options, delays, commands, Run Load
// settings, protection flags (never the password), notes, window, script and mode.
QJsonObject DumpLoad(const LoadDocument& load);

} // namespace qv

#pragma once

#include <QString>

namespace qv {

// Registers the load files (.qvn, .qvnx) and forms playback files (.frp) with the desktop: a
// shared-mime-info package and a desktop entry that opens them with `executable`, below the
// user's data folder `dataHome` (~/.local/share). Written at every start; the two file kinds are
// written independently and failures are silent. Answers how many of the two files were written.
int RegisterFileTypes(const QString& dataHome, const QString& executable);

} // namespace qv

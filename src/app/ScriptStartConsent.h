#pragma once

#include <QString>
#include <optional>

namespace qv {

// Opening a load file starts the PHP script it carries, i.e. runs code that came with a file.
// The window asks the user first, once per file: the answer is kept in the user settings for the
// file's path and the script's text, so a changed script is asked about again.
class ScriptStartConsent {
public:
    // The answer given for `script` in the file at `path`; nothing when it was never asked.
    static std::optional<bool> Remembered(const QString& path, const QString& script);
    static void Remember(const QString& path, const QString& script, bool start);

    // The question, naming the file.
    static QString Question(const QString& path);
};

} // namespace qv

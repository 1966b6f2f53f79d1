/*
 * Loads and saves the browser options in the "Browser" group of a QSettings store, and works out
 * which browser program to run. Read and Write each open and close the group themselves, so the
 * store's current group is the same after either call. ResolvedPath prefers the path the user gave
 * and otherwise searches PATH for known browser names, turning a launcher script into the binary
 * it runs.
 */
#include "browser/BrowserSettings.h"

#include <QFile>
#include <QStandardPaths>

namespace qv {

BrowserSettings BrowserSettings::Read(QSettings& settings) {
    settings.beginGroup(QStringLiteral("Browser"));
    BrowserSettings s;
    s.path = settings.value(QStringLiteral("Path")).toString();
    // Missing keys read as empty strings and trustedClicks as false; the port text is trimmed on
    // read, but Write stores it unchanged.
    s.debuggingPort = settings.value(QStringLiteral("DebuggingPort")).toString().trimmed();
    s.home = settings.value(QStringLiteral("Home")).toString();
    s.trustedClicks = settings.value(QStringLiteral("TrustedClicks"), false).toBool();
    settings.endGroup();
    return s;
}

void BrowserSettings::Write(QSettings& settings) const {
    settings.beginGroup(QStringLiteral("Browser"));
    settings.setValue(QStringLiteral("Path"), path);
    settings.setValue(QStringLiteral("DebuggingPort"), debuggingPort);
    settings.setValue(QStringLiteral("Home"), home);
    settings.setValue(QStringLiteral("TrustedClicks"), trustedClicks);
    settings.endGroup();
}

QString BrowserSettings::ResolvedPath() const {
    // A path the user gave wins, with no check that it exists.
    if (!path.trimmed().isEmpty()) {
        return path.trimmed();
    }
    // The real binaries before wrapper scripts: a wrapper may print to the pipe we read.
    static const char* const kNames[] = {"chromium",       "chromium-browser",
                                         "google-chrome",  "google-chrome-stable",
                                         "microsoft-edge", "microsoft-edge-stable"};
    // Where distributions keep the binary their launcher script runs.
    static const char* const kBinaries[] = {
        "/usr/lib/chromium/chromium", "/usr/lib/chromium-browser/chromium-browser",
        "/opt/google/chrome/chrome", "/opt/microsoft/msedge/msedge"};
    // The first name found on PATH decides the result; later names are never tried.
    for (const char* name : kNames) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (found.isEmpty()) {
            continue;
        }
        QFile file(found);
        // A file starting with "#!" is a script: it is replaced by the first binary of the list
        // that exists, whatever the name matched, or kept when none exists.
        if (file.open(QIODevice::ReadOnly) && file.read(2) == "#!") {
            for (const char* binary : kBinaries) {
                if (QFile::exists(QString::fromLatin1(binary))) {
                    return QString::fromLatin1(binary);
                }
            }
        }
        return found;
    }
    // An empty result means no browser was found; LaunchPiped and StartWithPort report that case.
    return {};
}

} // namespace qv

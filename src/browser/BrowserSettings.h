#pragma once

#include <QSettings>
#include <QString>

namespace qv {

// The user's settings of browser control, group "Browser" of the user settings.
struct BrowserSettings {
    // The browser to start; empty: the first Chromium-family browser found on the PATH.
    QString path;
    // The debugging address of a browser the user started with --remote-debugging-port: a port,
    // or host:port with a loopback host. Empty: Quorvane's own browser.
    QString debuggingPort;
    // The page "go home" opens.
    QString home;
    // Click with mouse events at the element's box instead of the page's plain click.
    bool trustedClicks = false;

    static BrowserSettings Read(QSettings& settings);
    void Write(QSettings& settings) const;

    // The browser to start: `path`, or the first of the usual Chromium-family names on the PATH;
    // empty when none is found.
    QString ResolvedPath() const;
};

} // namespace qv

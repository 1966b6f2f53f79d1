#pragma once

#include "browser/CdpConnection.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qv {

// Starting a Chromium-family browser and connecting to one, only ever on this computer.
class BrowserLauncher {
public:
    // The arguments every browser we start gets: its profile folder, and no first-run pages,
    // background traffic, component updates or sync; no sandbox only when running as root
    // (the browser refuses to start otherwise).
    static QStringList QuietArguments(const QString& profileFolder);

    // Starts `program` as our child with the protocol on its pipes.
    static std::unique_ptr<CdpConnection>
    LaunchPiped(const QString& program, const QStringList& arguments, QString& problem);

    // Starts the browser on its own (it outlives us) with a loopback debugging port chosen by
    // the browser, and waits until it has written the port into the profile.
    static bool StartWithPort(const QString& program, const QString& profileFolder,
                              const QString& url, QString& problem);

    // Connects to the browser that runs on `profileFolder`, through its DevToolsActivePort file.
    static std::unique_ptr<CdpConnection> AttachToProfile(const QString& profileFolder,
                                                          QString& problem);

    // Connects to a browser started by the user with --remote-debugging-port: `address` is a
    // port or host:port, and the host must be this computer.
    static std::unique_ptr<CdpConnection> AttachToAddress(const QString& address, QString& problem);

    struct Address {
        QString host;
        quint16 port = 0;
    };
    // The host and port of `address`; nothing, with the reason, when it is malformed or not a
    // loopback address.
    static std::optional<Address> ParseLoopbackAddress(const QString& address, QString& problem);
};

} // namespace qv

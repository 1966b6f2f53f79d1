#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <memory>

namespace qv::test {

// An Xvfb server on a free display, started for a test and stopped with it, optionally with a
// window manager (openbox).
class XServer {
public:
    // Nullptr (with the reason in `error`) when Xvfb or the window manager does not start.
    static std::unique_ptr<XServer> Start(bool windowManager, QString* error);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":<n>"
    const QByteArray& display() const { return display_; }
    bool hasWindowManager() const { return wm_ != nullptr; }
    // The environment for programs on this server (DISPLAY, the xcb Qt platform).
    QProcessEnvironment Environment() const;
    // Loads keyboard layouts with setxkbmap, as setxkbmap's -layout takes them ("us,ru"), with
    // the evdev rules on a pc105 keyboard; false when setxkbmap fails.
    bool SetKeyboardLayout(const QString& layouts) const;

private:
    XServer() = default;

    qint64 serverPid_ = 0;
    QByteArray display_;
    std::unique_ptr<QProcess> wm_;
};

// A program under test on the server, talking over its standard input and output.
class Target {
public:
    Target(const XServer& server, const QString& program, const QStringList& arguments,
           const QProcessEnvironment& extra = QProcessEnvironment());
    ~Target();

    bool started() const { return started_; }
    void Send(const QByteArray& command);
    // The next output line that starts with `prefix` (earlier lines are dropped); empty on
    // time-out.
    QByteArray WaitForLine(const QByteArray& prefix, int timeoutMs = 10000);
    // The fields of the test form, after a "dump".
    QMap<QString, QString> Fields();
    // The fields once they equal `expected` (keys still travelling are not yet in them), or as
    // they are when `timeoutMs` has passed.
    QMap<QString, QString> FieldsOnceEqual(const QMap<QString, QString>& expected,
                                           int timeoutMs = 5000);
    qint64 pid() const { return process_.processId(); }
    // Every line read so far, for failure messages.
    QString Transcript() const { return QString::fromUtf8(transcript_); }

private:
    QProcess process_;
    QByteArray buffer_;
    QByteArray transcript_;
    bool started_ = false;
};

} // namespace qv::test

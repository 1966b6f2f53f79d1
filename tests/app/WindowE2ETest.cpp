// The real program on a virtual X server: it opens a load file, and a screenshot of its main
// window is kept as a test artifact.
#include "TestEnvironment.h"
#include "loadfile/LoadFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Xvfb on a display it picks itself (-displayfd), stopped with the fixture.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.setProgram(u"Xvfb"_s);
        server_.setArguments({u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x900x24"_s,
                              u"-nolisten"_s, u"tcp"_s});
        server_.start();
        if (!server_.waitForStarted(10000)) {
            return;
        }
        QElapsedTimer timer;
        timer.start();
        QByteArray out;
        while (!out.contains('\n') && timer.elapsed() < 15000) {
            server_.waitForReadyRead(500);
            out += server_.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (ok) {
            display_ = u":"_s + QString::number(number);
        }
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(2000);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const QString& Display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// How many distinct colours an image has (a blank screen has one).
int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
            if (colours.size() > 64) {
                return int(colours.size());
            }
        }
    }
    return int(colours.size());
}

TEST(WindowE2ETest, OpensALoadFileAndShowsTheMainWindow) {
    VirtualDisplay display;
    ASSERT_FALSE(display.Display().isEmpty()) << "Xvfb did not start";

    const QString folder = test::MakeTempFolder(u"e2e"_s);
    LoadDocument load{LoadDefaults{}};
    for (int row = 1; row <= 30; ++row) {
        for (int col = 1; col <= 6; ++col) {
            load.main().SetCells(col, row, u"R%1C%2"_s.arg(row).arg(col));
        }
    }
    const QString file = folder + u"/demo.qvn"_s;
    ASSERT_TRUE(SaveLoadFile(load, file, false).saved);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display.Display());
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    program.setProcessEnvironment(env);
    program.start(QString::fromUtf8(QUORVANE_EXECUTABLE), {file});
    ASSERT_TRUE(program.waitForStarted(10000));

    const QString artifacts = QString::fromUtf8(QUORVANE_ARTIFACTS);
    QDir().mkpath(artifacts);
    const QString shot = artifacts + u"/main-window.png"_s;
    QImage image;
    QElapsedTimer timer;
    timer.start();
    // The window is up once the screen shows more than the background.
    while (timer.elapsed() < 30000) {
        QThread::msleep(500);
        QProcess grab;
        grab.setProcessEnvironment(env);
        grab.start(QString::fromUtf8(QUORVANE_SCREEN_GRAB), {shot});
        if (grab.waitForFinished(10000) && grab.exitCode() == 0 && image.load(shot) &&
            DistinctColours(image) > 8) {
            break;
        }
    }
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(2000);
    }
    ASSERT_FALSE(image.isNull()) << "no screenshot";
    EXPECT_EQ(image.size(), QSize(1280, 900));
    EXPECT_GT(DistinctColours(image), 8) << "the screen stayed blank; see " << shot.toStdString();
}

} // namespace
} // namespace qv

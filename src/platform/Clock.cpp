#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace qv {

SystemClock::SystemClock() {
    timer_.start();
}

qint64 SystemClock::NowMs() const {
    return timer_.elapsed();
}

void SystemClock::Sleep(int ms) {
    if (ms > 0) {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
}

void SystemClock::PumpEvents() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void SystemClock::AwaitEvents(int ms) {
    if (ms <= 0 || QCoreApplication::instance() == nullptr ||
        QAbstractEventDispatcher::instance() == nullptr) {
        Sleep(ms);
        PumpEvents();
        return;
    }
    // The timer bounds the wait; whatever comes first ends it.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace qv

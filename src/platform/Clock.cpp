#include "platform/Clock.h"

#include <QCoreApplication>
#include <QThread>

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

} // namespace qv

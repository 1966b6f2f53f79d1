#pragma once

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qv::test {

// Runs `answer` on the modal window named `name` as soon as it shows, while the code under test
// waits in that window's exec(). Call it before the action that opens the window. The watch
// ends when it answers; the caller may end it earlier by deleting the returned timer.
inline QPointer<QTimer> WhenShown(const QString& name, std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, name, answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->objectName() == name && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}

} // namespace qv::test

#include "app/TfrmSplash.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kFadeStep = 5; // of 255
constexpr int kFadeStepMs = 30;
constexpr int kShownMs = 2000;

} // namespace

TfrmSplash::TfrmSplash(int latestVersion, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(560, 274);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Quorvane"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QStringLiteral("V5.5.0.1"), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setAlignment(Qt::AlignCenter);
    auto* latest = new QLabel(QStringLiteral("The latest version of Quorvane is: V") +
                                  LatestVersionText(latestVersion),
                              this);
    latest->setObjectName(QStringLiteral("lblLatest"));
    latest->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addStretch();
    layout->addWidget(latest);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

QString TfrmSplash::LatestVersionText(int latestVersion) {
    const QString digits =
        QString::number(latestVersion < kBuildNumber ? kBuildNumber : latestVersion);
    QString text;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        text += digits[i];
        if (i < 3 && i + 1 < digits.size()) {
            text += u'.';
        }
    }
    return text;
}

int TfrmSplash::ReadLatestVersion(QSettings& settings) {
    bool ok = false;
    const int value = settings.value(QStringLiteral("LatestVer")).toInt(&ok);
    return ok ? value : 0;
}

void TfrmSplash::ShowFading() {
    setWindowOpacity(0.0);
    show();
    Fade(true);
}

bool TfrmSplash::Done() const {
    return fadedIn_ && shownUntil_.hasExpired();
}

void TfrmSplash::FadeOutAndClose() {
    Fade(false);
}

void TfrmSplash::Fade(bool in) {
    // Steps of 5 in 255 every 30 ms, on a timer so that the main window keeps painting.
    auto* timer = new QTimer(this);
    timer->setInterval(kFadeStepMs);
    auto level = std::make_shared<int>(in ? 0 : 255);
    connect(timer, &QTimer::timeout, this, [this, timer, level, in] {
        *level += in ? kFadeStep : -kFadeStep;
        setWindowOpacity(std::clamp(*level, 0, 255) / 255.0);
        if (in && *level >= 255) {
            timer->deleteLater();
            fadedIn_ = true;
            shownUntil_ = QDeadlineTimer(kShownMs);
        } else if (!in && *level <= 0) {
            timer->deleteLater();
            hide();
        }
    });
    timer->start();
}

} // namespace qv

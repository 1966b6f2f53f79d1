#pragma once

#include <QDeadlineTimer>
#include <QWidget>

class QSettings;

namespace qv {

// The start-up splash: a borderless, stay-on-top window centred on the screen with the version
// and the latest version the news reported. It fades in, stays two seconds, and fades out.
class TfrmSplash : public QWidget {
    Q_OBJECT

public:
    // `latestVersion`: the settings' "LatestVer" (0 when missing).
    explicit TfrmSplash(int latestVersion, QWidget* parent = nullptr);

    // Shows the window fading in; the two seconds count from the end of the fade.
    void ShowFading();
    // Whether the start-up actions may go on (the splash has been seen long enough).
    bool Done() const;
    // Fades out, then hides the window; returns at once.
    void FadeOutAndClose();

    // "5.5.0.1": the later of the reported version and this build, a dot after each of the
    // first three digits.
    static QString LatestVersionText(int latestVersion);
    static int ReadLatestVersion(QSettings& settings);
    static constexpr int kBuildNumber = 5501;

private:
    void Fade(bool in);
    QDeadlineTimer shownUntil_{QDeadlineTimer::Forever};
    bool fadedIn_ = false;
};

} // namespace qv

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace qv {

class PendingPaste;

// The clipboard as a load uses it: plain text now, or text announced now and produced only when
// another program asks for it.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Puts `text` on the clipboard; false when the clipboard is busy (the caller retries).
    virtual bool SetText(const QString& text) = 0;

    // Takes ownership of the clipboard with a text entry whose content `paste` renders on
    // request (PendingPaste::TakeText), or reports as failed or abandoned.
    virtual bool AnnounceText(PendingPaste& paste) = 0;

    // Whether a program that pastes fetches the text from this program when it pastes (as on
    // X11) rather than from the system: the text must then stay there, and this program answer,
    // until the target has taken it.
    virtual bool OwnerServesPastes() const { return false; }
};

// The text of one announced paste and whether it still waits to be rendered. The pending flag
// clears when the text is rendered, when rendering fails, and when the announcement is dropped
// unread (another program took the clipboard), so that a load never waits for a render that
// cannot come.
class PendingPaste : public QObject {
    Q_OBJECT
public:
    explicit PendingPaste(QObject* parent = nullptr);

    // Stores the text, marks it pending and announces it on `clipboard`. When the announcement
    // fails the flag is cleared again and the answer is false.
    bool Announce(Clipboard& clipboard, const QString& text);

    bool isPending() const { return pending_; }
    const QString& text() const { return text_; }

    // The text, for the render request; clears the pending flag.
    QString TakeText();
    // The clipboard refused the rendered text: reports the error and clears the pending flag.
    void ReportRenderFailure();
    // The announcement numbered `serial` went away without being rendered; a later
    // announcement stays pending.
    void Abandon(quint64 serial);
    // Numbers the announcements, so that a replaced one cannot clear its successor.
    quint64 serial() const { return serial_; }

    static QString RenderFailureMessage();

signals:
    void renderFailed(const QString& message);

private:
    QString text_;
    bool pending_ = false;
    quint64 serial_ = 0;
};

} // namespace qv

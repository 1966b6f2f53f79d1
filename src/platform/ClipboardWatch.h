#pragma once

#include "platform/Waiter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// How a request to the clipboard's owner ended.
enum class ClipboardReadStatus {
    Ok,
    NoOwner,  // nobody owns the clipboard
    Refused,  // the owner declined the request (the format is not offered, or it failed)
    NoAnswer, // the owner did not answer, or stopped answering, within the time allowed
};

struct ClipboardFormats {
    ClipboardReadStatus status = ClipboardReadStatus::NoAnswer;
    // The names of the formats offered, as the system names them ("text/html", ...).
    QStringList names;
};

struct ClipboardData {
    ClipboardReadStatus status = ClipboardReadStatus::NoAnswer;
    QByteArray bytes;
};

struct ClipboardPlainText {
    ClipboardReadStatus status = ClipboardReadStatus::NoAnswer;
    QString text;
};

// Watches who owns the system clipboard and reads what another program put there. Another
// program may hang, refuse or vanish in the middle of a transfer, so every wait is bounded by the
// caller's time-out and runs through the caller's waiter (which keeps the program's own events
// served); nothing here blocks longer.
class ClipboardWatch {
public:
    virtual ~ClipboardWatch() = default;

    // Starts watching afresh: only an ownership announced after this call counts as new.
    virtual void Arm() = 0;
    // Whether a program took the clipboard since Arm, also a program that owned it already and
    // took it again (a new copy). Never waits.
    virtual bool NewOwnerAnnounced() = 0;

    // The formats the current owner offers; the owner must answer within `timeoutMs`.
    virtual ClipboardFormats Formats(const Waiter& waiter, qint64 timeoutMs) = 0;
    // The owner's data in `format`. A large transfer comes in parts: `timeoutMs` bounds the wait
    // for each part, not the whole.
    virtual ClipboardData Read(const QString& format, const Waiter& waiter, qint64 timeoutMs) = 0;
    // The owner's plain text, in the best encoding it offers.
    virtual ClipboardPlainText ReadText(const Waiter& waiter, qint64 timeoutMs) = 0;
};

} // namespace qv

#include "platform/Clipboard.h"

namespace qv {

PendingPaste::PendingPaste(QObject* parent) : QObject(parent) {}

bool PendingPaste::Announce(Clipboard& clipboard, const QString& text) {
    text_ = text;
    pending_ = true;
    ++serial_;
    if (!clipboard.AnnounceText(*this)) {
        pending_ = false;
        return false;
    }
    return true;
}

QString PendingPaste::TakeText() {
    pending_ = false;
    return text_;
}

void PendingPaste::ReportRenderFailure() {
    pending_ = false;
    emit renderFailed(RenderFailureMessage());
}

void PendingPaste::Abandon(quint64 serial) {
    if (serial == serial_) {
        pending_ = false;
    }
}

QString PendingPaste::RenderFailureMessage() {
    return QStringLiteral("An error occured while copying data to the clipboard.");
}

} // namespace qv

#include "platform/memory/MemoryClipboard.h"

namespace qv {

bool MemoryClipboard::SetText(const QString& text) {
    ++setCalls_;
    if (busy_ > 0) {
        --busy_;
        return false;
    }
    if (paste_) {
        paste_->Abandon(serial_);
        paste_.clear();
    }
    text_ = text;
    return true;
}

bool MemoryClipboard::AnnounceText(PendingPaste& paste) {
    if (announceFails_) {
        return false;
    }
    if (paste_ && &paste != paste_.data()) {
        paste_->Abandon(serial_);
    }
    paste_ = &paste;
    serial_ = paste.serial();
    text_.clear();
    return true;
}

QString MemoryClipboard::RequestRender() {
    if (!paste_ || paste_->serial() != serial_) {
        return text_;
    }
    text_ = paste_->TakeText();
    paste_.clear();
    return text_;
}

void MemoryClipboard::RefuseRender() {
    if (paste_) {
        paste_->ReportRenderFailure();
        paste_.clear();
    }
}

void MemoryClipboard::TakeOver() {
    if (paste_) {
        paste_->Abandon(serial_);
        paste_.clear();
    }
    text_ = QStringLiteral("(another program)");
}

} // namespace qv

#pragma once

#include "platform/Clipboard.h"

namespace qv {

// The system clipboard through Qt (a QGuiApplication must exist). An announced text is a
// QMimeData that produces the text only when another program asks for it.
class QtClipboard final : public Clipboard {
public:
    bool SetText(const QString& text) override;
    bool AnnounceText(PendingPaste& paste) override;
    bool OwnerServesPastes() const override;
};

} // namespace qv

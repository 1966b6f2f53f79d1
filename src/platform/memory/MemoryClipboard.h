#pragma once

#include "platform/Clipboard.h"

#include <QPointer>

namespace qv {

// A clipboard whose other programs the test plays: they ask for the announced text, refuse it,
// or take the clipboard over.
class MemoryClipboard final : public Clipboard {
public:
    bool SetText(const QString& text) override;
    bool AnnounceText(PendingPaste& paste) override;

    bool OwnerServesPastes() const override { return serves_; }
    void SetOwnerServesPastes(bool serves) { serves_ = serves; }
    // The next `count` SetText calls find the clipboard busy.
    void SetBusyFor(int count) { busy_ = count; }
    // AnnounceText fails while set.
    void SetAnnounceFails(bool fails) { announceFails_ = fails; }

    // Another program pastes: the announced text is rendered now. Empty when nothing is
    // announced.
    QString RequestRender();
    // The render is asked for but the clipboard refuses the data.
    void RefuseRender();
    // Another program takes the clipboard before anyone pasted.
    void TakeOver();

    const QString& text() const { return text_; }
    int setTextCalls() const { return setCalls_; }
    bool hasAnnouncement() const { return !paste_.isNull(); }

private:
    QString text_;
    int busy_ = 0;
    int setCalls_ = 0;
    bool announceFails_ = false;
    bool serves_ = false;
    QPointer<PendingPaste> paste_;
    quint64 serial_ = 0;
};

} // namespace qv

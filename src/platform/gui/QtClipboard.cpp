#include "platform/gui/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

namespace qv {

namespace {

// Text produced on request. The clipboard owns it; when it goes away unread (another program
// took the clipboard), the paste no longer waits for it.
class DeferredText final : public QMimeData {
public:
    DeferredText(PendingPaste& paste) : paste_(&paste), serial_(paste.serial()) {}
    ~DeferredText() override {
        if (!rendered_ && paste_) {
            paste_->Abandon(serial_);
        }
    }
    DeferredText(const DeferredText&) = delete;
    DeferredText& operator=(const DeferredText&) = delete;

    QStringList formats() const override {
        return {QStringLiteral("text/plain"), QStringLiteral("text/plain;charset=utf-8")};
    }
    bool hasFormat(const QString& mimeType) const override { return formats().contains(mimeType); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (!hasFormat(mimeType)) {
            return {};
        }
        if (!rendered_) {
            rendered_ = true;
            text_ = paste_ && paste_->serial() == serial_ ? paste_->TakeText() : QString();
        }
        if (type.id() == QMetaType::QByteArray) {
            return text_.toUtf8();
        }
        return text_;
    }

private:
    QPointer<PendingPaste> paste_;
    quint64 serial_;
    mutable bool rendered_ = false;
    mutable QString text_;
};

QClipboard* SystemClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

bool QtClipboard::SetText(const QString& text) {
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setText(text);
    return true;
}

bool QtClipboard::OwnerServesPastes() const {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool QtClipboard::AnnounceText(PendingPaste& paste) {
    QClipboard* clipboard = SystemClipboard();
    if (clipboard == nullptr) {
        return false;
    }
    clipboard->setMimeData(new DeferredText(paste)); // the clipboard takes ownership
    return true;
}

} // namespace qv

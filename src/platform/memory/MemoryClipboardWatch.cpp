#include "platform/memory/MemoryClipboardWatch.h"

namespace qv {

void MemoryClipboardWatch::Offer(std::vector<std::pair<QString, QByteArray>> formats,
                                 std::optional<QString> plainText) {
    owned_ = true;
    announced_ = true;
    formats_ = std::move(formats);
    plainText_ = std::move(plainText);
}

void MemoryClipboardWatch::DropOwner() {
    owned_ = false;
    formats_.clear();
    plainText_.reset();
}

void MemoryClipboardWatch::SetAnswer(Answer answer, const QString& request) {
    if (request.isEmpty()) {
        answer_ = answer;
    } else {
        answers_[request] = answer;
    }
}

void MemoryClipboardWatch::Arm() {
    calls_.append(QStringLiteral("arm"));
    announced_ = false;
}

bool MemoryClipboardWatch::NewOwnerAnnounced() {
    return announced_;
}

ClipboardReadStatus MemoryClipboardWatch::Ask(const QString& request, const Waiter& waiter,
                                              qint64 timeoutMs) {
    calls_.append(request);
    if (!owned_) {
        return ClipboardReadStatus::NoOwner;
    }
    const auto own = answers_.find(request);
    switch (own != answers_.end() ? own->second : answer_) {
    case Answer::Normally:
        return ClipboardReadStatus::Ok;
    case Answer::Refuse:
        return ClipboardReadStatus::Refused;
    case Answer::Never:
        break;
    }
    waiter.WaitUntil([] { return false; }, timeoutMs);
    return ClipboardReadStatus::NoAnswer;
}

ClipboardFormats MemoryClipboardWatch::Formats(const Waiter& waiter, qint64 timeoutMs) {
    ClipboardFormats out;
    out.status = Ask(QStringLiteral("formats"), waiter, timeoutMs);
    if (out.status == ClipboardReadStatus::Ok) {
        for (const auto& format : formats_) {
            out.names.append(format.first);
        }
        if (plainText_) {
            out.names.append(QStringLiteral("text/plain"));
        }
    }
    return out;
}

ClipboardData MemoryClipboardWatch::Read(const QString& format, const Waiter& waiter,
                                         qint64 timeoutMs) {
    ClipboardData out;
    out.status = Ask(QStringLiteral("read ") + format, waiter, timeoutMs);
    if (out.status != ClipboardReadStatus::Ok) {
        return out;
    }
    for (const auto& offered : formats_) {
        if (offered.first == format) {
            out.bytes = offered.second;
            return out;
        }
    }
    out.status = ClipboardReadStatus::Refused;
    return out;
}

ClipboardPlainText MemoryClipboardWatch::ReadText(const Waiter& waiter, qint64 timeoutMs) {
    ClipboardPlainText out;
    out.status = Ask(QStringLiteral("read text"), waiter, timeoutMs);
    if (out.status == ClipboardReadStatus::Ok) {
        if (plainText_) {
            out.text = *plainText_;
        } else {
            out.status = ClipboardReadStatus::Refused;
        }
    }
    return out;
}

} // namespace qv

#pragma once

#include "platform/ClipboardWatch.h"

#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace qv {

// A clipboard whose owner the test plays: it takes the clipboard with some formats, answers,
// refuses, or never answers. Every call is recorded ("arm", "formats", "read text/html",
// "read text").
class MemoryClipboardWatch final : public ClipboardWatch {
public:
    enum class Answer { Normally, Refuse, Never };

    // --- the test's side
    // A program takes the clipboard now, offering `formats` (in this order) and, when given, a
    // plain text.
    void Offer(std::vector<std::pair<QString, QByteArray>> formats,
               std::optional<QString> plainText);
    // The owner goes away: nobody owns the clipboard.
    void DropOwner();
    // How the owner answers `request` ("formats", "read <format>", "read text"), or every request
    // without an answer of its own when `request` is empty.
    void SetAnswer(Answer answer, const QString& request = QString());

    const QStringList& calls() const { return calls_; }

    // --- ClipboardWatch
    void Arm() override;
    bool NewOwnerAnnounced() override;
    ClipboardFormats Formats(const Waiter& waiter, qint64 timeoutMs) override;
    ClipboardData Read(const QString& format, const Waiter& waiter, qint64 timeoutMs) override;
    ClipboardPlainText ReadText(const Waiter& waiter, qint64 timeoutMs) override;

private:
    // Records `request` and answers it: the owner's answer, after the time-out when it never
    // answers.
    ClipboardReadStatus Ask(const QString& request, const Waiter& waiter, qint64 timeoutMs);

    bool owned_ = false;
    bool announced_ = false;
    Answer answer_ = Answer::Normally;
    std::map<QString, Answer> answers_;
    std::vector<std::pair<QString, QByteArray>> formats_;
    std::optional<QString> plainText_;
    QStringList calls_;
};

} // namespace qv

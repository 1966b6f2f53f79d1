#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace qv {

// Cuts the byte stream a script writes to its standard output into messages: each ends with the
// byte 1C, leading bytes up to and including the blank (tabs, line breaks) are dropped, and a
// message that is then empty is no message. Trailing bytes stay ("DONE\n" is not "DONE").
class ScriptMessageSplitter {
public:
    // A message longer than this is not kept: it comes out as a piece marked oversized that holds
    // only its first bytes, and the rest up to its 1C is skipped.
    static constexpr qsizetype kDefaultLimit = qsizetype(64) << 20;
    static constexpr qsizetype kOversizedPrefix = 100;

    struct Piece {
        QByteArray bytes;
        bool oversized = false;
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    explicit ScriptMessageSplitter(qsizetype limit = kDefaultLimit) : limit_(limit) {}

    // Adds the next bytes of the stream and appends the messages they complete to `out`.
    void Feed(QByteArrayView bytes, QList<Piece>& out);

    // The stream has ended: an unfinished message is dropped, as the script never sent it.
    void Reset();

    // Bytes of the message under way.
    qsizetype Pending() const { return current_.size(); }
    // Its first `max` bytes.
    QByteArray Unfinished(qsizetype max) const { return current_.left(max); }

private:
    void Append(QByteArrayView bytes);
    void Finish(QList<Piece>& out);

    qsizetype limit_;
    QByteArray current_;
    bool oversized_ = false;
    // Only blanks so far: they are dropped as they come.
    bool leading_ = true;
    // Nothing of the stream seen yet: php copies the script file's byte-order mark to standard
    // output before the first statement runs, and that mark is not part of any message.
    bool streamStart_ = true;
    qsizetype bomSeen_ = 0;
};

} // namespace qv

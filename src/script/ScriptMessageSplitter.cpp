/*
 * Splits php's standard output into messages ended by the byte 1C. Feed first drops a UTF-8
 * byte-order mark at the very start of the stream, then hands each stretch between 1C bytes to
 * Append and calls Finish at each 1C. Append drops leading bytes up to 32 and caps the message
 * size. Finish emits the piece and resets the per-message state. current_, oversized_ and leading_
 * carry a message that is still open across Feed calls.
 */
#include "script/ScriptMessageSplitter.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr char kEnd = '\x1C';
constexpr unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

} // namespace

void ScriptMessageSplitter::Feed(QByteArrayView bytes, QList<Piece>& out) {
    while (streamStart_ && !bytes.isEmpty()) {
        // bomSeen_ counts the mark bytes matched so far, so a mark split over several Feed calls
        // is still recognised.
        if (static_cast<unsigned char>(bytes.front()) == kBom[bomSeen_]) {
            bytes = bytes.sliced(1);
            if (++bomSeen_ == 3) {
                streamStart_ = false;
            }
            continue;
        }
        // Not a mark after all: what looked like its start belongs to the first message.
        streamStart_ = false;
        // Example: a stream starting EF BB 41 matches two mark bytes, then 41 fails. EF BB go back
        // into the message, and 41 is handled by the split loop below.
        Append(QByteArrayView(reinterpret_cast<const char*>(kBom), bomSeen_));
    }
    while (!bytes.isEmpty()) {
        const void* found = std::memchr(bytes.data(), kEnd, size_t(bytes.size()));
        if (found == nullptr) {
            Append(bytes);
            return;
        }
        const qsizetype at = static_cast<const char*>(found) - bytes.data();
        Append(bytes.first(at));
        Finish(out);
        bytes = bytes.sliced(at + 1);
    }
}

void ScriptMessageSplitter::Reset() {
    current_.clear();
    oversized_ = false;
    leading_ = true;
}

void ScriptMessageSplitter::Append(QByteArrayView bytes) {
    if (leading_) {
        qsizetype skip = 0;
        while (skip < bytes.size() && static_cast<unsigned char>(bytes[skip]) <= 32) {
            ++skip;
        }
        bytes = bytes.sliced(skip);
        if (bytes.isEmpty()) {
            return;
        }
        leading_ = false;
    }
    if (oversized_) {
        return;
    }
    // Once a message passes the limit, it keeps only a prefix, and the rest up to its 1C is
    // ignored through oversized_.
    if (current_.size() + bytes.size() > limit_) {
        oversized_ = true;
        // Example: with 30 bytes held and a chunk that breaks the limit, room is 70, so the prefix
        // ends at exactly 100 bytes.
        const qsizetype room = std::max<qsizetype>(0, kOversizedPrefix - current_.size());
        current_.append(bytes.first(std::min(room, bytes.size())));
        // current_ may already hold up to the limit, so it is cut back to the prefix length, and
        // squeeze frees the large buffer.
        current_.truncate(kOversizedPrefix);
        current_.squeeze();
        return;
    }
    current_.append(bytes);
}

void ScriptMessageSplitter::Finish(QList<Piece>& out) {
    // A message of only blanks leaves current_ empty, so no piece comes out for it.
    if (!current_.isEmpty()) {
        out.append(Piece{std::move(current_), oversized_});
    }
    current_ = QByteArray();
    oversized_ = false;
    leading_ = true;
}

} // namespace qv

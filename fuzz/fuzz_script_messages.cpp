// The script's output stream cut into messages, and each message read into fields, numbers and
// lists. The first byte picks the chunk size the stream arrives in; the rest is the stream.
#include "script/ScriptFields.h"
#include "script/ScriptMessageSplitter.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr qsizetype kLimit = 4096;

QList<qv::ScriptMessageSplitter::Piece> Split(QByteArrayView stream, qsizetype chunk) {
    qv::ScriptMessageSplitter splitter(kLimit);
    QList<qv::ScriptMessageSplitter::Piece> pieces;
    for (qsizetype at = 0; at < stream.size(); at += chunk) {
        splitter.Feed(stream.sliced(at, std::min(chunk, stream.size() - at)), pieces);
    }
    return pieces;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const qsizetype chunk = qsizetype(data[0] % 17) + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QList<qv::ScriptMessageSplitter::Piece> pieces = Split(stream, chunk);
    // However the stream is cut into reads, the messages are the same.
    if (pieces != Split(stream, stream.size() + 1)) {
        std::abort();
    }
    for (const auto& piece : pieces) {
        if (piece.bytes.isEmpty() || static_cast<unsigned char>(piece.bytes.front()) <= 32 ||
            piece.bytes.contains('\x1C') ||
            piece.bytes.size() >
                (piece.oversized ? qv::ScriptMessageSplitter::kOversizedPrefix : kLimit)) {
            std::abort();
        }
        const QString text = QString::fromUtf8(piece.bytes);
        const qv::ScriptFields fields(text);
        if (fields.isEmpty() != text.isEmpty()) {
            std::abort(); // only an empty text (a lone byte-order mark) has no command
        }
        (void)fields.Command();
        for (qsizetype i = 1; i < fields.size(); ++i) {
            (void)fields.NumberOr(i, 0);
            (void)fields.List(i);
            if (const auto n = qv::ScriptFields::ParseNumber(fields.Text(i))) {
                if (QString::number(*n) != fields.Text(i) && !fields.Text(i).startsWith(u'+') &&
                    !fields.Text(i).startsWith(u"-0") && !fields.Text(i).startsWith(u'0')) {
                    std::abort();
                }
            }
        }
        try {
            (void)fields.Text(fields.size());
            std::abort(); // a missing field must fail the command
        } catch (const qv::ScriptCommandFailure&) {
        }
    }
    return 0;
}

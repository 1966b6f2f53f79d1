// The script's output stream cut into messages, and each message read into fields, numbers and
// lists. The first byte picks the chunk size the stream arrives in; the rest is the stream.
// The stream's lines are also taken as texts of any content (the separators, the message end and
// the escape byte included): written as the helper library writes them and as the program
// answers them, they come back exactly, and a message stays one message.
#include "core/ScriptTextEscape.h"
#include "script/ScriptFields.h"
#include "script/ScriptMessageSplitter.h"

#include <QString>
#include <algorithm>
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

using qv::ScriptTextEscape;

bool HoldsProtocolBytes(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() >= 0x1C && c.unicode() <= 0x1F; });
}

// A text escaped for where it stands: nothing in it can end the message or cut it there, it
// decodes to itself, and a text without the four bytes is left as it is.
QString Escaped(const QString& text, QStringView separators) {
    const QString wire = ScriptTextEscape::Encode(text, separators);
    const bool cuts = std::any_of(wire.cbegin(), wire.cend(),
                                  [&](QChar c) { return c == u'\x1C' || separators.contains(c); });
    if (cuts || ScriptTextEscape::Decode(wire) != text ||
        (!HoldsProtocolBytes(text) && wire != text)) {
        std::abort();
    }
    return wire;
}

// A field or list item as the helper library writes it: quoted when it begins with a quote, an
// empty last one as a pair of quotes.
QString Written(const QString& wire, bool last) {
    if (wire.isEmpty()) {
        return last ? QStringLiteral("\"\"") : QString();
    }
    return wire.startsWith(u'"') ? u'"' + wire + u'"' : wire;
}

// The texts as the script sends them, each as a field and all of them as a list field.
void CheckScriptMessage(const QStringList& texts) {
    QStringList items;
    QString message = QStringLiteral("SETROWDATA");
    for (qsizetype i = 0; i < texts.size(); ++i) {
        message += QChar(qv::ScriptFields::kFieldSeparator) +
                   Written(Escaped(texts[i], ScriptTextEscape::kField), false);
        items << Written(Escaped(texts[i], ScriptTextEscape::kItem), i == texts.size() - 1);
    }
    message += QChar(qv::ScriptFields::kFieldSeparator) +
               Written(items.join(qv::ScriptFields::kListSeparator), true);

    const QByteArray bytes = message.toUtf8();
    QList<qv::ScriptMessageSplitter::Piece> pieces;
    qv::ScriptMessageSplitter splitter;
    splitter.Feed(bytes + '\x1C', pieces);
    if (pieces.size() != 1 || pieces.front().bytes != bytes) {
        std::abort();
    }
    const qv::ScriptFields fields(QString::fromUtf8(pieces.front().bytes));
    if (fields.size() != texts.size() + 2 || fields.List(texts.size() + 1) != texts) {
        std::abort();
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (fields.Text(i + 1) != texts[i]) {
            std::abort();
        }
    }
}

// The texts as the program answers them: a cell alone, a flag and a text, a row's cells. Each
// answer is one message, and cut as the library cuts it gives the texts back.
void CheckAnswers(const QStringList& texts) {
    QStringList rowItems;
    for (const QString& text : texts) {
        (void)Escaped(text, ScriptTextEscape::kAlone);
        const QString pair = QStringLiteral("1") + QChar(qv::ScriptFields::kFieldSeparator) +
                             Escaped(text, ScriptTextEscape::kField);
        const QStringList parts = pair.split(qv::ScriptFields::kFieldSeparator);
        if (parts.size() != 2 || ScriptTextEscape::Decode(parts[1]) != text) {
            std::abort();
        }
        rowItems << Escaped(text, ScriptTextEscape::kItemAlone);
    }
    const QString row = rowItems.join(qv::ScriptFields::kListSeparator);
    // An empty answer is no cells at all; one empty cell cannot be told from it.
    if (row.isEmpty()) {
        return;
    }
    const QStringList cut = row.split(qv::ScriptFields::kListSeparator);
    if (row.contains(u'\x1C') || cut.size() != texts.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < cut.size(); ++i) {
        if (ScriptTextEscape::Decode(cut[i]) != texts[i]) {
            std::abort();
        }
    }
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
    const QStringList texts = QString::fromUtf8(stream).split(u'\n');
    CheckScriptMessage(texts);
    CheckAnswers(texts);
    return 0;
}

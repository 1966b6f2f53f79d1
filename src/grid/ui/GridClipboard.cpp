#include "grid/ui/GridClipboard.h"

#include "grid/SheetModel.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <memory>

namespace qv {

QByteArray EncodeClipboardComments(const QString& comments) {
    QByteArray bytes(reinterpret_cast<const char*>(comments.utf16()),
                     qsizetype(comments.size()) * qsizetype(sizeof(char16_t)));
    bytes.append(2, '\0');
    return bytes;
}

QString DecodeClipboardComments(const QByteArray& bytes) {
    const qsizetype units = bytes.size() / qsizetype(sizeof(char16_t));
    QString text(units, Qt::Uninitialized);
    std::memcpy(text.data(), bytes.constData(), size_t(units) * sizeof(char16_t));
    // The text ends at its terminating zero; anything after it is not ours.
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0) {
        text.truncate(end);
    }
    return text;
}

bool CopyToClipboard(const SheetModel& sheet) {
    const ClipboardText text = sheet.Copy();
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text.Plain);
    if (!text.Comments.isEmpty()) {
        mime->setData(QString::fromLatin1(kClipboardFormat),
                      EncodeClipboardComments(text.Comments));
    }
    const bool withComments = !text.Comments.isEmpty();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setMimeData(mime.release());
    if (withComments) {
        const QMimeData* placed = clipboard->mimeData();
        return placed && placed->hasFormat(QString::fromLatin1(kClipboardFormat));
    }
    return true;
}

PasteResult PasteFromClipboard(SheetModel& sheet) {
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime) {
        return {};
    }
    QString comments;
    if (mime->hasFormat(QString::fromLatin1(kClipboardFormat))) {
        comments = DecodeClipboardComments(mime->data(QString::fromLatin1(kClipboardFormat)));
    }
    return sheet.Paste(mime->text(), comments);
}

} // namespace qv

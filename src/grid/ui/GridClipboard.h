#pragma once

#include <QString>

namespace qv {

class SheetModel;
struct PasteResult;

// The name of the private clipboard format that carries cell comments beside the plain text.
inline constexpr char kClipboardFormat[] = "Quorvane";

// Puts the sheet's selection on the system clipboard: tab-separated text, and the comments in the
// private format when some copied cell has one. Answers false when the private format could not
// be set (the plain text is there all the same).
bool CopyToClipboard(const SheetModel& sheet);

// Pastes the system clipboard (plain text and, when present, the comments) into the sheet.
PasteResult PasteFromClipboard(SheetModel& sheet);

// The private format's bytes: zero-terminated UTF-16 in the machine's byte order.
QByteArray EncodeClipboardComments(const QString& comments);
QString DecodeClipboardComments(const QByteArray& bytes);

} // namespace qv

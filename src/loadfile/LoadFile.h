#pragma once

#include "loadfile/LoadDocument.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qv {

// A message for the user: its text and the caption of its box.
struct FileMessage {
    QString text;
    QString caption;
    friend bool operator==(const FileMessage&, const FileMessage&) = default;
};

class LineSink;

// The lines of a load file for the load, in section order.
void WriteLoadFile(const LoadDocument& load, LineSink& lines);
QStringList WriteLoadFile(const LoadDocument& load);

// The bytes of the load's file: UTF-8 with a byte-order mark and CR LF after every line, or the
// enciphered form of the same text.
QByteArray EncodeLoadFile(const LoadDocument& load, bool enciphered);

// Fills a freshly reset load from the lines of a load file. Nothing on success; otherwise the
// message to show ("Error reading Quorvane file. Is it the correct format?" when the first line
// is not "begindelays", the general open failure for a damaged file). On failure the load may be
// half filled: the caller starts a new load.
std::optional<FileMessage> ReadLoadFile(LoadDocument& load, const QStringList& lines);

// Reads forms recordings into a load (the forms playback reader plugs in here). Gets the file's
// bytes; answers a message on failure.
using FormsReader =
    std::function<std::optional<FileMessage>(LoadDocument& load, const QByteArray& bytes)>;

struct OpenOutcome {
    bool opened = false;
    // Shown to the user when set (also after a failed open, which leaves a new, empty load).
    std::optional<FileMessage> message;
};

// Opens the file at `path` into `load`: a missing file changes nothing; otherwise the load is
// reset for the file's kind and filled from it. A file that cannot be read or applied leaves a
// new, empty macro load. Asking whether to save the old load first is the caller's.
OpenOutcome OpenLoadFile(LoadDocument& load, const QString& path,
                         const FormsReader& readForms = {});

struct SaveOutcome {
    bool saved = false;
    QString path; // the name the file was written under
    std::optional<FileMessage> message;
};

// Writes a macro load to `path` (already chosen by the user): enciphered when the user chose the
// enciphered type or the protection forbids plain files, the name's extension adjusted to match.
// The write is atomic: a failure leaves any existing file as it was.
SaveOutcome SaveLoadFile(LoadDocument& load, const QString& path, bool encipheredChosen);

// Messages of the open and save operations.
FileMessage OpenFailedMessage();
FileMessage FileMissingMessage();
FileMessage UnsupportedFileMessage();
FileMessage SaveFailedMessage();

} // namespace qv

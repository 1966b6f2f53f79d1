#pragma once

#include "forms/DropLists.h"
#include "forms/FormsPrompts.h"
#include "loadfile/LoadDocument.h"

#include <QByteArrayView>
#include <QStringList>
#include <optional>

namespace qv {

class SheetModel;

// The text of a forms event file in `codePage` (0 the system code page, 65001 UTF-8); a
// byte-order mark at its start is skipped.
QString DecodeFormsFile(QByteArrayView bytes, int codePage);

// Fills a load freshly reset for forms playback from the lines of a recording (or of a playback
// file written before): the header and main sheets, the forms state, the drop lists and the
// options the recording carries. Warnings go to `prompts`; the header question too, when the
// recording does not say where its repeating section starts. Nothing on success; otherwise the
// message that ends the open (the caller then starts a new, empty load).
std::optional<FileMessage> ReadFormsRecording(LoadDocument& load, QStringList lines,
                                              FormsPrompts& prompts, const DropListFile& dropLists);

// The reader for OpenLoadFile: decodes the bytes in the code page of `charSet` (the character-set
// option in force before the open) and reads them.
FormsReader MakeFormsReader(const QString& charSet, FormsPrompts& prompts, DropListFile dropLists);

// Applies a "##WIDTHS=", "##TITLES=" or "##COMMENTS=" line to the columns that end at `lastCol`;
// any other line changes nothing.
void ApplyColumnDirective(SheetModel& sheet, int lastCol, const QString& line);

// Messages of the reader.
FileMessage NotProcessableMessage();
FileMessage UnansweredHeaderMessage();

} // namespace qv

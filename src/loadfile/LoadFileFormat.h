#pragma once

#include "loadfile/Scramble.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// What a file holds, told by its first line.
enum class LoadMode { Macro, FormsPlayback, Unsupported };

// "begindelays" marks a load file; "# Forms Event File", or "# Forms <version> Event File", a
// forms recording; anything else (an empty file too) is unsupported.
LoadMode DetectFileKind(const QStringList& lines);

// An enciphered load file: the lines, each followed by CR LF, enciphered with the file key pair
// and stored as UTF-8 after a byte-order mark.
QByteArray EncodeEncipheredFile(const QStringList& lines, ScrambleKeys fileKeys);
// Reads one back: the first three bytes are skipped, the rest decoded and deciphered.
QStringList DecodeEncipheredFile(QByteArrayView bytes, ScrambleKeys fileKeys);

// The name a load is saved under: a plain file ends in ".qvn" (".qvnx" loses its "x", any other
// name gets ".qvn"), an enciphered one in ".qvnx" (".qvn" gets an "x", any other ".qvnx").
QString LoadFileSaveName(const QString& name, bool enciphered);

// Whether a name is that of an enciphered load file (".qvnx", any case).
bool IsEncipheredFileName(const QString& name);

// Whether the script text is kept with the load: it begins with "<?php" in any case after
// leading white space.
bool IsScriptKept(const QString& script);

} // namespace qv

#pragma once

#include "core/AppPaths.h"
#include "loadfile/LoadDocument.h"

#include <QTextStream>

namespace qv {

class SecretStore;

// What a new load starts from on this machine: the user's default options (settings), the
// default command table (commands.dat in the program folder) and the cipher keys.
LoadDefaults ReadLoadDefaults(const AppPaths& paths, SecretStore& secrets);

// `quorvane --dump FILE`: prints the load as JSON. 0 on success; otherwise the open's message goes
// to `err` and the answer is 1.
int DumpFileCommand(const QString& path, const LoadDefaults& defaults, QTextStream& out,
                    QTextStream& err);

// `quorvane --convert IN OUT`: opens IN and saves it as OUT, enciphered when OUT ends in ".qvnx"
// (or the load forbids plain files). 0 on success, 1 when IN cannot be opened, 2 when OUT cannot
// be written; the reason goes to `err`.
int ConvertFileCommand(const QString& in, const QString& out, const LoadDefaults& defaults,
                       QTextStream& report, QTextStream& err);

} // namespace qv

#pragma once

#include "core/AppPaths.h"
#include "forms/DropLists.h"
#include "forms/FormsPrompts.h"
#include "loadfile/LoadDocument.h"

#include <QTextStream>

namespace qv {

class SecretStore;
struct CommandLineRec;

// What the file commands need for forms recordings: the answer to the header question (from
// --first, --last and --click-field) and where the drop lists live.
struct FormsCommandOptions {
    std::optional<RepeatingSection> section;
    DropListFile dropLists;
};

FormsCommandOptions FormsOptionsFromCommandLine(const CommandLineRec& commandLine,
                                                const AppPaths& paths);

// What a new load starts from on this machine: the user's default options (settings), the
// default command table (commands.dat in the program folder) and the cipher keys.
LoadDefaults ReadLoadDefaults(const AppPaths& paths, SecretStore& secrets);

// Opens a file for a command: a load file, or a forms recording answered from `forms`. False
// when it cannot be opened; the reason went to `err`.
bool OpenFileForCommand(LoadDocument& load, const QString& path, const FormsCommandOptions& forms,
                        QTextStream& err);

// `quorvane --dump FILE`: prints the load as JSON. 0 on success; otherwise the open's message goes
// to `err` and the answer is 1. Warnings of a forms recording go to `err` too.
int DumpFileCommand(const QString& path, const LoadDefaults& defaults, QTextStream& out,
                    QTextStream& err, const FormsCommandOptions& forms = {});

// `quorvane --convert IN OUT`: opens IN and saves it as OUT, enciphered when OUT ends in ".qvnx"
// (or the load forbids plain files); a forms recording is saved as a forms playback file (".frp"
// appended when missing). 0 on success, 1 when IN cannot be opened, 2 when OUT cannot be
// written; the reason goes to `err`.
int ConvertFileCommand(const QString& in, const QString& out, const LoadDefaults& defaults,
                       QTextStream& report, QTextStream& err,
                       const FormsCommandOptions& forms = {});

} // namespace qv

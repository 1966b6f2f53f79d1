#pragma once

#include <QSettings>
#include <QString>
#include <vector>

namespace qv {

// Which programs Excel Import takes cells from, and how long it waits for them: the user's
// settings group "SpreadsheetImport".
struct SpreadsheetImportSettings {
    // A spreadsheet program, known by the class of its top-level windows.
    struct Program {
        // The window class (WM_CLASS's class part on X11), compared without regard to case.
        QString windowClass;
        // The program's own keys, in the keystroke notation.
        QString selectAllKeys = QStringLiteral("^a");
        QString copyKeys = QStringLiteral("^c");
        // A clipboard format the program offers only when it copied cells, so that the text of
        // an open cell editor or an input box is not taken for them; empty: any text counts.
        QString cellsFormat;

        friend bool operator==(const Program&, const Program&) = default;
    };

    std::vector<Program> programs = DefaultPrograms();
    // How long the program may take to accept the focus, and then to put its copy on the
    // clipboard.
    int copyTimeoutMs = 30000;
    // How long the clipboard's owner may take to answer a request, or to send the next part of a
    // large transfer. Owners render a copy whole before they answer: Gnumeric takes seconds for
    // 100,000 rows.
    int transferTimeoutMs = 60000;

    // LibreOffice Calc and Gnumeric.
    static std::vector<Program> DefaultPrograms();

    // Missing values take their defaults; a list that is present replaces the default programs.
    static SpreadsheetImportSettings Read(QSettings& settings);
    void Write(QSettings& settings) const;

    friend bool operator==(const SpreadsheetImportSettings&,
                           const SpreadsheetImportSettings&) = default;
};

} // namespace qv

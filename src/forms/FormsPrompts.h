#pragma once

#include "loadfile/LoadFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The question a recording without "##FIRSTVALUE="/"##LASTVALUE=" raises: which fields start and
// end the repeating section, which clicked fields are editable check or radio boxes.
struct HeaderQuestion {
    struct Entry {
        QString text;         // title - "first value"
        int valueCount = 1;   // values the line carries
        int lastPosition = 0; // position of its last value, counted over the recording from 1
    };
    QList<Entry> entries;    // the value lines before the section is chosen, in order
    QStringList clickFields; // item.block.form of plain clicks that may be editable
    // "item.block.form=n": a plain click after n values.
    QStringList clickPositions;
};

// The answer: the values that start and end the first record, and the editable click fields.
struct RepeatingSection {
    int firstValue = 0;
    int lastValue = 0;
    QStringList clickFields;
    friend bool operator==(const RepeatingSection&, const RepeatingSection&) = default;
};

// The answer a choice of entries gives (the header dialog's choice): the positions of the chosen
// lines, moved on by the editable clicks before them.
RepeatingSection ResolveHeaderChoice(const HeaderQuestion& question, int firstEntry, int lastEntry,
                                     const QStringList& editableClicks);

// How the forms reader and writer talk to the user: the GUI answers with its dialogs and message
// boxes, the command line from its options, tests from a script.
class FormsPrompts {
public:
    virtual ~FormsPrompts() = default;
    // Nothing when there is no answer (the read then fails).
    virtual std::optional<RepeatingSection>
    ChooseRepeatingSection(const HeaderQuestion& question) = 0;
    // A warning or error that does not stop the operation.
    virtual void Show(const FileMessage& message) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Confirm(const FileMessage& question) = 0;
};

} // namespace qv

#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace qv {

// A step of the window numbering inside the record template: at line `line` of the template the
// window number grows by `step` in every later copy.
struct WindowChangeRec {
    int line = 0;
    int step = 0;
    friend bool operator==(const WindowChangeRec&, const WindowChangeRec&) = default;
};

// What a forms playback load keeps of its recording besides the sheets: the pieces the playback
// writer puts the sheets' values into, and the drop-list data. Lives from one new load to the
// next; a value type without behaviour, so the load document can hold it.
struct FormsState {
    QStringList HeaderLines;     // lines before the repeating section (no directives)
    QStringList RecordLines;     // the first record's lines, the template of every row
    int RecordValueEnd = 0;      // index in RecordLines of the first record's last value line
    QStringList ClosingCommands; // lines after the last value, before the exit
    QStringList ExitLines;       // from the first exit marker to the end
    QStringList FixedBlocks;     // blocks whose record numbers are never rewritten
    QList<WindowChangeRec> WindowChanges;
    QList<int> WindowDecreases; // template lines where a window number falls back
    QStringList ClickFields;    // item.block.form of clicks that are editable values
    int FirstValue = -1;        // first value of the repeating section, counted from 1
    int LastValue = -1;         // last value of its first record
    // "Hdr<col>" / "Main<col>" -> form:block.item of the clicked value that filled the column.
    QMap<QString, QString> ColumnFields;
    // Sorted, no repeats (letter case ignored): "form:block.item=value".
    QStringList DropListEntries;

    friend bool operator==(const FormsState&, const FormsState&) = default;
};

} // namespace qv

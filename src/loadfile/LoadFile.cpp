#include "loadfile/LoadFile.h"

#include "core/CellEscapes.h"
#include "core/TextFile.h"
#include "core/TextHelpers.h"
#include "grid/ValidationRulesText.h"
#include "loadfile/LoadFileOptions.h"
#include "loadfile/SheetLines.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace qv {

FileMessage OpenFailedMessage() {
    return {u"Failed to open the file or an error occurred during file processing."_s,
            u"Quorvane Error"_s};
}
FileMessage FileMissingMessage() {
    return {u"The requested file does not exist."_s, u"Quorvane"_s};
}
FileMessage UnsupportedFileMessage() {
    return {u"Quorvane is unable to open this file.\nPlease ensure the file is supported by this "
            u"version of Quorvane."_s,
            u"Quorvane"_s};
}
FileMessage SaveFailedMessage() {
    return {u"Failed to save the file."_s, u"Quorvane Error"_s};
}

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

// Walks the lines of a file. `find` moves past the next line equal to a marker; `block` takes
// the lines up to the next end marker and moves past it. Either fails when the marker is missing.
class LineCursor {
public:
    explicit LineCursor(const QStringList& lines) : lines_(lines) {}

    bool find(QStringView marker) {
        while (pos_ < lines_.size()) {
            if (lines_[pos_++] == marker) {
                return true;
            }
        }
        return false;
    }

    struct Range {
        qsizetype begin;
        qsizetype end;
    };
    std::optional<Range> block(QStringView endMarker) {
        const qsizetype begin = pos_;
        while (pos_ < lines_.size()) {
            if (lines_[pos_] == endMarker) {
                return Range{begin, pos_++};
            }
            ++pos_;
        }
        return std::nullopt;
    }

    bool atEnd() const { return pos_ >= lines_.size(); }
    const QString& current() const { return lines_[pos_]; }
    void advance(qsizetype n = 1) { pos_ += n; }
    const QString& at(qsizetype i) const { return lines_[i]; }

private:
    const QStringList& lines_;
    qsizetype pos_ = 0;
};

void AppendSheetHeaderLines(const SheetModel& sheet, LineSink& lines) {
    lines << WriteTitlesLine(sheet) << WriteBrowserFieldLine(sheet) << ValidationRulesText(sheet);
}

void AppendSheetSection(const SheetModel& sheet, const QString& begin, const QString& end,
                        LineSink& lines) {
    lines << begin;
    AppendSheetHeaderLines(sheet, lines);
    lines << u"begindata"_s;
    WriteDataLines(sheet, lines);
    lines << u"enddata"_s;
    WriteFormatLines(sheet, lines);
    lines << end;
}

// The header or footer sheet's section, from its begin marker to its end marker.
bool ReadSheetSection(LineCursor& cursor, SheetModel& sheet, QStringView begin, QStringView end) {
    if (!cursor.find(begin)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (cursor.atEnd()) {
            return false;
        }
        const QString& line = cursor.current();
        if (i == 0 && !line.isEmpty()) {
            ApplyTitlesLine(sheet, line);
        } else if (i == 1 && !ApplyBrowserFieldLine(sheet, line)) {
            return false;
        } else if (i == 2) {
            ApplyValidationRulesText(sheet, line);
        }
        cursor.advance();
    }
    const auto section = cursor.block(end);
    if (!section) {
        return false;
    }
    for (qsizetype i = section->begin; i < section->end; ++i) {
        const QString& line = cursor.at(i);
        if (line == u"begindata") {
            int row = 1;
            for (++i; i < section->end && cursor.at(i) != u"enddata"; ++i, ++row) {
                const QStringList cells = SplitDelimited(cursor.at(i), u"\t");
                for (int c = 0; c < cells.size(); ++c) {
                    sheet.SetCells(c + 1, row, UnescapeCellText(cells[c]));
                }
            }
            if (i >= section->end) {
                return false; // "enddata" missing inside the section
            }
        } else if (!ApplyFormatLine(sheet, line)) {
            return false;
        }
    }
    return true;
}

} // namespace

void WriteLoadFile(const LoadDocument& load, LineSink& lines) {
    lines << u"begindelays"_s << load.delays.WriteLines(load.locale()) << u"enddelays"_s;

    lines << u"beginheader"_s;
    AppendSheetHeaderLines(load.main(), lines);
    lines << u"endheader"_s;

    lines << u"beginother"_s << u"Window="_s + load.targetWindow
          << u"Description="_s + EscapeLineBreaks(load.notes)
          << u"CommandGroup="_s + load.commandGroup << u"endother"_s;

    lines << u"begindata"_s;
    WriteDataLines(load.main(), lines);
    lines << u"enddata"_s;

    lines << u"beginoptions"_s
          << WriteOptionLines(load.options, load.runLoad, load.protection, load.keys().protection)
          << u"endoptions"_s;

    lines << u"beginformat"_s << u"FontName="_s + load.options.fontName
          << u"FontSize="_s + load.options.fontSize;
    WriteFormatLines(load.main(), lines);
    lines << u"endformat"_s;

    lines << u"begincommands"_s << load.commands.toLines() << u"endcommands"_s;

    AppendSheetSection(load.header(), u"beginhdrgrid"_s, u"endhdrgrid"_s, lines);
    AppendSheetSection(load.footer(), u"beginftrgrid"_s, u"endftrgrid"_s, lines);

    if (IsScriptKept(load.script)) {
        lines << u"beginscript"_s << SplitTextLines(load.script) << u"endscript"_s;
    }
}

QStringList WriteLoadFile(const LoadDocument& load) {
    StringListSink sink;
    sink.lines.reserve(load.main().LastRow() + load.header().LastRow() + load.footer().LastRow() +
                       128);
    WriteLoadFile(load, sink);
    return sink.lines;
}

QByteArray EncodeLoadFile(const LoadDocument& load, bool enciphered) {
    const qsizetype expected = qsizetype(load.main().LastRow()) * (load.main().LastCol() * 12 + 2);
    Utf8Sink sink(kByteOrderMark, expected + 65536);
    WriteLoadFile(load, sink);
    QByteArray bytes = sink.take();
    if (!enciphered) {
        return bytes;
    }
    return kByteOrderMark.toByteArray() +
           EncipherUtf8(QByteArrayView(bytes).sliced(3), load.keys().file);
}

namespace {

// EncodeLoadFile's bytes written to `file` while they are made, a chunk at a time.
bool WriteLoadFileTo(const LoadDocument& load, bool enciphered, QIODevice& file) {
    const auto write = [&file](QByteArrayView bytes) {
        return file.write(bytes.data(), bytes.size()) == bytes.size();
    };
    if (!enciphered) {
        Utf8Sink sink(kByteOrderMark, write);
        WriteLoadFile(load, sink);
        return sink.finish();
    }
    if (!write(kByteOrderMark)) {
        return false;
    }
    const ScrambleKeys keys = load.keys().file;
    qsizetype position = 0; // the cipher runs on across the chunks
    Utf8Sink sink({}, [&](QByteArrayView chunk) {
        const bool written = write(EncipherUtf8(chunk, keys, position));
        position += chunk.size();
        return written;
    });
    WriteLoadFile(load, sink);
    return sink.finish();
}

} // namespace

std::optional<FileMessage> ReadLoadFile(LoadDocument& load, const QStringList& lines) {
    if (lines.isEmpty() || lines.first() != u"begindelays") {
        return FileMessage{u"Error reading Quorvane file. Is it the correct format?"_s,
                           u"Quorvane Error"_s};
    }
    LineCursor cursor(lines);
    cursor.advance();

    const auto delays = cursor.block(u"enddelays");
    if (!delays) {
        return OpenFailedMessage();
    }
    for (qsizetype i = delays->begin; i < delays->end; ++i) {
        if (!load.delays.ReadLine(cursor.at(i), load.locale())) {
            return OpenFailedMessage();
        }
    }

    SheetModel& main = load.main();
    if (!cursor.find(u"beginheader") || cursor.atEnd()) {
        return OpenFailedMessage();
    }
    if (cursor.current() != u"endheader") {
        if (!cursor.current().isEmpty()) {
            ApplyTitlesLine(main, cursor.current());
        }
        cursor.advance();
        if (cursor.atEnd()) {
            return OpenFailedMessage();
        }
        if (cursor.current() != u"endheader") {
            if (!ApplyBrowserFieldLine(main, cursor.current())) {
                return OpenFailedMessage();
            }
            cursor.advance();
            if (cursor.atEnd()) {
                return OpenFailedMessage();
            }
            ApplyValidationRulesText(main, cursor.current());
            cursor.advance();
        }
    }

    if (!cursor.find(u"beginother")) {
        return OpenFailedMessage();
    }
    const auto other = cursor.block(u"endother");
    if (!other) {
        return OpenFailedMessage();
    }
    QString group;
    for (qsizetype i = other->begin; i < other->end; ++i) {
        const QString& line = cursor.at(i);
        if (line.startsWith(u"Window=")) {
            load.targetWindow = line.mid(7);
        } else if (line.startsWith(u"Description=")) {
            load.notes = UnescapeLineBreaks(line.mid(12));
        } else if (line.startsWith(u"CommandGroup=")) {
            group = line.mid(13);
        }
    }

    if (!cursor.find(u"begindata")) {
        return OpenFailedMessage();
    }
    const auto data = cursor.block(u"enddata");
    if (!data) {
        return OpenFailedMessage();
    }
    const qsizetype dataLines = data->end - data->begin;
    if (dataLines > 0) {
        if (dataLines + 1 + main.BlankRows() > SheetModel::kMaxRowCount) {
            return OpenFailedMessage();
        }
        main.SetRowCount(int(dataLines) + 1 + main.BlankRows());
    }

    if (!cursor.atEnd()) {
        if (!cursor.find(u"beginoptions")) {
            return OpenFailedMessage();
        }
        const auto options = cursor.block(u"endoptions");
        if (!options) {
            return OpenFailedMessage();
        }
        for (qsizetype i = options->begin; i < options->end; ++i) {
            if (!ReadOptionLine(cursor.at(i), load.options, load.runLoad, load.protection,
                                load.keys().protection)) {
                return OpenFailedMessage();
            }
        }
        // The sheets open the date box by the load's own choice.
        for (int s = 0; s < 3; ++s) {
            load.sheet(s).UseDatePicker = load.options.datePicker;
        }
        if (!cursor.find(u"beginformat")) {
            return OpenFailedMessage();
        }
        const auto format = cursor.block(u"endformat");
        if (!format) {
            return OpenFailedMessage();
        }
        for (qsizetype i = format->begin; i < format->end; ++i) {
            const QString& line = cursor.at(i);
            if (line.startsWith(u"FontName=")) {
                load.options.fontName = line.mid(9);
            } else if (line.startsWith(u"FontSize=")) {
                load.options.fontSize = line.mid(9);
            } else if (!ApplyFormatLine(main, line)) {
                return OpenFailedMessage();
            }
        }

        if (!cursor.atEnd()) {
            if (!cursor.find(u"begincommands")) {
                return OpenFailedMessage();
            }
            const auto commands = cursor.block(u"endcommands");
            if (!commands) {
                return OpenFailedMessage();
            }
            load.commands = CommandTable::fromLines(
                lines.mid(commands->begin, commands->end - commands->begin));
            load.commandGroup = load.commands.groupNames().contains(group) ? group : QString();

            if (!cursor.atEnd()) {
                if (!ReadSheetSection(cursor, load.header(), u"beginhdrgrid", u"endhdrgrid") ||
                    !ReadSheetSection(cursor, load.footer(), u"beginftrgrid", u"endftrgrid")) {
                    return OpenFailedMessage();
                }
                if (!cursor.atEnd()) {
                    if (!cursor.find(u"beginscript")) {
                        return OpenFailedMessage();
                    }
                    const auto script = cursor.block(u"endscript");
                    if (!script) {
                        return OpenFailedMessage();
                    }
                    load.script = lines.mid(script->begin, script->end - script->begin).join(u'\n');
                }
            }
        }
    }

    // One delay row per command of the load, whether the file brought its own commands or not.
    load.delays.SyncCommandDelays(load.commands.commandNames());
    if (dataLines > 0) {
        main.ImportDelimitedFile(lines.mid(data->begin, dataLines), u"\t", 1, true);
    }
    return std::nullopt;
}

OpenOutcome OpenLoadFile(LoadDocument& load, const QString& path, const FormsReader& readForms) {
    if (!QFileInfo::exists(path)) {
        return {false, FileMissingMessage()};
    }
    const auto fail = [&](FileMessage message) {
        load.NewLoad(LoadMode::Macro);
        return OpenOutcome{false, std::move(message)};
    };

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(OpenFailedMessage());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return fail(OpenFailedMessage());
    }

    const QString upper = UpperText(path);
    const bool enciphered = upper.endsWith(u".QVNX");
    // The kind comes from the first line whatever the name says: an empty or foreign ".frp" is
    // not a recording. Its first line is plain ASCII in every encoding a recording may have.
    const QStringList lines = enciphered ? DecodeEncipheredFile(bytes, load.keys().file)
                                         : SplitTextLines(DecodeTextFile(bytes));
    LoadMode mode = DetectFileKind(lines);
    if (mode == LoadMode::FormsPlayback && !readForms) {
        mode = LoadMode::Unsupported;
    }

    load.NewLoad(mode == LoadMode::FormsPlayback ? LoadMode::FormsPlayback : LoadMode::Macro);
    load.currentFile = QFileInfo(path).absoluteFilePath();
    load.enciphered = enciphered;

    std::optional<FileMessage> failure;
    switch (mode) {
    case LoadMode::Macro:
        failure = ReadLoadFile(load, lines);
        break;
    case LoadMode::FormsPlayback:
        failure = readForms(load, bytes);
        break;
    case LoadMode::Unsupported:
        return fail(UnsupportedFileMessage());
    }
    if (failure) {
        return fail(*failure);
    }
    load.modified = false;
    return {true, std::nullopt};
}

SaveOutcome SaveLoadFile(LoadDocument& load, const QString& path, bool encipheredChosen) {
    const bool enciphered =
        encipheredChosen || !load.protection.allows(ProtectionRec::UnencryptedFiles);
    const QString name = LoadFileSaveName(path, enciphered);
    // The bytes go to a temporary file that replaces the old one only once it is whole.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return {false, name, SaveFailedMessage()};
    }
    if (!WriteLoadFileTo(load, enciphered, file)) {
        file.cancelWriting();
        return {false, name, SaveFailedMessage()};
    }
    if (!file.commit()) {
        return {false, name, SaveFailedMessage()};
    }
    load.enciphered = enciphered;
    load.currentFile = QFileInfo(name).absoluteFilePath();
    load.modified = false;
    return {true, name, std::nullopt};
}

} // namespace qv

// The forms recording reader on arbitrary bytes, with the header question answered from the
// input. A recording that reads is written as a playback file; that file must write the same
// lines again (but for the time of the edit) and read back as the same sheets.
#include "core/CellEscapes.h"
#include "core/TextFile.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class FuzzPrompts : public qv::FormsPrompts {
public:
    explicit FuzzPrompts(uint8_t choice) : choice_(choice) {}
    std::optional<qv::RepeatingSection>
    ChooseRepeatingSection(const qv::HeaderQuestion& question) override {
        const int n = int(question.entries.size());
        const int first = n ? (choice_ & 0x0F) % n : 0;
        const int last = n ? std::min(n - 1, first + (choice_ >> 4)) : 0;
        QStringList clicks;
        if (!question.clickFields.isEmpty() && (choice_ & 1)) {
            clicks << question.clickFields.first();
        }
        return qv::ResolveHeaderChoice(question, first, last, clicks);
    }
    void Show(const qv::FileMessage&) override {}
    bool Confirm(const qv::FileMessage&) override { return true; }

private:
    uint8_t choice_;
};

// What a read puts into a sheet: the extent, titles, cells, comments and row heights.
QStringList SheetContent(const qv::SheetModel& sheet) {
    QStringList content{QString::number(sheet.LastRow()) + u'x' + QString::number(sheet.LastCol())};
    for (int r = 0; r <= sheet.LastRow(); ++r) {
        content << QString::number(sheet.RowHeights(r));
        for (int c = 1; c <= sheet.LastCol(); ++c) {
            content << sheet.GetCells(c, r) << qv::EscapeLineBreaks(sheet.GetComment(c, r));
        }
    }
    return content;
}

// Shows the lines with their control characters visible.
QByteArray Visible(const QStringList& lines) {
    QString text = lines.join(u'\n');
    for (QChar& c : text) {
        if (c.unicode() < 0x20 && c != u'\n') {
            c = QChar(0x2400 + c.unicode());
        }
    }
    return text.toUtf8();
}

[[noreturn]] void Finding(const char* what, const QStringList& lines,
                          const QStringList& other = {}) {
    std::fprintf(stderr, "%s\n--- written ---\n%s\n", what, Visible(lines).constData());
    if (!other.isEmpty()) {
        std::fprintf(stderr, "--- written again ---\n%s\n", Visible(other).constData());
    }
    std::abort();
}

qv::LoadDefaults Defaults() {
    qv::LoadDefaults d;
    d.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The options dialog always has a font; the written "##FONTSIZE=" must read back.
    d.options.fontName = QStringLiteral("Sans Serif");
    d.options.fontSize = QStringLiteral("9");
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_forms_recording";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const qv::LoadDefaults defaults = Defaults();
    if (size == 0) {
        return 0;
    }

    FuzzPrompts prompts(data[0]);
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QStringList lines = qv::SplitTextLines(qv::DecodeFormsFile(bytes, 65001));
    // Most inputs would stop at the first line; give the reader a recording's opening instead.
    if (lines.isEmpty() || lines.first() != u"# Forms Event File") {
        lines.prepend(QStringLiteral("# Forms Event File"));
    }
    qv::LoadDocument load(defaults);
    load.NewLoad(qv::LoadMode::FormsPlayback);
    if (qv::ReadFormsRecording(load, lines, prompts, {})) {
        return 0;
    }
    qv::PlaybackWriteContext context;
    context.automaticRun = true;
    const qv::PlaybackText written = qv::WriteFormsPlayback(load, prompts, context);
    if (written.malformed) {
        return 0;
    }
    // The first write makes the load a playback file: lists of values are padded, a click
    // field's text becomes "Click", values of later records that the template puts into other
    // kinds of lines take their form. From there on nothing may change: the file reads back as
    // the same sheets, and those write the same file.
    qv::LoadDocument again(defaults);
    again.NewLoad(qv::LoadMode::FormsPlayback);
    if (qv::ReadFormsRecording(again, written.lines, prompts, {})) {
        Finding("the written file does not open", written.lines);
    }
    qv::PlaybackText rewritten = qv::WriteFormsPlayback(again, prompts, context);
    if (rewritten.malformed || rewritten.lines.size() != written.lines.size()) {
        Finding("the written file writes differently", written.lines, rewritten.lines);
    }
    rewritten.lines[2] = written.lines[2]; // the time of the edit
    if (rewritten.lines != written.lines) {
        Finding("the written file writes differently", written.lines, rewritten.lines);
    }
    qv::LoadDocument third(defaults);
    third.NewLoad(qv::LoadMode::FormsPlayback);
    if (qv::ReadFormsRecording(third, rewritten.lines, prompts, {})) {
        Finding("the file written again does not open", rewritten.lines);
    }
    for (int s = 0; s < 2; ++s) {
        if (SheetContent(third.sheet(s)) != SheetContent(again.sheet(s))) {
            Finding(s == 0 ? "the header sheet read back differs"
                           : "the main sheet read back differs",
                    rewritten.lines);
        }
    }
    return 0;
}

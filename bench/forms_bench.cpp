// Reading a forms recording of 20,000 records x 15 values into the sheets and writing the
// playback file back, each beside the floor measured in the same run: splitting the same file
// into lines and the lines into words.
#include "BenchTiming.h"
#include "core/TextFile.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>
#include <memory>

using qv::bench::BestMs;
using qv::bench::Report;

namespace {

constexpr int kRecords = 20'000;
constexpr int kValues = 15;

// Answers nothing and shows nothing: the recording carries its directives.
class SilentPrompts : public qv::FormsPrompts {
public:
    std::optional<qv::RepeatingSection> ChooseRepeatingSection(const qv::HeaderQuestion&) override {
        return std::nullopt;
    }
    void Show(const qv::FileMessage&) override {}
    bool Confirm(const qv::FileMessage&) override { return true; }
};

QByteArray Recording() {
    QByteArray text = "# Forms 6.0 Event File\r\n"
                      "WINDOW FNDSCSGN NAVIGATOR ACTIVATE 1\r\n"
                      "##FIRSTVALUE=2\r\n##LASTVALUE=16\r\n"
                      "WINDOW POXPOEPO PO_HEADERS ACTIVATE 2\r\n"
                      "VALUE POXPOEPO PO_HEADERS SEGMENT1 1 \"4471\"\r\n"
                      "WINDOW POXPOEPO PO_LINES ACTIVATE 3\r\n";
    text.reserve(kRecords * kValues * 60);
    for (int r = 1; r <= kRecords; ++r) {
        for (int v = 1; v <= kValues; ++v) {
            text += "VALUE POXPOEPO PO_LINES FIELD_" + QByteArray::number(v) + ' ' +
                    QByteArray::number(r) + " \"value " + QByteArray::number(r * 31 + v) + "\"\r\n";
            if (v % 5 == 0) {
                text += "KEY Next_item\r\n";
            }
        }
        text += "KEY Next_record\r\n";
    }
    text += "KEY Commit\r\nMENU MAGIC MAGIC QUIT\r\n";
    return text;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray bytes = Recording();
    qv::LoadDefaults defaults;
    defaults.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    SilentPrompts prompts;
    const qv::DropListFile noDropLists;

    qsizetype words = 0;
    const double floorMs = BestMs([&] {
        const QStringList lines = qv::SplitTextLines(qv::DecodeFormsFile(bytes, 65001));
        words = 0;
        for (const QString& line : lines) {
            words += line.split(u' ').size();
        }
    });

    std::unique_ptr<qv::LoadDocument> load;
    const double readMs = BestMs([&] {
        load = std::make_unique<qv::LoadDocument>(defaults);
        load->NewLoad(qv::LoadMode::FormsPlayback);
        const auto failure = qv::ReadFormsRecording(
            *load, qv::SplitTextLines(qv::DecodeFormsFile(bytes, 65001)), prompts, noDropLists);
        if (failure) {
            std::printf("read failed: %s\n", qPrintable(failure->text));
        }
    });
    if (load->main().LastRow() != kRecords || load->main().LastCol() != kValues) {
        std::printf("unexpected sheet %d x %d\n", load->main().LastRow(), load->main().LastCol());
        return 1;
    }

    QByteArray written;
    qv::PlaybackWriteContext context;
    context.automaticRun = true;
    const double writeMs = BestMs([&] {
        const qv::PlaybackText text = qv::WriteFormsPlayback(*load, prompts, context);
        QString joined;
        joined.reserve(bytes.size() * 11 / 10);
        for (const QString& line : text.lines) {
            joined += line;
            joined += u"\r\n";
        }
        written = joined.toUtf8();
    });

    std::printf("forms recording: %d records x %d values, %lld lines, %lld words, %.1f MB\n",
                kRecords, kValues, qlonglong(load->forms.RecordLines.size()) * kRecords,
                qlonglong(words), double(bytes.size()) / 1e6);
    Report("read recording into sheets", readMs, "split into lines and words", floorMs);
    Report("write playback file (UTF-8 bytes)", writeMs, "split into lines and words", floorMs);
    std::printf("written %.1f MB\n", double(written.size()) / 1e6);
    return 0;
}

// The forms recording reader on arbitrary bytes, with the header question answered from the
// input. A recording that reads is written as a playback file, and that file is read again.
#include "core/TextFile.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"

#include <QCoreApplication>
#include <cstdint>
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

qv::LoadDefaults Defaults() {
    qv::LoadDefaults d;
    d.locale = QLocale(QLocale::English, QLocale::UnitedStates);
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
    qv::LoadDocument again(defaults);
    again.NewLoad(qv::LoadMode::FormsPlayback);
    (void)qv::ReadFormsRecording(again, written.lines, prompts, {});
    return 0;
}

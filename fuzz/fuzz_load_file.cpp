// The load file reader on arbitrary bytes, plain and enciphered. A file that reads must also
// survive a round trip: written, read again and written once more, it gives the same bytes.
#include "core/TextFile.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>

namespace {

qv::LoadDefaults Defaults() {
    qv::LoadDefaults d;
    d.commands = qv::CommandTable::fromLines(
        {QStringLiteral("Command\tForms\tDescription"), QStringLiteral("*SAVE\t^s\tsave")});
    d.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return d;
}

void CheckRoundTrip(const QStringList& lines) {
    static const qv::LoadDefaults defaults = Defaults();
    qv::LoadDocument load(defaults);
    if (qv::ReadLoadFile(load, lines)) {
        return;
    }
    const QByteArray first = qv::EncodeLoadFile(load, false);
    qv::LoadDocument again(defaults);
    if (qv::ReadLoadFile(again, qv::SplitTextLines(qv::DecodeTextFile(first)))) {
        std::abort(); // a file we wrote does not read
    }
    if (qv::EncodeLoadFile(again, false) != first) {
        std::abort(); // a file we wrote reads back as another load
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_load_file";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList lines = qv::SplitTextLines(qv::DecodeTextFile(bytes));
    // Most inputs would stop at the first line; give the reader a load file's opening instead.
    if (!lines.isEmpty() && lines.first() != u"begindelays") {
        lines.prepend(QStringLiteral("begindelays"));
    }
    CheckRoundTrip(lines);
    CheckRoundTrip(qv::DecodeEncipheredFile(bytes, {173, 41}));
    return 0;
}

// The load file reader on arbitrary bytes, plain and enciphered. A file that reads must also
// survive a round trip: written, read again and written once more, it gives the same bytes.
#include "browser/model/HTMLInfo.h"
#include "core/TextFile.h"
#include "grid/SheetModel.h"
#include "loadfile/LoadFile.h"
#include "loadfile/SheetLines.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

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

// A browser field made of the input's text, cut in five: written into the browser-field line and
// read back, each text is what it was, whatever characters it holds.
void CheckBrowserFields(const QString& text) {
    QStringList parts;
    const qsizetype step = text.size() / 5 + 1;
    for (int i = 0; i < 5; ++i) {
        parts << text.mid(i * step, step);
    }
    if (std::all_of(parts.cbegin(), parts.cend(), [](const QString& p) { return p.isEmpty(); })) {
        return; // a column without a field
    }
    qv::SheetModel sheet;
    auto info = std::make_unique<qv::HTMLInfo>();
    info->Name = parts[0];
    info->ID = parts[1];
    info->Type = parts[2];
    info->Tag = parts[3];
    info->Link = parts[4];
    sheet.SetTitleObject(1, std::move(info));
    const QString line = qv::WriteBrowserFieldLine(sheet);
    if (line.contains(u'\r') || line.contains(u'\n')) {
        std::abort(); // the line would be cut in two in the file
    }
    qv::SheetModel read;
    if (!qv::ApplyBrowserFieldLine(read, line)) {
        std::abort();
    }
    const auto* back = dynamic_cast<const qv::HTMLInfo*>(read.GetTitleObject(1));
    if (back == nullptr ||
        QStringList{back->Name, back->ID, back->Type, back->Tag, back->Link} != parts) {
        std::abort(); // a text came back changed, or moved to another field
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
    CheckBrowserFields(qv::DecodeTextFile(bytes));
    return 0;
}

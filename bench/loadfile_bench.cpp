// Opening and saving a load whose main sheet is 200,000 x 20 cells (plus header and footer), each
// beside its floor measured in the same run: reading the file's bytes, decoding them and
// splitting them into lines and fields, and writing the same bytes atomically. Python's csv
// module reading the same data lines is the tool a user would reach for instead.
#include "BenchTiming.h"
#include "core/TextFile.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <random>

using qv::bench::BestMs;
using qv::bench::Report;

namespace {

constexpr int kRows = 200'000;
constexpr int kCols = 20;

void FillLoad(qv::LoadDocument& load) {
    std::mt19937 random(4711);
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> letter(0, int(sizeof alphabet) - 2);
    std::uniform_int_distribution<int> length(8, 12);
    QStringList lines;
    lines.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
        QString line;
        for (int c = 0; c < kCols; ++c) {
            if (c) {
                line += u'\t';
            }
            const int n = length(random);
            for (int i = 0; i < n; ++i) {
                line += QLatin1Char(alphabet[letter(random)]);
            }
        }
        lines << line;
    }
    load.main().SetRowCount(kRows + 1 + load.main().BlankRows());
    load.main().ImportDelimitedFile(lines, u"\t", 1, true);
    for (int c = 1; c <= 5; ++c) {
        load.header().SetCells(c, 1, QStringLiteral("Header %1").arg(c));
        load.footer().SetCells(c, 1, QStringLiteral("*SAVE"));
    }
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    qv::LoadDefaults defaults;
    defaults.locale = QLocale(QLocale::English, QLocale::UnitedStates);

    qv::LoadDocument load(defaults);
    FillLoad(load);
    const QString path = folder.path() + QStringLiteral("/big.qvn");

    const double saveMs = BestMs([&] { qv::SaveLoadFile(load, path, false); });
    const double encodeMs = BestMs([&] {
        volatile qsizetype n = qv::EncodeLoadFile(load, false).size();
        (void)n;
    });
    const QByteArray bytes = ReadAll(path);
    const QString floorPath = folder.path() + QStringLiteral("/floor.bin");
    const double writeFloorMs = BestMs([&] { qv::WriteFileAtomically(floorPath, bytes); });

    double openMs = 0;
    {
        int cells = 0;
        openMs = BestMs([&] {
            qv::LoadDocument read(defaults);
            qv::OpenLoadFile(read, path);
            cells = read.main().LastRow() * read.main().LastCol();
        });
        if (cells != kRows * kCols) {
            std::printf("open read %d cells, expected %d\n", cells, kRows * kCols);
            return 1;
        }
    }
    // The least an open must do: read the bytes, decode them and split them into lines as the
    // reader does, and each line into its fields at the tabs (views into the line, no copies).
    const double readFloorMs = BestMs([&] {
        const QStringList fileLines = qv::SplitTextLines(qv::DecodeTextFile(ReadAll(path)));
        qsizetype fields = 0;
        for (const QString& line : fileLines) {
            for (const QStringView field : QStringView(line).tokenize(u'\t')) {
                fields += field.isEmpty() ? 0 : 1;
            }
        }
        volatile qsizetype n = fields;
        (void)n;
    });

    // The data lines alone, for Python's csv module.
    const QStringList lines = qv::SplitTextLines(qv::DecodeTextFile(bytes));
    const qsizetype first = lines.indexOf(QStringLiteral("begindata")) + 1;
    QStringList data = lines.mid(first, kRows);
    const QString tsv = folder.path() + QStringLiteral("/data.tsv");
    qv::WriteTextFileLines(tsv, data);
    const QString script =
        QStringLiteral("import csv, sys, time\n"
                       "best = 1e9\n"
                       "for _ in range(3):\n"
                       "    t = time.perf_counter()\n"
                       "    with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                       "        rows = list(csv.reader(f, delimiter='\\t'))\n"
                       "    best = min(best, time.perf_counter() - t)\n"
                       "assert len(rows) == %1\n"
                       "print(best * 1000)\n")
            .arg(kRows);
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, tsv});
    python.waitForFinished(600000);
    const double pythonMs = python.readAllStandardOutput().trimmed().toDouble();

    std::printf("Load file of %d x %d main cells, %.1f MB\n", kRows, kCols,
                double(bytes.size()) / 1e6);
    Report("open (read + fill the sheets)", openMs, "floor: read, decode, split lines+fields",
           readFloorMs);
    Report("save (written while made, atomic)", saveMs, "floor: write the same bytes atomically",
           writeFloorMs);
    Report("  making the bytes alone, in memory", encodeMs,
           "floor: write the same bytes atomically", writeFloorMs);
    if (pythonMs > 0) {
        Report("open", openMs, "Python csv reading the data lines", pythonMs);
        Report("save", saveMs, "Python csv reading the data lines", pythonMs);
    } else {
        std::printf("python3 did not run: %s\n", python.readAllStandardError().constData());
    }
    return 0;
}

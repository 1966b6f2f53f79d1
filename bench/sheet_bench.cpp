// Sheet model speed on a main sheet of 200,000 rows x 20 columns (about 10 characters a cell),
// each figure beside a baseline measured in the same run.
#include "BenchTiming.h"
#include "core/TextFile.h"
#include "grid/SheetModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

using qv::bench::BestMs;
using qv::bench::kRuns;
using qv::bench::Report;

namespace {

constexpr int kRows = 200'000;
constexpr int kCols = 20;

QByteArray MakeTabFile(int rows, int cols) {
    std::mt19937 random(12345);
    const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<int> letter(0, int(sizeof alphabet) - 2);
    std::uniform_int_distribution<int> length(8, 12);
    QByteArray bytes;
    bytes.reserve(qsizetype(rows) * cols * 11);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int n = length(random);
            for (int i = 0; i < n; ++i) {
                bytes += alphabet[letter(random)];
            }
            bytes += col + 1 < cols ? '\t' : '\n';
        }
    }
    return bytes;
}

// Calls field(start, length) for every field of `text`, fields ending at a tab or a line feed.
template <typename Field>
void SplitAtTabsAndLines(const QString& text, Field field) {
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\t' || c == u'\n') {
            field(data + start, i - start);
            start = i + 1;
        }
    }
}

// The floor: UTF-8 bytes decoded into strings and split at tabs by hand.
std::vector<QString> DecodeAndSplitByHand(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    std::vector<QString> fields;
    fields.reserve(size_t(kRows) * kCols);
    SplitAtTabsAndLines(text, [&](const QChar* at, qsizetype n) { fields.emplace_back(at, n); });
    return fields;
}

size_t DecodeAndSplitIntoViews(const QByteArray& bytes, std::vector<QStringView>& fields) {
    static QString text;
    text = QString::fromUtf8(bytes);
    fields.clear();
    SplitAtTabsAndLines(text, [&](const QChar* at, qsizetype n) { fields.emplace_back(at, n); });
    return fields.size();
}

double PythonCsvMs(const QString& path) {
    const QString script =
        QStringLiteral("import csv, sys, time\n"
                       "t = time.perf_counter()\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    rows = list(csv.reader(f, delimiter='\\t'))\n"
                       "assert len(rows) == %1\n"
                       "print((time.perf_counter() - t) * 1000)\n")
            .arg(kRows);
    double best = 1e300;
    for (int run = 0; run < kRuns; ++run) {
        QProcess python;
        python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
        if (!python.waitForFinished(600'000) || python.exitCode() != 0) {
            std::printf("python3 csv: could not run (%s)\n",
                        python.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, python.readAllStandardOutput().trimmed().toDouble());
    }
    return best;
}

} // namespace

int main() {
    using qv::SheetModel;
    std::printf("Sheet model, %d rows x %d columns, best of %d runs\n", kRows, kCols, kRuns);
    QTemporaryDir folder;
    const QByteArray bytes = MakeTabFile(kRows, kCols);
    const QString path = folder.filePath(QStringLiteral("sheet.txt"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QStringList lines = qv::SplitTextLines(qv::DecodeTextFile(bytes));

    // --- Import -------------------------------------------------------------------------------
    std::unique_ptr<SheetModel> sheet;
    const double floorMs = BestMs([] {},
                                  [&] {
                                      const auto fields = DecodeAndSplitByHand(bytes);
                                      if (fields.size() != size_t(kRows) * kCols) {
                                          std::abort();
                                      }
                                  });
    std::vector<QStringView> views;
    views.reserve(size_t(kRows) * kCols);
    const double viewFloorMs =
        BestMs([] {},
               [&] {
                   if (DecodeAndSplitIntoViews(bytes, views) != size_t(kRows) * kCols) {
                       std::abort();
                   }
               });
    const double importMs = BestMs([&] { sheet = std::make_unique<SheetModel>(); },
                                   [&] { sheet->ImportDelimitedFile(lines, u"\t", 1, false); });
    const double wholeMs = BestMs([&] { sheet = std::make_unique<SheetModel>(); },
                                  [&] {
                                      const QStringList fileLines =
                                          qv::SplitTextLines(qv::DecodeTextFile(bytes));
                                      sheet->ImportDelimitedFile(fileLines, u"\t", 1, false);
                                  });
    const double pythonMs = PythonCsvMs(path);
    Report("ImportDelimitedFile (lines given)", importMs, "decode + split into QStrings", floorMs);
    Report("ImportDelimitedFile (lines given)", importMs, "decode + split into views", viewFloorMs);
    Report("decode + split lines + ImportDelimitedFile", wholeMs, "decode + split into views",
           viewFloorMs);
    if (pythonMs > 0) {
        std::printf("%-44s %9.1f ms   ImportDelimitedFile is %.2fx faster\n",
                    "python3 csv.reader (same file)", pythonMs, pythonMs / importMs);
    }
    std::printf("goal: import within 3x of the floor, decoding into strings (%s), at least 3x "
                "faster than python csv "
                "(%s)\n",
                importMs <= 3 * floorMs ? "met" : "missed",
                pythonMs > 0 && pythonMs >= 3 * importMs ? "met" : "missed");

    // --- Copy ---------------------------------------------------------------------------------
    qv::ClipboardText copied;
    const double copyMs = BestMs([] {},
                                 [&] {
                                     copied = sheet->Copy(qv::CellRect{1, 1, kCols, kRows});
                                 });
    const size_t copyBytes = size_t(copied.Plain.size()) * sizeof(char16_t);
    // The copy writes a new text, so the baseline moves its bytes into new memory too.
    std::vector<char> source(copyBytes, 'x');
    const double copyBase = BestMs([] {},
                                   [&] {
                                       const auto target =
                                           std::make_unique_for_overwrite<char[]>(copyBytes);
                                       std::memmove(target.get(), source.data(), copyBytes);
                                       if (target[copyBytes / 2] != 'x') {
                                           std::abort();
                                       }
                                   });
    Report("Copy of the whole sheet", copyMs, "memmove into new memory, same size", copyBase);

    // --- Sort ---------------------------------------------------------------------------------
    std::vector<QString> keys(kRows);
    std::vector<std::tuple<QString, QString, QString>> triples(kRows);
    for (int row = 1; row <= kRows; ++row) {
        keys[size_t(row - 1)] = sheet->GetCells(1, row);
        triples[size_t(row - 1)] = {sheet->GetCells(3, row), sheet->GetCells(2, row),
                                    sheet->GetCells(1, row)};
    }
    std::vector<QString> keysWork;
    const double sort1Base =
        BestMs([&] { keysWork = keys; }, [&] { std::sort(keysWork.begin(), keysWork.end()); });
    auto triplesWork = triples;
    const double sort3Base = BestMs([&] { triplesWork = triples; },
                                    [&] { std::sort(triplesWork.begin(), triplesWork.end()); });
    const double sort1Ms =
        BestMs([&] { sheet->Sort(1, kRows, 20, true); }, [&] { sheet->Sort(1, kRows, 1, true); });
    const double sort3Ms = BestMs([&] { sheet->Sort(1, kRows, 20, true); },
                                  [&] { sheet->Sort(1, kRows, 3, true, 2, false, 1, true); });
    Report("Sort on one key (locale collation)", sort1Ms, "std::sort of the key texts", sort1Base);
    Report("Sort on three keys (locale collation)", sort3Ms, "std::sort of the key triples",
           sort3Base);

    // --- Delete 1,000 rows in the middle, insert a column at 1 --------------------------------
    const size_t cellBytes = size_t(kRows) * kCols * 16;
    std::vector<char> cells(cellBytes, 'c');
    const size_t rowBytes = size_t(kCols) * 16;
    const double deleteBase =
        BestMs([] {},
               [&] {
                   const size_t from = size_t(kRows / 2) * rowBytes;
                   std::memmove(cells.data() + from, cells.data() + from + 1000 * rowBytes,
                                cellBytes - from - 1000 * rowBytes);
               });
    const int middle = kRows / 2;
    const double deleteMs = BestMs(
        [&] {
            if (sheet->LastRow() < kRows) {
                sheet->InsertRows(middle, 1000);
            }
        },
        [&] { sheet->DeleteRows(middle, middle + 999); });
    Report("DeleteRows of 1,000 rows in the middle", deleteMs, "memmove of the rows below",
           deleteBase);
    const double insertColBase = BestMs([] {},
                                        [&] {
                                            for (size_t row = 0; row < size_t(kRows); ++row) {
                                                char* at = cells.data() + row * rowBytes;
                                                std::memmove(at + 16, at, rowBytes - 16);
                                            }
                                        });
    const double insertColMs = BestMs([&] { sheet->DeleteCols(1, sheet->LastCol() - kCols); },
                                      [&] { sheet->InsertCols(1, 1); });
    Report("InsertCols at column 1", insertColMs, "memmove of every row's cells", insertColBase);

    // --- Unique rule on a 1,000,000-row column -------------------------------------------------
    constexpr int kUniqueRows = 1'000'000;
    QStringList uniqueLines;
    uniqueLines.reserve(kUniqueRows);
    std::vector<QString> uniqueValues;
    uniqueValues.reserve(kUniqueRows);
    for (int i = 0; i < kUniqueRows; ++i) {
        // Mostly distinct values with some doubles, as real key columns have.
        uniqueLines << QStringLiteral("K%1").arg((i * 7919LL) % 990'001, 8, 10, QChar(u'0'));
        uniqueValues.push_back(uniqueLines.back());
    }
    sheet.reset();
    auto big = std::make_unique<SheetModel>();
    big->ImportDelimitedFile(uniqueLines, u"\t", 1, false);
    std::vector<QString> valuesWork;
    const double uniqueBase = BestMs([&] { valuesWork = uniqueValues; },
                                     [&] { std::sort(valuesWork.begin(), valuesWork.end()); });
    qv::ValidationRule unique;
    unique.Unique = true;
    const double uniqueMs = BestMs([&] { big->SetValidationRule(1, qv::ValidationRule()); },
                                   [&] { big->SetValidationRule(1, unique); });
    Report("SetValidationRule Unique, 1,000,000 rows", uniqueMs, "std::sort of the column texts",
           uniqueBase);
    std::printf("  (%d cells marked as duplicates)\n", big->InvalidCells());
    return 0;
}

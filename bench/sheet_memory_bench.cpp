// Peak memory of a main sheet of 200,000 rows x 20 columns (about 10 characters a cell) built by
// importing its tab-separated lines.
#include "grid/SheetModel.h"

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <malloc.h>
#include <random>

namespace {

// A field of /proc/self/status in megabytes (VmHWM: peak resident, VmRSS: now).
double StatusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field)) + 1).trimmed().split(' ').front().toDouble() /
                   1024.0;
        }
    }
    return -1;
}

} // namespace

int main() {
    constexpr int kRows = 200'000;
    constexpr int kCols = 20;
    const double startMb = StatusMb("VmRSS:");
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> length(8, 12);
    QStringList lines;
    lines.reserve(kRows);
    for (int row = 0; row < kRows; ++row) {
        QString line;
        for (int col = 0; col < kCols; ++col) {
            const int n = length(random);
            for (int i = 0; i < n; ++i) {
                line += QChar(char16_t(letter(random)));
            }
            if (col + 1 < kCols) {
                line += u'\t';
            }
        }
        lines << line;
    }
    const double linesMb = StatusMb("VmRSS:");
    qv::SheetModel sheet;
    sheet.ImportDelimitedFile(lines, u"\t", 1, false);
    const double peakMb = StatusMb("VmHWM:");
    lines = QStringList();
    malloc_trim(0);
    const double sheetMb = StatusMb("VmRSS:");
    std::printf("Sheet of %d x %d cells (%d cells), LastRow %d, LastCol %d\n", kRows, kCols,
                kRows * kCols, sheet.LastRow(), sheet.LastCol());
    std::printf("resident at start                 %8.1f MB\n", startMb);
    std::printf("with the 200,000 lines in memory  %8.1f MB\n", linesMb);
    std::printf("peak (VmHWM) during the import    %8.1f MB   goal < 300 MB: %s\n", peakMb,
                peakMb < 300 ? "met" : "missed");
    std::printf("resident with the sheet alone     %8.1f MB   (sheet about %.1f MB)\n", sheetMb,
                sheetMb - startMb);

    // Cell by cell through SetCells, as loaders and scripts fill a sheet.
    const double beforeCellsMb = StatusMb("VmRSS:");
    {
        qv::SheetModel bySetCells;
        for (int row = 1; row <= kRows; ++row) {
            for (int col = 1; col <= kCols; ++col) {
                bySetCells.SetCells(col, row, QStringLiteral("v%1x%2").arg(row).arg(col));
            }
        }
        std::printf("a second sheet filled by SetCells  %8.1f MB more\n",
                    StatusMb("VmRSS:") - beforeCellsMb);
    }
    malloc_trim(0);

    // A unique rule on a 1,000,000-row column: the index beside the cells.
    constexpr int kUniqueRows = 1'000'000;
    QStringList keys;
    keys.reserve(kUniqueRows);
    for (int i = 0; i < kUniqueRows; ++i) {
        keys << QStringLiteral("K%1").arg(i, 8, 10, QChar(u'0'));
    }
    qv::SheetModel column;
    column.ImportDelimitedFile(keys, u"\t", 1, false);
    keys = QStringList();
    malloc_trim(0);
    const double beforeIndexMb = StatusMb("VmRSS:");
    qv::ValidationRule unique;
    unique.Unique = true;
    column.SetValidationRule(1, unique);
    std::printf("unique index of 1,000,000 values  %8.1f MB\n", StatusMb("VmRSS:") - beforeIndexMb);
    return 0;
}

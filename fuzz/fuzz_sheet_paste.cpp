// Paste and ImportDelimitedFile of arbitrary text on a sheet with column rules. The first byte
// picks the selection and the switches, the second the import delimiter; the rest is UTF-16 text
// whose second half serves as the clipboard's comment lines. Afterwards the sheet must still
// count exactly the invalid marks it holds, and its extent must cover every non-empty cell.
#include "core/TextFile.h"
#include "grid/SheetModel.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(const qv::SheetModel& sheet) {
    int marks = 0;
    for (int row = 1; row < sheet.RowCount(); ++row) {
        for (int col = 1; col <= 4; ++col) {
            const qv::CellInfo* info = sheet.GetCellInfo(col, row);
            marks += info && info->Invalid ? 1 : 0;
        }
        if (row > sheet.LastRow()) {
            for (int col = 1; col <= sheet.LastCol() + 1; ++col) {
                if (!sheet.IsCellEmpty(col, row)) {
                    std::abort(); // data below the extent
                }
            }
        }
    }
    if (marks != sheet.InvalidCells()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t switches = data[0];
    static const char16_t* const delimiters[] = {u"\t", u",", u";", u"", u"::"};
    const QStringView delimiter(delimiters[data[1] % std::size(delimiters)]);
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 2), qsizetype((size - 2) / 2));
    const QString plain = text.left(text.size() / 2 + 1);
    const QString comments = text.mid(plain.size());

    qv::SheetModel sheet;
    sheet.SetBlankRows(switches & 0x40 ? 0 : 3);
    sheet.SetBlankCols(switches & 0x40 ? 0 : 3);
    sheet.SetAutoCol(!(switches & 0x80));
    sheet.SetCells(1, 1, QStringLiteral("x"));
    sheet.SetCells(2, 3, QStringLiteral("01-Jan-2020"));
    if (switches & 0x20) {
        qv::ValidationRule unique;
        unique.Unique = true;
        unique.DataFormat = qv::DataFormatCode::Uppercase;
        sheet.SetValidationRule(1, unique);
        qv::ValidationRule date;
        date.DataType = qv::DataTypeCode::Date;
        date.DataFormat = qv::DataFormatCode::DayMonYear;
        date.Unique = true;
        sheet.SetValidationRule(2, date);
        qv::ValidationRule required;
        required.NotNull = true;
        required.DataType = qv::DataTypeCode::Numeric;
        required.Max = QStringLiteral("10");
        sheet.SetValidationRule(3, required);
    }
    const int left = 1 + (switches & 0x3);
    const int top = 1 + ((switches >> 2) & 0x3);
    sheet.SetSelection({left, top}, {left + (switches & 0x1), top + ((switches >> 4) & 0x1) * 3});
    sheet.Paste(plain, comments);
    Check(sheet);
    const qv::ClipboardText copied = sheet.Copy(qv::CellRect{1, 1, 8, 8});
    sheet.MoveCurrent(2, 2);
    sheet.Paste(copied.Plain, copied.Comments);
    Check(sheet);
    sheet.ImportDelimitedFile(qv::SplitTextLines(text), delimiter, 1 + (switches & 0x1),
                              switches & 0x8);
    if (sheet.InvalidCells() < 0) {
        std::abort();
    }
    sheet.DeleteRows(2, 3);
    sheet.Sort(1, sheet.LastRow(), 1, true, 2, false);
    sheet.ClearCells(qv::CellRect{1, 1, 3, 3});
    Check(sheet);
    return 0;
}

#pragma once

#include "grid/SheetModel.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <initializer_list>
#include <memory>

namespace qv::test {

// Every sheet test reads numbers, dates and collation in US English, whatever the machine's locale.
inline std::shared_ptr<SheetLocale> UsLocale() {
    auto locale = std::make_shared<SheetLocale>(QLocale(QLocale::English, QLocale::UnitedStates));
    locale->SetToday(QDate(2026, 6, 15));
    return locale;
}

inline std::unique_ptr<SheetModel> MakeSheet() {
    return std::make_unique<SheetModel>(UsLocale());
}

// Writes rows of texts from cell (1, 1) on through SetCells.
inline void FillRows(SheetModel& sheet,
                     std::initializer_list<std::initializer_list<const char16_t*>> rows,
                     int firstRow = 1, int firstCol = 1) {
    int row = firstRow;
    for (const auto& texts : rows) {
        int col = firstCol;
        for (const char16_t* text : texts) {
            sheet.SetCells(col++, row, QString::fromUtf16(text));
        }
        ++row;
    }
}

// The texts of one column, rows 1..LastRow.
inline QStringList Column(const SheetModel& sheet, int col) {
    QStringList texts;
    for (int row = 1; row <= sheet.LastRow(); ++row) {
        texts << sheet.GetCells(col, row);
    }
    return texts;
}

// The rows holding an invalid mark in one column, rows 1..RowCount-1.
inline QList<int> InvalidRows(const SheetModel& sheet, int col) {
    QList<int> rows;
    for (int row = 1; row < sheet.RowCount(); ++row) {
        const CellInfo* info = sheet.GetCellInfo(col, row);
        if (info && info->Invalid) {
            rows << row;
        }
    }
    return rows;
}

// Records the sheet's notifications by name, in order.
class EventLog {
public:
    explicit EventLog(SheetModel& sheet) {
        QObject::connect(&sheet, &SheetModel::OnChange,
                         [this] { events << QStringLiteral("Change"); });
        QObject::connect(&sheet, &SheetModel::OnValidationChange,
                         [this] { events << QStringLiteral("ValidationChange"); });
        QObject::connect(&sheet, &SheetModel::OnColumnResized,
                         [this] { events << QStringLiteral("ColumnResized"); });
        QObject::connect(&sheet, &SheetModel::OnLastRow, [this, &sheet] {
            events << QStringLiteral("LastRow=%1").arg(sheet.LastRow());
        });
        QObject::connect(&sheet, &SheetModel::OnLastCol, [this, &sheet] {
            events << QStringLiteral("LastCol=%1").arg(sheet.LastCol());
        });
        QObject::connect(&sheet, &SheetModel::OnDeleteObject, [this](int col, int row) {
            events << QStringLiteral("DeleteObject(%1,%2)").arg(col).arg(row);
        });
    }
    QStringList events;
};

} // namespace qv::test

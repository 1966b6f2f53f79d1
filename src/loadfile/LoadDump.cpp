#include "loadfile/LoadDump.h"

#include "browser/model/HTMLInfo.h"
#include "loadfile/LoadDocument.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QJsonObject DumpSheet(const SheetModel& sheet) {
    QJsonObject out;
    const int lastRow = sheet.LastRow();
    const int lastCol = sheet.LastCol();
    out[u"lastRow"_s] = lastRow;
    out[u"lastCol"_s] = lastCol;

    QJsonArray titles;
    for (int c = 1; c <= lastCol; ++c) {
        titles.append(sheet.GetCells(c, 0));
    }
    out[u"titles"_s] = titles;

    QJsonArray rows;
    for (int r = 1; r <= lastRow; ++r) {
        QJsonArray cells;
        for (int c = 1; c <= lastCol; ++c) {
            cells.append(sheet.GetCells(c, r));
        }
        rows.append(cells);
    }
    out[u"cells"_s] = rows;

    QJsonArray comments;
    sheet.ForEachCellInfo([&](int c, int r, const CellInfo& info) {
        if (!info.Comment.isEmpty()) {
            comments.append(QJsonObject{{u"col"_s, c}, {u"row"_s, r}, {u"text"_s, info.Comment}});
        }
    });
    out[u"comments"_s] = comments;

    QJsonArray rules;
    for (const auto& [col, dataRule] : sheet.DataRules()) {
        const ValidationRule& rule = dataRule.Rule;
        rules.append(QJsonObject{{u"col"_s, col},
                                 {u"notNull"_s, rule.NotNull},
                                 {u"unique"_s, rule.Unique},
                                 {u"dataType"_s, rule.DataType},
                                 {u"dataFormat"_s, rule.DataFormat},
                                 {u"min"_s, rule.Min},
                                 {u"max"_s, rule.Max}});
    }
    out[u"rules"_s] = rules;

    QJsonObject widths;
    for (int c = 1; c <= lastCol; ++c) {
        if (sheet.ColWidths(c) != kDefaultColWidth) {
            widths[QString::number(c)] = sheet.ColWidths(c);
        }
    }
    out[u"columnWidths"_s] = widths;
    QJsonObject heights;
    for (int r = 1; r <= lastRow; ++r) {
        if (sheet.RowHeights(r) != kDefaultRowHeight) {
            heights[QString::number(r)] = sheet.RowHeights(r);
        }
    }
    out[u"rowHeights"_s] = heights;

    QJsonArray fields;
    for (int c = 1; c < sheet.ColCount(); ++c) {
        if (const auto* info = dynamic_cast<const HTMLInfo*>(sheet.GetTitleObject(c))) {
            fields.append(QJsonObject{{u"col"_s, c},
                                      {u"name"_s, info->Name},
                                      {u"id"_s, info->ID},
                                      {u"type"_s, info->Type},
                                      {u"tag"_s, info->Tag},
                                      {u"link"_s, info->Link},
                                      {u"number"_s, info->Number}});
        }
    }
    out[u"browserFields"_s] = fields;
    return out;
}

QJsonObject DumpOptions(const OptionsRec& o) {
    return {{u"AutoTab"_s, o.autoTab},
            {u"HourGlass"_s, o.hourGlass},
            {u"AutoInsert"_s, o.autoInsert},
            {u"ProgressBar"_s, o.progressBar},
            {u"TitleSize"_s, o.titleSize},
            {u"LegacyKeyMode"_s, o.legacyKeyMode},
            {u"EnableMacro"_s, o.enableMacro},
            {u"ExitApps"_s, o.exitApps},
            {u"PasteCtrlV"_s, o.pasteCtrlV},
            {u"PasteLoad"_s, o.pasteLoad},
            {u"DatePicker"_s, o.datePicker},
            {u"DataSource"_s, o.dataSource},
            {u"ImportLoad"_s, o.importLoad},
            {u"DataColour"_s, o.dataColour},
            {u"CommandColour"_s, o.commandColour},
            {u"KeystrokeColour"_s, o.keystrokeColour},
            {u"FontName"_s, o.fontName},
            {u"FontSize"_s, o.fontSize},
            {u"CharSet"_s, o.charSet},
            {u"CellComment"_s, o.cellComment}};
}

QJsonObject DumpDelays(const Delays& d) {
    QJsonArray commands;
    for (const auto& row : d.commandDelays) {
        commands.append(QJsonObject{{u"name"_s, row.name}, {u"value"_s, row.value}});
    }
    return {{u"DataDelay"_s, d.dataDelay},       {u"CellDelay"_s, d.cellDelay},
            {u"FormDelay"_s, d.formDelay},       {u"KeyHold"_s, d.keyHold},
            {u"SystemHold"_s, d.systemHold},     {u"HourGlass"_s, d.hourGlass},
            {u"CWTimeout"_s, d.cwTimeout},       {u"BrowserTimeout"_s, d.browserTimeout},
            {u"FieldTimeout"_s, d.fieldTimeout}, {u"commands"_s, commands}};
}

QJsonObject DumpCommands(const CommandTable& table, const QString& group) {
    QJsonArray rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QJsonArray cells;
        for (int c = 0; c < table.columnCount(); ++c) {
            cells.append(table.cell(r, c));
        }
        rows.append(cells);
    }
    return {{u"table"_s, rows},
            {u"groups"_s, QJsonArray::fromStringList(table.groupNames())},
            {u"chosenGroup"_s, group}};
}

QJsonObject DumpForms(const FormsState& s) {
    QJsonArray changes;
    for (const WindowChangeRec& change : s.WindowChanges) {
        changes.append(QJsonObject{{u"line"_s, change.line}, {u"step"_s, change.step}});
    }
    QJsonArray decreases;
    for (const int line : s.WindowDecreases) {
        decreases.append(line);
    }
    QJsonObject columns;
    for (auto it = s.ColumnFields.cbegin(); it != s.ColumnFields.cend(); ++it) {
        columns[it.key()] = it.value();
    }
    return {{u"headerLines"_s, QJsonArray::fromStringList(s.HeaderLines)},
            {u"recordLines"_s, QJsonArray::fromStringList(s.RecordLines)},
            {u"recordValueEnd"_s, s.RecordValueEnd},
            {u"closingCommands"_s, QJsonArray::fromStringList(s.ClosingCommands)},
            {u"exitLines"_s, QJsonArray::fromStringList(s.ExitLines)},
            {u"fixedBlocks"_s, QJsonArray::fromStringList(s.FixedBlocks)},
            {u"windowChanges"_s, changes},
            {u"windowDecreases"_s, decreases},
            {u"clickFields"_s, QJsonArray::fromStringList(s.ClickFields)},
            {u"firstValue"_s, s.FirstValue},
            {u"lastValue"_s, s.LastValue},
            {u"columnFields"_s, columns},
            {u"dropListEntries"_s, QJsonArray::fromStringList(s.DropListEntries)}};
}

} // namespace

QJsonObject DumpLoad(const LoadDocument& load) {
    QJsonObject protection;
    QJsonArray flags;
    for (const bool allowed : load.protection.flags) {
        flags.append(allowed);
    }
    protection[u"hasPassword"_s] = !load.protection.password.isEmpty();
    protection[u"flags"_s] = flags;

    QJsonObject dump{
        {u"mode"_s, load.mode == LoadMode::FormsPlayback ? u"forms playback"_s : u"macro"_s},
        {u"enciphered"_s, load.enciphered},
        {u"sheets"_s, QJsonObject{{u"header"_s, DumpSheet(load.header())},
                                  {u"main"_s, DumpSheet(load.main())},
                                  {u"footer"_s, DumpSheet(load.footer())}}},
        {u"options"_s, DumpOptions(load.options)},
        {u"delays"_s, DumpDelays(load.delays)},
        {u"commands"_s, DumpCommands(load.commands, load.commandGroup)},
        {u"runLoad"_s, QJsonObject{{u"IEOnly"_s, load.runLoad.ieOnly},
                                   {u"StopIfNotIE"_s, load.runLoad.stopIfNotIE},
                                   {u"LoadControl"_s, load.runLoad.loadControl},
                                   {u"UseBC"_s, load.runLoad.useBC},
                                   {u"SkipBlank"_s, load.runLoad.skipBlank}}},
        {u"protection"_s, protection},
        {u"notes"_s, load.notes},
        {u"window"_s, load.targetWindow},
        {u"script"_s, load.script},
    };
    if (load.mode == LoadMode::FormsPlayback) {
        dump[u"forms"_s] = DumpForms(load.forms);
    }
    return dump;
}

} // namespace qv

#include "loadfile/LoadDocument.h"

namespace qv {

LoadDocument::LoadDocument(LoadDefaults defaults)
    : defaults_(std::move(defaults)),
      sheetLocale_(std::make_shared<SheetLocale>(defaults_.locale)) {
    for (auto& s : sheets_) {
        s = std::make_unique<SheetModel>(sheetLocale_);
    }
    header().SetCells(0, 0, QStringLiteral("Header Load"));
    main().SetCells(0, 0, QStringLiteral("Main Load"));
    footer().SetCells(0, 0, QStringLiteral("Footer Load"));
    NewLoad(LoadMode::Macro);
}

void LoadDocument::NewLoad(LoadMode newMode) {
    enciphered = false;
    header().SetBlankCols(100);
    main().SetBlankCols(100);
    header().SetBlankRows(100);
    protection = ProtectionRec();
    script.clear();
    currentFile.clear();
    for (auto& s : sheets_) {
        const QString corner = s->GetCells(0, 0);
        s->ClearGrid();
        s->DeleteAllValidationRules();
        s->SetCells(0, 0, corner);
    }
    notes.clear();
    targetWindow.clear();

    commands = defaults_.commands;
    delays = Delays();
    delays.SyncCommandDelays(commands.commandNames());
    options = defaults_.options;
    for (auto& sheet : sheets_) {
        sheet->UseDatePicker = options.datePicker;
    }
    runLoad = RunLoadSettings();
    const QStringList groups = commands.groupNames();
    commandGroup = groups.isEmpty() ? QString() : groups.first();

    forms = FormsState();
    mode = newMode;
    if (mode == LoadMode::FormsPlayback) {
        header().SetBlankCols(0);
        main().SetBlankCols(0);
        header().SetBlankRows(0);
    }
    modified = false;
}

} // namespace qv

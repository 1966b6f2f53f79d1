#include "import/SpreadsheetImportSettings.h"

namespace qv {

namespace {

const QString kGroup = QStringLiteral("SpreadsheetImport");
const QString kPrograms = QStringLiteral("Programs");
const QString kWindowClass = QStringLiteral("WindowClass");
const QString kSelectAllKeys = QStringLiteral("SelectAllKeys");
const QString kCopyKeys = QStringLiteral("CopyKeys");
const QString kCellsFormat = QStringLiteral("CellsFormat");
const QString kCopyTimeout = QStringLiteral("CopyTimeout");
const QString kTransferTimeout = QStringLiteral("TransferTimeout");

// A time-out in milliseconds: a positive whole number, else the default.
int ReadTimeout(QSettings& settings, const QString& key, int fallback) {
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace

std::vector<SpreadsheetImportSettings::Program> SpreadsheetImportSettings::DefaultPrograms() {
    // Both select all with Ctrl+A and copy with Ctrl+C. Calc offers its quoted tab-separated
    // text only for copied cells; Gnumeric its own cell format.
    Program calc;
    calc.windowClass = QStringLiteral("libreoffice-calc");
    calc.cellsFormat = QStringLiteral("application/x-libreoffice-tsvc");
    Program gnumeric;
    gnumeric.windowClass = QStringLiteral("Gnumeric");
    gnumeric.cellsFormat = QStringLiteral("application/x-gnumeric");
    return {calc, gnumeric};
}

SpreadsheetImportSettings SpreadsheetImportSettings::Read(QSettings& settings) {
    SpreadsheetImportSettings s;
    settings.beginGroup(kGroup);
    s.copyTimeoutMs = ReadTimeout(settings, kCopyTimeout, s.copyTimeoutMs);
    s.transferTimeoutMs = ReadTimeout(settings, kTransferTimeout, s.transferTimeoutMs);
    if (settings.childGroups().contains(kPrograms) || settings.contains(kPrograms + "/size")) {
        s.programs.clear();
        const int count = settings.beginReadArray(kPrograms);
        const Program defaults;
        for (int i = 0; i < count; ++i) {
            settings.setArrayIndex(i);
            Program p;
            p.windowClass = settings.value(kWindowClass).toString().trimmed();
            p.selectAllKeys = settings.value(kSelectAllKeys, defaults.selectAllKeys).toString();
            p.copyKeys = settings.value(kCopyKeys, defaults.copyKeys).toString();
            p.cellsFormat = settings.value(kCellsFormat).toString().trimmed();
            if (!p.windowClass.isEmpty()) {
                s.programs.push_back(p);
            }
        }
        settings.endArray();
    }
    settings.endGroup();
    return s;
}

void SpreadsheetImportSettings::Write(QSettings& settings) const {
    settings.beginGroup(kGroup);
    settings.setValue(kCopyTimeout, copyTimeoutMs);
    settings.setValue(kTransferTimeout, transferTimeoutMs);
    settings.remove(kPrograms);
    settings.beginWriteArray(kPrograms, int(programs.size()));
    for (int i = 0; i < int(programs.size()); ++i) {
        const Program& p = programs[size_t(i)];
        settings.setArrayIndex(i);
        settings.setValue(kWindowClass, p.windowClass);
        settings.setValue(kSelectAllKeys, p.selectAllKeys);
        settings.setValue(kCopyKeys, p.copyKeys);
        settings.setValue(kCellsFormat, p.cellsFormat);
    }
    settings.endArray();
    settings.endGroup();
}

} // namespace qv

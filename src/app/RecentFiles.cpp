#include "app/RecentFiles.h"

#include <QSettings>

namespace qv {

namespace {

QString ValueName(int index) {
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

void RecentFiles::Add(const QString& path) {
    // An entry found lower in the list swaps with the one above it; only one reaching the top
    // leaves the others in place.
    for (int i = kCount - 1; i >= 1; --i) {
        if (path == files_[size_t(i)]) {
            files_[size_t(i)] = files_[size_t(i - 1)];
            files_[size_t(i - 1)] = path;
        }
    }
    if (path == files_[0]) {
        return;
    }
    for (int i = kCount - 1; i >= 1; --i) {
        if (!files_[size_t(i - 1)].isEmpty()) {
            files_[size_t(i)] = files_[size_t(i - 1)];
        }
    }
    files_[0] = path;
}

void RecentFiles::Read(QSettings& settings) {
    settings.beginGroup(QStringLiteral("RecentFiles"));
    for (int i = 0; i < kCount; ++i) {
        if (settings.contains(ValueName(i))) {
            files_[size_t(i)] = settings.value(ValueName(i)).toString();
        } else {
            settings.setValue(ValueName(i), QString());
        }
    }
    settings.endGroup();
}

void RecentFiles::Write(QSettings& settings) const {
    settings.beginGroup(QStringLiteral("RecentFiles"));
    for (int i = 0; i < kCount; ++i) {
        if (!files_[size_t(i)].isEmpty()) {
            settings.setValue(ValueName(i), files_[size_t(i)]);
        }
    }
    settings.endGroup();
}

} // namespace qv

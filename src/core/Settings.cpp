/*
 * Opens the program's settings per scope, at the current vendor location or the former one. It
 * moves groups from the former location into the new one, and it reads and writes a few options
 * with their defaults. On Windows a scope maps to a registry root; elsewhere Qt's native format is
 * opened by organization and application name.
 */
#include "core/Settings.h"

namespace qv {

namespace {

std::unique_ptr<QSettings> Open(SettingsScope scope, const QString& vendorPath,
                                const QString& organization) {
#ifdef Q_OS_WIN
    Q_UNUSED(organization);
    const QString root = scope == SettingsScope::User ? QStringLiteral("HKEY_CURRENT_USER\\")
                                                      : QStringLiteral("HKEY_LOCAL_MACHINE\\");
    return std::make_unique<QSettings>(root + vendorPath, QSettings::NativeFormat);
#else
    Q_UNUSED(vendorPath);
    const auto qtScope =
        scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope;
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, qtScope, organization,
                                                QStringLiteral("Quorvane"));
    // The user's and the machine's settings are read separately, never one through the other.
    settings->setFallbacksEnabled(false);
    return settings;
#endif
}

} // namespace

std::unique_ptr<QSettings> OpenSettings(SettingsScope scope) {
    return Open(scope, QStringLiteral("Software\\Quorvane"), QStringLiteral("Quorvane"));
}

std::unique_ptr<QSettings> OpenFormerVendorSettings(SettingsScope scope) {
    return Open(scope, QStringLiteral("Software\\Brenholt\\Quorvane"), QStringLiteral("Brenholt"));
}

bool SettingsGroupExists(QSettings& settings, const QString& group) {
    if (group.isEmpty()) {
        // An empty group stands for the whole store at its current level, which exists when any
        // key is there.
        return !settings.allKeys().isEmpty();
    }
    return settings.childGroups().contains(group);
}

bool MoveSettingsGroup(QSettings& from, const QString& fromGroup, QSettings& to,
                       const QString& toGroup) {
    // Refuses when there is nothing to move or the target already holds the group, so existing
    // values are never overwritten.
    if (!SettingsGroupExists(from, fromGroup) || SettingsGroupExists(to, toGroup)) {
        return false;
    }
    from.beginGroup(fromGroup);
    const QStringList keys = from.allKeys();
    to.beginGroup(toGroup);
    for (const QString& key : keys) {
        to.setValue(key, from.value(key));
    }
    to.endGroup();
    from.endGroup();
    // The old values are removed only after the new ones have been written out and the store
    // reports no error.
    to.sync();
    if (to.status() != QSettings::NoError) {
        return false; // keep the old values where they are
    }
    // With an empty group this removes every key of the former store.
    from.remove(fromGroup);
    from.sync();
    return true;
}

namespace {

const QString kFocusGuardKey = QStringLiteral("Options/StopOnForeignFocus");
const QString kRowLogKey = QStringLiteral("Options/RowLog");
const QString kScriptAnswerTimeoutKey = QStringLiteral("Script/AnswerTimeout");
constexpr int kDefaultScriptAnswerTimeout = 60;

} // namespace

bool FocusGuardSetting(QSettings& user) {
    return user.value(kFocusGuardKey, true).toBool();
}

void SetFocusGuardSetting(QSettings& user, bool on) {
    user.setValue(kFocusGuardKey, on);
}

int ScriptAnswerTimeoutSetting(QSettings& user) {
    bool ok = false;
    const int seconds = user.value(kScriptAnswerTimeoutKey, kDefaultScriptAnswerTimeout).toInt(&ok);
    // A value that is not a number, or is zero or negative, falls back to 60: "abc" and "-5" both
    // give 60.
    return ok && seconds > 0 ? seconds : kDefaultScriptAnswerTimeout;
}

bool RowLogSetting(QSettings& user) {
    return user.value(kRowLogKey, false).toBool();
}

void SetRowLogSetting(QSettings& user, bool on) {
    user.setValue(kRowLogKey, on);
}

void MigrateFormerVendorSettings() {
    {
        const auto oldUser = OpenFormerVendorSettings(SettingsScope::User);
        const auto newUser = OpenSettings(SettingsScope::User);
        const QString recent = QStringLiteral("RecentFiles");
        const QString options = QStringLiteral("Options");
        MoveSettingsGroup(*oldUser, recent, *newUser, recent);
        MoveSettingsGroup(*oldUser, options, *newUser, options);
        // The whole-store move goes ahead only while the new user store holds no key at all, so it
        // moves nothing once either group above has been moved.
        MoveSettingsGroup(*oldUser, QString(), *newUser, QString());
    }
    const auto oldSystem = OpenFormerVendorSettings(SettingsScope::System);
    const auto newSystem = OpenSettings(SettingsScope::System);
    MoveSettingsGroup(*oldSystem, QString(), *newSystem, QString());
}

} // namespace qv

#pragma once

#include <QSettings>
#include <memory>

namespace qv {

// The two places settings live: the user's own ("current user") and the machine's ("local
// machine"). On Linux these are ~/.config/Quorvane/Quorvane.conf and
// /etc/xdg/Quorvane/Quorvane.conf; on Windows the registry keys Software\Quorvane.
enum class SettingsScope { User, System };

// Opens the program's settings in `scope`. Groups stand for the registry's sub-keys
// ("Options", "RecentFiles").
std::unique_ptr<QSettings> OpenSettings(SettingsScope scope);

// Opens the settings the program kept under its former vendor's name.
std::unique_ptr<QSettings> OpenFormerVendorSettings(SettingsScope scope);

// Whether `group` ("" for the root) holds anything: a key or a sub-group.
bool SettingsGroupExists(QSettings& settings, const QString& group);

// Moves `fromGroup` of `from` to `toGroup` of `to`, values and sub-groups, then removes it from
// `from`; only when the source exists and the destination does not. Returns whether it moved.
bool MoveSettingsGroup(QSettings& from, const QString& fromGroup, QSettings& to,
                       const QString& toGroup);

// "Stop the load when another application takes the focus": the user's own choice, on until
// turned off.
bool FocusGuardSetting(QSettings& user);
void SetFocusGuardSetting(QSettings& user, bool on);

// How many seconds the script of an automatic run may stay silent while it handles an event
// (each message of it starts the time again) before the load stops: 60 unless set.
int ScriptAnswerTimeoutSetting(QSettings& user);

// "Write a row log beside the load file": the user's own choice, off until turned on.
bool RowLogSetting(QSettings& user);
void SetRowLogSetting(QSettings& user, bool on);

// Carries the settings over from the former vendor's name, in four moves: the user's
// RecentFiles, then Options, then the user's root, then the machine's root. The sub-groups go
// first, so the root move finds the new root present (and does nothing) whenever one of them
// moved. Failures, such as no right to write the machine's settings, are silent.
void MigrateFormerVendorSettings();

} // namespace qv

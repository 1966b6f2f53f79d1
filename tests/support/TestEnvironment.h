#pragma once

#include <QString>

namespace qv::test {

// The folder that stands in for the user's home during this test process: settings
// (user and system scope) and the data folders all live below it, never in the real ~/.config.
QString IsolatedRoot();

// Set once by the test main.
void SetIsolatedRoot(const QString& root);

// The settings files of the two scopes below the isolated root.
QString UserConfigFolder();
QString SystemConfigFolder();

// A fresh, empty folder below the isolated root.
QString MakeTempFolder(const QString& name);

} // namespace qv::test

#pragma once

#include <QString>
#include <QStringList>

namespace qv {

// The arguments of a desktop entry's Exec key: its escapes and quotes undone, the file field
// codes (%f, %F, %u, %U) turned into one "%f" where the file goes, the other field codes dropped
// and "%%" made "%". Without a file field code "%f" is appended.
QStringList DesktopExecArguments(const QString& exec);

// The Exec arguments of the desktop entry `entryName` ("org.gnome.gedit.desktop"), looked up in
// the "applications" folders `applicationFolders`; empty when there is none or it runs nothing.
QStringList DesktopEntryCommand(const QString& entryName, const QStringList& applicationFolders);

} // namespace qv

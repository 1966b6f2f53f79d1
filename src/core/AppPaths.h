#pragma once

#include <QString>

namespace qv {

// Where the installation's files live. In a build tree the program folder is the folder of the
// running executable; installed (the executable in <prefix>/bin beside <prefix>/share/quorvane)
// it is <prefix>/share/quorvane. Files the program must write there (commands.dat,
// droplists.dat, PHP/...) go to the per-user data folder instead when the program folder is not
// writable, and are then read from there first. An installed program folder counts as not
// writable whatever its permissions say: the package owns it, and root can write anywhere.
class AppPaths {
public:
    AppPaths(QString programFolder, QString userDataFolder, bool installed = false);

    // The paths of the running program: its program folder and <local application data>/Quorvane.
    static AppPaths forRunningProgram();

    // The program folder of an executable in `executableFolder`: the shared data folder of an
    // installation when there is one beside it, else the executable's own folder; `installed`
    // tells which.
    static QString ProgramFolderFor(const QString& executableFolder, bool* installed = nullptr);

    bool isInstalled() const { return installed_; }

    // Both end with "/".
    const QString& programFolder() const { return programFolder_; }
    const QString& userDataFolder() const { return userDataFolder_; }

    bool isProgramFolderWritable() const;

    // The file `relativePath` of the installation to read: the user's copy when the program
    // folder is not writable and the user has one, else the program folder's.
    QString installationFileToRead(const QString& relativePath) const;

    // The file `relativePath` of the installation to write, its folder created.
    QString installationFileToWrite(const QString& relativePath) const;

private:
    QString programFolder_;
    QString userDataFolder_;
    bool installed_ = false;
};

// <folder>/ with exactly one trailing "/".
QString WithTrailingSlash(const QString& folder);

} // namespace qv

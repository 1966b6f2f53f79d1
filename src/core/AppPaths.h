#pragma once

#include <QString>

namespace qv {

// Where the installation's files live. The program folder is the folder of the running
// executable; files the program must write there (commands.dat, droplists.dat, PHP/...) go to
// the per-user data folder instead when the program folder is not writable, and are then read
// from there first.
class AppPaths {
public:
    AppPaths(QString programFolder, QString userDataFolder);

    // The paths of the running program: its executable's folder and
    // <local application data>/Quorvane.
    static AppPaths forRunningProgram();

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
};

// <folder>/ with exactly one trailing "/".
QString WithTrailingSlash(const QString& folder);

} // namespace qv

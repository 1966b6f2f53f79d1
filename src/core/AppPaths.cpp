#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

QString WithTrailingSlash(const QString& folder) {
    QString out = QDir::fromNativeSeparators(folder);
    while (out.endsWith(u'/') && out.size() > 1) {
        out.chop(1);
    }
    if (!out.endsWith(u'/')) {
        out.append(u'/');
    }
    return out;
}

AppPaths::AppPaths(QString programFolder, QString userDataFolder, bool installed)
    : programFolder_(WithTrailingSlash(programFolder)),
      userDataFolder_(WithTrailingSlash(userDataFolder)), installed_(installed) {}

QString AppPaths::ProgramFolderFor(const QString& executableFolder, bool* installed) {
    // The layout of `cmake --install` and of the package: <prefix>/bin/quorvane and
    // <prefix>/share/quorvane/commands.dat.
    const QDir exe(executableFolder);
    const QString shared = QDir::cleanPath(exe.filePath(QStringLiteral("../share/quorvane")));
    const bool isInstalled =
        exe.dirName() == u"bin" && QFileInfo::exists(shared + QStringLiteral("/commands.dat"));
    if (installed != nullptr) {
        *installed = isInstalled;
    }
    return isInstalled ? shared : executableFolder;
}

AppPaths AppPaths::forRunningProgram() {
    const QString exeFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    bool installed = false;
    const QString programFolder = ProgramFolderFor(exeFolder, &installed);
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return AppPaths(programFolder, dataRoot + QStringLiteral("/Quorvane"), installed);
}

bool AppPaths::isProgramFolderWritable() const {
    if (installed_) {
        return false;
    }
    const QFileInfo info(programFolder_);
    return info.isDir() && info.isWritable();
}

QString AppPaths::installationFileToRead(const QString& relativePath) const {
    if (!isProgramFolderWritable()) {
        const QString user = userDataFolder_ + relativePath;
        if (QFileInfo::exists(user)) {
            return user;
        }
    }
    return programFolder_ + relativePath;
}

QString AppPaths::installationFileToWrite(const QString& relativePath) const {
    const QString path =
        (isProgramFolderWritable() ? programFolder_ : userDataFolder_) + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace qv

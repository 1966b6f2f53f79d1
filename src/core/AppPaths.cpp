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

AppPaths::AppPaths(QString programFolder, QString userDataFolder)
    : programFolder_(WithTrailingSlash(programFolder)),
      userDataFolder_(WithTrailingSlash(userDataFolder)) {}

AppPaths AppPaths::forRunningProgram() {
    const QString exeFolder =
        QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString dataRoot = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return AppPaths(exeFolder, dataRoot + QStringLiteral("/Quorvane"));
}

bool AppPaths::isProgramFolderWritable() const {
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

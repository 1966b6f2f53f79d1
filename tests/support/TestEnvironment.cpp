#include "TestEnvironment.h"

#include <QDir>
#include <QUuid>

namespace qv::test {

namespace {
QString& Root() {
    static QString root;
    return root;
}
} // namespace

void SetIsolatedRoot(const QString& root) {
    Root() = root;
}

QString IsolatedRoot() {
    return Root();
}

QString UserConfigFolder() {
    return Root() + QStringLiteral("/config");
}

QString SystemConfigFolder() {
    return Root() + QStringLiteral("/system-config");
}

QString MakeTempFolder(const QString& name) {
    const QString path = Root() + QStringLiteral("/tmp/") + name + u'-' +
                         QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

} // namespace qv::test

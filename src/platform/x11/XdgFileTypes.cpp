#include "platform/x11/XdgFileTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace qv {

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(bytes);
    return file.commit();
}

// Exec keys quote arguments with double quotes; these characters need a backslash inside them.
QString QuoteExec(const QString& path) {
    QString quoted;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return u'"' + quoted + u'"';
}

} // namespace

int RegisterFileTypes(const QString& dataHome, const QString& executable) {
    int written = 0;
    const QByteArray mime =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"application/x-quorvane\">\n"
        "    <comment>Quorvane File</comment>\n"
        "    <glob pattern=\"*.qvn\"/>\n"
        "    <glob pattern=\"*.qvnx\"/>\n"
        "  </mime-type>\n"
        "  <mime-type type=\"application/x-quorvane-forms-playback\">\n"
        "    <comment>Quorvane File</comment>\n"
        "    <glob pattern=\"*.frp\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    if (WriteFile(dataHome + QStringLiteral("/mime/packages/quorvane.xml"), mime)) {
        ++written;
    }
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quorvane\n"
                                         "Comment=Quorvane File\n"
                                         "Exec=%1 %f\n"
                                         "Icon=%2\n"
                                         "MimeType=application/x-quorvane;"
                                         "application/x-quorvane-forms-playback;\n"
                                         "Terminal=false\n"
                                         "Categories=Office;\n")
                              .arg(QuoteExec(executable), executable);
    if (WriteFile(dataHome + QStringLiteral("/applications/quorvane.desktop"), entry.toUtf8())) {
        ++written;
    }
    return written;
}

} // namespace qv

#include "platform/x11/XdgTextEditor.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

// The string escapes of a desktop entry's values (\s, \n, \t, \r, \\), undone before the
// quoting rules of Exec apply.
QString UnescapeValue(const QString& value) {
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\' || i + 1 >= value.size()) {
            text += value[i];
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case '\\':
            text += u'\\';
            break;
        default:
            // Not a string escape: left for the quoting rules of Exec ("\"", "\$").
            text += u'\\';
            text += next;
        }
    }
    return text;
}

} // namespace

QStringList DesktopExecArguments(const QString& exec) {
    const QString line = UnescapeValue(exec);
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    bool hasFile = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < line.size()) {
                current += line[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inArgument) {
                arguments << current;
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == u'"') {
            quoted = true;
        } else if (c == u'%' && i + 1 < line.size()) {
            const QChar code = line[++i];
            if (code == u'%') {
                current += u'%';
            } else if (QStringView(u"fFuU").contains(code)) {
                // The editor opens one file: the first file code takes it, others vanish.
                if (!hasFile) {
                    current += u"%f"_s;
                    hasFile = true;
                }
            }
            // Icons, names and locations of the entry (%i, %c, %k, deprecated codes) are not
            // needed to open a file.
        } else {
            current += c;
        }
    }
    if (inArgument && !current.isEmpty()) {
        arguments << current;
    }
    arguments.removeAll(QString());
    if (!arguments.isEmpty() && !hasFile) {
        arguments << u"%f"_s;
    }
    return arguments;
}

QStringList DesktopEntryCommand(const QString& entryName, const QStringList& applicationFolders) {
    if (entryName.isEmpty()) {
        return {};
    }
    // Entries in sub-folders are named with "-" for "/" ("kde4-kate.desktop").
    QStringList candidates{entryName};
    if (entryName.contains(u'-')) {
        candidates << QString(entryName).replace(u'-', u'/');
    }
    for (const QString& folder : applicationFolders) {
        for (const QString& candidate : std::as_const(candidates)) {
            QFile file(QDir(folder).filePath(candidate));
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
                continue;
            }
            bool inEntry = false;
            while (!file.atEnd()) {
                const QString row = QString::fromUtf8(file.readLine()).trimmed();
                if (row.startsWith(u'[')) {
                    inEntry = row == u"[Desktop Entry]";
                } else if (inEntry && row.startsWith(u"Exec")) {
                    const qsizetype equals = row.indexOf(u'=');
                    if (equals > 0 && row.left(equals).trimmed() == u"Exec") {
                        return DesktopExecArguments(row.mid(equals + 1).trimmed());
                    }
                }
            }
        }
    }
    return {};
}

} // namespace qv

#include "macro/LoadContinuation.h"

#include "loadfile/LoadDocument.h"

namespace qv {

namespace {

QString SheetName(int sheet) {
    switch (sheet) {
    case LoadDocument::Header:
        return QStringLiteral("header sheet");
    case LoadDocument::Footer:
        return QStringLiteral("footer sheet");
    default:
        return QStringLiteral("main sheet");
    }
}

} // namespace

QString StopPointText(const LoadStopPoint& stop) {
    QString text =
        QStringLiteral("Stopped at: %1, row %2, ").arg(SheetName(stop.sheet)).arg(stop.row);
    if (stop.rowSentInPart()) {
        text += QStringLiteral("column %1").arg(stop.lastSentColumn);
    } else {
        text += QStringLiteral("before its first cell");
    }
    return text;
}

LoadContinuation ContinuationAfter(const LoadStopPoint& stop, const LoadParamsRec& params) {
    LoadContinuation next;
    next.stop = stop;
    next.firstRow = params.mainFirstRow;
    next.lastRow = params.mainLastRow;
    next.firstCol = params.mainFirstCol;
    next.lastCol = params.mainLastCol;
    switch (stop.sheet) {
    case LoadDocument::Header:
        break;
    case LoadDocument::Main:
        next.headerSent = true;
        next.firstRow = stop.row;
        break;
    default:
        next.headerSent = true;
        next.mainSent = true;
        break;
    }
    return next;
}

QString PartialRowText(const LoadStopPoint& stop) {
    if (!stop.rowSentInPart()) {
        return {};
    }
    return QStringLiteral("Row %1 of the %2 may have been sent in part: clear what it left in the "
                          "target before continuing, as it is sent again from its first cell.")
        .arg(stop.row)
        .arg(SheetName(stop.sheet));
}

QString ContinuationNotice(const LoadContinuation& next) {
    QString text;
    if (next.mainSent) {
        text = QStringLiteral("Continuing the stopped load: only the footer sheet is left.");
    } else {
        text = QStringLiteral("Continuing the stopped load: main sheet rows %1 to %2.")
                   .arg(next.firstRow)
                   .arg(next.lastRow);
        if (next.headerSent) {
            text += QStringLiteral(" The header sheet was sent already.");
        }
    }
    if (const QString partial = PartialRowText(next.stop); !partial.isEmpty()) {
        text += u' ' + partial;
    }
    return text;
}

QString ShellQuoted(const QString& word) {
    const bool plain = !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               QStringView(u"-_./=:,+@%").contains(c);
    });
    if (plain) {
        return word;
    }
    QString quoted = word;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QStringList ContinuationOptions(const LoadContinuation& next) {
    if (next.mainSent) {
        return {};
    }
    QStringList options{QStringLiteral("--rows"),
                        QStringLiteral("%1-%2").arg(next.firstRow).arg(next.lastRow)};
    if (next.headerSent) {
        options << QStringLiteral("--skip-header");
    }
    return options;
}

} // namespace qv

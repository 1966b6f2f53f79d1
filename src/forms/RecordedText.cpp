#include "forms/RecordedText.h"

using namespace Qt::StringLiterals;

namespace qv {

QString EscapeRecordedText(const QString& text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            out += u"\\\\";
        } else if (c == u'"') {
            out += u"\\\"";
        } else if (c == u'\t') {
            out += u"\\t";
        } else if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator ||
                   c == QChar::ParagraphSeparator) {
            out += u"\\n";
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeRecordedText(QStringView text) {
    if (!text.contains(u'\\')) {
        return text.toString();
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u'\\' || n == u'"') {
                out += n;
                ++i;
                continue;
            }
            if (n == u't' || n == u'T') {
                out += u'\t';
                ++i;
                continue;
            }
            if (n == u'n' || n == u'N') {
                out += u"\r\n";
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {

// Splits `line` as SplitRecordedWords does; `recorded` gets each word as it stands in the line.
void SplitLine(QStringView line, bool escapes, QStringList& words, QStringList* recorded) {
    const qsizetype n = line.size();
    qsizetype pos = 0;
    const auto add = [&](qsizetype from, qsizetype size, qsizetype rawFrom, qsizetype rawEnd) {
        words << line.sliced(from, size).toString();
        if (recorded) {
            *recorded << line.sliced(rawFrom, rawEnd - rawFrom).toString();
        }
    };
    while (pos < n) {
        if (line[pos] == u'"') {
            const qsizetype begin = pos + 1;
            qsizetype i = begin;
            qsizetype end = -1;
            qsizetype escapedTo = -1; // where the last escape pair ended
            while (i < n) {
                const QChar c = line[i];
                if (escapes && c == u'\\' && i + 1 < n &&
                    (line[i + 1] == u'\\' || line[i + 1] == u'"')) {
                    i += 2;
                    escapedTo = i;
                    continue;
                }
                if (c == u'"' && i + 1 < n && line[i + 1] == u' ') {
                    end = i;
                    break;
                }
                ++i;
            }
            if (end < 0) {
                // The last word: its closing quote, when there is one, is dropped; an escaped
                // quote at the end is part of the word.
                qsizetype last = n;
                if (last > begin && line[last - 1] == u'"' && escapedTo != n) {
                    --last;
                }
                add(begin, last - begin, pos, n);
                return;
            }
            add(begin, end - begin, pos, end + 1);
            pos = end + 2;
            if (pos >= n) {
                add(n, 0, n, n); // a blank at the end leaves an empty last word
                return;
            }
            continue;
        }
        const qsizetype blank = line.indexOf(u' ', pos);
        if (blank < 0) {
            add(pos, n - pos, pos, n);
            return;
        }
        add(pos, blank - pos, pos, blank);
        pos = blank + 1;
        if (pos >= n) {
            add(n, 0, n, n);
            return;
        }
    }
}

} // namespace

QStringList SplitRecordedWords(QStringView line, bool escapes) {
    QStringList words;
    SplitLine(line, escapes, words, nullptr);
    return words;
}

RecordedWords::RecordedWords(QStringView line, bool escapes) {
    SplitLine(line, escapes, words, &recorded);
}

void RecordedWords::set(qsizetype i, const QString& text) {
    recorded[i] = text;
    words[i] = text;
}

void RecordedWords::append(const QString& text) {
    recorded << text;
    words << text;
}

void RecordedWords::insert(qsizetype i, const QString& text) {
    recorded.insert(i, text);
    words.insert(i, text);
}

QString RecordedItemTitle(QStringView item) {
    QString title = item.toString();
    title.replace(u'_', u' ');
    title = title.toLower();
    title.remove(u"mir"_s);
    return title.trimmed();
}

QString RecordedFieldKey(const QStringList& words) {
    if (words.size() < 4) {
        return {};
    }
    return words[3] + u'.' + words[2] + u'.' + words[1];
}

namespace {

// The choices of a list of values, from word `first` on: one word as it is, several each
// unescaped and put in double quotes, joined with blanks. Every choice is quoted, also one that
// begins or ends with a double quote of its own: the writer splits the cell at blanks with quote
// grouping, which gives back exactly the choices in quotes, while a bare "q" or x" next to a
// quoted word would split differently; and each choice is unescaped on its own, so that a choice
// ending in a backslash cannot take the closing quote for an escaped one.
QString JoinChoices(const QStringList& words, qsizetype first) {
    const qsizetype count = words.size() - first;
    if (count <= 0) {
        return {};
    }
    if (count == 1) {
        return UnescapeRecordedText(words[first]);
    }
    QStringList quoted;
    for (qsizetype i = first; i < words.size(); ++i) {
        quoted << u'"' + UnescapeRecordedText(words[i]) + u'"';
    }
    return quoted.join(u' ');
}

bool IsPlainClickBlock(const QStringList& words) {
    return words[2] != u"TOOLBAR" && words[2] != u"CTRL" && words[2] != u"CALENDAR" &&
           words[1] != u"FNDSCSGN";
}

} // namespace

QString JoinRecordedNames(const QStringList& names) {
    QStringList written;
    for (const QString& name : names) {
        if (!name.isEmpty() && !name.contains(u' ') && !name.startsWith(u'"')) {
            written << name;
            continue;
        }
        QString escaped = name;
        escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"\""_s, u"\\\""_s);
        written << u'"' + escaped + u'"';
    }
    return written.join(u' ');
}

QStringList SplitRecordedNames(QStringView text) {
    const RecordedWords words(text);
    QStringList names;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.recorded[i].startsWith(u'"')) {
            names << UnescapeRecordedText(words.words[i]);
        } else if (!words.words[i].isEmpty()) {
            names << words.words[i];
        }
    }
    return names;
}

bool IsSignOnLine(const QString& line) {
    const bool value = line.startsWith(u"VALUE");
    const bool userExit = line.startsWith(u"USER_EXIT");
    const bool lov = line.startsWith(u"LOV");
    const bool click = line.startsWith(u"CLICK");
    QString kind = line;
    if (value || userExit || lov || click) {
        RecordedWords words(line);
        const auto clear = [&](qsizetype i) {
            if (i < words.size()) {
                words.set(i, QString());
            }
        };
        // The words the writer fills with the user name, password and responsibility options.
        if ((value || userExit) && words.size() > 3) {
            if (words.word(3) == u"USERNAME" || words.word(3) == u"PASSWORD") {
                clear(5);
            } else if (words.word(2) == u"Responsibilities") {
                clear(3);
            }
        }
        // The words that carry the sheets' values.
        if (value || line.startsWith(u"USER_EXIT FLEX UPDATE") || (click && words.size() == 6)) {
            clear(5);
        } else if (lov || line.startsWith(u"USER_EXIT LOV")) {
            for (qsizetype i = lov ? 1 : 3; i < words.size(); ++i) {
                clear(i);
            }
        } else if (line.startsWith(u"USER_EXIT TABLE ROW")) {
            for (qsizetype i = 4; i < words.size(); i += 2) {
                clear(i);
            }
        }
        kind = words.line();
    }
    return kind.contains(u"FNDSCSGN") || kind.contains(u"USER_EXIT LOV Responsibilities");
}

RecordedLineRec ClassifyRecordedLine(const QString& line, const QStringList& clickFields) {
    if (!line.startsWith(u"LOV") && !line.startsWith(u"VALUE") && !line.startsWith(u"USER_EXIT") &&
        !line.startsWith(u"CLICK") && !line.startsWith(u"##CLICK ")) {
        return {};
    }
    return ClassifyRecordedLine(line, SplitRecordedWords(line), clickFields);
}

RecordedLineRec ClassifyRecordedLine(const QString& line, const QStringList& words,
                                     const QStringList& clickFields) {
    RecordedLineRec rec;
    const auto word = [&](qsizetype i) {
        return i < words.size() ? words[i] : QString();
    };
    if (line.startsWith(u"LOV")) {
        rec.editable = true;
        rec.title = u"LOV"_s;
        rec.values << JoinChoices(words, 1);
    } else if (line.startsWith(u"VALUE")) {
        rec.editable = true;
        rec.title = RecordedItemTitle(word(3));
        rec.values << UnescapeRecordedText(word(5));
    } else if (line.startsWith(u"USER_EXIT LOV")) {
        rec.editable = true;
        rec.title = word(2) + u" Flexfield"_s;
        rec.values << JoinChoices(words, 3);
    } else if (line.startsWith(u"USER_EXIT FLEX UPDATE")) {
        rec.editable = true;
        rec.title = u"Flexfield "_s + word(3);
        rec.values << UnescapeRecordedText(word(5));
    } else if (line.startsWith(u"USER_EXIT TABLE ROW")) {
        rec.editable = true;
        const qsizetype pairs = (words.size() - 4) / 2;
        for (qsizetype j = 1; j <= pairs; ++j) {
            rec.values << UnescapeRecordedText(words[2 * j + 2]);
        }
    } else if (line.startsWith(u"CLICK")) {
        if (words.size() == 6 && IsPlainClickBlock(words) && words[5] != u"MOUSE") {
            rec.editable = true;
            rec.title = RecordedItemTitle(words[3]);
            rec.values << UnescapeRecordedText(words[5]);
            rec.field = words[1] + u':' + words[2] + u'.' + words[3];
            rec.dropListEntry = rec.field + u'=' + rec.values.first();
        } else if (words.size() != 6 && words.size() >= 4 &&
                   clickFields.contains(RecordedFieldKey(words))) {
            rec.editable = true;
            rec.title = u"Click:"_s + QString(words[3]).replace(u'_', u' ');
            rec.values << u"Click"_s;
        }
    } else if (line.startsWith(u"##CLICK ")) {
        // Written in place of a click of a click field whose cell was empty. Any other such
        // line is no click the writer could put a value into again, so it carries none.
        if (words.size() == 6 || words.size() < 4 ||
            !clickFields.contains(RecordedFieldKey(words))) {
            return rec;
        }
        rec.editable = true;
        rec.title = u"Click Field"_s;
        rec.values << QString();
    }
    if (rec.editable && rec.values.isEmpty()) {
        rec.values << QString();
    }
    return rec;
}

} // namespace qv

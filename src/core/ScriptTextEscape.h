#pragma once

#include <QString>
#include <QStringView>

namespace qv {

// How a text travels inside one field or list item of the script conversation. The conversation
// gives the bytes 1C (end of message), 1F (between fields) and 1E (between list items) a meaning
// of their own, so a cell holding one of them would end the message or cut it wrongly, and every
// later answer would be paired with the wrong question. The byte 1D, which the conversation never
// used, escapes them: 1D followed by the letter of the byte's last hex digit ("C", "D", "E",
// "F") stands for 1C, 1D, 1E or 1F.
//
// A writer always escapes 1C and 1D, and a separator wherever it would be taken for one where the
// text stands: 1F in a message of several fields, 1E in an item of a list. A separator that
// could not cut the text there (1E in a cell read alone, 1F in an item of a list answer) goes
// raw, as it always did, so that scripts reading the conversation by hand see what they saw
// before; texts without these bytes travel unchanged, byte for byte. The reader cuts the message
// first and then decodes each field or item. Decoding undoes all four escapes wherever they
// stand, and keeps 1D followed by anything else as it is.
class ScriptTextEscape {
public:
    static constexpr char16_t kEscape = u'\x1D';

    // The separators that would cut a text, by where it stands:
    // the message is that one text (an event, an answer of one text);
    static constexpr QStringView kAlone{};
    // one field of several;
    static constexpr QStringView kField{u"\x1F"};
    // an item of a list that is one field of several;
    static constexpr QStringView kItem{u"\x1E\x1F"};
    // an item of a list that is the whole message (an answer of a row's cells).
    static constexpr QStringView kItemAlone{u"\x1E"};

    // The text as it travels where `separators` (1E and/or 1F) would cut it: holds no 1C, none
    // of `separators`, and 1D only as an escape.
    static QString Encode(const QString& text, QStringView separators);
    // The text that `wire` stands for (the inverse of Encode, whatever the separators).
    static QString Decode(const QString& wire);
};

} // namespace qv

#include "loadfile/LoadFileOptions.h"

namespace qv {

namespace {

QString TrueFalse(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
QString ZeroOne(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

std::optional<int> ToInt(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

QStringList WriteOptionLines(const OptionsRec& o, const RunLoadSettings& r,
                             const ProtectionRec& protection, ScrambleKeys protectionKeys) {
    return {
        QStringLiteral("AutoTab=") + TrueFalse(o.autoTab),
        QStringLiteral("HourGlass=") + TrueFalse(o.hourGlass),
        QStringLiteral("AutoInsert=") + TrueFalse(o.autoInsert),
        QStringLiteral("ProgressBar=") + TrueFalse(o.progressBar),
        QStringLiteral("TitleSize=") + TrueFalse(o.titleSize),
        QStringLiteral("DataColour=") + QString::number(o.dataColour),
        QStringLiteral("CommandColour=") + QString::number(o.commandColour),
        QStringLiteral("KeystrokeColour=") + QString::number(o.keystrokeColour),
        QStringLiteral("DataSource=") + QString::number(o.dataSource),
        QStringLiteral("ImportLoad=") + QString::number(o.importLoad),
        QStringLiteral("EnableMacro=") + ZeroOne(o.enableMacro),
        QStringLiteral("DatePicker=") + ZeroOne(o.datePicker),
        QStringLiteral("LegacyKeyMode=") + ZeroOne(o.legacyKeyMode),
        QStringLiteral("IEOnly=") + ZeroOne(r.ieOnly),
        QStringLiteral("StopIfNotIE=") + ZeroOne(r.stopIfNotIE),
        QStringLiteral("LoadControl=") + ZeroOne(r.loadControl),
        QStringLiteral("UseBC=") + ZeroOne(r.useBC),
        QStringLiteral("SkipBlank=") + ZeroOne(r.skipBlank),
        QStringLiteral("Protection=") + EncodeProtectionValue(protection, protectionKeys),
        QStringLiteral("PasteCtrlV=") + ZeroOne(o.pasteCtrlV),
        QStringLiteral("PasteLoad=") + ZeroOne(o.pasteLoad),
        QStringLiteral("CellComment=") + o.cellComment,
    };
}

bool ReadOptionLine(const QString& line, OptionsRec& o, RunLoadSettings& r,
                    ProtectionRec& protection, ScrambleKeys protectionKeys) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
        return true;
    }
    const QStringView key = QStringView(line).first(eq);
    const QStringView value = QStringView(line).sliced(eq + 1);
    const auto isTrue = [&] {
        return value.first(std::min<qsizetype>(4, value.size())) == u"true";
    };
    // A 0/1 value: non-zero is on; a value that is not a number counts as `fallback`.
    const auto flag = [&](bool fallback) {
        const auto n = ToInt(value);
        return n ? *n != 0 : fallback;
    };

    struct TextFlag {
        const char16_t* key;
        bool OptionsRec::*member;
    };
    static constexpr TextFlag kTextFlags[] = {
        {u"AutoTab", &OptionsRec::autoTab},       {u"HourGlass", &OptionsRec::hourGlass},
        {u"AutoInsert", &OptionsRec::autoInsert}, {u"ProgressBar", &OptionsRec::progressBar},
        {u"TitleSize", &OptionsRec::titleSize},
    };
    for (const auto& f : kTextFlags) {
        if (key == QStringView(f.key)) {
            o.*f.member = isTrue();
            return true;
        }
    }
    struct Colour {
        const char16_t* key;
        int OptionsRec::*member;
    };
    static constexpr Colour kColours[] = {{u"DataColour", &OptionsRec::dataColour},
                                          {u"CommandColour", &OptionsRec::commandColour},
                                          {u"KeystrokeColour", &OptionsRec::keystrokeColour}};
    for (const auto& c : kColours) {
        if (key == QStringView(c.key)) {
            const auto n = ToInt(value);
            if (!n) {
                return false;
            }
            o.*c.member = *n;
            return true;
        }
    }
    if (key == u"DataSource") {
        o.dataSource = ToInt(value).value_or(0);
    } else if (key == u"ImportLoad") {
        o.importLoad = ToInt(value).value_or(0);
    } else if (key == u"EnableMacro") {
        o.enableMacro = flag(true);
    } else if (key == u"DatePicker") {
        o.datePicker = flag(false);
    } else if (key == u"LegacyKeyMode") {
        o.legacyKeyMode = flag(false);
    } else if (key == u"IEOnly") {
        r.ieOnly = flag(false);
    } else if (key == u"StopIfNotIE") {
        r.stopIfNotIE = flag(false);
    } else if (key == u"LoadControl") {
        r.loadControl = flag(false);
    } else if (key == u"UseBC") {
        r.useBC = flag(false);
    } else if (key == u"SkipBlank") {
        r.skipBlank = flag(true);
    } else if (key == u"Protection") {
        const auto read = DecodeProtectionValue(value.toString(), protectionKeys);
        if (!read) {
            return false;
        }
        protection = *read;
    } else if (key == u"PasteCtrlV") {
        o.pasteCtrlV = flag(true);
    } else if (key == u"PasteLoad") {
        o.pasteLoad = flag(true);
    } else if (key == u"CellComment") {
        o.cellComment = value.toString();
    }
    return true;
}

} // namespace qv

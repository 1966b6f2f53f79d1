#include "app/ScriptStartConsent.h"

#include "core/Settings.h"

#include <QCryptographicHash>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString Hash(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// One key per file; the path itself cannot be a key (its slashes make groups).
QString KeyFor(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return u"ScriptStart/"_s + Hash(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

std::optional<bool> ScriptStartConsent::Remembered(const QString& path, const QString& script) {
    const QString value = OpenSettings(SettingsScope::User)->value(KeyFor(path)).toString();
    const QString scriptHash = value.section(u' ', 0, 0);
    const QString answer = value.section(u' ', 1, 1);
    if (scriptHash != Hash(script) || (answer != u"start" && answer != u"skip")) {
        return std::nullopt;
    }
    return answer == u"start";
}

void ScriptStartConsent::Remember(const QString& path, const QString& script, bool start) {
    OpenSettings(SettingsScope::User)
        ->setValue(KeyFor(path), Hash(script) + (start ? u" start"_s : u" skip"_s));
}

QString ScriptStartConsent::Question(const QString& path) {
    return u"The load file\n\n"_s + path +
           u"\n\ncarries a PHP script that starts when the file is opened. A script runs with "
           u"your rights: it can read and change your files and start other programs.\n\n"
           u"Start the script? Quorvane remembers the answer for this file until its script "
           u"changes."_s;
}

} // namespace qv

#include "app/AutomaticScriptSurface.h"

namespace qv {

namespace {

// Message box buttons by the low nibble of its flags, and the codes of its answers.
constexpr int kOk = 1;
constexpr int kCancel = 2;
constexpr int kAbort = 3;
constexpr int kRetry = 4;
constexpr int kIgnore = 5;
constexpr int kYes = 6;
constexpr int kNo = 7;

int ButtonFor(int flags, AutomaticScriptSurface::Answer answer) {
    using Answer = AutomaticScriptSurface::Answer;
    switch (flags & 0xF) {
    case 1: // OK, Cancel
        return answer == Answer::Yes ? kOk : kCancel;
    case 2: // Abort, Retry, Ignore
        return answer == Answer::Yes ? kRetry : answer == Answer::No ? kIgnore : kAbort;
    case 3: // Yes, No, Cancel
        return answer == Answer::Yes ? kYes : answer == Answer::No ? kNo : kCancel;
    case 4: // Yes, No
        return answer == Answer::Yes ? kYes : kNo;
    case 5: // Retry, Cancel
        return answer == Answer::Yes ? kRetry : kCancel;
    default:
        return kOk;
    }
}

} // namespace

AutomaticScriptSurface::AutomaticScriptSurface(Answer answer,
                                               std::function<void(const QString&)> print,
                                               std::function<void(const QString&)> fail)
    : answer_(answer), print_(std::move(print)), fail_(std::move(fail)) {}

AutomaticScriptSurface::Answer AutomaticScriptSurface::AnswerNamed(const QString& name) {
    if (name == u"yes") {
        return Answer::Yes;
    }
    if (name == u"no") {
        return Answer::No;
    }
    if (name == u"cancel") {
        return Answer::Cancel;
    }
    return Answer::None;
}

bool AutomaticScriptSurface::Answerable(const QString& what) {
    if (answer_ != Answer::None) {
        return true;
    }
    fail_(QStringLiteral("The PHP script asked a question, and nobody is there to answer it in "
                         "an automatic run (--answer yes|no|cancel answers it): ") +
          what);
    return false;
}

int AutomaticScriptSurface::MessageBox(const QString& text, const QString& caption, int flags) {
    if ((flags & 0xF) == 0) {
        print_(caption + QStringLiteral(": ") + text);
        return kOk;
    }
    if (!Answerable(QStringLiteral("\"%1: %2\"").arg(caption, text))) {
        return kCancel;
    }
    const int button = ButtonFor(flags, answer_);
    print_(QStringLiteral("%1: %2 (answered %3)").arg(caption, text).arg(button));
    return button;
}

std::optional<QString> AutomaticScriptSurface::InputQuery(const QString& caption,
                                                          const QString& prompt,
                                                          const QString& value) {
    if (!Answerable(QStringLiteral("\"%1: %2\"").arg(caption, prompt)) || answer_ != Answer::Yes) {
        return std::nullopt;
    }
    return value;
}

std::optional<QString> AutomaticScriptSurface::InputBox(const QString& caption,
                                                        const QString& prompt,
                                                        const QString& defaultValue) {
    return InputQuery(caption, prompt, defaultValue);
}

ScriptChoice AutomaticScriptSurface::ListOfValues(const QString& caption, const QStringList&) {
    // A list opens with nothing chosen: even a yes has nothing to give back.
    Answerable(QStringLiteral("the list of values \"%1\"").arg(caption));
    return {};
}

bool AutomaticScriptSurface::DatabaseConnection(QStringList& fields) {
    // Nobody can choose or type a connection: answered as cancelled with nothing filled in.
    fields.clear();
    Answerable(QStringLiteral("the database connection dialog"));
    return false;
}

bool AutomaticScriptSurface::AskLoadScope(LoadParamsRec&, bool) {
    // The scope comes filled with whole sheets, which a yes takes as it is.
    return Answerable(QStringLiteral("the scope of the load")) && answer_ == Answer::Yes;
}

} // namespace qv

#pragma once

// Prompts for windows that run without a user (benchmarks, the programs the end-to-end tests
// drive): nothing is shown, every question gets the same answer, and every question and message
// is handed to an optional listener.
#include "ui/UserPrompts.h"

#include <functional>

namespace qv::test {

class AnsweringPrompts final : public UserPrompts {
public:
    // `kind` is "asked" or "told".
    using Listener =
        std::function<void(const char* kind, const QString& caption, const QString& text)>;

    explicit AnsweringPrompts(QMessageBox::StandardButton answer, Listener listener = {})
        : answer_(answer), listener_(std::move(listener)) {}

    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons, QMessageBox::Icon) override {
        if (listener_) {
            listener_("asked", caption, text);
        }
        return answer_;
    }
    void Tell(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override {
        if (listener_) {
            listener_("told", caption, text);
        }
    }
    std::optional<QString> AskText(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<FileChoice> OpenFileName(QWidget*, const QString&, const QStringList&,
                                           int) override {
        return std::nullopt;
    }
    std::optional<FileChoice> SaveFileName(QWidget*, const QString&, const QStringList&,
                                           int) override {
        return std::nullopt;
    }
    QString Delimiter(QWidget*) override { return QStringLiteral("\t"); }

private:
    QMessageBox::StandardButton answer_;
    Listener listener_;
};

} // namespace qv::test

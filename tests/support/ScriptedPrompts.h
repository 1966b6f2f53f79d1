#pragma once

// The test double of the message-box and file-dialog seam.
#include "ui/UserPrompts.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qv::test {

// Answers the questions of a window or dialog from a script, in order, and records every box it
// was shown. The script lives in a State shared with the test, so the double can be handed to a
// window that owns it.
class ScriptedPrompts : public UserPrompts {
public:
    struct State {
        std::deque<QMessageBox::StandardButton> answers;
        // The answer to a question beyond `answers`; without one such a question fails the test.
        std::optional<QMessageBox::StandardButton> otherAnswers;
        std::deque<std::optional<FileChoice>> files;
        std::deque<std::optional<QString>> texts;
        // "caption: text" of each question, each message, each text question.
        QStringList asked;
        QStringList told;
        QStringList textQuestions;
        // Every question and message in order: "caption [Yes/No]: text", "caption: text".
        QStringList boxes;
        // The button Enter presses in each question; NoButton where the box leaves it to Qt.
        QList<QMessageBox::StandardButton> defaultButtons;
        QStringList saveFilters;
        QString delimiter = QStringLiteral("\t");
    };
    ScriptedPrompts() : state_(std::make_shared<State>()) {}
    explicit ScriptedPrompts(std::shared_ptr<State> state) : state_(std::move(state)) {}

    State& script() { return *state_; }

    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::Icon) override {
        return Answer(text, caption, buttons, QMessageBox::NoButton);
    }
    QMessageBox::StandardButton AskWithDefault(QWidget*, const QString& text,
                                               const QString& caption,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::Icon,
                                               QMessageBox::StandardButton defaultButton) override {
        return Answer(text, caption, buttons, defaultButton);
    }
    void Tell(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override {
        state_->told << caption + QStringLiteral(": ") + text;
        state_->boxes << caption + QStringLiteral(": ") + text;
    }
    std::optional<QString> AskText(QWidget*, const QString& prompt,
                                   const QString& caption) override {
        state_->textQuestions << caption + QStringLiteral(": ") + prompt;
        if (state_->texts.empty()) {
            ADD_FAILURE() << "unexpected text question: " << prompt.toStdString();
            return std::nullopt;
        }
        const std::optional<QString> text = state_->texts.front();
        state_->texts.pop_front();
        return text;
    }
    // Recorded as "caption: prompt [starting text]"; answered from `texts` as AskText.
    std::optional<QString> EditText(QWidget*, const QString& prompt, const QString& caption,
                                    const QString& value) override {
        state_->textQuestions << caption + QStringLiteral(": ") + prompt + QStringLiteral(" [") +
                                     value + u']';
        if (state_->texts.empty()) {
            ADD_FAILURE() << "unexpected text question: " << prompt.toStdString();
            return std::nullopt;
        }
        const std::optional<QString> text = state_->texts.front();
        state_->texts.pop_front();
        return text;
    }
    std::optional<FileChoice> OpenFileName(QWidget*, const QString&, const QStringList&,
                                           int) override {
        return NextFile();
    }
    std::optional<FileChoice> SaveFileName(QWidget*, const QString&, const QStringList& filters,
                                           int) override {
        state_->saveFilters = filters;
        return NextFile();
    }
    QString Delimiter(QWidget*) override { return state_->delimiter; }

private:
    QMessageBox::StandardButton Answer(const QString& text, const QString& caption,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
        state_->asked << caption + QStringLiteral(": ") + text;
        state_->defaultButtons << defaultButton;
        state_->boxes << caption + QStringLiteral(" [") + ButtonNames(buttons) +
                             QStringLiteral("]: ") + text;
        if (state_->answers.empty()) {
            if (state_->otherAnswers) {
                return *state_->otherAnswers;
            }
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return QMessageBox::Cancel;
        }
        const auto answer = state_->answers.front();
        state_->answers.pop_front();
        return answer;
    }
    static QString ButtonNames(QMessageBox::StandardButtons buttons) {
        QStringList names;
        const std::pair<QMessageBox::StandardButton, const char*> known[] = {
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Yes, "Yes"},
            {QMessageBox::No, "No"},
            {QMessageBox::Cancel, "Cancel"}};
        for (const auto& [button, name] : known) {
            if (buttons.testFlag(button)) {
                names << QString::fromLatin1(name);
            }
        }
        return names.join(u'/');
    }
    std::optional<FileChoice> NextFile() {
        if (state_->files.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        const std::optional<FileChoice> file = state_->files.front();
        state_->files.pop_front();
        return file;
    }
    std::shared_ptr<State> state_;
};

} // namespace qv::test

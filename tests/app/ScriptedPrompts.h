/*
 * Stands in for the window's message boxes and file dialogs by answering from queues a test fills
 * in advance and recording what the window showed. A test and the window share one State through
 * the shared pointer, so the test can queue answers before a call and check the records after it.
 * Each question or file dialog takes the front entry of its queue. Running out of entries adds a
 * test failure instead of blocking, so a dialog no test expected shows up as an error.
 */
#pragma once

// A message-box and file-dialog seam for main-window tests.
#include "ui/UserPrompts.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace qv::test {

// Answers the window's questions from a script and records what it was told.
class ScriptedPrompts : public UserPrompts {
public:
    // Queues are read from the front, one entry per dialog; the lists record each text as
    // "caption: text", the same form the window tests compare against.
    struct State {
        std::deque<QMessageBox::StandardButton> answers;
        // An entry of std::nullopt stands for a dialog the user cancelled, which is different from
        // an empty queue.
        std::deque<std::optional<FileChoice>> files;
        QStringList asked;
        QStringList told;
        QStringList saveFilters;
        QString delimiter = QStringLiteral("\t");
    };
    explicit ScriptedPrompts(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Records the question before choosing an answer, so an unexpected question still appears in
    // asked.
    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons, QMessageBox::Icon) override {
        state_->asked << caption + QStringLiteral(": ") + text;
        // With no queued answer the call returns Cancel, so the code under test takes its cancel
        // path and the test still reports the extra question.
        if (state_->answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return QMessageBox::Cancel;
        }
        const auto answer = state_->answers.front();
        state_->answers.pop_front();
        return answer;
    }
    // Nothing is queued for messages; each one is only recorded.
    void Tell(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override {
        state_->told << caption + QStringLiteral(": ") + text;
    }
    std::optional<FileChoice> OpenFileName(QWidget*, const QString&, const QStringList&,
                                           int) override {
        return NextFile();
    }
    std::optional<FileChoice> SaveFileName(QWidget*, const QString&, const QStringList& filters,
                                           int) override {
        // Keeps only the filters of the latest save dialog.
        state_->saveFilters = filters;
        return NextFile();
    }
    QString Delimiter(QWidget*) override { return state_->delimiter; }

private:
    // Shared by both file dialogs; a queued nullopt is consumed and returned as a cancel, while an
    // empty queue is a failure.
    std::optional<FileChoice> NextFile() {
        if (state_->files.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        const bool cancelled = !state_->files.front().has_value();
        const FileChoice file = cancelled ? FileChoice{} : *state_->files.front();
        state_->files.pop_front();
        return cancelled ? std::nullopt : std::optional<FileChoice>(file);
    }
    std::shared_ptr<State> state_;
};

} // namespace qv::test

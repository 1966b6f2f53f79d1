#pragma once

#include "ui/UserPrompts.h"

#include <QStringList>
#include <deque>
#include <gtest/gtest.h>

namespace qv::test {

// Records what a dialog tells the user ("caption: text") and answers its questions in turn.
class RecordingPrompts : public UserPrompts {
public:
    QStringList told;
    QStringList asked;
    std::deque<QMessageBox::StandardButton> answers;

    QMessageBox::StandardButton Ask(QWidget*, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons, QMessageBox::Icon) override {
        asked << caption + QStringLiteral(": ") + text;
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return QMessageBox::No;
        }
        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Tell(QWidget*, const QString& text, const QString& caption, QMessageBox::Icon) override {
        told << caption + QStringLiteral(": ") + text;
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
};

} // namespace qv::test

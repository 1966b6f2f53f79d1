#pragma once

// The main window with its Script tab, for the tests of the script in the window: a real php,
// the scripted answers of the message-box seam, and waits that pump events.
#include "Child.h"
#include "ScriptedPrompts.h"
#include "TestEnvironment.h"
#include "app/TfrmQuorvane.h"
#include "loadfile/LoadFile.h"
#include "macro/ui/TfrmProgress.h"
#include "script/ScriptHost.h"
#include "script/ui/ScriptTab.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{' << list.join(u" | ").toStdString() << '}';
}

namespace qv::test {

// Pumps events until `condition` holds; false when it did not within `ms`.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

class ScriptWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("php")).isEmpty())
            << "the script tests need php (php-cli)";
        folder = MakeTempFolder(QStringLiteral("script-window"));
        state = std::make_shared<ScriptedPrompts::State>();
        window = std::make_unique<TfrmQuorvane>(LoadDefaults{},
                                                std::make_unique<ScriptedPrompts>(state));
        window->show();
        window->StartUp(QString());
        QApplication::processEvents();
    }
    void TearDown() override {
        if (window) {
            window->Load().modified = false;
            window.reset();
        }
    }

    ScriptTab* Tab() const { return window->scriptTab(); }
    ScriptHost& Host() const { return window->scriptHost(); }
    QAction* Item(const QString& name) const { return Child<QAction>(window.get(), name); }
    QTabWidget* Tabs() const {
        for (QWidget* w = Tab(); w; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                return tabs;
            }
        }
        return nullptr;
    }
    // The script as the user would have typed it.
    void Type(const QString& script) { Tab()->ReplaceScript(script); }
    static QStringList Lines(const QPlainTextEdit* memo) {
        return memo->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    QStringList ConsoleInfo() const { return Lines(window->progressWindow()->memInfo()); }
    QStringList ConsoleErrors() const { return Lines(window->progressWindow()->memErrors()); }
    QStringList ScriptErrors() const { return Lines(Tab()->memPHPErrors()); }

    // A load file in the test's folder that carries `script`.
    QString SaveLoadWithScript(const QString& name, const QString& script) const {
        LoadDocument load{LoadDefaults{}};
        load.script = script;
        const SaveOutcome saved = SaveLoadFile(load, folder + u'/' + name, false);
        EXPECT_TRUE(saved.saved);
        return saved.path;
    }

    QString folder;
    std::shared_ptr<ScriptedPrompts::State> state;
    std::unique_ptr<TfrmQuorvane> window;
};

} // namespace qv::test

/*
 * Tests the Tools menu's Progress Bar command against scripted prompts, whose shared state queues
 * the answers to questions and records every message box text in order. When the progress option
 * is already on, the command only explains how to place the window and then shows it. When the
 * option is off, it first asks; OK turns the option on (in the load and in the options dialog's
 * checkbox) and shows the window, while Cancel leaves everything off. With macros disabled the
 * same window opens as a separate script console, and the command is enabled only for macro loads.
 */
#include "Child.h"
#include "ScriptedPrompts.h"
#include "app/TfrmQuorvane.h"
#include "macro/ui/TfrmOptions.h"
#include "macro/ui/TfrmProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <deque>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv {
namespace {

// Compared verbatim with the recorded box texts, so any change in wording or line breaks fails the
// cases that expect this question.
const QString kQuestion =
    u"Quorvane [OK/Cancel]: The Progress Bar functionality is not currently turned on.\n"
    "Click OK to turn this facility on or Cancel to close this message."_s;
const QString kPlaceIt = u"Quorvane: Position the progress window where it should appear during "
                         "loads.\n\nWhen finished, close the window or leave it where it is. It "
                         "will be in that position during the load."_s;

// Finds the checkbox by its visible label and returns nullptr when none matches, which the check
// at the end of each case would then dereference.
QCheckBox* ProgressBarBox(const TfrmOptions& dialog) {
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>()) {
        if (box->text() == u"Show Progress Bar"_s) {
            return box;
        }
    }
    return nullptr;
}

TEST(ProgressBarCommandTest, ShowsTheWindowToPlaceAfterSwitchingTheOptionOnWhenAsked) {
    struct Case {
        const char* what;
        bool optionOn;
        std::deque<QMessageBox::StandardButton> answers;
        QStringList boxes;
        bool shown;
    };
    // Each case gives the answers queued for questions and the box texts expected in order; the
    // window is shown only when the option was on or the user answered OK.
    const Case cases[] = {
        {"option on", true, {}, {kPlaceIt}, true},
        {"option off, OK", false, {QMessageBox::Ok}, {kQuestion, kPlaceIt}, true},
        {"option off, Cancel", false, {QMessageBox::Cancel}, {kQuestion}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is shared so the test can still read what the prompts recorded after the
        // window has taken ownership of them.
        auto state = std::make_shared<test::ScriptedPrompts::State>();
        state->answers = c.answers;
        TfrmQuorvane window(LoadDefaults{}, std::make_unique<test::ScriptedPrompts>(state));
        window.show();
        window.Load().options.progressBar = c.optionOn;
        // Refreshes the options dialog from the load so its checkbox starts out matching the
        // option set just above.
        test::Child<TfrmOptions>(&window, u"frmOptions"_s)->ShowOptionValues();

        // The command sits in the Tools menu.
        QMenu* tools = nullptr;
        // Scans the menu bar by caption; if several match, the last one is kept.
        for (QAction* menu : window.menuBar()->actions()) {
            if (menu->text() == u"&Tools"_s) {
                tools = menu->menu();
            }
        }
        ASSERT_NE(tools, nullptr);
        ASSERT_TRUE(tools->actions().contains(test::Child<QAction>(&window, u"mnuProgress"_s)));
        EXPECT_EQ(test::Child<QAction>(&window, u"mnuProgress"_s)->text(), u"&Progress Bar"_s);
        test::Child<QAction>(&window, u"mnuProgress"_s)->trigger();
        // Lets any queued work from the trigger run before the results are checked.
        QApplication::processEvents();

        EXPECT_EQ(state->boxes, c.boxes);
        // An empty queue proves every expected question was asked, none skipped.
        EXPECT_TRUE(state->answers.empty());
        // For example, "option off, Cancel" gives false || false = false, so the option stays off;
        // with OK it is false || true = true.
        const bool on = c.optionOn || c.shown;
        EXPECT_EQ(window.Load().options.progressBar, on);
        EXPECT_EQ(ProgressBarBox(*test::Child<TfrmOptions>(&window, u"frmOptions"_s))->isChecked(),
                  on);

        TfrmProgress* progress = window.progressWindow();
        ASSERT_NE(progress, nullptr);
        EXPECT_EQ(progress->isVisible(), c.shown);
        if (c.shown) {
            // Placed as a load would show it, but the user may take it away again.
            EXPECT_EQ(progress->CurrentMode(), TfrmProgress::Mode::Progress);
            EXPECT_EQ(progress->windowTitle(), u"Quorvane: Esc to stop load"_s);
            EXPECT_TRUE(progress->btnHide()->isEnabled());
            EXPECT_TRUE(progress->windowFlags() & Qt::WindowCloseButtonHint);
            EXPECT_TRUE(progress->close());
            EXPECT_FALSE(progress->isVisible());
        }
        window.Load().modified = false;
    }
}

TEST(ProgressBarCommandTest, WithoutMacroLoadsTheWindowIsTheScriptConsole) {
    auto state = std::make_shared<test::ScriptedPrompts::State>();
    TfrmQuorvane window(LoadDefaults{}, std::make_unique<test::ScriptedPrompts>(state));
    window.Load().options.enableMacro = false;
    test::Child<QAction>(&window, u"mnuProgress"_s)->trigger();
    // With macros off, the command opens the console mode rather than the progress view.
    EXPECT_EQ(window.progressWindow()->CurrentMode(), TfrmProgress::Mode::Console);
    EXPECT_EQ(window.progressWindow()->windowTitle(), u"Quorvane Script Console"_s);
    // Not a child of the main window: minimising the main window for a load leaves it alone.
    EXPECT_TRUE(window.progressWindow()->isWindow());
    EXPECT_EQ(window.progressWindow()->parentWidget(), nullptr);
    window.progressWindow()->close();
    window.Load().modified = false;
}

TEST(ProgressBarCommandTest, OnlyMacroLoadsOfferTheCommand) {
    auto state = std::make_shared<test::ScriptedPrompts::State>();
    TfrmQuorvane window(LoadDefaults{}, std::make_unique<test::ScriptedPrompts>(state));
    // The same window is reused: each mode starts a new load, and the command's enabled state must
    // follow that mode.
    for (const LoadMode mode : {LoadMode::FormsPlayback, LoadMode::Macro}) {
        ASSERT_TRUE(window.NewLoad(mode));
        EXPECT_EQ(test::Child<QAction>(&window, u"mnuProgress"_s)->isEnabled(),
                  mode == LoadMode::Macro);
    }
}

} // namespace
} // namespace qv

#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <gtest/gtest.h>

namespace qv::test {

// A menu item by its path of captions from the menu bar ("&Tools", "&Options..."); a failure of
// the test when there is none.
inline QAction* MenuItem(const QMenuBar* bar, const QStringList& path) {
    QList<QAction*> actions = bar->actions();
    QAction* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (QAction* action : actions) {
            if (action->text() == caption) {
                found = action;
            }
        }
        if (!found) {
            ADD_FAILURE() << "no menu item " << path.join(QStringLiteral(" > ")).toStdString();
            return nullptr;
        }
        actions = found->menu() ? found->menu()->actions() : QList<QAction*>{};
    }
    return found;
}

} // namespace qv::test

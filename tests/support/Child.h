#pragma once

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

namespace qv::test {

// The child of `parent` named `name` (any name when `name` is empty), as a test reaches a widget
// or action of a window; fails the test when there is none.
template <typename T>
T* Child(const QObject* parent, const QString& name) {
    T* child = parent->findChild<T*>(name);
    if (child == nullptr) {
        ADD_FAILURE() << "no child named '" << name.toStdString() << "'";
    }
    return child;
}

} // namespace qv::test

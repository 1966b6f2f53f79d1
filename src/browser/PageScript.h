#pragma once

#include <QString>

namespace qv {

// The script Quorvane runs in a page: one self-contained expression that yields an object of
// operations (find, act on a found or focused field, read details), evaluated anew for every call
// so that nothing is left behind in the page and nothing of the page's can collide with it.
//
// The masks follow the program's own mask matcher: "*", "?", "[a-c]", "[!x]", letters in any
// case, whole text, malformed masks match nothing.
class PageScript {
public:
    // The expression that yields the operations object.
    static const QString& Library();

    // An expression calling `operation` of the library with JSON-encoded `arguments`.
    static QString Call(const QString& operation, const QString& arguments);

    // A function declaration for Runtime.callFunctionOn on an element: calls `operation` with
    // the element and the call's arguments.
    static QString OnElement(const QString& operation);
};

} // namespace qv

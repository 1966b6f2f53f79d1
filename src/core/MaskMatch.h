#pragma once

#include <QStringView>

namespace qv {

// File-name style mask matching: "*" matches any run of characters (also none), "?" any one
// character, "[a-c]" a set with ranges, "[!x]" a negated set; every other character matches
// itself, letters regardless of case. The whole text must match, so an empty mask matches only
// an empty text. A malformed mask (an unclosed or empty set, a range without an end) matches
// nothing.
bool MatchesMask(QStringView text, QStringView mask);

// Whether `mask` is well formed.
bool IsValidMask(QStringView mask);

} // namespace qv

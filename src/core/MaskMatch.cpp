/*
 * Matches a text against a file-name style mask. The mask is first compiled into items (literal,
 * one-character wildcard, run wildcard, character set), and then text and items are walked
 * together. Both sides are compared after UpperChar. Compile rejects a malformed mask, which
 * IsValidMask reports and MatchesMask treats as matching nothing.
 */
#include "core/MaskMatch.h"

#include "core/TextHelpers.h"

#include <optional>
#include <vector>

namespace qv {

namespace {

// An inclusive range of upper-cased characters; a single character is stored with low equal to
// high.
struct SetRange {
    QChar low;
    QChar high;
};

// One element of a compiled mask.
struct MaskItem {
    enum Kind { Literal, AnyOne, AnyRun, Set } kind = Literal;
    QChar literal;                // upper-cased, for Literal
    bool negated = false;         // for Set
    std::vector<SetRange> ranges; // upper-cased bounds, for Set

    // Takes a character that the caller has already upper-cased, as the literals and set bounds
    // are.
    bool matches(QChar upper) const {
        switch (kind) {
        case Literal:
            return upper == literal;
        case AnyOne:
        case AnyRun:
            return true;
        case Set:
            break;
        }
        bool inSet = false;
        for (const SetRange& r : ranges) {
            if (upper >= r.low && upper <= r.high) {
                inSet = true;
                break;
            }
        }
        // Exclusive or: a negated set matches exactly the characters outside its ranges.
        return inSet != negated;
    }
};

std::optional<std::vector<MaskItem>> Compile(QStringView mask) {
    std::vector<MaskItem> items;
    const qsizetype n = mask.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = mask[i];
        MaskItem item;
        if (c == u'*') {
            if (!items.empty() && items.back().kind == MaskItem::AnyRun) {
                continue; // "**" is "*"
            }
            item.kind = MaskItem::AnyRun;
        } else if (c == u'?') {
            item.kind = MaskItem::AnyOne;
        } else if (c == u'[') {
            item.kind = MaskItem::Set;
            // Skips the "[" and an optional "!"; a "]" met straight after ends the set, so "[]"
            // and "[!]" are empty and are rejected below.
            ++i;
            if (i < n && mask[i] == u'!') {
                item.negated = true;
                ++i;
            }
            bool closed = false;
            while (i < n) {
                const QChar low = mask[i];
                if (low == u']') {
                    closed = true;
                    break;
                }
                if (i + 1 < n && mask[i + 1] == u'-') {
                    if (i + 2 >= n || mask[i + 2] == u']') {
                        return std::nullopt; // "[a-]": a range without its end
                    }
                    QChar lo = UpperChar(low);
                    QChar hi = UpperChar(mask[i + 2]);
                    // Bounds in either order are accepted: "[z-a]" compiles like "[a-z]".
                    if (hi < lo) {
                        std::swap(lo, hi);
                    }
                    item.ranges.push_back({lo, hi});
                    i += 3;
                } else {
                    const QChar u = UpperChar(low);
                    item.ranges.push_back({u, u});
                    ++i;
                }
            }
            if (!closed || item.ranges.empty()) {
                return std::nullopt;
            }
        } else {
            item.literal = UpperChar(c);
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

bool IsValidMask(QStringView mask) {
    return Compile(mask).has_value();
}

bool MatchesMask(QStringView text, QStringView mask) {
    const auto compiled = Compile(mask);
    if (!compiled) {
        return false;
    }
    const std::vector<MaskItem>& items = *compiled;
    // Greedy matching with one backtrack point (the last "*"), linear in practice and never
    // exponential.
    const size_t m = items.size();
    const qsizetype n = text.size();
    size_t p = 0;
    qsizetype t = 0;
    std::optional<size_t> starItem;
    qsizetype starText = 0;
    // Trace of "a*c" on "abcbc": "a" matches, and "*" records text position 1. Each failure then
    // restarts just after the "*", one character further on (text 2, 3, 4), until "c" meets the
    // final "c" and both run out together.
    while (t < n) {
        if (p < m && items[p].kind == MaskItem::AnyRun) {
            starItem = p++;
            starText = t;
        } else if (p < m && items[p].matches(UpperChar(text[t]))) {
            ++p;
            ++t;
        } else if (starItem) {
            p = *starItem + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // Stars left at the end can match nothing, so they are skipped before every item is required
    // to be used.
    while (p < m && items[p].kind == MaskItem::AnyRun) {
        ++p;
    }
    return p == m;
}

} // namespace qv

#pragma once

// How far a text that arrived is from the one that was sent.
#include <QString>
#include <algorithm>
#include <vector>

namespace qv::bench {

// Characters of `expected` missing from, or out of place in, `got`: the length difference to
// their longest common subsequence, counted on both sides.
inline int LostOrMisplaced(const QString& expected, const QString& got) {
    const qsizetype n = expected.size();
    const qsizetype m = got.size();
    std::vector<int> prev(static_cast<size_t>(m + 1), 0);
    std::vector<int> cur(static_cast<size_t>(m + 1), 0);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            cur[static_cast<size_t>(j)] =
                expected[i - 1] == got[j - 1]
                    ? prev[static_cast<size_t>(j - 1)] + 1
                    : std::max(prev[static_cast<size_t>(j)], cur[static_cast<size_t>(j - 1)]);
        }
        std::swap(prev, cur);
    }
    const int common = prev[static_cast<size_t>(m)];
    return static_cast<int>(n - common + (m - common));
}

} // namespace qv::bench

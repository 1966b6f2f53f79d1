#pragma once

#include <QString>
#include <array>

class QSettings;

namespace qv {

// The five most recent load files, newest first. Paths compare exactly (letter case counts).
class RecentFiles {
public:
    static constexpr int kCount = 5;

    const QString& At(int index) const { return files_.at(size_t(index)); }
    // Moves an existing entry one place up (to the top when it is first or second) or puts a new
    // path on top, dropping the oldest.
    void Add(const QString& path);

    // Group "RecentFiles", values "File1".."File5": missing values are created empty.
    void Read(QSettings& settings);
    // Writes the non-empty entries; empty ones keep what is stored.
    void Write(QSettings& settings) const;

private:
    std::array<QString, kCount> files_;
};

} // namespace qv

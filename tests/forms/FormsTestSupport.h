/*
 * Shared helpers for the forms tests: fixed load defaults, a LoadDocument already in
 * forms-playback mode, a droplists file of its own for each use, and readers for fixture files.
 * NewFormsLoad builds on FormsDefaults, and FreshDropLists supplies the list file that
 * ReadFormsRecording needs.
 */
#pragma once

#include "ScriptedFormsPrompts.h"
#include "TestEnvironment.h"
#include "core/TextFile.h"
#include "forms/FormsReader.h"
#include "loadfile/LoadDocument.h"

#include <QFile>
#include <functional>
#include <memory>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qv::test {

inline LoadDefaults FormsDefaults() {
    LoadDefaults d;
    d.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    d.options.fontName = QStringLiteral("Sans Serif");
    d.options.fontSize = QStringLiteral("9");
    return d;
}

inline std::unique_ptr<LoadDocument> NewFormsLoad() {
    auto load = std::make_unique<LoadDocument>(FormsDefaults());
    load->NewLoad(LoadMode::FormsPlayback);
    return load;
}

// A droplists.dat in a fresh folder of its own (written with `entries` unless nothing).
inline DropListFile FreshDropLists(const QString& name,
                                   std::optional<QStringList> entries = QStringList()) {
    // Each call makes a new temporary folder, so no test sees another's list entries; std::nullopt
    // leaves the file unwritten, while the default empty list is still written.
    const QString path = MakeTempFolder(name) + QStringLiteral("/droplists.dat");
    if (entries) {
        WriteTextFileLines(path, *entries);
    }
    return {path, path};
}

inline QByteArray FixtureBytes(const QString& name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + name);
    // A missing fixture yields empty bytes rather than an error, so the test fails later on its
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList FixtureLines(const QString& name) {
    return SplitTextLines(QString::fromUtf8(FixtureBytes(name)));
}

} // namespace qv::test

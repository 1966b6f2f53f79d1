/*
 * Runs the command-line file operations without the main window. ReadLoadDefaults gathers options
 * from the user and system settings, the command table and the cipher keys, and each command
 * builds a fresh LoadDocument from them. OpenForCommand opens the file through a forms reader
 * whose prompts answer a recording's header question from the command-line options, print warnings
 * and confirm every question. Dump then prints the load as indented JSON, and Convert saves it as
 * a forms playback file or a load file, with the exit code telling which step failed.
 */
#include "app/FileCommands.h"

#include "app/CommandLine.h"
#include "core/SecretStore.h"
#include "core/Settings.h"
#include "forms/FormsReader.h"
#include "forms/FormsWriter.h"
#include "loadfile/LoadDump.h"
#include "loadfile/LoadFile.h"

#include <QCoreApplication>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace qv {

LoadDefaults ReadLoadDefaults(const AppPaths& paths, SecretStore& secrets) {
    LoadDefaults defaults;
    const auto user = OpenSettings(SettingsScope::User);
    const auto system = OpenSettings(SettingsScope::System);
    ReadOptionDefaults(defaults.options, *user, *system, secrets, u"Sans Serif"_s, u"9"_s);
    // The commands file is read from the installation folder.
    CommandFileResult commands = ReadCommandsFile(paths.installationFileToRead(u"commands.dat"_s));
    defaults.commands = std::move(commands.table);
    // A failure to read the commands file does not stop the defaults: its error is kept for the
    // caller to report.
    defaults.commandsError = commands.error;
    defaults.keys = CipherKeys::fromSettings(*user, *system);
    return defaults;
}

namespace {

// The header answer comes from the options; warnings are printed; questions answer Yes, as in
// an automatic run.
class CommandLinePrompts : public FormsPrompts {
public:
    CommandLinePrompts(const FormsCommandOptions& options, QTextStream& err)
        : options_(options), err_(err) {}

    // The question is stored even when an answer exists, so ExplainQuestion can list its values
    // when the answer is missing; a nullopt section leaves it unanswered.
    std::optional<RepeatingSection> ChooseRepeatingSection(const HeaderQuestion& q) override {
        question_ = q;
        return options_.section;
    }
    void Show(const FileMessage& message) override {
        // Newlines become blanks so each message stays on one line of error output.
        err_ << message.caption << ": " << QString(message.text).replace(u'\n', u' ') << '\n';
    }
    // Every confirmation is accepted, so a command never waits for input.
    bool Confirm(const FileMessage&) override { return true; }

    // The values a user can choose from, for the message of an unanswered question.
    void ExplainQuestion(const QString& path) const {
        // Nothing is printed when the reader never asked the header question.
        if (!question_) {
            return;
        }
        err_ << path
             << " does not mark its repeating section: give --first N --last M (the positions "
                "of the first and last value of its first record) and --click-field KEY for "
                "each editable click.\nValues of the recording (position: title - value):\n";
        // Positions count editable values: an entry of several values prints as a range, and the
        // next entry starts after its lastPosition. Example: one value ending at 1, then three
        // values ending at 4, print as 1 and 2-4.
        int position = 0;
        for (const HeaderQuestion::Entry& entry : question_->entries) {
            ++position;
            err_ << "  " << position;
            if (entry.valueCount > 1) {
                err_ << '-' << entry.lastPosition;
            }
            position = entry.lastPosition;
            // Carriage returns are dropped and newlines blanked so each entry stays on one line.
            QString text = QString(entry.text).replace(u'\n', u' ').remove(u'\r');
            // Standard error often ends up in job logs: a recorded password is not shown.
            const qsizetype dash = text.indexOf(u" - ");
            // Only the part after the first " - " is masked, and only when the title before it
            // contains "password" in any case.
            if (dash >= 0 && text.left(dash).contains(u"password", Qt::CaseInsensitive)) {
                text = text.left(dash) + u" - ********"_s;
            }
            err_ << ": " << text << '\n';
        }
        // Each click position is split at its first '=': the part before names the click and the
        // rest is the value it follows.
        for (const QString& click : question_->clickPositions) {
            err_ << "  click " << click.section(u'=', 0, 0) << " after value "
                 << click.section(u'=', 1) << '\n';
        }
    }

private:
    // Held by reference: the options and the stream must outlive the prompts object, which each
    // command keeps on its stack.
    const FormsCommandOptions& options_;
    QTextStream& err_;
    std::optional<HeaderQuestion> question_;
};

PlaybackWriteContext CommandLineWriteContext() {
    PlaybackWriteContext context;
    // Unlike the window's context, the version text is set even when the application version is
    // empty, and the run is marked automatic.
    context.versionText = u"V"_s + QCoreApplication::applicationVersion();
    context.automaticRun = true;
    return context;
}

std::optional<OpenOutcome> OpenForCommand(LoadDocument& load, const QString& path,
                                          CommandLinePrompts& prompts,
                                          const FormsCommandOptions& forms, QTextStream& err) {
    const OpenOutcome opened =
        OpenLoadFile(load, path, MakeFormsReader(load.options.charSet, prompts, forms.dropLists));
    if (opened.opened) {
        return opened;
    }
    // An unanswered header question prints the list of choices instead of a message; any other
    // failure prints its message, or a generic one when none came back.
    if (opened.message == UnansweredHeaderMessage()) {
        prompts.ExplainQuestion(path);
    } else {
        err << opened.message.value_or(OpenFailedMessage()).text << '\n';
    }
    return std::nullopt;
}

} // namespace

bool OpenFileForCommand(LoadDocument& load, const QString& path, const FormsCommandOptions& forms,
                        QTextStream& err) {
    CommandLinePrompts prompts(forms, err);
    return OpenForCommand(load, path, prompts, forms, err).has_value();
}

FormsCommandOptions FormsOptionsFromCommandLine(const CommandLineRec& commandLine,
                                                const AppPaths& paths) {
    FormsCommandOptions options;
    // The section is answered only when both --first and --last were given; --click-field values
    // alone answer nothing.
    if (commandLine.firstValue && commandLine.lastValue) {
        options.section = RepeatingSection{*commandLine.firstValue, *commandLine.lastValue,
                                           commandLine.clickFields};
    }
    options.dropLists = DropListFile::forInstallation(paths);
    return options;
}

int DumpFileCommand(const QString& path, const LoadDefaults& defaults, QTextStream& out,
                    QTextStream& err, const FormsCommandOptions& forms) {
    LoadDocument load(defaults);
    CommandLinePrompts prompts(forms, err);
    // Exit code 1 when the file cannot be opened; the reason is already on err.
    if (!OpenForCommand(load, path, prompts, forms, err)) {
        return 1;
    }
    // The JSON goes to out and every message to err, so out holds only the JSON.
    out << QString::fromUtf8(QJsonDocument(DumpLoad(load)).toJson(QJsonDocument::Indented));
    return 0;
}

int ConvertFileCommand(const QString& in, const QString& out, const LoadDefaults& defaults,
                       QTextStream& report, QTextStream& err, const FormsCommandOptions& forms) {
    LoadDocument load(defaults);
    CommandLinePrompts prompts(forms, err);
    if (!OpenForCommand(load, in, prompts, forms, err)) {
        return 1;
    }
    // A forms playback load is saved as playback text through the same prompts; any other load is
    // saved as a load file, enciphered when the output name calls for it.
    const SaveOutcome saved = load.mode == LoadMode::FormsPlayback
                                  ? SaveFormsFile(load, out, prompts, CommandLineWriteContext())
                                  : SaveLoadFile(load, out, IsEncipheredFileName(out));
    if (!saved.saved) {
        err << saved.message.value_or(SaveFailedMessage()).text << '\n';
        // 2 keeps a write failure apart from an open failure, which returns 1.
        return 2;
    }
    // The path actually written is reported, which can differ from out when an extension was
    // appended.
    report << saved.path << '\n';
    return 0;
}

} // namespace qv

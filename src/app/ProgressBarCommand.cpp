#include "app/ProgressBarCommand.h"

#include "macro/model/Options.h"
#include "macro/ui/TfrmOptions.h"
#include "macro/ui/TfrmProgress.h"
#include "ui/UserPrompts.h"

using namespace Qt::StringLiterals;

namespace qv {

void ShowProgressBarCommand(QWidget* parent, UserPrompts& prompts, OptionsRec& options,
                            TfrmOptions& optionsDialog, TfrmProgress& progress) {
    const QString caption = u"Quorvane"_s;
    if (!options.progressBar) {
        const auto answer =
            prompts.Ask(parent,
                        u"The Progress Bar functionality is not currently turned on.\n"
                        "Click OK to turn this facility on or Cancel to close this message."_s,
                        caption, QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok) {
            return;
        }
        options.progressBar = true;
        optionsDialog.ShowOptionValues();
    }
    prompts.Tell(parent,
                 u"Position the progress window where it should appear during loads.\n\n"
                 "When finished, close the window or leave it where it is. It will be in that "
                 "position during the load."_s,
                 caption);
    progress.ShowForMode(true);
}

} // namespace qv

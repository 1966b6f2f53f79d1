#pragma once

class QWidget;

namespace qv {

struct OptionsRec;
class TfrmOptions;
class TfrmProgress;
class UserPrompts;

// Tools > Progress Bar: shows the progress window, which the user may move to where loads should
// show it and then close. With the progress bar option off it first offers to switch it on; Cancel
// shows nothing.
void ShowProgressBarCommand(QWidget* parent, UserPrompts& prompts, OptionsRec& options,
                            TfrmOptions& optionsDialog, TfrmProgress& progress);

} // namespace qv

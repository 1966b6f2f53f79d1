#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace qv {

// The OK and Cancel buttons of a dialog, right-aligned in a row of their own, named btnOK and
// btnCancel: OK is the default button and accepts the dialog, Cancel rejects it.
struct OkCancelButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QHBoxLayout* row = nullptr;
};
OkCancelButtons MakeOkCancelButtons(QDialog* dialog);

} // namespace qv

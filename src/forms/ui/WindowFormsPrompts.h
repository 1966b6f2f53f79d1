#pragma once

#include "forms/FormsPrompts.h"

class QWidget;

namespace qv {

class UserPrompts;

// The forms reader's and writer's questions in the main window: the header dialog, and the
// warnings and questions as the window's own message boxes (so they share its answering seam).
class WindowFormsPrompts : public FormsPrompts {
public:
    WindowFormsPrompts(UserPrompts& prompts, QWidget* parent)
        : prompts_(prompts), parent_(parent) {}

    std::optional<RepeatingSection> ChooseRepeatingSection(const HeaderQuestion& question) override;
    void Show(const FileMessage& message) override;
    bool Confirm(const FileMessage& question) override;

private:
    UserPrompts& prompts_;
    QWidget* parent_;
};

} // namespace qv

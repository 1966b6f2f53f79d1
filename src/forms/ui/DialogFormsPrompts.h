#pragma once

#include "forms/FormsPrompts.h"

class QWidget;

namespace qv {

// The forms reader's and writer's questions for the desktop: the header dialog and message
// boxes with the captions the messages carry.
class DialogFormsPrompts : public FormsPrompts {
public:
    explicit DialogFormsPrompts(QWidget* parent) : parent_(parent) {}

    std::optional<RepeatingSection> ChooseRepeatingSection(const HeaderQuestion& question) override;
    void Show(const FileMessage& message) override;
    bool Confirm(const FileMessage& question) override;

private:
    QWidget* parent_;
};

} // namespace qv

#pragma once

#include <QString>
#include <functional>
#include <span>

namespace qv {

class SheetModel;

inline constexpr char16_t kBrokenRulesQuestion[] =
    u"Some data validation rules are broken. Do you wish to continue?";
inline constexpr char16_t kWarningCaption[] = u"Quorvane Warning";

// Asks a Yes/No question (text, caption) and answers whether Yes was chosen.
using AskYesNo = std::function<bool(const QString& text, const QString& caption)>;

// Whether a load or a forms playback write may go on: yes without asking when no sheet has
// invalid cells or the run is automatic; otherwise the user decides.
bool ConfirmBrokenRules(std::span<const SheetModel* const> sheets, bool automatic,
                        const AskYesNo& ask);

} // namespace qv

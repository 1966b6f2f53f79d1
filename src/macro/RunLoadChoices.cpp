#include "macro/RunLoadChoices.h"

#include "browser/model/HTMLInfo.h"
#include "core/TextHelpers.h"
#include "loadfile/LoadDocument.h"

#include <algorithm>
#include <array>
#include <limits>

namespace qv {

namespace {

bool IsBrowserSafeCell(const QString& text, const QString& commentPrefix) {
    const QString upper = UpperText(text);
    static const std::array<QStringView, 5> prefixes{u"*SL", u"*CW", u"*LOV(", u"GOURL(",
                                                     u"WAITONBUSY("};
    static const std::array<QStringView, 5> words{u"*CLEAR", u"GOBACK", u"GOHOME", u"GOFORWARD",
                                                  u"QUIT"};
    if (std::any_of(prefixes.begin(), prefixes.end(),
                    [&](QStringView p) { return upper.startsWith(p); })) {
        return true;
    }
    if (std::any_of(words.begin(), words.end(), [&](QStringView w) { return upper == w; })) {
        return true;
    }
    return !commentPrefix.isEmpty() && text.startsWith(commentPrefix);
}

int Width(const CellRect& r) {
    return r.Right - r.Left + 1;
}
int Height(const CellRect& r) {
    return r.Bottom - r.Top + 1;
}

// "Selected cells" when the selection is wide (or tall) enough, else a former "Selected cells"
// goes back to "All cells".
void Preset(SheetScope& scope, bool spans) {
    if (spans) {
        scope = SheetScope::SelectedCells;
    } else if (scope == SheetScope::SelectedCells) {
        scope = SheetScope::AllCells;
    }
}

} // namespace

bool IsBrowserCompatible(const LoadDocument& load) {
    for (int s = 0; s < 3; ++s) {
        const SheetModel& sheet = load.sheet(s);
        for (int col = 1; col <= sheet.LastCol(); ++col) {
            if (dynamic_cast<const HTMLInfo*>(sheet.GetTitleObject(col)) != nullptr) {
                continue;
            }
            for (int row = 1; row <= sheet.LastRow(); ++row) {
                if (!IsBrowserSafeCell(sheet.GetCells(col, row), load.options.cellComment)) {
                    return false;
                }
            }
        }
    }
    return true;
}

std::optional<int> ReadRowBox(const QString& text) {
    if (text.isEmpty() ||
        !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    // Only digits, so a number that does not fit is simply a very large one.
    return ok ? value : std::numeric_limits<int>::max();
}

void RunLoadChoices::TakeFromLoad(const LoadDocument& load) {
    group = load.commandGroup;
    window = load.targetWindow;
    settings = load.runLoad;
}

void RunLoadChoices::PresetScopes(const LoadDocument& load) {
    Preset(header, Width(load.header().Selection()) > 1);
    const CellRect mainSelection = load.main().Selection();
    Preset(main, Width(mainSelection) > 1 || Height(mainSelection) > 1);
    Preset(footer, Width(load.footer().Selection()) > 1);
}

bool RunLoadChoices::RowsEdited(int mainLastRow) {
    const std::optional<int> first = ReadRowBox(firstRow);
    const std::optional<int> last = ReadRowBox(lastRow);
    if (!first || !last) {
        return false;
    }
    main = SheetScope::TheseRows;
    bool changed = false;
    if (*first < 1) {
        firstRow = QStringLiteral("1");
        changed = true;
    }
    if (*last > mainLastRow) {
        lastRow = QString::number(mainLastRow);
        changed = true;
    }
    return changed;
}

void RunLoadChoices::SetIEOnly(bool on) {
    settings.ieOnly = on;
    if (on) {
        settings.stopIfNotIE = true;
    }
}

void RunLoadChoices::SetStopIfNotIE(bool on) {
    // Named browser windows only work when the target is the browser.
    settings.stopIfNotIE = on || settings.ieOnly;
}

std::optional<QString> RunLoadChoices::CheckOK(const LoadDocument& load,
                                               const NamedBrowserFinder& findNamedBrowser) const {
    // Every check runs; the user sees the last failing one.
    std::optional<QString> message;
    if (window.isEmpty() || group.isEmpty()) {
        message = kNoTargetOrGroupText;
    }
    if (main == SheetScope::TheseRows) {
        const std::optional<int> first = ReadRowBox(firstRow);
        const std::optional<int> last = ReadRowBox(lastRow);
        if (!first || !last) {
            message = kRowsMissingText;
        }
        if (first && last && *last < *first) {
            message = kRowsReversedText;
        }
        if (first && *first > load.main().LastRow()) {
            message = kFirstRowBeyondDataText;
        }
    }
    // The browser choices only count while Browser Control is on.
    if (settings.useBC) {
        const bool namedWindows = settings.ieOnly;
        if (namedWindows && !IsBrowserCompatible(load)) {
            message = kNotBrowserCompatibleText;
        }
        if (namedWindows && load.options.autoTab) {
            message = kAutoTabWithBrowserText;
        }
        if (settings.stopIfNotIE && !(findNamedBrowser && findNamedBrowser(window))) {
            message = kBrowserNotFoundText;
        }
    }
    return message;
}

void RunLoadChoices::FillLoadParams(LoadParamsRec& params, const LoadDocument& load) const {
    params.headerScope = header;
    params.mainScope = main;
    params.footerScope = footer;
    if (header == SheetScope::SelectedCells) {
        const CellRect sel = load.header().Selection();
        params.headerFirstCol = std::max(sel.Left, 1);
        params.headerLastCol = sel.Right;
    }
    if (footer == SheetScope::SelectedCells) {
        const CellRect sel = load.footer().Selection();
        params.footerFirstCol = std::max(sel.Left, 1);
        params.footerLastCol = sel.Right;
    }
    if (main == SheetScope::SelectedCells) {
        const CellRect sel = load.main().Selection();
        params.mainFirstRow = std::max(sel.Top, 1);
        params.mainLastRow = sel.Bottom;
        params.mainFirstCol = std::max(sel.Left, 1);
        params.mainLastCol = sel.Right;
    } else if (main == SheetScope::TheseRows) {
        params.mainFirstRow = ReadRowBox(firstRow).value_or(1);
        params.mainLastRow = ReadRowBox(lastRow).value_or(load.main().LastRow());
        params.mainFirstCol = 1;
        params.mainLastCol = load.main().LastCol();
    }
    LimitToUsedArea(params, load);
    params.stepMode = stepMode;
}

} // namespace qv

#include "import/SheetPasteTextBuilder.h"

namespace qv {

namespace {

// The private-use area: characters no spreadsheet gives a meaning to.
constexpr char16_t kFirstStandIn = 0xE000;
constexpr char16_t kLastStandIn = 0xF8FF;

} // namespace

SheetPasteTextBuilder::SheetPasteTextBuilder(QStringView source) : source_(source) {
    // The paste text is about as long as the source.
    out_.text.reserve(source.size() + source.size() / 16 + 16);
}

std::optional<QChar> SheetPasteTextBuilder::TabStandIn() {
    if (!standInChosen_) {
        standInChosen_ = true;
        for (char16_t c = kFirstStandIn; c <= kLastStandIn; ++c) {
            if (!source_.contains(QChar(c))) {
                standIn_ = QChar(c);
                break;
            }
        }
    }
    return standIn_;
}

void SheetPasteTextBuilder::Separate() {
    if (col_ > 0) {
        out_.text += u'\t';
        ++out_.separators;
    }
}

void SheetPasteTextBuilder::AddPlainCell(QStringView cell) {
    Separate();
    out_.text += cell;
    ++col_;
}

void SheetPasteTextBuilder::AddCell(QStringView cell) {
    bool breaks = false;
    bool tabs = false;
    for (const QChar c : cell) {
        breaks = breaks || c == u'\r' || c == u'\n';
        tabs = tabs || c == u'\t';
    }
    if (!breaks && !tabs) {
        AddPlainCell(cell);
        return;
    }
    // Every break (CR LF, lone CR, lone LF) becomes one line feed, which the paste stores as
    // CR LF: a lone CR would end the row there.
    const std::optional<QChar> standIn = tabs ? TabStandIn() : std::nullopt;
    QString content;
    content.reserve(cell.size());
    for (qsizetype i = 0; i < cell.size(); ++i) {
        const QChar c = cell[i];
        if (c == u'\r') {
            if (i + 1 < cell.size() && cell[i + 1] == u'\n') {
                ++i;
            }
            content += u'\n';
        } else if (c == u'\t' && standIn) {
            content += *standIn;
        } else {
            content += c;
        }
    }
    Separate();
    if (breaks) {
        out_.text += u'"';
        for (const QChar c : content) {
            if (c == u'"') {
                out_.text += u'"';
            }
            out_.text += c;
        }
        out_.text += u'"';
    } else {
        out_.text += content;
    }
    if (tabs && standIn) {
        SheetPasteText::TabCell cellFix;
        cellFix.row = out_.rows;
        cellFix.col = col_;
        cellFix.pasted = content;
        cellFix.pasted.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        cellFix.text = cellFix.pasted;
        cellFix.text.replace(*standIn, u'\t');
        out_.tabCells.push_back(std::move(cellFix));
    } else if (tabs) {
        // Every stand-in occurs in the source: the tabs stay and split the cell.
        out_.separators += cell.count(u'\t');
    }
    ++col_;
}

void SheetPasteTextBuilder::EndRow() {
    out_.text += QStringLiteral("\r\n");
    ++out_.rows;
    col_ = 0;
}

SheetPasteText SheetPasteTextBuilder::Finish() && {
    return std::move(out_);
}

} // namespace qv

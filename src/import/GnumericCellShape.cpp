#include "import/GnumericCellShape.h"

#include <QXmlStreamReader>

namespace qv {

std::optional<GnumericCellShape> GnumericCellShape::Read(const QByteArray& xml) {
    GnumericCellShape shape;
    QXmlStreamReader reader(xml);
    int baseRow = 0;
    int baseCol = 0;
    bool range = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = reader.name();
        if (name == u"ClipboardRange") {
            range = true;
            baseRow = reader.attributes().value(QStringLiteral("BaseRow")).toInt();
            baseCol = reader.attributes().value(QStringLiteral("BaseCol")).toInt();
        } else if (name == u"Styles") {
            reader.skipCurrentElement();
        } else if (name == u"Cell") {
            const QXmlStreamAttributes attributes = reader.attributes();
            bool rowOk = false;
            bool colOk = false;
            const int row = attributes.value(QStringLiteral("Row")).toInt(&rowOk) - baseRow;
            const int col = attributes.value(QStringLiteral("Col")).toInt(&colOk) - baseCol;
            // A cell without a value type holds an expression, whose shown text is unknown here.
            if (!rowOk || !colOk || row < 0 || col < 0 ||
                !attributes.hasAttribute(QStringLiteral("ValueType"))) {
                return std::nullopt;
            }
            const QString text = reader.readElementText(QXmlStreamReader::SkipChildElements);
            Cell cell;
            cell.lineBreaks = int(text.count(u'\n'));
            cell.tabs = int(text.count(u'\t'));
            if (cell.lineBreaks > 0 || cell.tabs > 0) {
                shape.cells_[{row, col}] = cell;
            }
        }
    }
    if (reader.hasError() || !range) {
        return std::nullopt;
    }
    return shape;
}

GnumericCellShape::Cell GnumericCellShape::At(int row, int col) const {
    const auto it = cells_.find({row, col});
    return it == cells_.end() ? Cell() : it->second;
}

} // namespace qv

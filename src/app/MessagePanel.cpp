#include "app/MessagePanel.h"

#include "core/TextFile.h"

#include <QFileInfo>
#include <QLabel>

namespace qv {

QLabel* CreateMessagePanel(const QString& programFolder, QWidget* parent) {
    const QString path = programFolder + QStringLiteral("message.htm");
    if (!QFileInfo(path).isFile()) {
        return nullptr;
    }
    const std::optional<QStringList> lines = ReadTextFileLines(path);
    if (!lines) {
        return nullptr;
    }
    auto* panel = new QLabel(parent);
    panel->setObjectName(QStringLiteral("pnlMessage"));
    panel->setTextFormat(Qt::RichText);
    panel->setText(lines->join(u'\n'));
    // Links open in the user's browser; the page itself runs nothing.
    panel->setOpenExternalLinks(true);
    panel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    panel->setContentsMargins(8, 0, 8, 0);
    return panel;
}

} // namespace qv

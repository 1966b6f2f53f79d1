#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace qv {

// The notice over the Script tab while the script is edited in the user's editor
// (memPHPEditing). When the editor returned at once, it also offers "Finish editing".
class EditingNotice : public QFrame {
    Q_OBJECT

public:
    explicit EditingNotice(QWidget* parent = nullptr);

    // The notice's text for the editor called `editorName`; the Finish editing button hidden.
    void ShowFor(const QString& editorName);
    // The editor returned at once: only the user can say when the editing is over.
    void AskForFinish();

    static QString Text(const QString& editorName);
    static QString FinishText(const QString& editorName);

    QLabel* lblNotice() const { return label_; }
    QPushButton* btnFinishEditing() const { return finish_; }

signals:
    void finishClicked();

private:
    QLabel* label_ = nullptr;
    QPushButton* finish_ = nullptr;
    QString editorName_;
};

} // namespace qv

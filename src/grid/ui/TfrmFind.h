#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

// The find dialog and, with a replacement box, the replace dialog. Not modal; the owner acts on
// its signals. Texts and options stay between uses.
class TfrmFind : public QDialog {
    Q_OBJECT

public:
    enum class Kind { Find, Replace };
    explicit TfrmFind(Kind kind, QWidget* parent = nullptr);

    QString FindText() const;
    QString ReplaceText() const;
    bool WholeWord() const;
    bool MatchCase() const;
    bool Down() const;
    QLineEdit* FindBox() const { return findText_; }
    QLineEdit* ReplaceBox() const { return replaceText_; }
    QCheckBox* WholeWordBox() const { return wholeWord_; }
    QCheckBox* MatchCaseBox() const { return matchCase_; }
    QRadioButton* UpButton() const { return up_; }

signals:
    void FindNext();
    void Replace();
    void ReplaceAll();
    void Closed();

protected:
    void done(int result) override;

private:
    QLineEdit* findText_ = nullptr;
    QLineEdit* replaceText_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QRadioButton* up_ = nullptr;
    QRadioButton* down_ = nullptr;
};

} // namespace qv

#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lx::pupil {

// "Foutenoverzicht": the wrong answers of one turn, shown beside the progress view.
class TErrorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TErrorForm(QWidget *owner);

    // Adds the wrong answers of the turn's report to Memo1, then the footer.
    void ShowWrongWords(const QString &report);

    QLabel *Label1 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *btOK = nullptr;
    QString Footer;
};

} // namespace lx::pupil

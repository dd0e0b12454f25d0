#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class TPList;

namespace lx::exercise {

// The notice at the start of an exercise when one of its words is among the pupil's
// difficult words: take care with such words.
class TShowTopPForm : public QDialog
{
    Q_OBJECT
public:
    explicit TShowTopPForm(QWidget *owner);
    ~TShowTopPForm() override;

    QString PracticeListStr() const { return FPracticeListStr; }
    void SetPracticeListStr(const QString &value);
    // Index in WordList of the most-missed difficult word among the first MaxWords, or -1.
    int GetTopPWord();
    void btOkTopPSumClick();

    const QStringList *WordList = nullptr;  // the caller's list, not owned
    QStringList TempWordList;
    std::unique_ptr<TPList> PList;
    int MaxWords = 0;
    int TopPWord = -1;

    QFrame *pnTopPSum = nullptr;
    QLabel *Image3 = nullptr;
    QLabel *HTMLabel1 = nullptr;
    QPushButton *BitBtn1 = nullptr;

private:
    QString FPracticeListStr;
};

// Centred on the exercise window, 200 pixels above the vertical centre.
void PlaceNotice(TShowTopPForm &notice, QWidget *form);

} // namespace lx::exercise

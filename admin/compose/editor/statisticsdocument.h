#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;

namespace lx::admin {

// "Statistiek document": counts, averages and the reading level of the editor's text.
class TStatisticsDocumentForm : public QDialog
{
    Q_OBJECT
public:
    explicit TStatisticsDocumentForm(QWidget *parent = nullptr);

    // Computes and fills every value; the caller then shows the window.
    void SetLines(const QStringList &lines);

    QLabel *lbIndex = nullptr;
    QLabel *lbAvi = nullptr;
    QLabel *lbSentences = nullptr;
    QLabel *lbWords = nullptr;
    QLabel *lbWordsPerSentence = nullptr;
    QLabel *lbSyllables = nullptr;
    QLabel *lbSyllablesPerWord = nullptr;
    QLabel *lbCharacters = nullptr;
};

} // namespace lx::admin

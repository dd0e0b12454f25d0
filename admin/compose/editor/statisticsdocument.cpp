/*
 * A dialog of eight labelled values, each showing a dash until SetLines fills it. SetLines counts
 * the lines once with stats::CountText, and the averages, the Leesindex-A and the AVI level are
 * all derived from those counts. The caller builds the window, calls SetLines with the editor's
 * text and then shows it.
 */
#include "admin/compose/editor/statisticsdocument.h"

#include "admin/compose/editor/textstatistics.h"
#include "platform/ui/hourglass.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lx::admin {

TStatisticsDocumentForm::TStatisticsDocumentForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"StatisticsDocumentForm"_s);
    setWindowTitle(u"Statistiek document"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Makes one right-aligned value label showing a dash, gives it the object name of the matching
    // member and adds it to the form under its caption.
    const auto value = [&](const QString &name, const QString &caption) {
        auto *label = new QLabel(u"-"_s, this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(60);
        form->addRow(caption, label);
        return label;
    };
    lbIndex = value(u"lbIndex"_s, u"Leesindex-A:"_s);
    lbAvi = value(u"lbAvi"_s, u"AVI:"_s);
    lbSentences = value(u"lbSentences"_s, u"Aantal zinnen:"_s);
    lbWords = value(u"lbWords"_s, u"Aantal woorden:"_s);
    lbWordsPerSentence = value(u"lbWordsPerSentence"_s, u"Gemiddeld aantal woorden per zin:"_s);
    lbSyllables = value(u"lbSyllables"_s, u"Aantal lettergrepen:"_s);
    lbSyllablesPerWord = value(u"lbSyllablesPerWord"_s, u"Gemiddeld aantal lettergrepen per woord:"_s);
    lbCharacters = value(u"lbCharacters"_s, u"Aantal tekens:"_s);
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"btOK"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void TStatisticsDocumentForm::SetLines(const QStringList &lines)
{
    // Lives until SetLines returns, so it covers both the counting and the filling of the labels.
    lx::ui::Hourglass hourglass;
    const stats::TTextCounts counts = stats::CountText(lines);
    lbSentences->setText(QString::number(counts.Sentences));
    lbWords->setText(QString::number(counts.Words));
    lbSyllables->setText(QString::number(counts.Syllables));
    lbCharacters->setText(QString::number(counts.Characters));
    // OneDecimal gives "0" when the divisor is 0, so a text without sentences or words shows 0
    // here and does not divide by zero.
    lbWordsPerSentence->setText(stats::OneDecimal(counts.Words, counts.Sentences));
    lbSyllablesPerWord->setText(stats::OneDecimal(counts.Syllables, counts.Words));
    const std::optional<std::int64_t> index = stats::ReadingIndex(counts);
    // Without sentences or words there is no index, and both the index and the AVI level stay a
    // dash.
    lbIndex->setText(index ? QString::number(*index) : u"-"_s);
    lbAvi->setText(index ? QString::number(stats::AviLevel(*index)) : u"-"_s);
}

} // namespace lx::admin

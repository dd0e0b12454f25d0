/*
 * Builds the puzzle panels' cards as direct child labels named from a TPuzzleLayout and finds them
 * again by counting names up from 1 until one is missing. Rebuild frees the old cards, creates the
 * new ones and keeps the word without hyphens in FWordStr. TUpAndDown draws a line through the
 * card centres on a transparent paint box kept below the cards. The subclasses swap in their own
 * layout, card look and an empty line, rebuild only when the hyphen-free word changes, and offer
 * help steps that move or reveal cards found by name and by their Tag or Hint properties.
 */
#include "exercises/support/spelexer.h"

#include "foundation/helpers/zibrel.h"
#include "platform/base/random.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace lx::exercise {

// The paint box of the up-and-down panel: the whole client area, under the cards.
class TCardLineBox : public QWidget
{
public:
    explicit TCardLineBox(TUpAndDown *panel)
        : QWidget(panel), m_panel(panel)
    {
        setObjectName(u"PaintBox"_s);
        // Clicks pass through the paint box to the cards and the panel.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        // Reaches the protected DrawCardLine through the friend declaration.
        m_panel->DrawCardLine(painter);
    }

private:
    TUpAndDown *m_panel;
};

namespace {

QFont cardFont()
{
    return QFont(u"Arial"_s, 14);
}

QFont vowelFont()
{
    return QFont(u"Arial"_s, 28);
}

QPoint centre(const QWidget *card)
{
    return QPoint(card->x() + card->width() / 2, card->y() + card->height() / 2);
}

} // namespace

TUpAndDown::TUpAndDown(QWidget *parent)
    : QFrame(parent)
{
    setAutoFillBackground(true);
    PaintBox = new TCardLineBox(this);
    PaintBox->setGeometry(contentsRect());
    // The random source is reseeded from the clock on each panel construction.
    lx::Random::reseedFromClock();
}

TUpAndDown::~TUpAndDown() = default;

void TUpAndDown::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The paint box keeps covering the whole panel after a resize.
    PaintBox->setGeometry(rect());
}

QLabel *TUpAndDown::Card(int no) const
{
    // Only direct children count, so nested widgets with the same name are ignored.
    return findChild<QLabel *>(CardName(no), Qt::FindDirectChildrenOnly);
}

int TUpAndDown::CardCount() const
{
    int n = 0;
    // Counting stops at the first gap: with Card1, Card2 and Card4 the count is 2.
    while (Card(n + 1))
        ++n;
    return n;
}

void TUpAndDown::FreeCards()
{
    // Counting up from "Card1" until a name is missing, as hosts count them. Deleted at once:
    // a help animation that holds a card sees it go.
    QList<QLabel *> cards;
    for (int no = 1; QLabel *card = Card(no); ++no)
        cards << card;
    qDeleteAll(cards);
}

TPuzzleLayout TUpAndDown::MakeLayout(const QString &word)
{
    return LayoutUpAndDown(word, size());
}

QLabel *TUpAndDown::MakeCard(const TPuzzleCard &card)
{
    auto *label = new QLabel(this);
    label->setFont(cardFont());
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(card.Caption);
    label->setGeometry(card.Bounds);
    return label;
}

TPuzzleLayout TUpAndDown::Rebuild(const QString &word)
{
    // Old cards go even while the panel is hidden, so two cards never share a name.
    FreeCards();
    FWordStr = word;
    TPuzzleLayout layout;
    if (!word.isEmpty()) {
        layout = MakeLayout(word);
        for (const TPuzzleCard &card : layout.Cards) {
            QLabel *label = MakeCard(card);
            label->setObjectName(card.Name());
            // The Tag property is what the help steps read: the target left in TFindTheWord, the
            // hidden-vowel mark in TFindTheVowels.
            label->setProperty("Tag", card.Tag);
            // Cards made after the panel is visible must be shown explicitly.
            label->show();
        }
    }
    // The layout got the hyphenated word, but FWordStr keeps "ka-mer" as "kamer"; the subclasses
    // compare new words against this form.
    FWordStr.remove(u'-');
    return layout;
}

void TUpAndDown::SetWordStr(const QString &word)
{
    Rebuild(word);
    // Lowering keeps the line under freshly made cards.
    PaintBox->lower();
    PaintBox->update();
}

void TUpAndDown::DrawCardLine(QPainter &painter)
{
    const QLabel *first = Card(1);
    if (!first)
        return;
    QPoint from = centre(first);
    // Joins each card's centre to the next one's, stopping at the first missing name.
    for (int no = 2; const QLabel *card = Card(no); ++no) {
        const QPoint to = centre(card);
        painter.drawLine(from, to);
        from = to;
    }
}

bool TUpAndDown::MoveCardsTowardsFirst()
{
    const QLabel *first = Card(1);
    if (!first)
        return false;
    bool moved = false;
    for (int no = 2; QLabel *card = Card(no); ++no) {
        const int top = StepTowards(card->y(), first->y());
        // True when any card changed its top in this step.
        moved = moved || top != card->y();
        card->move(card->x(), top);
        // Every card after the first is drawn with a plain frame once it has moved.
        card->setFrameShadow(QFrame::Plain);
    }
    PaintBox->update();
    return moved;
}

// Find the word -------------------------------------------------------------------------------

TPuzzleLayout TFindTheWord::MakeLayout(const QString &word)
{
    return LayoutFindTheWord(word, size());
}

void TFindTheWord::SetWordStr(const QString &word)
{
    // The same word, hyphens ignored, keeps the cards and any help already shown; an empty word on
    // record always rebuilds.
    if (QString(word).remove(u'-') == FWordStr && !FWordStr.isEmpty())
        return;
    Rebuild(word);
}

bool TFindTheWord::RevealCard(int no)
{
    // The default pause passes 5 and true to Zibrel::Delay between pixel steps.
    return RevealCard(no, [] { Zibrel::Delay(5, true); });
}

bool TFindTheWord::RevealCard(int no, const Pause &pause)
{
    // QPointer turns null if the card is deleted during a pause, which ends both loops.
    QPointer<QLabel> card = Card(no);
    if (!card)
        return false;
    const int startTop = card->y();
    // A card at top 40 with height 30 ends at 74, just below its row.
    const int finalTop = startTop + card->height() + 4;
    card->move(card->x(), startTop + 3);
    // The Tag holds the left where the card belongs in the word.
    const int target = card->property("Tag").toInt();
    while (card && card->x() != target) {
        card->move(card->x() + (target > card->x() ? 1 : -1), card->y());
        pause();
    }
    while (card && card->y() < finalTop) {
        card->move(card->x(), card->y() + 1);
        pause();
    }
    // The card may have been deleted during the last pause.
    if (!card)
        return false;
    QPalette palette = card->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    card->setPalette(palette);
    return true;
}

// Find this syllable --------------------------------------------------------------------------

TPuzzleLayout TFindThisSyllable::MakeLayout(const QString &word)
{
    return LayoutFindThisSyllable(word, size());
}

QLabel *TFindThisSyllable::MakeCard(const TPuzzleCard &card)
{
    QLabel *label = TUpAndDown::MakeCard(card);
    // The blank card is the one shown in red.
    if (card.Blank) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
    }
    return label;
}

void TFindThisSyllable::SetWordStr(const QString &word)
{
    if (QString(word).remove(u'-') == FWordStr && !FWordStr.isEmpty())
        return;
    const TPuzzleLayout layout = Rebuild(word);
    HiddenNo = layout.HiddenNo;
    HiddenSyllable = layout.HiddenSyllable;
    // HiddenNo 0 means no blank card, so BlankCard is null and every reveal returns false.
    BlankCard = HiddenNo > 0 ? Card(HiddenNo) : nullptr;
}

bool TFindThisSyllable::RevealSyllableLetters(int letters)
{
    // Letters must lie in 1 … the syllable's length; for "mer" step 4 returns false.
    if (!BlankCard || letters < 1 || letters > HiddenSyllable.size())
        return false;
    BlankCard->setText(PartlyRevealed(HiddenSyllable, letters));
    return true;
}

// Find the vowels -----------------------------------------------------------------------------

TPuzzleLayout TFindTheVowels::MakeLayout(const QString &word)
{
    const QFontMetrics metrics(vowelFont());
    TTextMetrics textMetrics;
    // The metrics are captured by value, so the width function stays usable after this method
    // returns.
    textMetrics.width = [metrics](const QString &text) { return metrics.horizontalAdvance(text); };
    return LayoutFindTheVowels(word, size(), Glyphs, textMetrics);
}

QLabel *TFindTheVowels::MakeCard(const TPuzzleCard &card)
{
    auto *label = new QLabel(this);
    label->setFont(vowelFont());
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setText(card.Caption);
    label->setProperty("Hint", card.Hint);
    label->setGeometry(card.Bounds.x(), card.Bounds.y(), card.Bounds.width(),
                       label->fontMetrics().height());
    return label;
}

void TFindTheVowels::SetWordStr(const QString &word)
{
    if (QString(word).remove(u'-') == FWordStr && !FWordStr.isEmpty())
        return;
    Rebuild(word);
}

bool TFindTheVowels::RevealNextVowel()
{
    for (int no = 1; QLabel *label = Card(no); ++no) {
        if (label->property("Tag").toInt() != HiddenVowelTag)
            continue;
        // Clearing the Tag makes this label drop out of HiddenVowelCount and of the next reveal.
        label->setProperty("Tag", 0);
        // The Hint property holds the vowel behind the placeholder.
        label->setText(label->property("Hint").toString());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::red);
        label->setPalette(palette);
        return true;
    }
    return false;
}

int TFindTheVowels::HiddenVowelCount() const
{
    int n = 0;
    for (int no = 1; const QLabel *label = Card(no); ++no)
        n += label->property("Tag").toInt() == HiddenVowelTag ? 1 : 0;
    return n;
}

} // namespace lx::exercise

#pragma once

#include "exercises/support/puzzlelayout.h"

#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QPainter;

// The four word-puzzle panels. Assigning WordStr builds the cards, child labels named "Card1",
// "Card2", ...; the panels take no input: the host finds the cards by name and tag, moves or
// reveals them when the pupil asks for help, and judges the typed word.
namespace lx::exercise {

// The letter units at random heights, joined by a line the eye follows up and down.
class TUpAndDown : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString WordStr READ WordStr WRITE SetWordStr)
public:
    explicit TUpAndDown(QWidget *parent = nullptr);
    ~TUpAndDown() override;

    QString WordStr() const { return FWordStr; }
    // The base class rebuilds on every assignment; the others keep their cards for the same word.
    virtual void SetWordStr(const QString &word);

    // The card named "Card" + no, nullptr when there is none.
    QLabel *Card(int no) const;
    int CardCount() const;

    // Help: every card after the first moves 3 pixels towards the row of card 1. False when
    // all of them stand level with it already.
    bool MoveCardsTowardsFirst();

    QWidget *PaintBox = nullptr;

protected:
    // The line through the cards' centres, under the cards.
    virtual void DrawCardLine(QPainter &painter);
    virtual TPuzzleLayout MakeLayout(const QString &word);
    // Frees the cards and builds those of the word; returns the layout it built.
    TPuzzleLayout Rebuild(const QString &word);
    virtual QLabel *MakeCard(const TPuzzleCard &card);
    void resizeEvent(QResizeEvent *event) override;

    QString FWordStr;

private:
    void FreeCards();
    friend class TCardLineBox;
};

// The letter units, or the syllables, on cards in shuffled order; each card's Tag is the left
// where it belongs.
class TFindTheWord : public TUpAndDown
{
    Q_OBJECT
public:
    using TUpAndDown::TUpAndDown;
    void SetWordStr(const QString &word) override;

    // Help: the card moves 3 pixels down, slides to its place in the word and then down below
    // its row, one pixel per pause, and turns red. Events go on during the pauses: when the
    // pupil's typing replaces the word meanwhile, the animation stops (the card is gone).
    // False when there is no such card.
    using Pause = std::function<void()>;
    bool RevealCard(int no, const Pause &pause);
    bool RevealCard(int no);

protected:
    void DrawCardLine(QPainter &) override {}
    TPuzzleLayout MakeLayout(const QString &word) override;
};

// The syllables on cards, one blank.
class TFindThisSyllable : public TUpAndDown
{
    Q_OBJECT
public:
    using TUpAndDown::TUpAndDown;
    void SetWordStr(const QString &word) override;

    // Help step n: the blank card shows the first n letters of its syllable and dots for the
    // rest. False when n is beyond the syllable (nothing more to show).
    bool RevealSyllableLetters(int letters);

    int HiddenNo = 0;
    QPointer<QLabel> BlankCard;
    QString HiddenSyllable;

protected:
    void DrawCardLine(QPainter &) override {}
    TPuzzleLayout MakeLayout(const QString &word) override;
    QLabel *MakeCard(const TPuzzleCard &card) override;
};

// The letters of the word with the small vowels hidden behind placeholder glyphs.
class TFindTheVowels : public TUpAndDown
{
    Q_OBJECT
public:
    using TUpAndDown::TUpAndDown;
    void SetWordStr(const QString &word) override;

    // Help: the first label still hiding a vowel shows it in red and no longer counts as hidden.
    // False when no vowel is hidden any more.
    bool RevealNextVowel();
    int HiddenVowelCount() const;

    // The placeholder glyph and how many of them stand for "ij"; the host sets them from its
    // settings before the first word.
    TVowelGlyphs Glyphs;

protected:
    void DrawCardLine(QPainter &) override {}
    TPuzzleLayout MakeLayout(const QString &word) override;
    QLabel *MakeCard(const TPuzzleCard &card) override;
};

} // namespace lx::exercise

#include "tests/e2e/turn/exercisedriver.h"

#include "exercises/support/spellingerror.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

namespace {
constexpr int kGiveUpMs = 90000;
constexpr int kSettleMs = 600;
}

using namespace Qt::StringLiterals;

ExerciseDriver::ExerciseDriver(QStringList words)
    : m_words(std::move(words))
{
    m_timer.setInterval(25);
    connect(&m_timer, &QTimer::timeout, this, &ExerciseDriver::tick);
}

void ExerciseDriver::tick()
{
    if (answerPopups() || m_busy)
        return;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == u"TExercise_5Form"_s) {
            if (!exerciseSeen)
                m_clock.start();
            exerciseSeen = true;
            if (m_clock.elapsed() > kGiveUpMs) {
                // Something keeps the exercise from ending: stop it rather than hang the test.
                gaveUp = true;
                if (auto *stop = top->findChild<QWidget *>(u"WordBankCell2"_s))
                    QTest::mouseClick(stop, Qt::LeftButton);
                return;
            }
            if (m_clock.elapsed() < kSettleMs)
                return;  // let the form finish its first activation, as a pupil would look first
            // The action runs from its own timer: a long one (pauses, speech, popups) must not
            // keep this tick from answering the popups that come up meanwhile.
            m_busy = true;
            QTimer::singleShot(0, this, [this, form = QPointer<QWidget>(top)] {
                if (form)
                    play(form);
                m_busy = false;
            });
            return;
        }
    }
}

// Popups come first, also while an action is still running underneath them.
bool ExerciseDriver::answerPopups()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *box = qobject_cast<QMessageBox *>(top)) {
            boxesShown << QString(box->text().constData(), box->text().size());  // a copy that outlives the module
            box->accept();
            return true;
        }
        if (top->objectName() == u"RemarkForm"_s) {
            if (auto *arrow = top->findChild<QWidget *>(u"imArrow"_s)) {
                ++arrowsClicked;
                arrow->show();
                QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(4, 4));
                return true;
            }
        }
        if (top->objectName() == u"ShowTopPForm"_s) {
            if (auto *ok = top->findChild<QAbstractButton *>(u"BitBtn1"_s)) {
                ++noticesClosed;
                ok->click();
                return true;
            }
        }
    }
    return false;
}

void ExerciseDriver::play(QWidget *form)
{
    auto *balloon = form->findChild<QWidget *>(u"TextBalloon"_s);
    auto *grid = form->findChild<QTableWidget *>(u"StringGrid1"_s);
    if (!m_started) {
        if (runPlan == Plan::StopAtStart) {
            m_started = true;
            QTest::mouseClick(form->findChild<QWidget *>(u"WordBankCell2"_s), Qt::LeftButton);
            return;
        }
        if (balloon && balloon->isVisible()) {
            m_started = true;
            QTest::mouseClick(balloon, Qt::LeftButton);
        }
        return;
    }
    if (!grid || !grid->isVisible() || !grid->currentItem())
        return;
    if (grid->currentItem()->text() != u"."_s) {
        // Letters left standing after a wrong answer: erase them, as a pupil would.
        for (qsizetype i = grid->currentItem()->text().size(); i > 0; --i)
            typeChar(form, QChar(8));
        return;
    }
    int column = -1;
    const QString word = recognise(grid, &column);
    if (word.isEmpty())
        return;
    if (word != m_currentWord) {
        wordsSeen << word;
        m_currentWord = word;
    }
    const int index = static_cast<int>(wordsSeen.size()) - 1;
    const Plan plan = plans.count(index) ? plans.at(index) : Plan::Right;
    const QString unit = lx::exercise::LetterUnits(word).at(column);
    if (plan == Plan::SayFor) {
        QTest::mouseClick(form->findChild<QWidget *>(u"btHelpExercise"_s), Qt::LeftButton);
        return;
    }
    if (plan == Plan::WrongFirst && !m_wrongDone[word]) {
        m_wrongDone[word] = true;
        // A wrong unit of the same length, then erase it again.
        QString wrong = unit.left(unit.size() - 1) + (unit.endsWith(u'q') ? u'x' : u'q');
        typeUnit(form, wrong);
        for (int i = 0; i < wrong.size(); ++i)
            typeChar(form, QChar(8));
        return;
    }
    typeUnit(form, unit);
}

void ExerciseDriver::typeUnit(QWidget *form, const QString &unit)
{
    for (const QChar c : unit)
        typeChar(form, c);
}

void ExerciseDriver::typeChar(QWidget *form, QChar c)
{
    if (c.unicode() == 8) {
        QTest::keyClick(form, Qt::Key_Backspace);
        return;
    }
    // Accented letters do not pass QTest::keyClicks: they go as plain key events with their text.
    QTest::sendKeyEvent(QTest::KeyAction::Click, form, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

QString ExerciseDriver::recognise(QTableWidget *grid, int *hiddenColumn) const
{
    QStringList shown;
    for (int c = 0; c < grid->columnCount(); ++c) {
        shown << grid->item(0, c)->text();
        if (grid->item(0, c)->text() == u"."_s)
            *hiddenColumn = c;
    }
    for (const QString &word : m_words) {
        const QStringList units = lx::exercise::LetterUnits(word);
        if (units.size() != shown.size())
            continue;
        bool match = true;
        for (int c = 0; c < units.size() && match; ++c)
            match = c == *hiddenColumn || units.at(c) == shown.at(c);
        if (match)
            return word;
    }
    return {};
}

/*
 * Sends every box through one replaceable provider: g_boxes when set, otherwise a function-local
 * RealBoxes. The shorthand functions wrap each call in whileSessionLasts, which checks the session
 * end both before the box and after it closes, and take the title from the application's name.
 * ScriptedBoxes puts itself in g_boxes for its lifetime, records every box in m_shown and answers
 * from two queues, one for answers and one for input texts.
 */
#include "platform/ui/messagebox.h"

#include "platform/ui/sessionend.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace lx::ui {

namespace {

QMessageBox::Icon iconFor(BoxKind kind)
{
    switch (kind) {
    case BoxKind::Information: return QMessageBox::Information;
    case BoxKind::Warning: return QMessageBox::Warning;
    case BoxKind::Error: return QMessageBox::Critical;
    case BoxKind::Question: return QMessageBox::Question;
    // Plain and Input share the iconless box; the return after the switch covers a value outside
    // the enum.
    case BoxKind::Plain:
    case BoxKind::Input: return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Real modal boxes with Dutch buttons, whatever language Qt itself was installed with.
class RealBoxes : public MessageBoxes
{
public:
    Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) override
    {
        // A question through show() gets Yes as its default button.
        if (kind == BoxKind::Question)
            return ask(parent, title, text, Answer::Yes);
        QMessageBox box(iconFor(kind), title, text, QMessageBox::NoButton, parent);
        // Plain text, so markup-like characters in the message appear literally.
        box.setTextFormat(Qt::PlainText);
        QPushButton *ok = box.addButton(u"OK"_s, QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        // Escape and the window's close both press the single OK, so the result is always Ok.
        box.setEscapeButton(ok);
        box.exec();
        return Answer::Ok;
    }

    Answer ask(QWidget *parent, const QString &title, const QString &text, Answer defaultAnswer) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
        box.setTextFormat(Qt::PlainText);
        QPushButton *yes = box.addButton(u"Ja"_s, QMessageBox::YesRole);
        QPushButton *no = box.addButton(u"Nee"_s, QMessageBox::NoRole);
        // Any default other than No, Cancel included, makes Yes the Enter button.
        box.setDefaultButton(defaultAnswer == Answer::No ? no : yes);
        box.setEscapeButton(no);
        box.exec();
        // Escape or closing the window counts as No, because only a click on Yes compares equal.
        return box.clickedButton() == yes ? Answer::Yes : Answer::No;
    }
};

RealBoxes &realBoxes()
{
    static RealBoxes boxes;
    return boxes;
}

// Null means the real boxes; setMessageBoxes(nullptr) returns to them.
MessageBoxes *g_boxes = nullptr;

QString applicationTitle()
{
    const QString display = QGuiApplication::applicationDisplayName();
    // Falls back to the plain application name when no display name has been set.
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

// When the desktop session ends nobody reads a box and nobody answers it: the text goes to the
// program's error output, and a box that was open then gets the session-end answer.
template <typename Show>
Answer whileSessionLasts(const QString &text, Answer atSessionEnd, Show show)
{
    if (sessionEnding()) {
        qWarning("%s", qUtf8Printable(text));
        return atSessionEnd;
    }
    const Answer answer = show();
    // Checked again because the session can end while the box's own event loop runs; the user's
    // answer is then dropped for atSessionEnd.
    return sessionEnding() ? atSessionEnd : answer;
}

Answer showBox(BoxKind kind, const QString &text, QWidget *parent)
{
    return whileSessionLasts(text, Answer::Ok,
                             [&] { return messageBoxes().show(parent, kind, applicationTitle(), text); });
}

} // namespace

Answer MessageBoxes::ask(QWidget *parent, const QString &title, const QString &text, Answer)
{
    // The base ignores the default answer and asks through show().
    return show(parent, BoxKind::Question, title, text);
}

bool MessageBoxes::input(QWidget *parent, const QString &caption, const QString &prompt, QString &value)
{
    QInputDialog box(parent);
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setTextValue(value);
    box.setOkButtonText(u"OK"_s);
    box.setCancelButtonText(u"Annuleren"_s);
    // Cancel or closing the dialog leaves value untouched.
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

void setMessageBoxes(MessageBoxes *boxes)
{
    g_boxes = boxes;
}

MessageBoxes &messageBoxes()
{
    return g_boxes ? *g_boxes : realBoxes();
}

void information(const QString &text, QWidget *parent)
{
    showBox(BoxKind::Information, text, parent);
}

void warning(const QString &text, QWidget *parent)
{
    showBox(BoxKind::Warning, text, parent);
}

void error(const QString &text, QWidget *parent)
{
    showBox(BoxKind::Error, text, parent);
}

void plain(const QString &text, QWidget *parent)
{
    showBox(BoxKind::Plain, text, parent);
}

bool askYesNo(const QString &text, QWidget *parent, Answer defaultAnswer, Answer atSessionEnd)
{
    return whileSessionLasts(text, atSessionEnd, [&] {
               return messageBoxes().ask(parent, applicationTitle(), text, defaultAnswer);
           }) == Answer::Yes;
}

bool inputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent)
{
    if (sessionEnding())
        return false;
    // A copy, so the caller's value stays unchanged when the box is cancelled or the session ends
    // while it is open, even if the provider already wrote to it.
    QString typed = value;
    if (!messageBoxes().input(parent, caption, prompt, typed) || sessionEnding())
        return false;
    value = typed;
    return true;
}

ScriptedBoxes::ScriptedBoxes()
    : m_previous(g_boxes)
{
    setMessageBoxes(this);
}

ScriptedBoxes::~ScriptedBoxes()
{
    setMessageBoxes(m_previous);
}

QStringList ScriptedBoxes::texts() const
{
    QStringList result;
    for (const ShownBox &box : m_shown)
        result << box.text;
    return result;
}

Answer ScriptedBoxes::show(QWidget *, BoxKind kind, const QString &title, const QString &text)
{
    m_shown.push_back({kind, title, text});
    // A box with only OK takes a queued Ok, but never the answer meant for a later question.
    if (kind != BoxKind::Question) {
        // With a queue of Ok, Yes, an information box takes the Ok and the next question gets Yes.
        // With Yes first, the Yes stays for the question.
        if (!m_answers.empty() && m_answers.front() == Answer::Ok)
            m_answers.pop_front();
        return Answer::Ok;
    }
    if (m_answers.empty()) {
        // The flag stays set for the rest of the instance's life; clear() empties only the shown
        // list.
        m_unanswered = true;
        return Answer::No;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

Answer ScriptedBoxes::ask(QWidget *parent, const QString &title, const QString &text, Answer defaultAnswer)
{
    const Answer answer = show(parent, BoxKind::Question, title, text);
    // show() has just pushed this question's record, so back() is it.
    m_shown.back().defaultAnswer = defaultAnswer;
    return answer;
}

bool ScriptedBoxes::input(QWidget *, const QString &caption, const QString &prompt, QString &value)
{
    // The caption is stored as the title and the prompt as the text.
    m_shown.push_back({BoxKind::Input, caption, prompt});
    if (m_inputs.empty()) {
        m_unanswered = true;
        return false;
    }
    const std::optional<QString> answer = m_inputs.front();
    m_inputs.pop_front();
    if (!answer)
        return false;
    value = *answer;
    return true;
}

} // namespace lx::ui

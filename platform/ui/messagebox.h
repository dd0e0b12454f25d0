#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace lx::ui {

enum class BoxKind { Information, Warning, Error, Question, Plain, Input };
enum class Answer { Ok, Yes, No, Cancel };

struct ShownBox
{
    BoxKind kind;
    QString title;
    QString text;
    Answer defaultAnswer = Answer::Yes; // of a question: the button Enter presses
};

// Every message box of the suite goes through here. The program uses real modal boxes; a test
// installs a ScriptedBoxes, queues the answers and reads back what was shown. While the desktop
// session ends no box is shown (sessionend.h).
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Question boxes have Yes and No; the others an OK button only.
    virtual Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) = 0;
    // A question whose default button (the one Enter presses) is `defaultAnswer`, Yes or No; by
    // default the question of show().
    virtual Answer ask(QWidget *parent, const QString &title, const QString &text, Answer defaultAnswer);
    // An input box with OK and Cancel; value holds the default and, after OK, the text typed.
    virtual bool input(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
};

// Replaces the box provider for the whole program; nullptr brings back the real boxes.
void setMessageBoxes(MessageBoxes *boxes);
MessageBoxes &messageBoxes();

// Shorthands; the title is the application's name unless given.
void information(const QString &text, QWidget *parent = nullptr);
void warning(const QString &text, QWidget *parent = nullptr);
void error(const QString &text, QWidget *parent = nullptr);
void plain(const QString &text, QWidget *parent = nullptr);
// A question with "Ja" and "Nee"; `defaultAnswer` No for a question whose Yes cannot be undone.
// atSessionEnd: the answer given without a box when the desktop session ends (or ends while the
// box is open), as nobody is there to answer; Yes only where Yes keeps the user's work.
bool askYesNo(const QString &text, QWidget *parent = nullptr, Answer defaultAnswer = Answer::Yes,
              Answer atSessionEnd = Answer::No);
// False when the user cancels, and at the end of the desktop session; value is then left as it was.
bool inputQuery(const QString &caption, const QString &prompt, QString &value, QWidget *parent = nullptr);

// For tests: answers come from a queue (Yes, then No, ...); an empty queue answers Ok for
// information boxes and fails the expectation for questions by answering No and recording it.
// Installs itself on construction and restores the previous provider on destruction.
class ScriptedBoxes : public MessageBoxes
{
public:
    ScriptedBoxes();
    ~ScriptedBoxes() override;

    void queue(Answer answer) { m_answers.push_back(answer); }
    // Answers for input boxes, in order: a text is typed and confirmed, nullopt cancels. An
    // empty queue cancels and records the unanswered box.
    void queueInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    const std::vector<ShownBox> &shown() const { return m_shown; }
    QStringList texts() const;
    bool unansweredQuestion() const { return m_unanswered; }
    void clear() { m_shown.clear(); }

    Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) override;
    Answer ask(QWidget *parent, const QString &title, const QString &text, Answer defaultAnswer) override;
    bool input(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override;

private:
    MessageBoxes *m_previous = nullptr;
    std::deque<Answer> m_answers;
    std::deque<std::optional<QString>> m_inputs;
    std::vector<ShownBox> m_shown;
    bool m_unanswered = false;
};

} // namespace lx::ui

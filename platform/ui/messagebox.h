#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace lx::ui {

enum class BoxKind { Information, Warning, Error, Question, Plain };
enum class Answer { Ok, Yes, No, Cancel };

struct ShownBox
{
    BoxKind kind;
    QString title;
    QString text;
};

// Every message box of the suite goes through here. The program uses real modal boxes; a test
// installs a ScriptedBoxes, queues the answers and reads back what was shown.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;
    // Question boxes have Yes and No; the others an OK button only.
    virtual Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) = 0;
};

// Replaces the box provider for the whole program; nullptr brings back the real boxes.
void setMessageBoxes(MessageBoxes *boxes);
MessageBoxes &messageBoxes();

// Shorthands; the title is the application's name unless given.
void information(const QString &text, QWidget *parent = nullptr);
void warning(const QString &text, QWidget *parent = nullptr);
void error(const QString &text, QWidget *parent = nullptr);
void plain(const QString &text, QWidget *parent = nullptr);
bool askYesNo(const QString &text, QWidget *parent = nullptr);

// For tests: answers come from a queue (Yes, then No, ...); an empty queue answers Ok for
// information boxes and fails the expectation for questions by answering No and recording it.
// Installs itself on construction and restores the previous provider on destruction.
class ScriptedBoxes : public MessageBoxes
{
public:
    ScriptedBoxes();
    ~ScriptedBoxes() override;

    void queue(Answer answer) { m_answers.push_back(answer); }
    const std::vector<ShownBox> &shown() const { return m_shown; }
    QStringList texts() const;
    bool unansweredQuestion() const { return m_unanswered; }
    void clear() { m_shown.clear(); }

    Answer show(QWidget *parent, BoxKind kind, const QString &title, const QString &text) override;

private:
    MessageBoxes *m_previous = nullptr;
    std::deque<Answer> m_answers;
    std::vector<ShownBox> m_shown;
    bool m_unanswered = false;
};

} // namespace lx::ui

#pragma once

#include <QListWidget>

class QHBoxLayout;

namespace lx::ui {
class THTMLabel;
}

namespace lx::levels {
class LevelList;
}

namespace lx::admin {

// The level list of the pupils' settings: a box per line, the current level marked, headings in
// bold (main headings underlined), items as "Page. Name". A click on a line's box reports
// checkClicked, a click elsewhere on the line lineClicked; the form decides what they do.
class TLevelListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TLevelListBox(QWidget *parent = nullptr);

    void SetLevels(const lx::levels::LevelList &levels);
    void SetCurrentExerciseNo(int exerciseNo);
    int CurrentExerciseNo() const { return m_currentExerciseNo; }
    // Items show "Page. Name" unless switched off (then the name only); takes effect at SetLevels.
    void SetShowPages(bool show) { m_showPages = show; }
    bool IsChecked(int line) const;
    void SetChecked(int line, bool checked);
    // Where the box of a line is drawn, for pointing at it.
    QRect CheckRect(int line) const;

    static constexpr int LineHeight = 15;
    static constexpr int MarkerX = 17;
    static constexpr int TextX = 30;

signals:
    void checkClicked(int line);
    void lineClicked(int line);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_currentExerciseNo = 0;
    bool m_showPages = true;
};

// Item data of the lines.
enum LevelRole { TagRole = Qt::UserRole, ExerciseNoRole };

// An unfinished exercise (foundation/levels/unfinished.h) cannot become a level: for such a line
// the teacher is told so, and the caller leaves the list as it is. False for any other line.
bool RefuseUnfinishedLevel(const lx::levels::LevelList &levels, int line, QWidget *parent);

// The row under a level list: the links "Alles aan" (allOn) and "Alles uit" (allOff), and what the
// list's green marker stands for.
QHBoxLayout *AllOnOffLinks(QWidget *parent, const QString &markerMeaning, lx::ui::THTMLabel *&allOn,
                           lx::ui::THTMLabel *&allOff);

} // namespace lx::admin

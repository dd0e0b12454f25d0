#include "tests/fuzz/fuzzsupport.h"

#include "admin/compose/exercisefile.h"
#include "foundation/levels/levellist.h"
#include "platform/ui/application.h"

#include <QRegularExpression>

// An exercise-folder file (".lxz") from another school: it is refused whole or every line reads;
// a word list reads back to the field it came from, and the level-list template made of the rows
// gives every row back as it was.
LX_FUZZ_TARGET(lxz)
{
    using namespace lx::admin::exercisefile;
    const QString text = lx::fuzz::text(data, size);
    std::vector<TExerciseLine> rows;
    try {
        rows = ParseExerciseFile(text, QStringLiteral("school.lxz"));
    } catch (const lx::ui::UserError &e) {
        lx::fuzz::check(e.message().contains(QStringLiteral("school.lxz")), "lxz: a refusal that names no file");
        return 0;
    }
    qsizetype lines = 0;
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        lines += line.isEmpty() ? 0 : 1;
    lx::fuzz::check(qsizetype(rows.size()) == lines, "lxz: a line was skipped or read twice");

    QStringList templateLines;
    int exerciseNo = 0;
    for (const TExerciseLine &row : rows) {
        lx::fuzz::check(!row.name.trimmed().isEmpty() && !row.name.contains(u'|'), "lxz: a row without a plain name");
        lx::fuzz::check(!row.tag.isValid() || (row.tag.toInt() >= lx::levels::ltItem
                                               && row.tag.toInt() <= lx::levels::ltMainHeading),
                        "lxz: a tag beyond the three kinds");
        if (row.hasList) {
            QString field = row.listLines;
            field.replace(QStringLiteral("\r\n"), QStringLiteral("##"));
            lx::fuzz::check(!field.contains(u'\r') && !field.contains(u'\n'), "lxz: a lone line break in a list");
            lx::fuzz::check(text.contains(field), "lxz: a word list that does not write back");
        }
        const QString page = row.page.isValid() ? QString::number(row.page.toInt()) : QString();
        templateLines << lx::levels::LevelList::TemplateLine(++exerciseNo, row.name, row.tag.toInt(), page);
    }

    const lx::levels::LevelList list(templateLines.join(QStringLiteral("\r\n")));
    lx::fuzz::check(list.Count() == int(rows.size()), "lxz: the level list has another number of lines");
    for (int i = 0; i < list.Count(); ++i) {
        const TExerciseLine &row = rows[std::size_t(i)];
        lx::fuzz::check(list.ExerciseNo(i) == i + 1, "lxz: level list loses the exercise number");
        // A leading double quote is stored as a single one; nothing else of a name changes.
        lx::fuzz::check(QString(list.Name(i)).replace(u'\'', u'"') == QString(row.name).replace(u'\'', u'"'),
                        "lxz: level list changes a name");
        lx::fuzz::check(list.Tag(i) == row.tag.toInt(), "lxz: level list changes a tag");
        lx::fuzz::check(!list.Selected(i), "lxz: a new template line is selected");
    }
    return 0;
}

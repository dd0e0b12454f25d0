#include "tests/fuzz/fuzzsupport.h"

#include "utilities/manager/edexfiles.h"

#include <QRegularExpression>

// The two files of a school-administration package, as damaged or foreign as they come: the
// groups stay sorted without duplicates and each shows once in the choice, every pupil of a group
// carries its code, the pupils read whole or not at all, and a date of birth that reads is read
// back the same when written as eight digits.
LX_FUZZ_TARGET(edex)
{
    using namespace Zandor::Edex;
    const QStringList parts = lx::fuzz::pieces(data, size, 2);
    const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    TEdexFiles files;
    files.AllPupilLines = parts[0].split(lineBreak);
    files.GroupLines = parts[1].split(lineBreak);
    files.AllPupilLines.removeIf([](const QString &l) { return l.trimmed().isEmpty(); });
    files.GroupLines.removeIf([](const QString &l) { return GroupName(l).isEmpty() && GroupCode(l).isEmpty(); });
    SortGroupLines(files.GroupLines);
    BuildGroupsFromPupils(files);

    for (qsizetype i = 1; i < files.GroupLines.size(); ++i)
        lx::fuzz::check(files.GroupLines[i - 1].compare(files.GroupLines[i], Qt::CaseInsensitive) < 0,
                        "edex: group lines not sorted without duplicates");
    const QStringList choice = GroupChoiceTexts(files.GroupLines);
    lx::fuzz::check(choice.size() == files.GroupLines.size(), "edex: a group without its choice");

    const QDate today(2026, 3, 1);
    for (const QString &group : files.GroupLines) {
        const QString code = GroupCode(group);
        for (const QString &line : PupilLinesOf(files, code)) {
            lx::fuzz::check(PupilGroupCode(line) == code, "edex: a pupil in another group");
            EdexDisplayName(line);
        }
    }

    QString error;
    const auto pupils = ParsePupilLines(files.AllPupilLines, today, &error);
    if (pupils) {
        lx::fuzz::check(pupils->size() == files.AllPupilLines.size(), "edex: a pupil line was lost");
        for (const TEdexPupil &pupil : *pupils) {
            if (!pupil.BornDate.isValid())
                continue;
            QDate again;
            lx::fuzz::check(ParseBornDate(pupil.BornDate.toString(QStringLiteral("ddMMyyyy")), today, &again)
                                && again == pupil.BornDate,
                            "edex: a date of birth does not read back");
        }
    } else {
        lx::fuzz::check(!error.isEmpty(), "edex: refused without a message");
    }
    return 0;
}

#include "tests/fuzz/fuzzsupport.h"

#include "foundation/homework/stickfiles.h"


// A stick's "results.txt" as the teacher's viewer and lxhome read it: every line is one tag and
// its text, written back as the same line; a run appended by lxhome is read after what was there.
LX_FUZZ_TARGET(results)
{
    const QString stick = lx::fuzz::writeInputFile(QStringLiteral("results.txt"), data, size);
    if (stick.isEmpty())
        return 0;
    QStringList lines;
    QString error;
    if (!StickFiles::ReadResults(stick, lines, &error)) {
        lx::fuzz::check(!error.isEmpty(), "results: an unread log without a reason");
        return 0;
    }
    for (const QString &line : std::as_const(lines)) {
        const StickFiles::TResultLine parsed = StickFiles::ParseResultLine(line);
        lx::fuzz::check(StickFiles::ResultLine(parsed.Tag, parsed.Text) == line, "results: a line does not write back");
    }
    const QStringList run{StickFiles::ResultLine(StickFiles::TResultTag::Heading, QStringLiteral("Op en neer")),
                          StickFiles::ResultLine(StickFiles::TResultTag::Wrong, QStringLiteral("olifant")),
                          QStringLiteral(" ")};
    StickFiles::AppendResults(stick, run);
    QStringList after;
    lx::fuzz::check(StickFiles::ReadResults(stick, after), "results: the log cannot be read after a run");
    lx::fuzz::check(after.size() >= run.size() && after.mid(after.size() - run.size()) == run,
                    "results: the appended run does not end the log");
    lx::fuzz::check(after.size() == lines.size() + run.size() && after.mid(0, lines.size()) == lines,
                    "results: appending changed what was there");
    return 0;
}

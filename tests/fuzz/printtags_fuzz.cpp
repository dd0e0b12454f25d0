#include "tests/fuzz/fuzzsupport.h"

#include "foundation/print/printtext.h"
#include "tests/foundation/print/fakecanvas.h"

// Lines with print tags ("{b1}", "{p12}", "{z3}", "{n}" ...) as a report hands them over: one
// job, every piece drawn on a page inside the paper.
LX_FUZZ_TARGET(printtags)
{
    lx::fuzz::ensureApplication();
    lx::printing::testing::FakePrinter printer;
    lx::printing::TPrintText print(printer.opener());
    QString text = lx::fuzz::text(data, size);
    text.replace(u'\r', u'\n');
    const QStringList lines = text.split(u'\n');
    print.PrintStrings(lines, QStringLiteral("Fuzz"));
    lx::fuzz::check(printer.jobs.size() <= 1, "printtags: more than one job");
    for (const auto &job : printer.jobs) {
        lx::fuzz::check(job->ended, "printtags: job not ended");
        for (const auto &drawn : job->drawn)
            lx::fuzz::check(drawn.page >= 1 && drawn.page <= job->pages, "printtags: piece on no page");
    }
    return 0;
}

#include "tests/fuzz/fuzzsupport.h"

#include "foundation/cells/cellscript.h"
#include "foundation/cells/wordbankcell.h"

#include <QRegularExpression>
#include <QWidget>

// A cell script as a stored form may hold it, run on two cells of a form: as the block of an
// event, line by line, and as operands. Statements that wait or read files ("Pause",
// "ImageFilename") are renamed first: they reach the clock and the disk, not the language.
LX_FUZZ_TARGET(cellscript)
{
    lx::fuzz::ensureApplication();
    QString input = lx::fuzz::text(data, size);
    static const QRegularExpression outside(QStringLiteral("pause|imagefilename"),
                                            QRegularExpression::CaseInsensitiveOption);
    input.replace(outside, QStringLiteral("x"));
    const QStringList lines = input.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));

    QWidget form;
    form.resize(600, 400);
    auto *cell = new lx::cells::TWordBankCell(&form);
    cell->SetCellID(QStringLiteral("main"));
    auto *other = new lx::cells::TWordBankCell(&form);
    other->SetCellID(QStringLiteral("7"));
    other->setGeometry(200, 10, 50, 50);
    cell->TargetCell = other;
    cell->ActionCell = other;
    cell->SetVars({QStringLiteral("#a=2,5"), QStringLiteral("#naam=Els"), QStringLiteral("x=x")});
    cell->SetScript(QStringList{QStringLiteral("onmousedown;")} + lines + QStringList{QStringLiteral("end;")});
    other->SetScript(lines);

    cell->ExecScript(QStringLiteral("onmousedown"));
    cell->ExecScript(lines.first().left(40));
    for (const QString &line : lines.mid(0, 64)) {
        cell->ExecLine(line);
        cell->ExtractText(line);
        cell->EvaluateIf(line);
    }
    for (const lx::cells::TWordBankCell *c : {cell, other}) {
        for (const QString &var : c->Vars())
            lx::fuzz::check(var.size() <= input.size() + lx::cells::script::MaxValueLength + 16,
                            "cellscript: a variable grew without bound");
    }
    return 0;
}

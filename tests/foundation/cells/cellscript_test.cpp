/*
 * Checks the cell scripting layer in two parts: first the pure text helpers in the script
 * namespace, then scripts run through a TWordBankCell. The text helpers cover expression
 * detection, command and argument extraction, event blocks, number formatting, calculation,
 * colours and the name=value variable list. For the second part, the CellScript fixture puts the
 * cell on a form next to a sibling whose ID is 7, with fake timers and a boxes recorder. Glides
 * then only advance when fired, and every message a script shows can be read back from boxes. Its
 * run helper wraps lines in an onmousedown block, stores it on the cell and executes that event at
 * once.
 */
#include "celltestsupport.h"

#include "foundation/cells/cellscript.h"
#include "foundation/cells/wordbankcell.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "tests/support/rowname.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx::cells;
using namespace lx::cells::test;
using lx::ui::BoxKind;

// ---------------------------------------------------------------- text helpers

TEST(CellScriptText, ExpressionsAndCommands)
{
    EXPECT_TRUE(script::IsExpression(u"#a*2"_s));
    EXPECT_TRUE(script::IsExpression(u"a:b"_s));
    EXPECT_TRUE(script::IsExpression(u"-1"_s));
    // A division between plain numbers does not count as an expression, which is why the operand
    // row "10/4" later comes back exactly as written.
    EXPECT_FALSE(script::IsExpression(u"10/2"_s));
    EXPECT_EQ(script::ExtractCommand(u"ShowStr(ja)"_s), u"ShowStr"_s);
    EXPECT_EQ(script::ExtractCommand(u"NextItem"_s), u"NextItem"_s);
    EXPECT_EQ(script::ArgumentText(u"MoveTo(100, 200)"_s), u"100, 200"_s);
    // The argument is the text between the first opening and the first closing bracket, so a
    // nested call keeps its inner opening bracket but loses both closing ones.
    EXPECT_EQ(script::ArgumentText(u"Validate(CellByID(3))"_s), u"CellByID(3"_s);
    // Without any bracket the argument is a null QString, not an empty one.
    EXPECT_EQ(script::ArgumentText(u"NextItem"_s), QString());
}

// A script text with its operators in words, for the rows' names: "#n>=2" is "n ge 2".
static QString spelled(QString text)
{
    // Order matters: two-character operators come before their one-character parts, so ">="
    // becomes " ge " rather than " gt " followed by " is ".
    const std::pair<const char16_t *, const char16_t *> words[] = {
        {u">=", u" ge "}, {u"<=", u" le "}, {u"<>", u" ne "}, {u">", u" gt "}, {u"<", u" lt "},
        {u"=", u" is "},  {u"+", u" plus "}, {u"*", u" times "}, {u"/", u" by "}};
    for (const auto &[op, word] : words)
        text.replace(QString::fromUtf16(op), QString::fromUtf16(word));
    return text;
}

// One row: the script lines, the event name looked up, and the statements expected back, in order.
struct BlockRow
{
    QStringList script;
    const char16_t *event;
    QStringList statements;
};

class ScriptBlocks : public ::testing::TestWithParam<BlockRow>
{};

TEST_P(ScriptBlocks, FindsTheStatementsOfAnEvent)
{
    EXPECT_EQ(script::BlockStatements(GetParam().script, QString::fromUtf16(GetParam().event)),
              GetParam().statements);
}

// Rows pin the block rules. Headers and event names match regardless of letter case, but only a
// line exactly "end;" closes a block, so "End;" becomes a statement. Trailing semicolons are
// dropped while leading blanks and empty lines stay. A header and body on one line, a block with
// no end, or another event all give nothing. A comment line before the header does not disturb the
// match, and with two blocks only the named one is returned.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptBlocks, ::testing::Values(
    BlockRow{{u"onMouseEnter;"_s, u"a;"_s, u"end;"_s}, u"onmouseenter", {u"a"_s}},
    BlockRow{{u"onmouseenter;"_s, u"a;"_s, u"End;"_s, u"b;"_s, u"end;"_s}, u"onmouseenter",
             {u"a"_s, u"End"_s, u"b"_s}},
    BlockRow{{u"onmousedown;"_s, u"end;"_s}, u"onmousedown", {}},
    BlockRow{{u"onmousedown; a; end;"_s}, u"onmousedown", {}},
    BlockRow{{u"onmousedown;"_s, u"a;"_s}, u"onmousedown", {}},
    BlockRow{{u"onmouseup;"_s, u"a;"_s, u"end;"_s}, u"onmousedown", {}},
    BlockRow{{u"onmousedown;"_s, u"  x:=1;;"_s, QString(), u"end;"_s}, u"ONMOUSEDOWN", {u"  x:=1"_s, QString()}},
    BlockRow{{u"// İstanbul"_s, u"onMouseUp;"_s, u"a;"_s, u"end;"_s}, u"onmouseup", {u"a"_s}},
    BlockRow{{u"onput;"_s, u"a;"_s, u"end;"_s, u"ondrop;"_s, u"b;"_s, u"c;"_s, u"end;"_s}, u"ondrop",
             {u"b"_s, u"c"_s}}),
    lx::test::NamedBy([](const BlockRow &r) { return QString::fromUtf16(r.event) + u" in "_s + r.script.join(u' '); }));

// The end line does come, but only after a line of 10240 characters, and the block still yields no
// statements.
TEST(CellScriptText, BlockWithoutEndWithinItsWindowRunsNothing)
{
    QStringList script{u"onmousedown;"_s, u"a;"_s};
    script << QString(10240, u'x') << u"end;"_s;
    EXPECT_TRUE(script::BlockStatements(script, u"onmousedown"_s).isEmpty());
}

TEST(CellScriptText, GeneralNumberFormat)
{
    // Whole numbers print without a decimal part, fractions use a decimal comma, 1/3 shows fifteen
    // digits and negative zero prints as plain "0".
    EXPECT_EQ(script::FormatGeneral(9), u"9"_s);
    EXPECT_EQ(script::FormatGeneral(-4), u"-4"_s);
    EXPECT_EQ(script::FormatGeneral(2.5), u"2,5"_s);
    EXPECT_EQ(script::FormatGeneral(1.0 / 3.0), u"0,333333333333333"_s);
    EXPECT_EQ(script::FormatGeneral(-0.0), u"0"_s);
}

TEST(CellScriptText, CalculationErrorsAreUserErrors)
{
    // Blanks are ignored and ^ is a power: 2^3 is 8, plus 1 gives 9. An unknown name, a dangling
    // operator and a division by zero each throw UserError rather than yielding a number.
    EXPECT_DOUBLE_EQ(script::Calculate(u" 2 ^ 3 + (1) "_s), 9.0);
    EXPECT_THROW(script::Calculate(u"abc+1"_s), lx::ui::UserError);
    EXPECT_THROW(script::Calculate(u"1+"_s), lx::ui::UserError);
    EXPECT_THROW(script::Calculate(u"1/0+1"_s), lx::ui::UserError);
}

TEST(CellScriptText, Colours)
{
    // Named colours, "$" hexadecimal and decimal text are all read; a "$" value keeps its digits
    // as written, so $00C48400 is 0xC48400. An unknown word throws.
    EXPECT_EQ(script::ColorFromText(u"clRed"_s), 0x0000FF);
    EXPECT_EQ(script::ColorFromText(u"$00C48400"_s), 0xC48400);
    EXPECT_EQ(script::ColorFromText(u"255"_s), 255);
    EXPECT_THROW(script::ColorFromText(u"rood"_s), lx::ui::UserError);
}

TEST(CellScriptText, Variables)
{
    // Each variable is one "name=value" entry. Lookup ignores letter case and gives a null string
    // when absent. StoreVar rewrites a matching entry with the name as now written, so "#n=3"
    // becomes "#N=4", and appends new names. Only the first "=" splits, so "a=b" survives as a
    // value. In ReplaceVars "#n=1" comes first, so the "#n" inside "#naam" is replaced and the
    // result is "1aam".
    QStringList vars{u"#Naam=Els"_s, u"#n=3"_s};
    EXPECT_EQ(script::VarValue(vars, u"#naam"_s), u"Els"_s);
    EXPECT_EQ(script::VarValue(vars, u"#x"_s), QString());
    script::StoreVar(vars, u"#N"_s, u"4"_s);
    script::StoreVar(vars, u"#x"_s, u"a=b"_s);
    EXPECT_EQ(vars, QStringList({u"#Naam=Els"_s, u"#N=4"_s, u"#x=a=b"_s}));
    EXPECT_EQ(script::VarValue(vars, u"#x"_s), u"a=b"_s);
    // Names are replaced as written, in list order.
    EXPECT_EQ(script::ReplaceVars({u"#n=1"_s, u"#naam=Els"_s}, u"#naam+#n"_s), u"1aam+1"_s);
}

// ---------------------------------------------------------------- running scripts on cells

class CellScript : public ::testing::Test
{
protected:
    // The form is made first so both cells are its children and CellByID can reach the sibling;
    // the form deletes them when it goes.
    void SetUp() override
    {
        form = makeForm();
        cell = new TWordBankCell(form.get());
        cell->SetCellID(u"main"_s);
        other = new TWordBankCell(form.get());
        other->SetCellID(u"7"_s);
        // The sibling gets ID "7" so script text "CellByID(7)" resolves to it.
        other->setGeometry(200, 10, 50, 50);
    }

    // Runs the lines as the onmousedown block of the cell.
    void run(const QStringList &lines)
    {
        // Each call replaces the whole script, so nothing from an earlier run stays behind.
        QStringList script{u"onmousedown;"_s};
        script << lines << u"end;"_s;
        cell->SetScript(script);
        cell->ExecScript(u"onmousedown"_s);
    }

    // Declared first, so the fake timer factory is in place before SetUp makes cells, and
    // destroyed last, after the form has deleted them.
    FakeTimers timers;
    lx::ui::ScriptedBoxes boxes;
    std::unique_ptr<QWidget> form;
    TWordBankCell *cell = nullptr;
    TWordBankCell *other = nullptr;
};

// Only "name:=value" without blanks is taken as an assignment. The spaced form leaves the colour
// unchanged and shows no message, and the property path ignores letter case.
TEST_F(CellScript, FrameColourAssignmentNeedsTheNameWithoutBlanks)
{
    run({u"ThisCell.LineColor:=$00C48400;"_s});
    EXPECT_EQ(cell->LineColor(), 0xC48400);
    run({u"ThisCell.LineColor := clRed"_s});
    EXPECT_EQ(cell->LineColor(), 0xC48400);
    run({u"thiscell.linecolor:=clRed"_s});
    EXPECT_EQ(cell->LineColor(), 0x0000FF);
    EXPECT_TRUE(boxes.shown().empty());
}

// Several value forms in one block: a colour name, a variable, a number for the alignment, and
// true or false written in any case. "nee" for ImageVisible gives false, and an unknown property
// ("Onbekend") is passed over without any message.
TEST_F(CellScript, CellAssignments)
{
    cell->SetVars({u"#w=huis"_s});
    run({u"ThisCell.CellColor:=clLime"_s, u"ThisCell.CellText:=#w"_s, u"ThisCell.MagneticAlign:=2"_s,
         u"ThisCell.CanMove:=TRUE"_s, u"ThisCell.ImageVisible:=nee"_s, u"CellByID(7).Enabled:=false"_s,
         u"CellByID(7).CellVisible:=False"_s, u"ThisCell.Onbekend:=1"_s});
    EXPECT_EQ(cell->BackColor(), 0x00FF00);
    EXPECT_EQ(cell->CellText(), u"huis"_s);
    EXPECT_EQ(cell->MagneticAlign(), maTopLeft);
    EXPECT_TRUE(cell->CanMove());
    EXPECT_FALSE(cell->ImageVisible());
    EXPECT_FALSE(other->isEnabled());
    EXPECT_FALSE(other->CellVisible());
    EXPECT_TRUE(boxes.shown().empty());
}

// Assigning the file name also loads the picture from disk, and an upper-case ".JPG" extension is
// read as well.
TEST_F(CellScript, ImageFileNameLoadsThePicture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"ster.bmp"_s);
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(file));
    cell->SetVars({u"#f="_s + file});
    run({u"ThisCell.ImageFilename:=#f"_s});
    EXPECT_EQ(cell->ImageFileName(), file);
    EXPECT_EQ(cell->Picture().size(), QSize(12, 8));

    const QString jpeg = dir.filePath(u"foto.JPG"_s);
    ASSERT_TRUE(QImage(30, 20, QImage::Format_RGB32).save(jpeg, "JPG"));
    cell->SetVars({u"#f="_s + jpeg});
    run({u"ThisCell.ImageFilename:=#f"_s});
    EXPECT_EQ(cell->Picture().size(), QSize(30, 20));
    EXPECT_TRUE(boxes.shown().empty());
}

// The file starts like a bitmap but holds no image. Loading fails, the old 5×5 picture stays, the
// next line never runs, and exactly one message names the file.
TEST_F(CellScript, DamagedPictureFileStopsTheScriptWithAMessage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"kapot.bmp"_s);
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("BM geen plaatje");
    damaged.close();
    cell->SetPicture(QImage(5, 5, QImage::Format_RGB32));
    cell->SetVars({u"#f="_s + file});
    run({u"ThisCell.ImageFilename:=#f"_s, u"ThisCell.CellText:=na"_s});
    EXPECT_EQ(cell->Picture().size(), QSize(5, 5));
    EXPECT_TRUE(cell->CellText().isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"kapot.bmp"_s));
}

// inc and dec step by 1 unless given a step. The step may use the current value: with #n=2,
// inc(#n, #n*3) adds 6 to give 8.
TEST_F(CellScript, VariablesIncAndDec)
{
    run({u"#n:=3"_s});
    EXPECT_EQ(cell->Vars(), QStringList({u"#n=3"_s}));
    run({u"inc(#n)"_s});
    EXPECT_EQ(cell->Vars(), QStringList({u"#n=4"_s}));
    run({u"dec(#n, 2)"_s});
    EXPECT_EQ(cell->Vars(), QStringList({u"#n=2"_s}));
    run({u"inc(#n, #n*3)"_s});
    EXPECT_EQ(cell->Vars(), QStringList({u"#n=8"_s}));
    run({u"#n:=#n+1"_s});
    EXPECT_EQ(cell->Vars(), QStringList({u"#n=9"_s}));
}

TEST_F(CellScript, FractionsKeepTheirValueWhenStoredAndCalculatedAgain)
{
    // Stored numbers carry the decimal comma; calculating with them again reads it as one.
    run({u"#a:=5*0.5"_s, u"#b:=#a*2"_s, u"inc(#a)"_s, u"#c:=1,5+1.25"_s, u"dec(#c, #a)"_s});
    // Traced: 5*0.5 stores "2,5"; doubling gives 5; inc makes #a 3,5; 1,5+1.25 is 2,75; minus 3,5
    // leaves -0,75.
    EXPECT_EQ(cell->Vars(), QStringList({u"#a=3,5"_s, u"#b=5"_s, u"#c=-0,75"_s}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CellScript, ValueThatKeepsGrowingStopsTheScriptWithAMessage)
{
    // Every round doubles the text of x, until the cap stops the block.
    cell->SetScript({u"onmousedown;"_s, u"inc(x,'x')"_s, u"ThisCell.ExecScript(onmousedown)"_s, u"end;"_s});
    cell->SetVars({u"x=x"_s});
    cell->ExecScript(u"onmousedown"_s);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"langer dan 4096 tekens"_s)) << boxes.shown()[0].text.toStdString();
    const QString x = script::VarValue(cell->Vars(), u"x"_s);
    // Each round doubles the text, and the round that would pass the cap is refused, so what
    // remains lies between half the cap and the cap.
    EXPECT_LE(x.size(), script::MaxValueLength);
    EXPECT_GE(x.size(), script::MaxValueLength / 2);
    EXPECT_EQ(x, QString(x.size(), u'x'));

    // Values that name each other multiply within one operand: stopped before the text is built.
    boxes.clear();
    // The variables refer to each other, and ExtractText stops with one message quoting 4096
    // before any text is built, returning a null string.
    cell->SetVars({u"a="_s + QString(100, u'b'), u"b="_s + QString(100, u'c')});
    EXPECT_EQ(cell->ExtractText(u"'a'+a"_s), QString());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"4096"_s));

    // The form goes on.
    boxes.clear();
    run({u"ThisCell.CellText:=verder"_s});
    EXPECT_EQ(cell->CellText(), u"verder"_s);
    EXPECT_TRUE(boxes.shown().empty());
}

// One row: variables set on the cell, the operand text, and the text it must evaluate to.
struct OperandRow
{
    QStringList vars;
    const char16_t *operand;
    const char16_t *result;
};

// Reuses the CellScript fixture, so rows run against a cell with its sibling and the message
// recorder.
class ScriptOperands : public CellScript, public ::testing::WithParamInterface<OperandRow>
{};

TEST_P(ScriptOperands, EvaluateToText)
{
    cell->SetVars(GetParam().vars);
    EXPECT_EQ(cell->ExtractText(QString::fromUtf16(GetParam().operand)), QString::fromUtf16(GetParam().result));
    EXPECT_TRUE(boxes.shown().empty());
}

// Rows show that quotes keep text literal, even a variable name, and that + joins text. Arithmetic
// is worked out with variable names in any case, while an unknown variable gives empty text. Bare
// words and plain numbers are only trimmed, and "10/4" stays as written. Both decimal marks are
// read, but results use the comma: 1,5*1.5 gives 2,25.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptOperands, ::testing::Values(
    OperandRow{{u"#naam=Els"_s}, u"'Goed zo, '+#naam", u"Goed zo, Els"},
    OperandRow{{u"#naam=Els"_s}, u"'#naam'", u"#naam"},
    OperandRow{{u"#a=4"_s}, u"#a*2+1", u"9"},
    OperandRow{{}, u" 3 * (2 + 1) ", u"9"},
    OperandRow{{u"#a=4"_s}, u"#a", u"4"},
    OperandRow{{u"#a=4"_s}, u"#A", u"4"},
    OperandRow{{}, u"#onbekend", u""},
    OperandRow{{}, u" clRed ", u"clRed"},
    OperandRow{{}, u"12", u"12"},
    OperandRow{{}, u"10/4", u"10/4"},
    OperandRow{{}, u"5*0.5", u"2,5"},
    OperandRow{{u"#a=2,5"_s}, u"#a*2", u"5"},
    OperandRow{{u"#a=2,5"_s}, u"#a+1", u"3,5"},
    OperandRow{{}, u"1,5*1.5", u"2,25"}),
    lx::test::NamedBy([](const OperandRow &r) {
        // Row names join the variables and the operand, with operators spelled as words.
        return spelled(r.vars.join(u' ') + u' ' + QString::fromUtf16(r.operand));
    }));

// ShowStr evaluates its argument first and shows it as a plain box; an unknown variable yields an
// empty box, not an error.
TEST_F(CellScript, ShowStrShowsTheEvaluatedText)
{
    cell->SetVars({u"#naam=Els"_s});
    run({u"ShowStr('Hallo '+#naam)"_s, u"ShowStr(#naam)"_s, u"ShowStr(#onbekend)"_s});
    EXPECT_EQ(boxes.texts(), QStringList({u"Hallo Els"_s, u"Els"_s, QString()}));
    for (const auto &box : boxes.shown())
        EXPECT_EQ(box.kind, BoxKind::Plain);
}

// One row: a single variable entry, one if line, and the back colour expected afterwards.
struct IfRow
{
    const char16_t *var;
    const char16_t *line;
    TColor colour;
};

class ScriptIf : public CellScript, public ::testing::WithParamInterface<IfRow>
{};

TEST_P(ScriptIf, ChoosesThenOrElse)
{
    // A starting colour no branch sets, so a row where nothing runs is seen as the colour left
    // unchanged.
    cell->SetBackColor(0x123456);
    cell->SetVars({QString::fromUtf16(GetParam().var)});
    run({QString::fromUtf16(GetParam().line)});
    EXPECT_EQ(cell->BackColor(), GetParam().colour);
    EXPECT_TRUE(boxes.shown().empty());
}

// Rows show that the comparisons work on numbers, and a non-number counts as 0, so "x<1" holds.
// Text is compared by letters, and case counts, so ABC differs from abc. The left side may be
// arithmetic: 3+1=4. A bare variable with no comparison runs neither branch and leaves the colour
// at 0x123456.
INSTANTIATE_TEST_SUITE_P(Rows, ScriptIf, ::testing::Values(
    IfRow{u"#n=2", u"if (#n>=2) then ThisCell.CellColor:=clRed else ThisCell.CellColor:=clWhite", 0x0000FF},
    IfRow{u"#n=1", u"if (#n>=2) then ThisCell.CellColor:=clRed else ThisCell.CellColor:=clWhite", 0xFFFFFF},
    IfRow{u"#n=1", u"IF (#n<=1) then ThisCell.CellColor:=clRed", 0x0000FF},
    IfRow{u"#n=1", u"if (#n>1) then ThisCell.CellColor:=clRed", 0x123456},
    IfRow{u"#n=1", u"if (#n<2) then ThisCell.CellColor:=clRed", 0x0000FF},
    IfRow{u"#n=x", u"if (#n<1) then ThisCell.CellColor:=clRed", 0x0000FF}, // no number counts 0
    IfRow{u"#s=ABC", u"if (#s=ABC) then ThisCell.CellColor:=clRed else ThisCell.CellColor:=clWhite", 0x0000FF},
    IfRow{u"#s=ABC", u"if (#s<>abc) then ThisCell.CellColor:=clRed", 0x0000FF},
    IfRow{u"#n=3", u"if (#n+1=4) then ThisCell.CellColor:=clRed", 0x0000FF},
    IfRow{u"#n=3", u"if (#n) then ThisCell.CellColor:=clRed else ThisCell.CellColor:=clWhite", 0x123456}),
    lx::test::NamedBy([](const IfRow &r) {
        // The row name uses the text between the first opening and first closing bracket as the
        // condition.
        const QString condition = QString::fromUtf16(r.line).section(u'(', 1).section(u')', 0, 0);
        return spelled(QString::fromUtf16(r.var) + u' ' + condition);
    }));

TEST_F(CellScript, TextComparisonCountsLetterCase)
{
    cell->SetVars({u"#s=ABC"_s});
    // Unquoted words as ShowStr arguments are shown as they stand; only the else branch runs
    // because ABC and abc differ.
    run({u"if (#s=abc) then ShowStr(ja) else ShowStr(nee)"_s});
    EXPECT_EQ(boxes.texts(), QStringList({u"nee"_s}));
}

TEST_F(CellScript, CellByIDMakesTheSiblingGlide)
{
    // MoveTo on the sibling only starts a glide; the fake glide timer must be fired until it stops
    // before the sibling stands at its target.
    run({u"CellByID(7).MoveTo(100, 200)"_s});
    EXPECT_TRUE(other->IsSelfMoving);
    glideToEnd(*other);
    EXPECT_EQ(other->pos(), QPoint(100, 200));
}

TEST_F(CellScript, ReferenceToNoCellShowsTheMessageAndGoesOn)
{
    // Each unresolved reference shows one message, quoting the reference in brackets and then the
    // whole line, and then the block goes on. TargetCell is never set here, and the third line
    // still sets the text.
    run({u"CellByID(99).CellText:=x"_s, u"TargetCell.CellText:=y"_s, u"ThisCell.CellText:=z"_s});
    EXPECT_EQ(boxes.texts(), QStringList({u"niet assigned: (CellByID(99)) > CellByID(99).CellText:=x"_s,
                                          u"niet assigned: (TargetCell) > TargetCell.CellText:=y"_s}));
    EXPECT_EQ(cell->CellText(), u"z"_s);
}

TEST_F(CellScript, UnknownStatementWarnsUnknownCommandDoesNothing)
{
    // Only a bare unknown word warns; an unknown command with arguments and a "//" line pass
    // without any message.
    run({u"Foo"_s, u"Foo(1)"_s, u"// een opmerking"_s});
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text, u"Opdracht \"Foo\" onbekend"_s);
}

TEST_F(CellScript, EmptyLineInsideABlockWarnsWithAnEmptyName)
{
    // An empty statement is treated as a command with an empty name, so it draws the same warning.
    run({QString()});
    EXPECT_EQ(boxes.texts(), QStringList({u"Opdracht \"\" onbekend"_s}));
}

TEST_F(CellScript, OtherCellRunsItsOwnBlocksAndLines)
{
    // The sibling has its own block and variables, so each call shows whose variables are used.
    other->SetScript({u"flits;"_s, u"ThisCell.CellText:=geflitst"_s, u"end;"_s});
    other->SetVars({u"#w=eigen"_s});
    cell->SetVars({u"#w=lopend"_s, u"#e=flits"_s});
    // The event name comes from the calling cell's #e, but the block run is the sibling's own.
    run({u"CellByID(7).ExecScript(#e)"_s});
    EXPECT_EQ(other->CellText(), u"geflitst"_s);
    // The line runs on the sibling, so #w reads the sibling's value "eigen" rather than the
    // caller's "lopend".
    run({u"CellByID(7).ExecLine(ShowStr(#w))"_s});
    EXPECT_EQ(boxes.texts(), QStringList({u"eigen"_s}));
}

TEST_F(CellScript, ActionsOnCells)
{
    // A click moves the cell by one pixel down and right, and unclick moves it back; BringToFront
    // and SendToBack make it the last or first child of the form.
    cell->move(20, 30);
    run({u"ThisCell.VisualizeButtonClick"_s});
    EXPECT_EQ(cell->pos(), QPoint(21, 31));
    run({u"ThisCell.VisualizeButtonUnClick"_s});
    EXPECT_EQ(cell->pos(), QPoint(20, 30));
    run({u"ThisCell.BringToFront"_s});
    EXPECT_EQ(form->children().last(), cell);
    run({u"ThisCell.SendToBack"_s});
    EXPECT_EQ(form->children().first(), cell);
}

TEST_F(CellScript, EventsReachTheOwningForm)
{
    QStringList seen;
    // Debug entries are left out here, since every line is also logged at ltDebug before it runs.
    cell->OnLog = [&](const QString &text, TLogType type) {
        if (type != ltDebug)
            seen << u"log %1 %2"_s.arg(int(type)).arg(text);
    };
    cell->OnSetVar = [&](TWordBankCell *sender, const QString &text) {
        EXPECT_EQ(sender, cell);
        seen << u"setvar "_s + text;
    };
    cell->OnNextItem = [&](TWordBankCell *) { seen << u"next"_s; };
    cell->OnWriteResults = [&](TWordBankCell *) { seen << u"write"_s; };
    cell->OnTalkBalloon = [&](TWordBankCell *, int x, int y, const QString &text) {
        seen << u"balloon %1 %2 %3"_s.arg(x).arg(y).arg(text);
    };
    cell->SetVars({u"#x=40"_s});
    // Log type names are read in any case, and no entry for the ltFile line reaches this handler.
    // SetVar passes its text unchanged, and SetStateGroup adds nothing to the list. For
    // talkballoon, #x+2 gives 42, "abc" is not a number and gives 0, and the rest is the text.
    run({u"Log(verslag, LTREPORT)"_s, u"Log(som, ltPersonalSums)"_s, u"Log(niets, ltFile)"_s,
         u"SetVar(#a=1)"_s, u"nextitem"_s, u"WriteResults"_s, u"talkballoon(#x+2, abc, Goed zo)"_s,
         u"SetStateGroup(1, 2)"_s});
    EXPECT_EQ(seen, QStringList({u"log 4 verslag"_s, u"log 3 som"_s, u"setvar #a=1"_s, u"next"_s, u"write"_s,
                                 u"balloon 42 0 Goed zo"_s}));
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CellScript, EveryLineIsLoggedBeforeItRuns)
{
    QStringList lines;
    cell->OnLog = [&](const QString &text, TLogType type) {
        if (type == ltDebug)
            lines << text;
    };
    // Lines are logged as written, leading blanks included, and in the order they run.
    run({u"  #a:=1"_s, u"inc(#a)"_s});
    EXPECT_EQ(lines, QStringList({u"  #a:=1"_s, u"inc(#a)"_s}));
}

TEST_F(CellScript, ValidateAsksTheOwnerOnlyForAnswerCells)
{
    int asked = 0;
    // The handler checks it receives the active cell, the target, the cell's ValidateAnswer
    // setting and handled still false.
    cell->OnCheckAnswer = [&](TWordBankCell *active, TWordBankCell *target, TValidateAnswer how, bool &handled) {
        EXPECT_EQ(active, cell);
        EXPECT_EQ(target, other);
        EXPECT_EQ(how, vaCellID);
        EXPECT_FALSE(handled);
        ++asked;
    };
    run({u"ThisCell.Validate(CellByID(7))"_s});
    EXPECT_EQ(asked, 0); // ValidateAnswer vaNone
    cell->SetValidateAnswer(vaCellID);
    run({u"ThisCell.Validate(CellByID(7))"_s});
    EXPECT_EQ(asked, 0); // role rlNormal
    other->SetRole(rlSecretWord);
    // Only once the answer setting is not vaNone and the target's role is not rlNormal is the
    // owner asked; CellByID(8) matches no cell, so the count stays at 1.
    run({u"ThisCell.Validate(CellByID(7))"_s, u"ThisCell.Validate(CellByID(8))"_s});
    EXPECT_EQ(asked, 1);
}

TEST_F(CellScript, RejectedExpressionStopsTheScriptWithAMessage)
{
    // The first line runs, and the unusable expression stops the block with one error naming it,
    // so the third line never runs.
    run({u"ThisCell.CellText:=voor"_s, u"#a:=abc*2"_s, u"ThisCell.CellText:=na"_s});
    EXPECT_EQ(cell->CellText(), u"voor"_s);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"abc*2"_s));

    // The form goes on: the next event runs normally.
    boxes.clear();
    run({u"ThisCell.CellText:=verder"_s});
    EXPECT_EQ(cell->CellText(), u"verder"_s);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(CellScript, WrongColourAndAlignmentStopTheScriptWithAMessage)
{
    // Each of the three runs ends with its own error quoting the bad value. The text line after
    // the bad colour never runs, and neither a word nor 7 changes the alignment.
    run({u"ThisCell.LineColor:=rood"_s, u"ThisCell.CellText:=na"_s});
    run({u"ThisCell.MagneticAlign:=links"_s});
    run({u"ThisCell.MagneticAlign:=7"_s});
    EXPECT_TRUE(cell->CellText().isEmpty());
    EXPECT_EQ(cell->MagneticAlign(), maNone);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"rood"_s));
    EXPECT_TRUE(boxes.shown()[1].text.contains(u"links"_s));
    EXPECT_TRUE(boxes.shown()[2].text.contains(u"7"_s));
}

TEST_F(CellScript, BlockThatRunsItselfWithoutEndIsStopped)
{
    // The block runs itself with no end condition. It is stopped with one error naming the cell ID
    // "main", after more than ten rounds have counted.
    cell->SetScript({u"onmousedown;"_s, u"inc(#rondes)"_s, u"ThisCell.ExecScript(onmousedown)"_s, u"end;"_s});
    cell->SetVars({u"#rondes=0"_s});
    cell->ExecScript(u"onmousedown"_s);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_TRUE(boxes.shown()[0].text.contains(u"main"_s));
    EXPECT_GT(script::WholeNumberOrZero(script::VarValue(cell->Vars(), u"#rondes"_s)), 10);

    // Two cells that call each other are stopped just the same.
    other->SetScript({u"heen;"_s, u"CellByID(main).ExecScript(terug)"_s, u"end;"_s});
    cell->SetScript({u"terug;"_s, u"CellByID(7).ExecScript(heen)"_s, u"end;"_s});
    boxes.clear();
    cell->ExecScript(u"terug"_s);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(CellScript, PauseRunsPendingWorkAndReturns)
{
    bool posted = false;
    // Queued on the form before the script starts, so it only runs if Pause processes pending
    // events.
    QMetaObject::invokeMethod(form.get(), [&] { posted = true; }, Qt::QueuedConnection);
    run({u"Pause(1+1)"_s, u"ThisCell.CellText:=klaar"_s});
    EXPECT_TRUE(posted);
    EXPECT_EQ(cell->CellText(), u"klaar"_s);
}

/*
 * Interprets the line-based scripts stored with word-bank cells. ExecScript finds an event's block
 * between "<event>;" and "end;" and passes each statement to ExecLine, which dispatches comments,
 * if-lines, cell statements, commands and ":=" assignments. Variables live as "name=value" lines
 * in the cell's FVars. Operands are quoted text, arithmetic evaluated by muParser, "#" variable
 * lookups, or literal text. A global nesting counter bounds recursion and marks the outermost
 * step, which alone catches and shows errors, so an error in a nested step aborts the whole event.
 */
#include "foundation/cells/cellscript.h"

#include "foundation/cells/wordbankcell.h"
#include "foundation/language/xstr.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <muParser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace lx::cells {

namespace script {

namespace {

// An event block's "end;" is searched only within this many characters from its header; a block
// without one in that window runs nothing.
constexpr qsizetype BlockWindow = 10240;

lx::ui::UserError ValueTooLong()
{
    return lx::ui::UserError(
        u"Een waarde in het script van een knop of vak wordt langer dan %1 tekens; het script is gestopt."_s
            .arg(MaxValueLength));
}

} // namespace

bool IsExpression(const QString &text)
{
    // A single one of these characters is enough, e.g. "a-b" or "10:30" counts as an expression.
    return text.contains(u'+') || text.contains(u'-') || text.contains(u':') || text.contains(u'*');
}

QString ExtractCommand(const QString &text)
{
    const qsizetype open = text.indexOf(u'(');
    return open < 0 ? text : text.left(open);
}

QString ArgumentText(const QString &text)
{
    const qsizetype open = text.indexOf(u'(');
    // Returns everything after the first "(" with every ")" removed, so "f(a,(b))" gives "a,(b".
    // Text without "(" gives empty text.
    QString rest = open < 0 ? QString() : text.mid(open + 1);
    rest.remove(u')');
    return rest;
}

QStringList BlockStatements(const QStringList &script, const QString &eventName)
{
    if (script.isEmpty())
        return {};
    // Joins with CRLF plus a trailing CRLF, so a final "end;" line still ends a line.
    const QString text = script.join(u"\r\n"_s) + u"\r\n"_s;
    // Lower-cased letter by letter, so positions stay those of the text as written.
    const auto lower = [](QString s) {
        for (QChar &c : s)
            c = c.toLower();
        return s;
    };
    // The header is the event name followed by ";", matched case-insensitively, and its first
    // occurrence wins; "end;" below is matched case-sensitively.
    const qsizetype start = lower(text).indexOf(lower(eventName) + u';');
    if (start < 0)
        return {};
    QString block = text.mid(start, BlockWindow);
    const qsizetype end = block.indexOf(u"end;"_s);
    if (end < 0)
        return {};
    block.truncate(end + 4);
    // All semicolons go after the cut, and the header line and the end line are dropped. E.g.
    // "onput;\r\nx:=1;\r\nend;" splits into "onput", "x:=1" and "end", which leaves ["x:=1"]. A
    // block on fewer than three lines yields nothing.
    block.remove(u';');
    static const QRegularExpression lineBreak(u"\r\n|\r|\n"_s);
    const QStringList lines = block.split(lineBreak);
    if (lines.size() <= 2)
        return {};
    return lines.mid(1, lines.size() - 2);
}

double Calculate(const QString &expression)
{
    const auto failed = [&] {
        return lx::ui::UserError(
            u"De berekening \"%1\" in het script van een knop of vak kan niet worden uitgerekend."_s
                .arg(expression.trimmed()));
    };
    // Stored numbers carry the Dutch decimal comma ("2,5"), texts as written may carry a point:
    // both are read as the decimal sign, so function arguments are separated by ";".
    QString text = expression;
    text.replace(u',', u'.');
    double result = 0;
    try {
        mu::Parser parser;
        parser.SetArgSep(';');
        parser.SetExpr(text.toStdString());
        result = parser.Eval();
    } catch (const mu::Parser::exception_type &) {
        throw failed();
    }
    // Non-finite results are reported with the same message as parse errors.
    if (!std::isfinite(result))
        throw failed();
    return result;
}

QString FormatGeneral(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    // Uses up to 15 significant digits with a decimal comma, e.g. 2.5 gives "2,5" and 1e20 gives
    // "1e+20".
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

// Text that is not a whole number, including "2,5" and empty text, reads as 0.
int WholeNumberOrZero(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// A colour that cannot be parsed stops the script with an error rather than falling back.
lx::ui::TColor ColorFromText(const QString &text)
{
    if (const auto color = lx::ui::parseColor(text.trimmed()))
        return *color;
    throw lx::ui::UserError(u"\"%1\" is geen geldige kleur."_s.arg(text.trimmed()));
}

namespace {

// Finds the first line whose text before its first "=" equals the name case-insensitively; lines
// without "=" never match.
qsizetype VarIndex(const QStringList &vars, const QString &name)
{
    for (qsizetype i = 0; i < vars.size(); ++i) {
        const QString &line = vars.at(i);
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.left(equals).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString VarValue(const QStringList &vars, const QString &name)
{
    const qsizetype i = VarIndex(vars, name);
    if (i < 0)
        return {};
    const QString &line = vars.at(i);
    return line.mid(line.indexOf(u'=') + 1);
}

// The length limit is checked before storing. An existing entry keeps its position and a new one
// is appended, so ReplaceVars visits variables in the order they were first stored.
void StoreVar(QStringList &vars, const QString &name, const QString &value)
{
    if (value.size() > MaxValueLength)
        throw ValueTooLong();
    const QString line = name + u'=' + value;
    const qsizetype i = VarIndex(vars, name);
    if (i < 0)
        vars.append(line);
    else
        vars[i] = line;
}

// Each variable is replaced in turn in list order, as a case-sensitive plain substring, so text
// inserted by an earlier variable is searched again for later names.
QString ReplaceVars(const QStringList &vars, QString text)
{
    for (const QString &line : vars) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = line.left(equals);
        // This is how many characters one replacement adds, e.g. for "#n=12345" each "#n" grows
        // the text by 5 - 2 = 3.
        const qsizetype growth = line.size() - equals - 1 - name.size();
        // Values that hold the names of later variables would multiply at every step.
        if (growth > 0) {
            qsizetype count = 0;
            for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + name.size()))
                ++count;
            // Checked before replacing, so an over-long result is never built. Text already beyond
            // the limit may keep its length but not grow.
            if (count > 0 && text.size() + count * growth > std::max(MaxValueLength, text.size()))
                throw ValueTooLong();
        }
        text.replace(name, line.mid(equals + 1), Qt::CaseSensitive);
    }
    return text;
}

} // namespace script

// ---------------------------------------------------------------- running statements

namespace {

// Scripts come from stored forms: one that keeps calling blocks without end is stopped here
// instead of overflowing the stack.
constexpr int MaxScriptNesting = 200;
// A pause blocks the whole window; a stored value beyond this is taken as this.
constexpr int MaxPauseMsecs = 30000;

// Shared by all cells, this is the depth of script steps now on the stack; zero means the next
// step is outermost.
int scriptNesting = 0;

class NestingLevel
{
public:
    explicit NestingLevel(const TWordBankCell &cell)
    {
        // The limit is tested before incrementing, so at most MaxScriptNesting levels exist. The
        // error names the cell by its ID, or by its text when the ID is empty.
        if (scriptNesting >= MaxScriptNesting)
            throw lx::ui::UserError(
                u"Het script van \"%1\" roept zichzelf steeds opnieuw aan en is gestopt."_s.arg(
                    cell.CellID().isEmpty() ? cell.CellText() : cell.CellID()));
        ++scriptNesting;
    }
    ~NestingLevel() { --scriptNesting; }
    NestingLevel(const NestingLevel &) = delete;
    NestingLevel &operator=(const NestingLevel &) = delete;
};

// The outermost script step of an event catches what goes wrong inside: the message is shown
// and the form goes on. Nested steps pass their errors up to it.
template<typename Step>
void RunScriptStep(const TWordBankCell &cell, Step step)
{
    if (scriptNesting > 0) {
        // NestingLevel's destructor restores the counter even when the step throws.
        NestingLevel level(cell);
        step();
        return;
    }
    try {
        NestingLevel level(cell);
        step();
    } catch (...) {
        lx::ui::showException(std::current_exception());
    }
}

// Pending messages may start other scripts; they are outermost steps of their own events.
void ProcessPendingMessages()
{
    const int saved = scriptNesting;
    scriptNesting = 0;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Restored afterwards, so the pausing script keeps its depth and its errors still pass up.
    scriptNesting = saved;
}

bool IsTrueText(const QString &text)
{
    return text.trimmed().compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

bool Named(const QString &text, QLatin1StringView name)
{
    return text.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

// Holds only a reference to its cell and changes only the cell's state (FVars, TargetCell,
// ActionCell), so one is made for each step.
class TCellScript
{
public:
    explicit TCellScript(TWordBankCell &cell)
        : FCell(cell)
    {}

    void RunBlock(const QString &eventName)
    {
        const QStringList statements = script::BlockStatements(FCell.FScript, eventName);
        // A statement may destroy its own cell; the remaining statements are then skipped.
        QPointer<TWordBankCell> alive(&FCell);
        for (const QString &statement : statements) {
            if (!alive)
                return;
            FCell.ExecLine(statement);
        }
    }

    void RunLine(const QString &line)
    {
        if (FCell.OnLog)
            FCell.OnLog(line, ltDebug);
        const QString text = line.trimmed();
        if (text.startsWith(u"//"_s))
            return;
        // Any line starting with "if" in any case goes to EvaluateIf before the cell-reference
        // test, so an if-line that mentions ThisCell is still a condition.
        if (text.left(2).compare(u"if"_s, Qt::CaseInsensitive) == 0) {
            FCell.EvaluateIf(text);
            return;
        }
        const QString lower = text.toLower();
        // A line mentioning a cell reference anywhere is a cell statement even if it also holds
        // "(" or ":=".
        if (lower.contains(u"thiscell."_s) || lower.contains(u"targetcell."_s)
            || lower.contains(u"actioncell."_s) || lower.contains(u"cellbyid"_s)) {
            CellStatement(text);
            return;
        }
        if (text.contains(u'(')) {
            Command(text);
            return;
        }
        if (text.contains(u":="_s)) {
            const qsizetype assign = text.indexOf(u":="_s);
            const QString name = text.left(assign).trimmed();
            // A later assignment to the same name stores its evaluated value too, as inc does.
            const QString value = Operand(text.mid(assign + 2));
            script::StoreVar(FCell.FVars, name, value);
            return;
        }
        // Anything left that is not one of these two names brings up a warning quoting the text.
        if (Named(text, "WriteResults"_L1)) {
            if (FCell.OnWriteResults)
                FCell.OnWriteResults(&FCell);
        } else if (Named(text, "NextItem"_L1)) {
            if (FCell.OnNextItem)
                FCell.OnNextItem(&FCell);
        } else {
            lx::ui::warning(u"Opdracht \"%1\" onbekend"_s.arg(text));
        }
    }

    void RunIf(const QString &text)
    {
        const qsizetype open = text.indexOf(u'(');
        const qsizetype close = text.indexOf(u')');
        // The condition lies between the first "(" and the first ")", so nested brackets cut it
        // short. Without both, the condition is empty and no branch runs.
        const QString condition = (open >= 0 && close > open) ? text.mid(open + 1, close - open - 1) : QString();

        // "then" is searched from the first ")" onward and "else" after "then", both in lower case
        // only. The else part is capped at 1024 characters.
        const qsizetype thenAt = text.indexOf(u"then"_s, std::max<qsizetype>(close, 0));
        const qsizetype elseAt = thenAt < 0 ? -1 : text.indexOf(u"else"_s, thenAt + 4);
        QString thenPart;
        if (thenAt >= 0)
            thenPart = (elseAt < 0 ? text.mid(thenAt + 4) : text.mid(thenAt + 4, elseAt - thenAt - 4)).trimmed();
        const bool hasElse = elseAt >= 0;
        const QString elsePart = hasElse ? text.mid(elseAt + 4, 1024).trimmed() : QString();

        // Longer operators are tried before the ones they contain, and the first operator found in
        // the condition decides. E.g. "a<>b" fails ">=", "<=" and "=", then matches "<>".
        static constexpr std::array operators{u">=", u"<=", u"=", u"<>", u"<", u">"};
        for (const char16_t *op : operators) {
            const QString symbol = QString::fromUtf16(op);
            const qsizetype at = condition.indexOf(symbol);
            if (at < 0)
                continue;
            const QString left = Operand(condition.left(at));
            const QString right = Operand(condition.mid(at + symbol.size()));
            if (Holds(symbol, left, right))
                FCell.ExecLine(thenPart);
            else if (hasElse)
                FCell.ExecLine(elsePart);
            return;
        }
    }

    QString Operand(const QString &operand) const
    {
        // Quoted text is never calculated: quotes are stripped, and if it looks like an
        // expression, variables are substituted and every "+" removed, joining the parts. E.g.
        // "'#a+x'" with #a=1 gives "1x".
        QString text = operand.trimmed();
        if (text.contains(u'\'')) {
            text.remove(u'\'');
            if (script::IsExpression(text)) {
                text = script::ReplaceVars(FCell.FVars, text);
                text.remove(u'+');
            }
            return text;
        }
        // Unquoted expressions are substituted and calculated, e.g. "#n+1" with #n=2,5 becomes
        // "2,5+1", is read as 2.5+1, and returns "3,5".
        if (script::IsExpression(text)) {
            if (!FCell.FVars.isEmpty())
                text = script::ReplaceVars(FCell.FVars, text);
            return script::FormatGeneral(script::Calculate(text));
        }
        // Variable names keep their "#" as written in assignments, so the whole text is the lookup
        // key; an unknown name gives empty text.
        if (text.startsWith(u'#'))
            return script::VarValue(FCell.FVars, text);
        return text;
    }

private:
    static bool Holds(const QString &op, const QString &left, const QString &right)
    {
        // "=" and "<>" compare text exactly. The other operators compare whole numbers, with
        // non-numbers read as 0, so "abc" < "1" holds.
        if (op == u"="_s)
            return left == right;
        if (op == u"<>"_s)
            return left != right;
        const int l = script::WholeNumberOrZero(left);
        const int r = script::WholeNumberOrZero(right);
        if (op == u">="_s)
            return l >= r;
        if (op == u"<="_s)
            return l <= r;
        if (op == u"<"_s)
            return l < r;
        return l > r;
    }

    static QString Parameter(const QString &arguments, int n)
    {
        return XStr::GetParameter(arguments, n, u',');
    }

    // "ThisCell", "TargetCell", "ActionCell" or "CellByID(operand)"; none for anything else.
    TWordBankCell *Resolve(const QString &reference) const
    {
        const QString ref = reference.trimmed();
        if (Named(ref, "ThisCell"_L1))
            return &FCell;
        if (Named(ref, "TargetCell"_L1))
            return FCell.TargetCell;
        if (Named(ref, "ActionCell"_L1))
            return FCell.ActionCell;
        if (Named(script::ExtractCommand(ref).trimmed(), "CellByID"_L1)) {
            // A reference passed on without its ")" (as Validate's argument is) runs to the end.
            const qsizetype open = ref.indexOf(u'(');
            const qsizetype close = ref.indexOf(u')', open + 1);
            const QString id = close < 0 ? ref.mid(open + 1) : ref.mid(open + 1, close - open - 1);
            // The ID is itself an operand, so a variable or quoted text can name the cell.
            return FCell.FindCellByID(Operand(id));
        }
        return nullptr;
    }

    void CellStatement(const QString &text)
    {
        // Splits at the first ".", so the member may contain further dots. A reference resolving
        // to no cell shows a message instead of stopping the script.
        const qsizetype dot = text.indexOf(u'.');
        const QString reference = dot < 0 ? text : text.left(dot);
        const QString member = dot < 0 ? QString() : text.mid(dot + 1);
        TWordBankCell *cell = Resolve(reference);
        if (!cell) {
            lx::ui::plain(u"niet assigned: ("_s + reference + u") > "_s + text);
            return;
        }
        // A member holding both ":=" and "(" is treated as an assignment.
        if (member.contains(u":="_s))
            Assign(*cell, member);
        else if (member.contains(u'('))
            CallMethod(*cell, member);
        else
            RunAction(*cell, member);
    }

    void Assign(TWordBankCell &cell, const QString &member)
    {
        const qsizetype assign = member.indexOf(u":="_s);
        const QString name = member.left(assign);
        const QString value = member.mid(assign + 2);
        // Colours are parsed as written, while text and file names go through Operand first.
        // Unknown property names are ignored.
        if (Named(name, "LineColor"_L1)) {
            cell.SetLineColor(script::ColorFromText(value));
        } else if (Named(name, "CellColor"_L1)) {
            cell.SetBackColor(script::ColorFromText(value));
        } else if (Named(name, "CellText"_L1)) {
            cell.SetCellText(Operand(value));
        } else if (Named(name, "ImageFilename"_L1)) {
            cell.SetImageFileName(Operand(value));
        } else if (Named(name, "MagneticAlign"_L1)) {
            bool ok = false;
            const int align = value.trimmed().toInt(&ok);
            // Only a whole number within the TMagneticAlign range is accepted; anything else stops
            // the script with an error.
            if (!ok || align < maNone || align > maTopRight)
                throw lx::ui::UserError(
                    u"\"%1\" is geen geldige waarde voor MagneticAlign (0 tot en met 3)."_s.arg(value.trimmed()));
            cell.SetMagneticAlign(TMagneticAlign(align));
        } else if (Named(name, "CanMove"_L1)) {
            // Anything other than "true" in any case switches these properties off.
            cell.SetCanMove(IsTrueText(value));
        } else if (Named(name, "ImageVisible"_L1)) {
            cell.SetImageVisible(IsTrueText(value));
        } else if (Named(name, "CellVisible"_L1)) {
            cell.SetCellVisible(IsTrueText(value));
        } else if (Named(name, "Enabled"_L1)) {
            cell.setEnabled(IsTrueText(value));
        }
    }

    void CallMethod(TWordBankCell &cell, const QString &member)
    {
        const QString name = script::ExtractCommand(member);
        const QString arguments = script::ArgumentText(member);
        if (Named(name, "MoveTo"_L1)) {
            const int x = script::WholeNumberOrZero(Operand(Parameter(arguments, 1)));
            const int y = script::WholeNumberOrZero(Operand(Parameter(arguments, 2)));
            cell.MoveTo(x, y);
        } else if (Named(name, "ExecScript"_L1)) {
            cell.ExecScript(Operand(Parameter(arguments, 1)));
        } else if (Named(name, "ExecLine"_L1)) {
            // The argument text is run unevaluated, with every ")" already removed by
            // ArgumentText.
            cell.ExecLine(arguments);
        } else if (Named(name, "Validate"_L1)) {
            TWordBankCell *named = Resolve(arguments);
            // OnCheckAnswer runs only when this cell validates answers, the named cell exists with
            // a role other than rlNormal, and a handler is set.
            if (FCell.FValidateAnswer != vaNone && named && named->Role() != rlNormal && FCell.OnCheckAnswer) {
                bool handled = false;
                FCell.OnCheckAnswer(&FCell, named, FCell.FValidateAnswer, handled);
            }
        }
    }

    static void RunAction(TWordBankCell &cell, const QString &member)
    {
        // Unknown action names are ignored.
        if (Named(member, "SendToBack"_L1))
            cell.lower();
        else if (Named(member, "BringToFront"_L1))
            cell.raise();
        else if (Named(member, "SendBack"_L1))
            cell.SendBack();
        else if (Named(member, "VisualizeButtonClick"_L1))
            cell.VisualizeButtonClick(true);
        else if (Named(member, "VisualizeButtonUnClick"_L1))
            cell.VisualizeButtonClick(false);
    }

    void Command(const QString &text)
    {
        const QString name = script::ExtractCommand(text);
        const QString arguments = script::ArgumentText(text);
        if (Named(name, "SetStateGroup"_L1)) {
            // Only evaluates its argument, so an evaluation error can still stop the script.
            Operand(Parameter(arguments, 1));
        } else if (Named(name, "ShowStr"_L1)) {
            lx::ui::plain(Operand(Parameter(arguments, 1)));
        } else if (Named(name, "Log"_L1)) {
            const QString logText = Operand(Parameter(arguments, 1));
            const QString type = Operand(Parameter(arguments, 2));
            // Log types other than ltReport and ltPersonalSums are dropped.
            if (FCell.OnLog && Named(type, "ltReport"_L1))
                FCell.OnLog(logText, ltReport);
            else if (FCell.OnLog && Named(type, "ltPersonalSums"_L1))
                FCell.OnLog(logText, ltPersonalSums);
        } else if (Named(name, "Pause"_L1)) {
            // Pending events are processed once, then the thread sleeps. E.g. Pause(50000) sleeps
            // 30000 ms, and a negative or non-numeric value sleeps 0.
            const int msecs = std::clamp(script::WholeNumberOrZero(Operand(Parameter(arguments, 1))), 0, MaxPauseMsecs);
            ProcessPendingMessages();
            QThread::msleep(static_cast<unsigned long>(msecs));
        } else if (Named(name, "SetVar"_L1)) {
            if (FCell.OnSetVar)
                FCell.OnSetVar(&FCell, Parameter(arguments, 1));
        } else if (Named(name, "inc"_L1) || Named(name, "dec"_L1)) {
            const QString sign = Named(name, "inc"_L1) ? u"+"_s : u"-"_s;
            const QString variable = Parameter(arguments, 1).trimmed();
            const QString amount = Parameter(arguments, 2);
            // inc and dec become an expression calculated through Operand, e.g. with #n=4,
            // inc(#n,2) evaluates "4+2" and stores "6"; without an amount the step is 1.
            const QString value = Operand(variable + sign + (amount.isEmpty() ? u"1"_s : amount));
            script::StoreVar(FCell.FVars, variable, value);
        } else if (Named(name, "talkballoon"_L1)) {
            const int x = script::WholeNumberOrZero(Operand(Parameter(arguments, 1)));
            const int y = script::WholeNumberOrZero(Operand(Parameter(arguments, 2)));
            const QString balloonText = Operand(Parameter(arguments, 3));
            if (FCell.OnTalkBalloon)
                FCell.OnTalkBalloon(&FCell, x, y, balloonText);
        }
    }

    TWordBankCell &FCell;
};

void TWordBankCell::ExecScript(const QString &eventName)
{
    // Each entry point wraps a fresh TCellScript in one script step, so nesting limits and error
    // handling apply to all of them alike.
    RunScriptStep(*this, [&] { TCellScript(*this).RunBlock(eventName); });
}

void TWordBankCell::ExecLine(const QString &line)
{
    RunScriptStep(*this, [&] { TCellScript(*this).RunLine(line); });
}

void TWordBankCell::EvaluateIf(const QString &line)
{
    RunScriptStep(*this, [&] { TCellScript(*this).RunIf(line); });
}

QString TWordBankCell::ExtractText(const QString &operand)
{
    QString result;
    // When this is the outermost step, a failed evaluation is shown and empty text returned; when
    // nested, the error passes up instead.
    RunScriptStep(*this, [&] { result = TCellScript(*this).Operand(operand); });
    return result;
}

} // namespace lx::cells

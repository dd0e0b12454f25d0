#include "admin/compose/exercisefile.h"

#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/levels/unfinished.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/db/transaction.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin::exercisefile {

namespace {

constexpr int kExerciseFields = 8;
constexpr int kWithListFields = 12;

QString numberText(const lx::db::TField &field)
{
    return field.IsNull() ? QString() : QString::number(field.AsInteger());
}

QString joinFields(const QStringList &fields)
{
    return fields.join(u'|') + u'|';
}

// The format has no escape: a "|" or a line break in a text would split its line, and the file
// would no longer read back. Such a row is refused before anything is written.
void checkWritable(const QString &text, const QString &rowName)
{
    if (text.contains(u'|'))
        throw lx::ui::UserError(u"In \"%1\" staat het teken |. Dat kan niet in een exportbestand; "
                                u"haal het weg en exporteer opnieuw."_s.arg(rowName));
}

QString exerciseLine(const TTable &exer, TTable &lists)
{
    const QString name = exer.FieldByName(u"Name"_s).AsString();
    checkWritable(name, name);
    if (name.contains(u'\n') || name.contains(u'\r'))
        throw lx::ui::UserError(u"De naam \"%1\" loopt over meer regels. Dat kan niet in een exportbestand."_s.arg(name));
    QStringList fields{name,
                       u"@%1@"_s.arg(exer.FieldByName(u"ExerciseNo"_s).AsInteger()),
                       numberText(exer.FieldByName(u"ExercisePageNo"_s)),
                       numberText(exer.FieldByName(u"OrderNo"_s)),
                       numberText(exer.FieldByName(u"Page"_s)),
                       numberText(exer.FieldByName(u"Tag"_s)),
                       numberText(exer.FieldByName(u"Tag2"_s)),
                       exer.FieldByName(u"UseVoice"_s).AsBoolean() ? u"@True@"_s : u"@False@"_s};
    const bool item = exer.FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem;
    if (item && lists.FindKey({exer.FieldByName(u"WordListNo"_s).AsInteger()})) {
        const QString listName = lists.FieldByName(u"Name"_s).AsString();
        QString lines = lists.FieldByName(u"Lines"_s).AsString();
        checkWritable(listName, listName);
        checkWritable(lines, listName);
        // Every line break, also a lone LF or CR as a text editor leaves it, is one "##".
        lines.replace(QRegularExpression(u"\r\n|\r|\n"_s), u"##"_s);
        fields << listName << numberText(lists.FieldByName(u"OrderNo"_s)) << numberText(lists.FieldByName(u"Tag"_s))
               << lines;
    }
    return joinFields(fields);
}

// The exercise screens the suite delivers: modules 1, 3 to 8, 10, 11 and 13, and the screens
// 9, 12 and 14 that module 7 runs. Another number would leave a pupil with a module that is not there.
bool isExerciseScreen(int screen)
{
    return screen >= 1 && screen <= 14 && screen != 2;
}

// A line's fault, for the message that refuses the file.
[[noreturn]] void refuse(const QString &fileName, int lineNo, const QString &fault)
{
    throw lx::ui::UserError(u"Het importbestand %1 is beschadigd: regel %2 %3. Ik heb niets geïmporteerd."_s
                                .arg(fileName)
                                .arg(lineNo)
                                .arg(fault));
}

QVariant numberField(const QStringList &fields, int number, const QString &fileName, int lineNo)
{
    const QString text = fields.at(number - 1).trimmed();
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        refuse(fileName, lineNo, u"heeft in veld %1 \"%2\" waar een getal hoort"_s.arg(number).arg(text));
    return value;
}

// "@text@" as the export writes it, or the bare text of a file edited by hand.
QString unmarked(const QString &field)
{
    if (field.size() >= 2 && field.startsWith(u'@') && field.endsWith(u'@'))
        return field.mid(1, field.size() - 2);
    return field;
}

TExerciseLine parseLine(const QString &line, const QString &fileName, int lineNo)
{
    QStringList fields = line.split(u'|');
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    if (fields.size() != kExerciseFields && fields.size() != kWithListFields)
        refuse(fileName, lineNo,
               u"heeft %1 velden, waar 8 (een kop of een oefening) of 12 (een oefening met haar woordenlijst) "
               u"horen"_s.arg(fields.size()));
    TExerciseLine row;
    row.name = fields.at(0);
    if (row.name.trimmed().isEmpty())
        refuse(fileName, lineNo, u"heeft geen naam"_s);
    bool numbered = false;
    unmarked(fields.at(1)).toInt(&numbered);
    if (!numbered)
        refuse(fileName, lineNo, u"heeft in veld 2 \"%1\" waar het oefeningnummer hoort"_s.arg(fields.at(1)));
    row.exercisePageNo = numberField(fields, 3, fileName, lineNo);
    row.orderNo = numberField(fields, 4, fileName, lineNo);
    row.page = numberField(fields, 5, fileName, lineNo);
    row.tag = numberField(fields, 6, fileName, lineNo);
    row.tag2 = numberField(fields, 7, fileName, lineNo);
    if (row.tag.isValid() && (row.tag.toInt() < lx::levels::ltItem || row.tag.toInt() > lx::levels::ltMainHeading))
        refuse(fileName, lineNo, u"heeft in veld 6 de soort %1, waar 0, 1 of 2 hoort"_s.arg(row.tag.toInt()));
    const bool item = !row.tag.isValid() || row.tag.toInt() == lx::levels::ltItem;
    const int screen = row.exercisePageNo.toInt();
    // As the exercises window stores them: an item still named "Nieuwe oefening" may have no screen yet.
    const bool screenOptional = !item || row.name == lx::levels::NewExerciseName();
    if (!screenOptional && !row.exercisePageNo.isValid())
        refuse(fileName, lineNo, u"heeft in veld 3 geen oefenscherm"_s);
    if ((!screenOptional || screen != 0) && !isExerciseScreen(screen))
        refuse(fileName, lineNo, u"heeft in veld 3 het oefenscherm %1, dat niet bestaat"_s.arg(screen));
    const QString voice = unmarked(fields.at(7));
    if (voice != u"True"_s && voice != u"False"_s)
        refuse(fileName, lineNo, u"heeft in veld 8 \"%1\" waar True of False hoort"_s.arg(fields.at(7)));
    row.useVoice = voice == u"True"_s;
    if (fields.size() == kWithListFields) {
        row.hasList = true;
        row.listName = fields.at(8);
        if (row.listName.trimmed().isEmpty())
            refuse(fileName, lineNo, u"heeft een woordenlijst zonder naam"_s);
        row.listOrderNo = numberField(fields, 10, fileName, lineNo);
        row.listTag = numberField(fields, 11, fileName, lineNo);
        row.listLines = fields.at(11);
        row.listLines.replace(u"##"_s, u"\r\n"_s);
    }
    return row;
}

void setNumber(TTable &table, const QString &field, const QVariant &value)
{
    if (value.isValid())
        table.FieldByName(field).SetAsInteger(value.toInt());
    else
        table.FieldByName(field).Clear();
}

bool sameList(const TExerciseLine &a, const TExerciseLine &b)
{
    return a.listName == b.listName && a.listOrderNo == b.listOrderNo && a.listTag == b.listTag
           && a.listLines == b.listLines;
}

std::unique_ptr<TTable> openProduct(const QString &name)
{
    auto table = std::make_unique<TTable>(Aliases::Product, name);
    table->Open();
    table->DisableControls();
    return table;
}

} // namespace

QString ExportFileName(const QString &folderName)
{
    QString name;
    for (const QChar c : folderName)
        name += (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) ? u'-' : c;
    while (name.contains(u".."_s))
        name.replace(u".."_s, u"-"_s);
    if (name.trimmed().isEmpty())
        name = u"-"_s;
    return name + u".lxz"_s;
}

QString ExportFolder(const QString &mainDir)
{
    return mainDir + u"/export"_s;
}

QStringList ExportLines(int exerciseMapNo)
{
    TTable exer(Aliases::Product, u"Exer"_s);
    exer.SetReadOnly(true);
    exer.SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer.Open();
    exer.SetRange({exerciseMapNo}, {exerciseMapNo});
    TTable lists(Aliases::Product, u"LISTS"_s);
    lists.SetReadOnly(true);
    lists.SetIndexName(u"ind_WordListNo"_s);
    lists.Open();
    QStringList lines;
    for (exer.First(); !exer.Eof(); exer.Next())
        lines << exerciseLine(exer, lists);
    return lines;
}

QString WriteExportFile(int exerciseMapNo, const QString &folderName, const QString &mainDir)
{
    const QStringList lines = ExportLines(exerciseMapNo);
    const QString path = ExportFolder(mainDir) + u'/' + ExportFileName(folderName);
    QString error;
    if (!lx::cp1252::writeLines(path, lines, &error))
        throw lx::ui::UserError(error); // the writer's message names the file
    return path;
}

std::vector<TExerciseLine> ParseExerciseFile(const QString &text, const QString &fileName)
{
    std::vector<TExerciseLine> rows;
    const QStringList lines = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).isEmpty())
            continue; // the end of the last line, or a blank line left by an editor
        rows.push_back(parseLine(lines.at(i), fileName, i + 1));
    }
    return rows;
}

int ImportExerciseFile(const QString &path, const QString &mainDir, int *newExerciseMapNo)
{
    const QFileInfo info(path);
    QString text;
    QString error;
    if (!lx::cp1252::readText(path, text, lx::MaxTextFileBytes, &error))
        throw lx::ui::UserError(error);
    const std::vector<TExerciseLine> rows = ParseExerciseFile(text, info.fileName());
    const QString name = info.completeBaseName();

    // A list that several exercises of the file share comes once per line; it is stored once,
    // so a correction reaches all of them. The same name, number, kind and words is the same list.
    QList<const TExerciseLine *> distinctLists;
    QList<int> listOfRow;
    for (const TExerciseLine &row : rows) {
        int index = -1;
        for (int i = 0; row.hasList && i < distinctLists.size(); ++i) {
            if (sameList(*distinctLists.at(i), row))
                index = i;
        }
        if (row.hasList && index < 0) {
            index = int(distinctLists.size());
            distinctLists << &row;
        }
        listOfRow << index;
    }
    lx::db::TSession &session = lx::db::TSession::Default();
    // Two numbers per folder, per exercise and per word list (its OrderNo and its key). The
    // other school's OrderNo values are not kept: they may equal each other or lie above this
    // school's counter, and then rows would not move or new rows would sort first. Fresh
    // numbers in the order of the file keep the folder's order.
    int next = Misc::DrawNextNo(Aliases::Product, session, 4 + 2 * int(rows.size()) + 2 * int(distinctLists.size()));

    auto emaps = openProduct(u"EMAPS"_s);
    auto lmaps = openProduct(u"LMAPS"_s);
    auto lists = openProduct(u"LISTS"_s);
    auto exer = openProduct(u"Exer"_s);
    lx::db::TTransaction transaction(session.Database(Aliases::Product),
                                     {u"EMAPS"_s, u"LMAPS"_s, u"LISTS"_s, u"Exer"_s});
    emaps->Append();
    emaps->FieldByName(u"OrderNo"_s).SetAsInteger(next++);
    const int exerciseMapNo = next++;
    emaps->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(exerciseMapNo);
    emaps->FieldByName(u"Name"_s).SetAsString(name);
    emaps->Post();
    lmaps->Append();
    lmaps->FieldByName(u"OrderNo"_s).SetAsInteger(next++);
    const int wordListMapNo = next++;
    lmaps->FieldByName(u"WordListMapNo"_s).SetAsInteger(wordListMapNo);
    lmaps->FieldByName(u"Name"_s).SetAsString(name);
    lmaps->Post();

    QList<int> wordListNos;
    for (const TExerciseLine *list : std::as_const(distinctLists)) {
        lists->Append();
        lists->FieldByName(u"OrderNo"_s).SetAsInteger(next++);
        wordListNos << next++;
        lists->FieldByName(u"WordListNo"_s).SetAsInteger(wordListNos.last());
        lists->FieldByName(u"WordListMapNo"_s).SetAsInteger(wordListMapNo);
        lists->FieldByName(u"Name"_s).SetAsString(list->listName);
        setNumber(*lists, u"Tag"_s, list->listTag);
        lists->FieldByName(u"Lines"_s).SetAsString(list->listLines);
        lists->Post();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const TExerciseLine &row = rows.at(i);
        const int wordListNo = listOfRow.at(qsizetype(i)) < 0 ? 0 : wordListNos.at(listOfRow.at(qsizetype(i)));
        exer->Append();
        exer->FieldByName(u"Name"_s).SetAsString(row.name);
        exer->FieldByName(u"OrderNo"_s).SetAsInteger(next++);
        exer->FieldByName(u"ExerciseNo"_s).SetAsInteger(next++);
        exer->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(exerciseMapNo);
        setNumber(*exer, u"ExercisePageNo"_s, row.exercisePageNo);
        setNumber(*exer, u"Page"_s, row.page);
        setNumber(*exer, u"Tag"_s, row.tag);
        setNumber(*exer, u"Tag2"_s, row.tag2);
        exer->FieldByName(u"UseVoice"_s).SetAsBoolean(row.useVoice);
        // A line without list fields (a heading, or an item whose list was gone) gets no list.
        exer->FieldByName(u"WordListMapNo"_s).SetAsInteger(wordListNo ? wordListMapNo : 0);
        exer->FieldByName(u"WordListNo"_s).SetAsInteger(wordListNo);
        exer->Post();
    }
    transaction.Commit();
    if (newExerciseMapNo)
        *newExerciseMapNo = exerciseMapNo;
    lx::levels::CreateTemplateEList(exerciseMapNo, mainDir);
    return int(rows.size());
}

} // namespace lx::admin::exercisefile

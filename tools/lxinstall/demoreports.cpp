/*
 * Adds practice history for demo pupils found by first name. Each turn becomes a Results row for
 * one item of the pupil's current folder, dated daysAgo before today and carrying a report of the
 * wrong answers. After that, the pupil's current exercise and personal words are set. Finally
 * every pmaps row gets Frequency 1 and Period 2.
 */
#include "tools/lxinstall/demoreports.h"

#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/numbers.h"

#include <QList>
#include <QStringList>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::install {

namespace {

struct DemoTurn
{
    // An index into the folder's Tag-0 rows in OrderNo order. A value past the end is clamped to
    // the last item.
    int item;             // 0-based item of the folder
    int itemCount;
    int correctCount;
    bool passed;
    int daysAgo;
    QStringList wrong;    // wrong answers, as the report lists them
};

struct DemoPupil
{
    QString firstName;
    QList<DemoTurn> turns;
    int nextItem;         // his current exercise after these turns
    // The third field holds days ago and is replaced by a date when written.
    QStringList personalWords; // "ErrorCount|WordStr|daysAgo|AnswerStr|"
};

// Noah advances steadily, Julia struggles with the third level, Sem has just begun; Tess (and the
// pupils of group 4) have not practised yet.
const QList<DemoPupil> &demoPupils()
{
    // Built once on the first call and then shared.
    static const QList<DemoPupil> pupils = {
        {u"Noah"_s,
         {{0, 14, 14, true, 20, {}},
          {1, 14, 12, true, 13, {u"zout"_s, u"gaus"_s}},
          {2, 14, 9, false, 6, {u"hont"_s, u"paart"_s, u"kaard"_s, u"bant"_s, u"wolt"_s}},
          {2, 14, 13, true, 2, {u"hont"_s}}},
         3,
         {u"2|hond|6|hont|2|"_s, u"1|paard|6|paart|1|"_s, u"1|goud|13|gaud|1|"_s}},
        {u"Julia"_s,
         {{0, 14, 13, true, 27, {u"klijn"_s}},
          {1, 14, 12, true, 24, {u"zaut"_s, u"bouw"_s}},
          {2, 14, 8, false, 20, {u"hont"_s, u"paart"_s, u"kaard"_s, u"bant"_s, u"wolt"_s, u"rant"_s}},
          {2, 14, 10, false, 17, {u"hont"_s, u"paart"_s, u"bant"_s, u"wolt"_s}},
          {2, 14, 9, false, 13, {u"hont"_s, u"kaard"_s, u"bant"_s, u"wolt"_s, u"rant"_s}},
          {2, 14, 11, false, 10, {u"paart"_s, u"bant"_s, u"rant"_s}},
          {2, 14, 12, true, 8, {u"bant"_s, u"rant"_s}},
          {3, 14, 9, false, 5, {u"boom"_s, u"maan"_s, u"vuur"_s, u"raam"_s, u"buur"_s}},
          {3, 14, 12, true, 1, {u"vuur"_s, u"buur"_s}}},
         4,
         {u"4|band|8|bant|4|"_s, u"3|rand|8|rant|3|"_s, u"2|buur|1|buuur|2|"_s, u"2|hond|13|hont|2|"_s,
          u"1|vuur|1|fuur|1|"_s}},
        {u"Sem"_s, {{0, 14, 8, false, 1, {u"fijn"_s, u"klijn"_s, u"reis"_s, u"wijt"_s, u"ijs"_s, u"plijn"_s}}}, 0,
         {u"1|klein|1|klijn|1|"_s}},
    };
    return pupils;
}

QString dateText(const QDate &date)
{
    // Day-month-year with no zero padding.
    return u"%1-%2-%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

std::unique_ptr<TTable> open(lx::db::TSession &session, const QString &alias, const QString &name)
{
    // The caller owns the returned table, and it is already open.
    auto table = std::make_unique<TTable>(alias, name);
    table->SetSession(session);
    table->Open();
    return table;
}

struct FolderItem
{
    int exerciseNo;
    QString name;   // "1. Vul de letter in: ei en ij"
};

QList<FolderItem> folderItems(lx::db::TSession &session, int exerciseMapNo)
{
    auto exer = open(session, Aliases::Product, u"Exer"_s);
    // Limiting to one ExerciseMapNo and ordering by OrderNo makes the list position follow the
    // folder's order.
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({exerciseMapNo}, {exerciseMapNo});
    QList<FolderItem> items;
    for (exer->First(); !exer->Eof(); exer->Next()) {
        // Only rows with Tag 0 count as items.
        if (exer->FieldByName(u"Tag"_s).AsInteger() != 0)
            continue;
        items.append({exer->FieldByName(u"ExerciseNo"_s).AsInteger(),
                      exer->FieldByName(u"Page"_s).AsString() + u". "_s + exer->FieldByName(u"Name"_s).AsString()});
    }
    return items;
}

QString turnReport(const QString &name, const QDate &date, const DemoTurn &turn)
{
    // "1. Vul de letter in: ei en ij" becomes a heading with the text after the first ". ", then "
    // - " and the date. Each wrong answer follows on its own line with a {w} prefix, and the lines
    // are joined with CRLF plus a trailing CRLF.
    QStringList lines{u"{h}"_s + name.section(u". "_s, 1) + u" - "_s + dateText(date)};
    for (const QString &answer : turn.wrong)
        lines.append(u"{w}"_s + answer);
    return lines.join(u"\r\n"_s) + u"\r\n"_s;
}

void addPupilTurns(lx::db::TSession &session, const DemoPupil &pupil, const QDate &today)
{
    auto pupils = open(session, Aliases::Central, u"pupils"_s);
    // The first pupil with this first name is used. If there is no such pupil, no settings row or
    // an empty folder, nothing is added for that pupil.
    if (!pupils->Locate(u"FirstName"_s, pupil.firstName))
        return;
    const int pupilNo = pupils->FieldByName(u"PupilNo"_s).AsInteger();
    auto settings = open(session, Aliases::Product, u"PSettings"_s);
    if (!settings->Locate(u"PupilNo"_s, pupilNo))
        return;
    const int folder = settings->FieldByName(u"ExerciseMapNo"_s).AsInteger();
    const QList<FolderItem> items = folderItems(session, folder);
    if (items.isEmpty())
        return;
    auto results = open(session, Aliases::Product, u"Results"_s);
    for (const DemoTurn &turn : pupil.turns) {
        // Clamped to the folder: with three items, item 3 uses index 2.
        const FolderItem &item = items.at(std::min<qsizetype>(turn.item, items.size() - 1));
        const QDate date = today.addDays(-turn.daysAgo);
        results->Append();
        results->FieldByName(u"PupilNo"_s).SetAsInteger(pupilNo);
        results->FieldByName(u"ExerciseName"_s).SetAsString(item.name);
        results->FieldByName(u"ExerciseNo"_s).SetAsInteger(item.exerciseNo);
        results->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
        results->FieldByName(u"Date"_s).SetAsDate(date);
        // Every turn is given a worked time of 4 minutes 30.
        results->FieldByName(u"WorkedTime"_s).SetAsTime(QTime(0, 4, 30));
        results->FieldByName(u"ItemCount"_s).SetAsInteger(turn.itemCount);
        results->FieldByName(u"CorrectCount"_s).SetAsInteger(turn.correctCount);
        // The percentage is derived from the turn's own counts.
        results->FieldByName(u"PercCorrect"_s).SetAsInteger(lx::percentage(turn.correctCount, turn.itemCount));
        results->FieldByName(u"ResultsOK"_s).SetAsBoolean(turn.passed);
        results->FieldByName(u"Report"_s).SetAsString(turnReport(item.name, date, turn));
        results->Post();
    }
    QStringList words;
    for (const QString &line : pupil.personalWords) {
        QStringList fields = line.split(u'|');
        // "2|hond|6|hont|2|" gets the date of six days ago in field 2. The trailing empty field
        // from split keeps the final "|" after the join.
        fields[2] = dateText(today.addDays(-fields.at(2).toInt()));
        words.append(fields.join(u'|'));
    }
    settings->Edit();
    // nextItem is clamped like the turns, so Sem's 0 selects the folder's first item.
    settings->FieldByName(u"ExerciseNo"_s).SetAsInteger(items.at(std::min<qsizetype>(pupil.nextItem, items.size() - 1)).exerciseNo);
    settings->FieldByName(u"PersonalWords"_s).SetAsString(words.join(u"\r\n"_s) + u"\r\n"_s);
    settings->Post();
}

} // namespace

void AddDemoReportData(lx::db::TSession &session, const QDate &today)
{
    for (const DemoPupil &pupil : demoPupils())
        addPupilTurns(session, pupil, today);
    // Both groups get a weekly report at their address.
    auto pmaps = open(session, Aliases::Central, u"pmaps"_s);
    // Every pmaps row is changed, whichever group it belongs to.
    for (pmaps->First(); !pmaps->Eof(); pmaps->Next()) {
        pmaps->Edit();
        pmaps->FieldByName(u"Frequency"_s).SetAsInteger(1);
        pmaps->FieldByName(u"Period"_s).SetAsInteger(2);
        pmaps->Post();
    }
}

} // namespace lx::install

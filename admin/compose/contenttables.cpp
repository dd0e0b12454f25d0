#include "admin/compose/contenttables.h"

#include "admin/pupils/setupexercises.h"

#include "foundation/levels/levellist.h"
#include "foundation/settings/counters.h"
#include "platform/db/table.h"
#include "platform/db/wholedelete.h"
#include "platform/ui/application.h"
#include "platform/ui/hourglass.h"

#include <QHash>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin::content {

namespace {

const QString kOrderNo = u"OrderNo"_s;

void postPending(TTable &table)
{
    if (table.State() == lx::db::TDataSetState::Edit || table.State() == lx::db::TDataSetState::Insert)
        table.Post();
}

// Keeps the grids quiet while rows swap places; one refresh at the end.
class SuspendedDisplay
{
public:
    explicit SuspendedDisplay(TTable &table) : m_table(table) { m_table.DisableControls(); }
    ~SuspendedDisplay() { m_table.EnableControls(); }

private:
    TTable &m_table;
};

void storeOrderNo(TTable &table, int orderNo)
{
    table.Edit();
    table.FieldByName(kOrderNo).SetAsInteger(orderNo);
    table.Post();
}

// Gives the rows fresh ascending numbers from the counter in their present list order. Rows
// that share an OrderNo (as an import from another school left them) are ordered by chance
// only, and swapping two equal numbers would move nothing.
void renumberInListOrder(TTable &table)
{
    const lx::db::TBookmark current = table.GetBookmark();
    std::vector<lx::db::TBookmark> rows;
    for (table.First(); !table.Eof(); table.Next())
        rows.push_back(table.GetBookmark());
    int next = Misc::DrawNextNo(table.DatabaseName(), table.Session(), int(rows.size()));
    for (const lx::db::TBookmark &row : rows) {
        table.GotoBookmark(row);
        storeOrderNo(table, next++);
    }
    table.GotoBookmark(current);
}

int orderNoAt(TTable &table, const lx::db::TBookmark &row)
{
    table.GotoBookmark(row);
    const lx::db::TField &field = table.FieldByName(kOrderNo);
    return field.IsNull() ? std::numeric_limits<int>::min() : field.AsInteger();
}

// Swaps the current row with its neighbour one step away (-1 previous, +1 next). The row always
// moves when the neighbour exists: equal numbers are made distinct first.
bool swapWithNeighbour(TTable &table, int step)
{
    postPending(table);
    if (table.IsEmpty())
        return false;
    SuspendedDisplay suspended(table);
    const lx::db::TBookmark moving = table.GetBookmark();
    if (table.MoveBy(step) == 0) {
        table.GotoBookmark(moving);
        return false;
    }
    const lx::db::TBookmark neighbour = table.GetBookmark();
    int p = orderNoAt(table, moving);
    int q = orderNoAt(table, neighbour);
    if (p == q || p == std::numeric_limits<int>::min() || q == std::numeric_limits<int>::min()) {
        renumberInListOrder(table);
        p = orderNoAt(table, moving);
        q = orderNoAt(table, neighbour);
    }
    table.GotoBookmark(moving);
    storeOrderNo(table, q);
    table.GotoBookmark(neighbour);
    storeOrderNo(table, p);
    table.GotoBookmark(moving);
    return true;
}

} // namespace

void NumberNewRow(TTable &table, const QString &keyField)
{
    table.FieldByName(kOrderNo).SetAsInteger(Misc::GetNextNo());
    table.FieldByName(keyField).SetAsInteger(Misc::GetNextNo());
}

bool MoveUp(TTable &table)
{
    return swapWithNeighbour(table, -1);
}

bool MoveDown(TTable &table)
{
    return swapWithNeighbour(table, +1);
}

void InsertAtPosition(TTable &table, InsertKind kind, const QString &itemName)
{
    postPending(table);
    lx::ui::Hourglass hourglass;
    SuspendedDisplay suspended(table);
    const lx::db::TBookmark target = table.IsEmpty() ? lx::db::TBookmark{} : table.GetBookmark();
    table.Append();
    switch (kind) {
    case InsertKind::MainHeading:
        table.FieldByName(u"Name"_s).SetAsString(u"Nieuwe kop"_s);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltMainHeading);
        break;
    case InsertKind::SubHeading:
        table.FieldByName(u"Name"_s).SetAsString(u"Nieuwe subkop"_s);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltSubHeading);
        break;
    case InsertKind::Item:
        table.FieldByName(u"Name"_s).SetAsString(itemName);
        table.FieldByName(u"Tag"_s).SetAsInteger(lx::levels::ltItem);
        break;
    }
    table.Post();
    if (!target.isValid())
        return;
    // The new row goes just before the row that was current, found by place, not by number: an
    // imported folder may hold numbers above the counter's, so a new row can sort first. Each
    // step moves it one place, so the walk ends within the list's length.
    const lx::db::TBookmark added = table.GetBookmark();
    for (int steps = table.RecordCount(); steps > 0; --steps) {
        table.GotoBookmark(target);
        const int targetAt = table.RecNo();
        table.GotoBookmark(added);
        const int addedAt = table.RecNo();
        if (addedAt == targetAt - 1)
            break;
        if (!(addedAt > targetAt ? MoveUp(table) : MoveDown(table)))
            break;
    }
    table.GotoBookmark(added);
}

void RenumberPages(TTable &exercises)
{
    postPending(exercises);
    SuspendedDisplay suspended(exercises);
    const lx::db::TBookmark remembered = exercises.IsEmpty() ? lx::db::TBookmark{} : exercises.GetBookmark();
    int page = 1;
    for (exercises.First(); !exercises.Eof(); exercises.Next()) {
        if (exercises.FieldByName(u"Tag"_s).AsInteger() != lx::levels::ltItem)
            continue;
        if (exercises.FieldByName(u"Page"_s).IsNull() || exercises.FieldByName(u"Page"_s).AsInteger() != page) {
            exercises.Edit();
            exercises.FieldByName(u"Page"_s).SetAsInteger(page);
            exercises.Post();
        }
        ++page;
    }
    if (remembered.isValid() && exercises.BookmarkValid(remembered))
        exercises.GotoBookmark(remembered);
}

QStringList OverviewLines(TTable &rows, const std::function<QString(TTable &)> &itemLine)
{
    QStringList lines;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString name = rows.FieldByName(u"Name"_s).AsString();
        switch (rows.FieldByName(u"Tag"_s).AsInteger()) {
        case lx::levels::ltSubHeading:
            lines << u"{b1}"_s + name + u"{b0}"_s;
            break;
        case lx::levels::ltMainHeading:
            lines << QString() << u"{b1}{u1}"_s + name + u"{b0}{u0}"_s;
            break;
        default:
            lines << itemLine(rows);
        }
    }
    return lines;
}

void DeleteAllRows(TTable &rows)
{
    rows.DisableControls();
    while (!rows.IsEmpty()) {
        rows.First();
        rows.Delete();
    }
}

void DeleteFolder(TTable &folders, TTable &rows, const QString &folderWord, const QString &itemWord)
{
    const auto refuse = [](const QString &what) {
        throw lx::ui::UserError(what + u" wordt door een andere gebruiker bewerkt. "_s
                                + lx::db::TWholeDelete::NothingDeleted());
    };
    lx::db::TWholeDelete deletion(folders.Session().Database(folders.DatabaseName()));
    // The folder first: where each table is a file of its own, its rows follow it in the commit,
    // so a failure between the two leaves no folder short of rows.
    if (!deletion.LockCurrent(folders))
        refuse(u"De %1 \"%2\""_s.arg(folderWord, folders.FieldByName(u"Name"_s).AsString()));
    if (!deletion.Lock(rows)) {
        const bool item = rows.FieldByName(u"Tag"_s).AsInteger() == lx::levels::ltItem;
        refuse(u"De %1 \"%2\" van deze map"_s.arg(item ? itemWord : u"kop"_s, rows.FieldByName(u"Name"_s).AsString()));
    }
    deletion.Run([&] {
        content::DeleteAllRows(rows);
        folders.Delete();
    });
}

void CaptionForMessages(TTable &table)
{
    struct Captions
    {
        QString table;
        QList<std::pair<QString, QString>> fields;
    };
    static const QHash<QString, Captions> captions{
        {u"LMAPS"_s, {u"Woordenlijstmappen"_s, {{u"Name"_s, u"Naam"_s}}}},
        {u"LISTS"_s, {u"Woordenlijsten"_s, {{u"Name"_s, u"Naam"_s}, {u"Lines"_s, u"Woordenlijst"_s}}}},
        {u"EMAPS"_s, {u"Oefeningenmappen"_s, {{u"Name"_s, u"Naam"_s}, {u"Memo"_s, u"Omschrijving"_s}}}},
        {u"Exer"_s,
         {u"Oefeningen"_s,
          {{u"Name"_s, u"Naam"_s},
           {u"Page"_s, u"Pag."_s},
           {u"WordListMapNo"_s, u"Woordenlijstmap"_s},
           {u"WordListNo"_s, u"Woordenlijst"_s},
           {u"ExercisePageNo"_s, u"Oefenscherm"_s},
           {u"UseVoice"_s, u"Auditief aanbieden"_s}}}},
        // The feedback texts and the spelling rules' texts share one table.
        {u"REMARKS"_s, {u"Reacties op spellingsfouten"_s, {{u"RemarkStr"_s, u"Reactie"_s}}}},
        {u"PSettings"_s,
         {u"Leerlinginstellingen"_s,
          {{u"PersonalWords"_s, u"Moeilijke woorden"_s},
           {u"ExerciseList"_s, u"Oefeningen"_s},
           {u"CanPrintpaper"_s, u"Een oefenwerkblad afdrukken"_s},
           {u"CanSeeProgress"_s, u"De vooruitgang bekijken"_s},
           {u"CanCreateDisk"_s, u"Een huiswerk usb-stick maken"_s}}}},
        {u"log.dat"_s, {u"Logbestand Lexvane"_s, {}}},
        {u"TYPELIST"_s,
         {u"Typlijsten"_s,
          {{u"WordStr"_s, u"Woord"_s},
           {u"CTypedCorrect"_s, u"Achtereen correct nagetypt"_s},
           {u"CTotalTyped"_s, u"Totaal nagetypt"_s}}}},
    };
    const auto it = captions.constFind(table.TableName());
    if (it == captions.constEnd())
        return;
    table.SetCaption(it->table);
    for (const auto &[field, caption] : it->fields)
        table.FieldByName(field).SetDisplayLabel(caption);
    if (table.TableName() == u"PSettings"_s) {
        // The norms as the exercise settings label them, with the exercise they belong to: several
        // exercises have a "Pauzeduur".
        for (const TNormField &norm : NormFields()) {
            QString label = norm.caption;
            label.remove(u'&');
            if (label.endsWith(u':'))
                label.chop(1);
            if (lx::db::TField *field = table.FindField(norm.field))
                field->SetDisplayLabel(u"%1 (oefening %2)"_s.arg(label).arg(norm.page));
        }
    }
}

} // namespace lx::admin::content

#include "platform/db/sqliterepairproof.h"
#include "platform/db/backend.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

// A row's verdict, kept beside it in the scratch table.
//   Saved: nothing contradicts it, or more of the evidence speaks for it than against it.
//   Unproven: the evidence cannot decide; it is kept and said to be so.
//   Wrong: it does not fit the table's definition, or the evidence against it outweighs the
//     evidence for it while an index contradicts it, or its number is out of order and past
//     the table's counter; it stays out.
//   Twin: another row found with its number was chosen.
//   Claimed: another row that claims one of its unique values was chosen; it stays out.
// Evidence for a row: each index that lists it with its values (against a denial only an index
// that holds every value denied), and its own place among the rows of its page when that is in
// order, which speaks for its number only, never against an index that denies its values. An
// index entry is evidence only when it lies on a page read whole and in order, and in a unique
// index only when no other entry holds its values. Against a row: each index whose entry for its
// number has other values, or that lists every row but not this one, and its place when out of
// order or outside the keys the tree gives its page. The order is looked at again without the
// rows shown wrong, as one row raised onto its neighbour's number puts both out of order.
// Where rows kept claim one value of a unique index, the better judged is kept; where none is
// better judged than another, the one kept is not proven.

namespace lx::db::sqlite {
namespace {

enum Verdict { Open = 0, Saved = 1, Unproven = 2, Wrong = 3, Twin = 4, Claimed = 5 };

constexpr int RowIdKey = -1;   // an index column that is the row's identity
constexpr int UnknownKey = -2; // an index column the definition does not tell

EDBEngineError writeError(const QString &tableName, const QString &detail)
{
    return EDBEngineError(ErrorCodes::EngineFailure,
                          u"De herstelde tabel kan niet worden geschreven (tabel %1): %2"_s.arg(tableName, detail), tableName);
}

struct Column
{
    QString name;
    bool numeric = false; // declared as a number: text or a blob in it is damage
    // What the engine makes of a value stored in it (its type's affinity): a column of text
    // stores every number as text, one of integers or numbers every real without a fraction as
    // an integer. A value it cannot have stored is damage.
    bool textOnly = false;
    bool wholeRealsAsIntegers = false;
    bool notNull = false;
    QVariant fallback; // what a row written before the column was added holds
};

struct Index
{
    QString table;            // its entries in the scratch store
    std::vector<int> keys;    // per indexed value: the table's column, RowIdKey or UnknownKey
    bool full = true;         // lists every row of the table
    bool unique = false;      // no two entries hold the same values
    bool whole = true;        // every entry could be read and none was refused
    QSqlQuery insert;
};

// Whether the engine stores the real `r` in a column of integers or numbers as an integer: when
// it has no fraction and lies within the range it converts.
bool storedAsInteger(double r)
{
    constexpr double Limit = 2251799813685248.0; // 2^51
    return r > -Limit && r < Limit && r == double(qint64(r));
}

} // namespace

struct RowProof::Data
{
    QSqlDatabase to;
    QString base;
    QString tableName;
    std::vector<Column> columns;
    int rowIdColumn = -1;
    std::vector<Index> indexes;
    QSqlQuery insertJudged;
    QSqlQuery insertFound;
    QSqlQuery insertSeen;
    qint64 seq = 0;

    void exec(const QString &sql) const
    {
        QSqlQuery q(to);
        if (!q.exec(sql))
            throw writeError(tableName, q.lastError().text());
    }

    void run(QSqlQuery &q) const
    {
        if (!q.exec())
            throw writeError(tableName, q.lastError().text());
    }

    qint64 number(const QString &sql) const
    {
        QSqlQuery q(to);
        if (!q.exec(sql))
            throw writeError(tableName, q.lastError().text());
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    void readColumns()
    {
        QSqlQuery q(to);
        q.exec(u"PRAGMA main.table_info(%1)"_s.arg(quoteIdent(base)));
        int keyColumns = 0;
        while (q.next()) {
            Column c;
            c.name = q.value(1).toString();
            const QString type = q.value(2).toString().toUpper();
            c.numeric = type.contains(u"INT"_s) || type.contains(u"REAL"_s) || type.contains(u"FLOA"_s)
                        || type.contains(u"DOUB"_s) || type.contains(u"BOOL"_s);
            c.notNull = q.value(3).toInt() != 0;
            c.textOnly = !type.contains(u"INT"_s)
                         && (type.contains(u"CHAR"_s) || type.contains(u"CLOB"_s) || type.contains(u"TEXT"_s));
            c.wholeRealsAsIntegers = !c.textOnly && !type.isEmpty() && !type.contains(u"BLOB"_s) && !type.contains(u"REAL"_s)
                                  && !type.contains(u"FLOA"_s) && !type.contains(u"DOUB"_s);
            if (!q.value(4).isNull()) {
                QSqlQuery dflt(to);
                if (dflt.exec(u"SELECT "_s + q.value(4).toString()) && dflt.next())
                    c.fallback = dflt.value(0);
            }
            if (q.value(5).toInt() > 0) {
                ++keyColumns;
                if (type == u"INTEGER"_s)
                    rowIdColumn = int(columns.size());
            }
            columns.push_back(c);
        }
        if (keyColumns != 1) // only a key of one INTEGER column is the row's identity
            rowIdColumn = -1;
    }

    // The indexed columns of index `name` in `db`, by column name; empty when it has none there.
    static QStringList indexColumns(QSqlDatabase db, const QString &name)
    {
        QStringList names;
        QSqlQuery q(db);
        if (q.exec(u"PRAGMA index_info(%1)"_s.arg(quoteIdent(name)))) {
            while (q.next())
                names << (q.value(1).toInt() == -1 ? u"rowid"_s : q.value(2).toString());
        }
        return names;
    }

    // Per indexed value of the table's index `name`: the table's column, RowIdKey or UnknownKey.
    std::vector<int> keysOf(const QString &name) const
    {
        std::vector<int> keys;
        QSqlQuery info(to);
        info.exec(u"PRAGMA main.index_info(%1)"_s.arg(quoteIdent(name)));
        while (info.next()) {
            const int cid = info.value(1).toInt();
            keys.push_back(cid == -1 || (cid >= 0 && cid == rowIdColumn) ? RowIdKey
                           : cid >= 0 && cid < int(columns.size())        ? cid
                                                                          : UnknownKey);
        }
        return keys;
    }

    // The values of the table's unique indexes other than the row's number alone, per index.
    std::vector<std::vector<int>> uniqueValues() const
    {
        std::vector<std::vector<int>> unique;
        QSqlQuery list(to);
        list.exec(u"PRAGMA main.index_list(%1)"_s.arg(quoteIdent(base)));
        while (list.next()) {
            if (list.value(2).toInt() == 0 || list.value(4).toInt() != 0)
                continue;
            const std::vector<int> keys = keysOf(list.value(1).toString());
            if (!keys.empty() && std::none_of(keys.begin(), keys.end(), [](int k) { return k == UnknownKey; })
                && std::any_of(keys.begin(), keys.end(), [](int k) { return k >= 0; }))
                unique.push_back(keys);
        }
        return unique;
    }

    // Of rows kept that claim the same values of the unique index `keys`, only the better
    // judged stays; where no row is better judged than another, the one kept is not proven.
    void keepOneRowPerValue(const std::vector<int> &keys) const
    {
        QStringList same;
        QStringList columns;
        for (int key : keys) {
            same << (key == RowIdKey ? u"o.id = j.id"_s : u"fo.v%1 = fj.v%1"_s.arg(key));
            if (key >= 0)
                columns << u"v%1"_s.arg(key);
        }
        exec(u"CREATE INDEX IF NOT EXISTS temp.found_%1 ON found (%2)"_s.arg(columns.join(u'_'), columns.join(u", "_s)));
        const QString claims = u"EXISTS (SELECT 1 FROM temp.found fj, temp.found fo, temp.judged o WHERE fj.seq = j.seq "
                               u"AND %1 AND o.seq = fo.seq AND o.seq <> j.seq AND o.verdict IN (%2, %3) AND %4)"_s.arg(
                                   same.join(u" AND "_s))
                                   .arg(Saved)
                                   .arg(Unproven);
        exec(u"UPDATE temp.judged SET claimed = 0, contested = 0"_s);
        exec(u"UPDATE temp.judged AS j SET contested = 1 WHERE verdict IN (%1, %2) AND %3"_s.arg(Saved)
                 .arg(Unproven)
                 .arg(claims.arg(u"o.verdict = j.verdict AND o.agree = j.agree"_s)));
        exec(u"UPDATE temp.judged AS j SET claimed = 1 WHERE verdict IN (%1, %2) AND %3"_s.arg(Saved)
                 .arg(Unproven)
                 .arg(claims.arg(u"(o.verdict < j.verdict OR (o.verdict = j.verdict AND (o.agree > j.agree OR "
                                 u"(o.agree = j.agree AND (o.tree > j.tree OR (o.tree = j.tree AND o.seq < j.seq))))))"_s)));
        exec(u"UPDATE temp.judged SET verdict = %1 WHERE claimed"_s.arg(Claimed));
        exec(u"UPDATE temp.judged SET verdict = %1 WHERE contested AND verdict = %2"_s.arg(Unproven).arg(Saved));
    }

    // The damaged file's index tree matched to the table's index of the same name, or else of
    // the same columns; an index the definition does not know tells only which rows it lists.
    void addIndex(QSqlDatabase from, const IndexTree &tree, bool full, std::vector<QString> &taken)
    {
        QStringList defined;
        QSqlQuery list(to);
        list.exec(u"PRAGMA main.index_list(%1)"_s.arg(quoteIdent(base)));
        struct Candidate
        {
            QString name;
            bool unique;
            bool partial;
        };
        std::vector<Candidate> candidates;
        while (list.next())
            candidates.push_back({list.value(1).toString(), list.value(2).toInt() != 0, list.value(4).toInt() != 0});
        const auto unused = [&](const QString &name) { return std::find(taken.begin(), taken.end(), name) == taken.end(); };
        const Candidate *match = nullptr;
        for (const Candidate &c : candidates) {
            if (c.name == tree.name && unused(c.name))
                match = &c;
        }
        if (!match) {
            const QStringList shape = indexColumns(from, tree.name);
            for (const Candidate &c : candidates) {
                if (!match && !shape.isEmpty() && unused(c.name) && indexColumns(to, c.name) == shape)
                    match = &c;
            }
        }
        Index index;
        index.full = full;
        if (match) {
            taken.push_back(match->name);
            index.full = full && !match->partial;
            index.unique = match->unique;
            index.keys = keysOf(match->name);
        }
        index.table = u"temp.entries%1"_s.arg(indexes.size());
        QStringList names{u"id INTEGER"_s, u"sound INTEGER"_s};
        QStringList marks{u"?"_s, u"?"_s};
        for (size_t k = 0; k < index.keys.size(); ++k) {
            names << u"c%1"_s.arg(k);
            marks << u"?"_s;
        }
        exec(u"CREATE TABLE %1 (%2)"_s.arg(index.table, names.join(u", "_s)));
        index.insert = QSqlQuery(to);
        index.insert.prepare(u"INSERT INTO %1 VALUES (%2)"_s.arg(index.table, marks.join(u", "_s)));
        indexes.push_back(std::move(index));
    }

    // The condition under which entry `e` of `index` lists the row `j`, whose values are `f`.
    static QString matches(const Index &index)
    {
        QStringList terms;
        for (size_t k = 0; k < index.keys.size(); ++k) {
            if (index.keys[k] == RowIdKey)
                terms << u"e.c%1 IS j.id"_s.arg(k);
            else if (index.keys[k] >= 0)
                terms << u"e.c%1 IS f.v%2"_s.arg(k).arg(index.keys[k]);
        }
        return terms.isEmpty() ? u"1"_s : terms.join(u" AND "_s);
    }

    static bool holdsValues(const Index &index)
    {
        return std::any_of(index.keys.begin(), index.keys.end(), [](int k) { return k >= 0; });
    }

    void markOrder() const
    {
        exec(u"UPDATE temp.judged SET orderBad = (tree AND NOT (id > low AND id <= high)) OR seq IN (SELECT seq FROM "
             u"(SELECT seq, id, LAG(id) OVER w AS before, LEAD(id) OVER w AS after FROM temp.judged WHERE named AND verdict <> %1 "
             u"WINDOW w AS (PARTITION BY page ORDER BY seq)) WHERE before >= id OR after <= id) WHERE verdict <> %1"_s
                 .arg(Wrong));
    }

    // How many row identities in `ranges` that are of no row seen, kept or lost: rows lost
    // without a trace, or numbers never used. Only a table with a counter tells this, as its
    // identities start at 1 and never pass its counter; -1 without one.
    qint64 identitiesUnseen(const std::vector<std::pair<qint64, qint64>> &ranges, qint64 counter) const
    {
        if (counter <= 0)
            return -1;
        QSqlQuery q(to);
        q.prepare(u"SELECT COUNT(*) FROM temp.seen WHERE id > ? AND id <= ?"_s);
        qint64 unseen = 0;
        for (auto [low, high] : ranges) {
            low = std::max<qint64>(low, 0);
            high = std::min(high, counter);
            if (high <= low)
                continue;
            q.bindValue(0, low);
            q.bindValue(1, high);
            run(q);
            q.next();
            unseen += high - low - q.value(0).toLongLong();
        }
        return unseen;
    }
};

RowProof::RowProof(QSqlDatabase from, QSqlDatabase to, const QString &base, const TableTrees &trees,
                   const QString &tableName)
    : d(std::make_unique<Data>())
{
    d->to = to;
    d->base = base;
    d->tableName = tableName;
    d->readColumns();
    if (d->columns.empty())
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"De tabel %1 is zo beschadigd dat haar velden onleesbaar zijn. Het bestand is ongewijzigd "
                             u"gelaten."_s.arg(tableName),
                             tableName);
    d->exec(u"PRAGMA temp_store=FILE"_s);
    d->exec(u"BEGIN"_s);
    d->exec(u"CREATE TEMP TABLE seen (id INTEGER PRIMARY KEY)"_s);
    d->exec(u"CREATE TEMP TABLE disputed (seq INTEGER, col INTEGER)"_s);
    d->exec(u"CREATE TEMP TABLE judged (seq INTEGER PRIMARY KEY, id INTEGER, page INTEGER, tree INTEGER, named INTEGER, "
            u"low INTEGER, high INTEGER, bad INTEGER, digest INTEGER, agree INTEGER DEFAULT 0, deny INTEGER DEFAULT 0, "
            u"denyNumber INTEGER DEFAULT 0, orderBad INTEGER DEFAULT 0, twin INTEGER DEFAULT 0, claimed INTEGER DEFAULT 0, "
            u"contested INTEGER DEFAULT 0, verdict INTEGER DEFAULT 0)"_s);
    QStringList values{u"seq INTEGER PRIMARY KEY"_s};
    QStringList marks{u"?"_s};
    for (size_t i = 0; i < d->columns.size(); ++i) {
        values << u"v%1"_s.arg(i);
        marks << u"?"_s;
    }
    d->exec(u"CREATE TEMP TABLE found (%1)"_s.arg(values.join(u", "_s)));
    d->insertFound = QSqlQuery(to);
    d->insertFound.prepare(u"INSERT INTO temp.found VALUES (%1)"_s.arg(marks.join(u", "_s)));
    d->insertJudged = QSqlQuery(to);
    d->insertJudged.prepare(u"INSERT INTO temp.judged (seq, id, page, tree, named, low, high, bad, digest) "
                            u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    d->insertSeen = QSqlQuery(to);
    d->insertSeen.prepare(u"INSERT OR IGNORE INTO temp.seen (id) VALUES (?)"_s);
    std::vector<QString> taken;
    for (const IndexTree &tree : trees.fullIndexes)
        d->addIndex(from, tree, true, taken);
    for (const IndexTree &tree : trees.partialIndexes)
        d->addIndex(from, tree, false, taken);
}

RowProof::~RowProof() = default;

int RowProof::columns() const
{
    return int(d->columns.size());
}

void RowProof::row(const PageRow &row)
{
    QVariantList values = row.values;
    bool bad = row.textUndecodable;
    for (int i = 0; i < int(d->columns.size()); ++i) {
        const Column &c = d->columns[size_t(i)];
        if (i >= values.size()) {
            values << c.fallback;
            continue;
        }
        const QVariant &v = values.at(i);
        const int type = v.typeId();
        if (i == d->rowIdColumn) // the engine stores the identity in the row's number, and null here
            bad = bad || !(v.isNull() || (type == QMetaType::LongLong && v.toLongLong() == row.rowId));
        else if (type == QMetaType::QString)
            bad = bad || c.numeric || v.toString().contains(QChar(u'\0'));
        else if (type == QMetaType::QByteArray)
            bad = bad || c.numeric;
        else if (type == QMetaType::LongLong)
            bad = bad || c.textOnly;
        else if (type == QMetaType::Double)
            bad = bad || c.textOnly || (c.wholeRealsAsIntegers && storedAsInteger(v.toDouble()));
        else if (v.isNull())
            bad = bad || c.notNull;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << values;
    }
    const qint64 seq = ++d->seq;
    d->insertFound.bindValue(0, seq);
    for (int i = 0; i < values.size(); ++i)
        d->insertFound.bindValue(i + 1, values.at(i));
    d->run(d->insertFound);
    const QVariantList judged{seq,       row.rowId,
                              row.page,  row.ofTree ? 1 : 0,
                              row.named ? 1 : 0,
                              row.ofTree ? QVariant(row.low) : QVariant(),
                              row.ofTree ? QVariant(row.high) : QVariant(),
                              bad ? 1 : 0,
                              qint64(qHashBits(bytes.constData(), size_t(bytes.size()), 0x5eed))};
    for (int i = 0; i < judged.size(); ++i)
        d->insertJudged.bindValue(i, judged.at(i));
    d->run(d->insertJudged);
}

void RowProof::seen(qint64 id)
{
    d->insertSeen.bindValue(0, id);
    d->run(d->insertSeen);
}

void RowProof::entry(const IndexEntry &entry)
{
    if (entry.index < 0 || size_t(entry.index) >= d->indexes.size())
        return;
    Index &index = d->indexes[size_t(entry.index)];
    // An entry that contradicts itself (another number in the column that is the row's number,
    // or not the index's columns) is no evidence, and its index no longer lists every row.
    bool consistent = index.keys.empty() || size_t(entry.values.size()) == index.keys.size();
    for (size_t k = 0; consistent && k < index.keys.size(); ++k) {
        const QVariant &v = entry.values.at(qsizetype(k));
        if (index.keys[k] == RowIdKey)
            consistent = v.typeId() == QMetaType::LongLong && v.toLongLong() == entry.rowId;
    }
    if (!consistent) {
        index.whole = false;
        return;
    }
    index.whole = index.whole && entry.sound;
    index.insert.bindValue(0, entry.rowId);
    index.insert.bindValue(1, entry.sound ? 1 : 0);
    for (size_t k = 0; k < index.keys.size(); ++k)
        index.insert.bindValue(int(k) + 2, entry.values.at(qsizetype(k)));
    d->run(index.insert);
}

void RowProof::judge(const PageScan &scan, qint64 counter, TRepairResult &result)
{
    d->insertFound = QSqlQuery();
    d->insertJudged = QSqlQuery();
    d->insertSeen = QSqlQuery();
    d->exec(u"CREATE INDEX temp.judged_id ON judged (id)"_s);

    // The indexes' evidence.
    bool everyRowListed = false;
    std::vector<QString> agreeing; // per index: the condition under which it lists a row with its values
    for (size_t k = 0; k < d->indexes.size(); ++k) {
        Index &index = d->indexes[k];
        index.insert = QSqlQuery();
        d->exec(u"CREATE INDEX %1_id ON %2 (id)"_s.arg(index.table, index.table.mid(5)));
        // Two entries for one row: neither can be trusted.
        if (d->number(u"SELECT COUNT(*) FROM (SELECT id FROM %1 GROUP BY id HAVING COUNT(*) > 1)"_s.arg(index.table)) > 0) {
            index.whole = false;
            d->exec(u"UPDATE %1 SET sound = 0 WHERE id IN (SELECT id FROM %1 GROUP BY id HAVING COUNT(*) > 1)"_s.arg(
                index.table));
        }
        // Two entries of a unique index with the same values: one of them is damaged, and neither can be trusted.
        if (index.unique && Data::holdsValues(index)) {
            QStringList values;
            for (size_t c = 0; c < index.keys.size(); ++c)
                values << u"c%1"_s.arg(c);
            const QString shared = u"SELECT %1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1"_s.arg(values.join(u", "_s), index.table);
            if (d->number(u"SELECT COUNT(*) FROM (%1)"_s.arg(shared)) > 0) {
                index.whole = false;
                d->exec(u"UPDATE %1 SET sound = 0 WHERE (%2) IN (%3)"_s.arg(index.table, values.join(u", "_s), shared));
            }
        }
        index.whole = index.whole && k < scan.indexesWhole.size() && scan.indexesWhole[k];
        const bool listsEvery = index.whole && index.full;
        everyRowListed = everyRowListed || listsEvery;
        const QString listed = u"SELECT 1 FROM %1 e JOIN temp.found f ON f.seq = j.seq WHERE e.id = j.id AND e.sound AND %2"_s.arg(
            index.table, Data::matches(index));
        if (Data::holdsValues(index))
            d->exec(u"UPDATE temp.judged AS j SET agree = agree + 1 WHERE EXISTS (%1)"_s.arg(listed));
        d->exec(u"UPDATE temp.judged AS j SET deny = deny + 1 WHERE NOT EXISTS (%1) AND EXISTS (SELECT 1 FROM %2 e "
                u"WHERE e.id = j.id AND e.sound)"_s.arg(listed, index.table));
        if (listsEvery)
            d->exec(u"UPDATE temp.judged AS j SET deny = deny + 1, denyNumber = denyNumber + 1 WHERE NOT EXISTS (SELECT 1 "
                    u"FROM %1 e WHERE e.id = j.id)"_s.arg(index.table));
        // What it denies: the values its entry gives otherwise, or the row's number when it
        // lists every row but this one.
        for (size_t c = 0; c < index.keys.size(); ++c) {
            if (index.keys[c] >= 0)
                d->exec(u"INSERT INTO temp.disputed SELECT j.seq, %1 FROM temp.judged j JOIN %2 e ON e.id = j.id AND e.sound "
                        u"JOIN temp.found f ON f.seq = j.seq WHERE e.c%3 IS NOT f.v%1"_s.arg(index.keys[c])
                            .arg(index.table)
                            .arg(c));
        }
        if (listsEvery)
            d->exec(u"INSERT INTO temp.disputed SELECT j.seq, -1 FROM temp.judged j WHERE NOT EXISTS (SELECT 1 FROM %1 e "
                    u"WHERE e.id = j.id)"_s.arg(index.table));
        agreeing.push_back(Data::holdsValues(index) ? listed : QString());
    }
    // An index that lists a row with its values speaks for it against a denial only when it
    // holds every value denied: one that agrees on the pupil says nothing of another column.
    d->exec(u"CREATE INDEX temp.disputed_seq ON disputed (seq)"_s);
    d->exec(u"UPDATE temp.judged SET agree = 0 WHERE deny > 0"_s);
    for (size_t k = 0; k < d->indexes.size(); ++k) {
        if (agreeing[k].isEmpty())
            continue;
        QStringList held{u"-1"_s}; // every entry names the row's number
        for (int key : d->indexes[k].keys) {
            if (key >= 0)
                held << QString::number(key);
        }
        d->exec(u"UPDATE temp.judged AS j SET agree = agree + 1 WHERE deny > 0 AND EXISTS (%1) AND NOT EXISTS (SELECT 1 "
                u"FROM temp.disputed x WHERE x.seq = j.seq AND x.col NOT IN (%2))"_s.arg(agreeing[k], held.join(u", "_s)));
    }

    // The verdicts. The row's place speaks for its number, not for values an index denies.
    const QString place = u"(CASE WHEN deny > denyNumber THEN 0 ELSE 1 - orderBad END)"_s;
    d->markOrder();
    // A number out of order that the table's counter never reached is no row's number.
    d->exec(u"UPDATE temp.judged SET verdict = %1 WHERE bad OR (deny > 0 AND deny + orderBad > agree + %3) OR "
            u"(orderBad AND %2 > 0 AND id > %2)"_s.arg(Wrong)
                .arg(counter)
                .arg(place));
    d->markOrder();
    d->exec(u"UPDATE temp.judged SET verdict = CASE WHEN deny + orderBad = 0 OR agree + %4 > deny + orderBad "
            u"THEN %1 ELSE %2 END WHERE verdict <> %3"_s.arg(Saved)
                .arg(Unproven)
                .arg(Wrong)
                .arg(place));
    // Rows found twice under one number: the better judged is kept, the tree's before another
    // page's; where one as well judged holds other values, the one kept is not proven.
    d->exec(u"UPDATE temp.judged AS j SET twin = 1 WHERE verdict IN (%1, %2) AND EXISTS (SELECT 1 FROM temp.judged o "
            u"WHERE o.id = j.id AND o.seq <> j.seq AND o.verdict = j.verdict AND o.digest <> j.digest)"_s.arg(Saved)
                .arg(Unproven));
    d->exec(u"UPDATE temp.judged SET verdict = %1 WHERE twin AND verdict = %2"_s.arg(Unproven).arg(Saved));
    d->exec(u"UPDATE temp.judged AS j SET verdict = %3 WHERE verdict IN (%1, %2) AND EXISTS (SELECT 1 FROM temp.judged o "
            u"WHERE o.id = j.id AND o.seq <> j.seq AND o.verdict IN (%1, %2) AND (o.verdict < j.verdict OR "
            u"(o.verdict = j.verdict AND (o.tree > j.tree OR (o.tree = j.tree AND o.seq < j.seq)))))"_s.arg(Saved)
                .arg(Unproven)
                .arg(Twin));
    // Rows that claim one unique value: the better judged is kept, the others stay out.
    for (const std::vector<int> &keys : d->uniqueValues())
        d->keepOneRowPerValue(keys);

    // The rows kept go into the table.
    QStringList names;
    QStringList values;
    if (d->rowIdColumn < 0) {
        names << u"rowid"_s;
        values << u"j.id"_s;
    }
    for (int i = 0; i < int(d->columns.size()); ++i) {
        names << quoteIdent(d->columns[size_t(i)].name);
        values << (i == d->rowIdColumn ? u"j.id"_s : u"f.v%1"_s.arg(i));
    }
    const QString table = u"main."_s + quoteIdent(d->base);
    d->exec(u"INSERT OR IGNORE INTO %1 (%2) SELECT %3 FROM temp.judged j JOIN temp.found f ON f.seq = j.seq "
            u"WHERE j.verdict IN (%4, %5) ORDER BY j.id"_s.arg(table, names.join(u", "_s), values.join(u", "_s))
                .arg(Saved)
                .arg(Unproven));

    // Where the tree proves nothing: the parts it could not read, and the leaves holding a row
    // not proven or shown wrong. An index entry there without a kept row is a row lost.
    std::vector<std::pair<qint64, qint64>> ranges = scan.lostKeys;
    {
        QSqlQuery q(d->to);
        if (!q.exec(u"SELECT DISTINCT low, high FROM temp.judged WHERE tree AND verdict <> %1"_s.arg(Saved)))
            throw writeError(d->tableName, q.lastError().text());
        while (q.next())
            ranges.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (const auto &r : ranges) {
        if (!merged.empty() && r.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    d->exec(u"CREATE TEMP TABLE unproven (low INTEGER PRIMARY KEY, high INTEGER)"_s);
    {
        QSqlQuery add(d->to);
        add.prepare(u"INSERT INTO temp.unproven VALUES (?, ?)"_s);
        for (const auto &[low, high] : merged) {
            add.bindValue(0, low);
            add.bindValue(1, high);
            d->run(add);
        }
    }
    for (const Index &index : d->indexes)
        d->exec(u"INSERT OR IGNORE INTO temp.seen (id) SELECT e.id FROM %1 e WHERE e.id <= (SELECT u.high FROM "
                u"temp.unproven u WHERE u.low < e.id ORDER BY u.low DESC LIMIT 1)"_s.arg(index.table));

    result.rowsKept = d->number(u"SELECT COUNT(*) FROM %1"_s.arg(table));
    result.rowsLost = d->number(
        u"SELECT COUNT(*) FROM temp.seen s WHERE NOT EXISTS (SELECT 1 FROM %1 t WHERE t.rowid = s.id)"_s.arg(table));
    result.rowsUnproven = d->number(u"SELECT COUNT(*) FROM temp.judged j WHERE verdict = %1 AND EXISTS "
                                    u"(SELECT 1 FROM %2 t WHERE t.rowid = j.id)"_s.arg(Unproven)
                                        .arg(table));
    const qint64 unseen = everyRowListed || merged.empty() ? 0 : d->identitiesUnseen(merged, counter);
    result.rowsLostKnown = unseen == 0;
    result.rowsLostAtMost = unseen < 0 ? -1 : result.rowsLost + unseen;
}

void RowProof::commit()
{
    d->exec(u"COMMIT"_s);
    for (const Index &index : d->indexes)
        QSqlQuery(d->to).exec(u"DROP TABLE %1"_s.arg(index.table));
    for (const QString &scratch : {u"seen"_s, u"judged"_s, u"found"_s, u"unproven"_s, u"disputed"_s})
        QSqlQuery(d->to).exec(u"DROP TABLE temp."_s + scratch);
}

} // namespace lx::db::sqlite

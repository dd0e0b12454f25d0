/*
 * Holds what both back ends share: SQL text for creating tables, parsing of reported defaults,
 * value conversion, a statement cache and transaction bookkeeping. run goes through prepared,
 * which keeps one QSqlQuery per statement scope and SQL text in m_statements. When the derived
 * back end allows it, a failed statement is retried once on a connection opened again.
 * m_transactions lists begun connections in order: commitTransactions and commitOwnWrite remove
 * entries as they commit, and rollbackTransactions empties the list and calls transactionsEnded.
 */
#include "platform/db/backend.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QTime>

#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

namespace lx::db {

// Doubles every embedded double quote and wraps the result in double quotes, so my"tab becomes
// "my""tab".
QString quoteIdent(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', u"\"\""_s);
    return u'"' + quoted + u'"';
}

// Prefixes an index name with its table's base name, so equally named indexes of two tables stay
// apart: base orders with index pk gives orders#pk.
QString sqlIndexName(const QString &base, const QString &indexName)
{
    return base + u'#' + indexName;
}

// Strings and memos give an empty string, booleans false, floats 0.0 and the three integer types
// 0. Any other type gives an invalid QVariant, which callers read as no value.
QVariant zeroValue(TFieldType type)
{
    switch (type) {
    case TFieldType::String:
    case TFieldType::Memo:
        return QString(u""_s);
    case TFieldType::Boolean:
        return false;
    case TFieldType::Float:
        return 0.0;
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return 0;
    default:
        return {};
    }
}

QString columnDefinition(const TFieldDef &f, const QStringList &indexedFields, const QString &type,
                         QString (*literal)(const QVariant &))
{
    QString column = quoteIdent(f.name) + u' ' + type;
    // A field in any index is a key field and becomes NOT NULL, unless it is AutoInc, whose value
    // the database supplies.
    const bool keyField = indexedFields.contains(f.name) && f.type != TFieldType::AutoInc;
    if (f.required || keyField)
        column += u" NOT NULL"_s;
    QVariant dflt = f.defaultValue;
    // A key field without a default of its own defaults to its type's zero, so a row written
    // without it still meets NOT NULL. An Integer key gets DEFAULT followed by literal(0).
    if (!dflt.isValid() && keyField)
        dflt = zeroValue(f.type);
    // AutoInc columns never get a DEFAULT clause, even when the definition carries one.
    if (dflt.isValid() && f.type != TFieldType::AutoInc)
        column += u" DEFAULT "_s + literal(dflt);
    return column;
}

QStringList indexedFields(const TTableDef &def)
{
    // The field lists of all indexes are concatenated, so a field in two indexes appears twice;
    // callers only test membership.
    QStringList indexed;
    for (const TIndexDef &i : def.indexes)
        indexed << i.fields;
    return indexed;
}

QString createIndexStatement(const QString &base, const TIndexDef &index, const QString &tieBreaker)
{
    QStringList fields;
    for (const QString &f : index.fields)
        fields << quoteIdent(f);
    // Only a non-unique index gets the tie-breaker, appended as given without quoting. Fields A, B
    // with tie-breaker rowid on table t and index k give CREATE INDEX "t#k" ON "t" ("A", "B",
    // rowid).
    if (!index.unique && !tieBreaker.isEmpty())
        fields << tieBreaker;
    return u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(index.unique ? u"UNIQUE "_s : QString(),
                                                 quoteIdent(sqlIndexName(base, index.name)), quoteIdent(base),
                                                 fields.join(u", "_s));
}

void markRequired(TTableDef &def, const QStringList &notNull)
{
    for (TFieldDef &f : def.fields) {
        // This undoes columnDefinition: NOT NULL on an indexed field comes from being a key, so
        // only a NOT NULL field outside every index is marked required. AutoInc fields and fields
        // not listed keep their flag as it was.
        if (!notNull.contains(f.name) || f.type == TFieldType::AutoInc)
            continue;
        bool indexed = false;
        for (const TIndexDef &i : def.indexes)
            indexed = indexed || i.fields.contains(f.name);
        f.required = !indexed;
    }
}

QVariant parseDefault(const TFieldDef &def, const QString &text)
{
    QString t = text.trimmed();
    // Empty text, NULL in any case and a nextval( sequence default all mean the field has no
    // default.
    if (t.isEmpty() || t.compare(u"NULL"_s, Qt::CaseInsensitive) == 0 || t.startsWith(u"nextval("_s))
        return {};
    // A trailing cast is cut off unless the text ends in a quote, so 'x'::character varying
    // becomes 'x'. A cast found at position 0 is left alone.
    const qsizetype cast = t.lastIndexOf(u"::"_s);
    if (cast > 0 && !t.endsWith(u'\''))
        t = t.left(cast);
    // One pair of enclosing parentheses is removed, as in (0).
    if (t.startsWith(u'(') && t.endsWith(u')'))
        t = t.mid(1, t.size() - 2);
    // A quoted literal loses its outer quotes, and doubled quotes become single: 'it''s' becomes
    // it's.
    if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
        t = t.mid(1, t.size() - 2);
        t.replace(u"''"_s, u"'"_s);
    }
    switch (def.type) {
    case TFieldType::Boolean:
        // Only true, in any case, or 1 gives true.
        return t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s;
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        // Through QString's conversions, text that does not parse as a number gives 0.
        return t.toInt();
    case TFieldType::Float:
        return t.toDouble();
    case TFieldType::Date:
        return QDate::fromString(t, Qt::ISODate);
    case TFieldType::Time:
        return QTime::fromString(t, Qt::ISODateWithMs);
    case TFieldType::DateTime:
        return QDateTime::fromString(t, Qt::ISODateWithMs);
    default:
        // Strings, memos and any other type keep the cleaned text.
        return t;
    }
}

namespace {

// "2026-01-05" and "00:04:12.000", as the local back end stores them: read digit by digit, as
// every row of a walk holds them (the general parsers cost more than the rest of the row).
int digits(const QString &text, int at, int count, bool *ok)
{
    // Reads count decimal digits from position at. The first non-digit sets *ok false and returns
    // 0. Callers set ok true once and share it across several calls, so one bad part fails them
    // all. The caller has already checked the text's length.
    int value = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

QDate isoDate(const QString &text)
{
    // The fast path needs at least ten characters with dashes at 4 and 7, and anything after the
    // tenth is ignored. A month or day out of range makes QDate invalid.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        bool ok = true;
        const int y = digits(text, 0, 4, &ok);
        const int m = digits(text, 5, 2, &ok);
        const int d = digits(text, 8, 2, &ok);
        if (ok)
            return QDate(y, m, d);
    }
    // Text that misses the fast path goes to Qt's ISO parser, on its first ten characters only.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QTime isoTime(const QString &text)
{
    // Only exactly hh:mm:ss or hh:mm:ss.zzz take the fast path: 00:04:12.000 gives 0 h, 4 min, 12
    // s, 0 ms. Other shapes fall back to Qt's parser.
    if ((text.size() == 8 || text.size() == 12) && text.at(2) == u':' && text.at(5) == u':'
        && (text.size() == 8 || text.at(8) == u'.')) {
        bool ok = true;
        const int h = digits(text, 0, 2, &ok);
        const int m = digits(text, 3, 2, &ok);
        const int s = digits(text, 6, 2, &ok);
        const int ms = text.size() == 12 ? digits(text, 9, 3, &ok) : 0;
        if (ok)
            return QTime(h, m, s, ms);
    }
    return QTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

QVariant Backend::fromStorage(const TFieldDef &def, const QVariant &stored) const
{
    // An invalid or null stored value gives an invalid QVariant for every field type. Otherwise
    // the driver may deliver either the typed value or its text, and each case below accepts both.
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (def.type) {
    case TFieldType::String:
    case TFieldType::Memo:
        return stored.toString();
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::AutoInc:
        return stored.toInt();
    case TFieldType::Boolean:
        // A boolean stored as text is true only for 1, or for true in any case.
        if (stored.typeId() == QMetaType::QString)
            return stored.toString() == u"1"_s || stored.toString().compare(u"true"_s, Qt::CaseInsensitive) == 0;
        return stored.toBool();
    case TFieldType::Float:
        return stored.toDouble();
    case TFieldType::Date:
        // A value the driver already delivers as a QDate passes through unchanged, and text goes
        // through the fast parser; Time below works the same way.
        if (stored.typeId() == QMetaType::QDate)
            return stored;
        return isoDate(stored.toString());
    case TFieldType::Time:
        if (stored.typeId() == QMetaType::QTime)
            return stored;
        return isoTime(stored.toString());
    case TFieldType::DateTime:
        if (stored.typeId() == QMetaType::QDateTime)
            return stored;
        // Date-times have no fast path and always use Qt's ISO parser when they arrive as text.
        return QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    case TFieldType::Blob:
    case TFieldType::Graphic:
        return stored.toByteArray();
    }
    // A field type not named in the switch passes the stored value through unchanged.
    return stored;
}

QSqlQuery &Backend::prepared(const QString &base, const QString &tableName, const QString &sql)
{
    // beforeStatement runs before the cache is consulted, so a back end can reopen a lost
    // connection and drop its stale statements first. The cache is keyed by statementScope(base),
    // then by exact SQL text.
    beforeStatement(sql);
    const QString scope = statementScope(base);
    auto cache = m_statements.find(scope);
    if (cache != m_statements.end()) {
        auto it = cache->second.find(sql);
        if (it != cache->second.end())
            return *it->second;
    }
    // Opening the connection may drop the statements of one the server dropped.
    auto query = std::make_unique<QSqlQuery>(connection(base, tableName));
    // Forward-only mode follows rowsAsTheyCome, so a back end that reads whole answers keeps a
    // scrollable result.
    query->setForwardOnly(rowsAsTheyCome());
    if (!driverCall(*query, [&] { return query->prepare(sql); })) {
        // Nothing ran: a statement that met a dropped connection is prepared on a new one.
        if (!retryAfterFailure(*query, sql, false))
            throw errorFor(*query, tableName);
        // After retryAfterFailure agrees, a new QSqlQuery on the connection as it now stands
        // replaces the failed one. A second failed prepare throws with no further try.
        query = std::make_unique<QSqlQuery>(connection(base, tableName));
        query->setForwardOnly(rowsAsTheyCome());
        if (!driverCall(*query, [&] { return query->prepare(sql); }))
            throw errorFor(*query, tableName);
    }
    // The reference is taken before the unique_ptr moves into the cache. The cache owns the query
    // from then on, and the reference stays valid until that cache entry is erased.
    QSqlQuery &result = *query;
    m_statements[scope].emplace(sql, std::move(query));
    return result;
}

QSqlQuery &Backend::run(const QString &base, const QString &tableName, const QString &sql,
                        const QVariantList &params)
{
    for (int attempt = 0;; ++attempt) {
        // prepared is called on every pass rather than once, because after a retry the first
        // pass's query may no longer be in the cache.
        QSqlQuery &query = prepared(base, tableName, sql);
        // Values bind by position, in the order of the placeholders in the SQL. A cached query is
        // reused, so each run binds all of its values again.
        for (int i = 0; i < params.size(); ++i)
            query.bindValue(i, params.at(i));
        if (driverCall(query, [&] { return query.exec(); }))
            return query;
        // The retry drops the statements of the old connection, this one with them.
        if (attempt == 0 && retryAfterFailure(query, sql, true))
            continue;
        // At most two passes are made. A failure on the second pass, or one the back end will not
        // retry, throws the table's error. finish() first ends the query's active state; the query
        // itself stays cached for later runs.
        EDBEngineError error = errorFor(query, tableName);
        query.finish();
        throw error;
    }
}

void Backend::dropStatements(const QString &base)
{
    // Erases every cached statement of the scope keyed by base, destroying their QSqlQuery
    // objects. References that prepared handed out for them must not be used afterwards.
    m_statements.erase(base);
}

EDBEngineError Backend::errorFor(const QSqlQuery &query, const QString &tableName) const
{
    return failure(tableName, QString(), query.lastError().text());
}

EDBEngineError Backend::failure(const QString &tableName, const QString &cause, const QString &driverText)
{
    // The driver text is trimmed. With no cause, the message names the table and then the driver
    // text. With a cause, the cause comes first and the driver text follows in parentheses.
    const QString detail = driverText.trimmed();
    if (cause.isEmpty())
        return EDBEngineError(ErrorCodes::EngineFailure,
                              u"Fout bij het lezen of schrijven van tabel %1: %2"_s.arg(tableName, detail), tableName);
    return EDBEngineError(ErrorCodes::EngineFailure,
                          u"Fout bij het lezen of schrijven van tabel %1: %2. (Melding van de database: %3)"_s
                              .arg(tableName, cause, detail),
                          tableName);
}

EDBEngineError Backend::counterUsedUp(const QString &tableName)
{
    return EDBEngineError(ErrorCodes::EngineFailure,
                          u"Fout bij het schrijven van tabel %1: de nummering van de tabel is op (het hoogste volgnummer "
                          u"is al gegeven), er kan geen nieuwe rij meer bij."_s.arg(tableName),
                          tableName);
}

EDBEngineError Backend::tableMissing(const QString &tableName) const
{
    // Names the table and this back end's location() under the TableMissing code.
    return EDBEngineError(ErrorCodes::TableMissing, u"De tabel %1 bestaat niet in %2."_s.arg(tableName, location()),
                          tableName);
}

EDBEngineError Backend::keyViolation(const QString &tableName)
{
    return EDBEngineError(ErrorCodes::KeyViolation, u"De sleutel bestaat al in tabel %1."_s.arg(tableName), tableName);
}

EDBEngineError Backend::requiredFieldEmpty(const QString &tableName)
{
    return EDBEngineError(ErrorCodes::RequiredField, u"Een verplicht veld van tabel %1 is leeg."_s.arg(tableName),
                          tableName);
}

QString uniqueConnectionName(const QString &prefix)
{
    static std::atomic<quint64> serial{0};
    // Builds prefix, the counter's address in hexadecimal, and the next serial. The atomic
    // increment keeps serials distinct even across threads: prefix sq and serial 3 give
    // sq-<address>-3.
    return u"%1-%2-%3"_s.arg(prefix)
        .arg(reinterpret_cast<quintptr>(&serial), 0, 16)
        .arg(++serial);
}

void Backend::beginTransaction(const QString &base, const QString &tableName)
{
    // transactionStarting is called only when the first table of a transaction begins, while the
    // list is still empty.
    if (m_transactions.empty())
        transactionStarting();
    QSqlDatabase db = connection(base, tableName);
    // Tables on one connection share its transaction: a second table on the same connection sends
    // no second BEGIN and adds no entry.
    for (const OpenTransaction &t : m_transactions) {
        if (t.connectionName == db.connectionName())
            return;
    }
    QSqlQuery q(db);
    if (!driverCall(q, [&] { return q.exec(beginStatement()); }))
        throw errorFor(q, tableName);
    // An entry is recorded only after its BEGIN succeeded, so a rollback never touches a
    // connection that did not begin.
    m_transactions.push_back({db.connectionName(), tableName});
}

bool Backend::connectionInTransaction(const QString &connectionName) const
{
    return std::any_of(m_transactions.begin(), m_transactions.end(),
                       [&](const OpenTransaction &t) { return t.connectionName == connectionName; });
}

void Backend::commitTransactions()
{
    // Commits from front to back, removing each entry only after its COMMIT succeeded. A failure
    // therefore leaves the failing transaction and those after it for rollbackTransactions.
    while (!m_transactions.empty()) {
        const OpenTransaction t = m_transactions.front();
        std::optional<TCommitCheck> check;
        // When the back end says a COMMIT's answer can be lost, the server's name for the
        // transaction is asked before committing. If asking fails, everything is rolled back and
        // that error propagates.
        if (commitAnswerCanBeLost())
            check = commitCheckOrRollback(t.tableName);
        // The false argument fetches the named connection without opening it again.
        QSqlQuery q(QSqlDatabase::database(t.connectionName, false));
        if (!driverCall(q, [&] { return q.exec(u"COMMIT"_s); })) {
            const EDBEngineError error = errorFor(q, t.tableName);
            const bool last = m_transactions.size() == 1;
            rollbackTransactions();
            // The outcome is only looked up for the last remaining transaction that has a check
            // and whose COMMIT failed as unreachable rather than busy. With more entries left, the
            // later ones are already rolled back, so the error is simply rethrown.
            if (!check || !last || error.ErrorCode() != ErrorCodes::ServerUnreachable || error.ServerBusy())
                throw error;
            // Nothing keeps a transaction for a next try: whether it was stored is asked now.
            bool stored = false;
            try {
                // Failing to ask becomes commitOutcomeUnknown, whose message tells the user to
                // check before doing the change again.
                stored = wasCommitted(*check, t.tableName);
            } catch (const EDBEngineError &) {
                throw commitOutcomeUnknown(t.tableName);
            }
            if (!stored)
                throw error;
            // Stored: rollbackTransactions already emptied the list, so the loop ends and the
            // commit counts as done.
            continue;
        }
        m_transactions.erase(m_transactions.begin());
    }
    transactionsEnded();
}

Backend::TCommitCheck Backend::commitCheckOrRollback(const QString &tableName)
{
    try {
        // Any exception from commitCheck, not only engine errors, rolls back every transaction
        // before it is rethrown.
        return commitCheck(tableName);
    } catch (...) {
        rollbackTransactions();
        throw;
    }
}

void Backend::beginOwnWrite(const QString &base, const QString &tableName)
{
    // At most two tries are made. Each failure rolls everything back first, so the second try
    // starts with no open transaction and transactionStarting runs again.
    for (int attempt = 0;; ++attempt) {
        try {
            beginTransaction(base, tableName);
            return;
        } catch (const EDBEngineError &e) {
            rollbackTransactions();
            // Nothing was written yet: a connection the server dropped is opened again once.
            if (attempt > 0 || e.ErrorCode() != ErrorCodes::ServerUnreachable)
                throw;
        }
    }
}

void Backend::commitOwnWrite(std::optional<TCommitCheck> &unsure)
{
    // Expects the transaction that beginOwnWrite opened at the front of m_transactions. Its check
    // is asked on every call, whether or not commitAnswerCanBeLost says so.
    const OpenTransaction t = m_transactions.front();
    const TCommitCheck check = commitCheckOrRollback(t.tableName);
    QSqlQuery q(QSqlDatabase::database(t.connectionName, false));
    if (driverCall(q, [&] { return q.exec(u"COMMIT"_s); })) {
        // On success the whole list is cleared at once, not only the front entry.
        m_transactions.clear();
        transactionsEnded();
        return;
    }
    const EDBEngineError error = errorFor(q, t.tableName);
    rollbackTransactions();
    // Busy and other failures are plain errors. Only an unreachable server fills unsure with the
    // check, so the caller's next try can ask wasCommitted instead of writing twice.
    if (error.ErrorCode() != ErrorCodes::ServerUnreachable || error.ServerBusy())
        throw error;
    unsure = check;
    throw commitAnswerLost(t.tableName);
}

EDBEngineError Backend::commitOutcomeUnknown(const QString &tableName) const
{
    return EDBEngineError(ErrorCodes::ServerUnreachable,
                          u"De server gaf geen antwoord op het opslaan in tabel %1 en kan nu niet zeggen of het is "
                          u"opgeslagen. Kijk na of uw wijziging er staat voordat u het opnieuw doet."_s.arg(tableName),
                          tableName);
}

EDBEngineError Backend::commitAnswerLost(const QString &tableName) const
{
    return EDBEngineError(ErrorCodes::ServerUnreachable,
                          u"De server gaf geen antwoord op het opslaan in tabel %1. Bij de volgende poging wordt eerst "
                          u"nagevraagd of het al is opgeslagen."_s.arg(tableName),
                          tableName);
}

void Backend::rollbackTransactions()
{
    // Each ROLLBACK's result is ignored. The list is emptied and transactionsEnded called even
    // when a connection has already gone.
    for (const OpenTransaction &t : m_transactions) {
        QSqlQuery q(QSqlDatabase::database(t.connectionName, false));
        driverCall(q, [&] { return q.exec(u"ROLLBACK"_s); });
    }
    m_transactions.clear();
    transactionsEnded();
}

} // namespace lx::db

#include "platform/db/sqliterepair.h"
#include "platform/db/backend.h"
#include "platform/db/sqliteinplace.h"
#include "platform/db/sqliterepairpages.h"
#include "platform/db/sqliterepairproof.h"
#include "platform/text/replacingfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lx::db::sqlite {
namespace {

EDBEngineError fileError(const QString &tableName, const QString &what, const QString &detail)
{
    return EDBEngineError(ErrorCodes::EngineFailure, u"%1 (tabel %2): %3"_s.arg(what, tableName, detail), tableName);
}

// A file of the table that cannot be made, kept or written, for the reason `error` (errno), in Dutch.
EDBEngineError fileError(const QString &tableName, const QString &what, int error)
{
    EDBEngineError e = fileError(tableName, what, lx::systemReason(error));
    if (error == EACCES || error == EPERM || error == EROFS)
        e = EDBEngineError(ErrorCodes::AccessDenied, e.Message(), tableName);
    return e;
}

// One private connection to a file, removed when done.
class Connection
{
public:
    Connection(const QString &path, bool create)
        : m_name(uniqueConnectionName(u"lxdb-repair"_s))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)
                           + (create ? u"?mode=rwc"_s : u"?mode=rw"_s));
        db.setConnectOptions(u"QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=10000"_s);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isOpen() const { return m_open; }
    const QString &error() const { return m_error; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

void syncPath(const QString &path, bool directory)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The rewritten file gets the rights and group of the one it replaces, so the school's other
// accounts keep sharing it and no other account reads it; its owner too when the administrator
// does the work.
void copyOwnership(const struct stat &table, int fd)
{
    (void)::fchown(fd, ::geteuid() == 0 ? table.st_uid : uid_t(-1), table.st_gid);
    (void)::fchmod(fd, table.st_mode & 07777);
}

// Makes an empty file beside the table file `path`, under a name no other run uses
// ("<table>.new.XXXXXX"), with the rights of the table, before any row is written to it, and
// returns its name: the engine gives its journal the rights of the file too. Until then it is the
// owner's alone. A name of its own, because another account's run cut off may have left one that
// this account may not remove (a folder with the sticky bit).
QString createForTable(const QString &path, const QString &tableName)
{
    struct stat table = {};
    if (::stat(QFile::encodeName(path).constData(), &table) != 0)
        throw fileError(tableName, u"De tabel kan niet worden gelezen"_s, errno);
    QByteArray name = QFile::encodeName(path + u".new.XXXXXX"_s);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw fileError(tableName, u"Het bestand %1 kan niet worden gemaakt"_s.arg(QDir::toNativeSeparators(path + u".new"_s)),
                        errno);
    copyOwnership(table, fd);
    ::close(fd);
    return QFile::decodeName(name);
}

// A file that holds no table at all (empty, shorter than the header every table file starts
// with, or without this table) is refused and left as it is: there is nothing to repair it
// from, and a compaction would turn it into a file without the table.
constexpr qint64 HeaderSize = 100;

void refuseShortFile(const QString &path, const QString &tableName)
{
    const qint64 size = QFileInfo(path).size();
    if (size < HeaderSize)
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"Het bestand van de tabel %1 bevat geen tabel: het is %2 (%3 bytes). Het bestand is "
                             u"ongewijzigd gelaten."_s
                                 .arg(tableName, size == 0 ? u"leeg"_s : u"korter dan de kop van een tabel"_s)
                                 .arg(size),
                             tableName);
}

void refuseWithoutTable(QSqlDatabase db, const QString &base, const QString &tableName)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"_s);
    q.bindValue(0, base);
    // A file the engine cannot read at all is left to the integrity check.
    if (q.exec() && !q.next())
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"Het bestand van de tabel %1 bevat de tabel niet. Het bestand is ongewijzigd gelaten."_s.arg(
                                 tableName),
                             tableName);
}

// The damaged file is kept under a name of its own from the moment the repaired one takes its
// place, out of reach of the backup clean-up even when the run ends there: it may be the only
// copy of rows the repair could not read.
QString damagedCopyName(const QString &path, const QString &base)
{
    const QString stem = QFileInfo(path).path() + u'/' + base + u'-'
                         + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString name = stem + u".beschadigd"_s;
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n) + u".beschadigd"_s;
    return name;
}

// Writes what `fresh` holds into the table file `path` itself, which `backup` holds a copy of,
// through the engine's journal: the table holds `fresh`, or, after a failure, what it held,
// and then the copy goes.
void writeInPlace(const QString &fresh, const QString &path, const QString &backup, const QString &tableName)
{
    try {
        writeThroughJournal(fresh, path, tableName);
    } catch (const EDBEngineError &e) {
        // Only where the engine shows the table whole as it was; else the copy stays, and is named.
        const QByteArray table = contentDigest(path, true);
        if (!table.isEmpty() && table == contentDigest(backup, false)) {
            QFile::remove(backup);
            throw;
        }
        throw EDBEngineError(e.ErrorCode(),
                             e.Message() + u" De tabel zoals ze was is bewaard als \"%1\"."_s.arg(QDir::toNativeSeparators(backup)),
                             tableName);
    }
}

// Puts `fresh` in the place of `path`; `path` as it was stays as `backup`. The table file is
// never missing: the backup is a second name of the old file (a copy where it cannot be one), and
// the rename replaces at once. `keepFindings`, when given, writes what the run found beside the backup once that is there,
// before the table changes, and returns the file it wrote. Whatever fails takes back what was
// made for it, and the table stays as it was.
void swapIn(const QString &fresh, const QString &path, const QString &backup, const QString &tableName,
            const std::function<QString()> &keepFindings = {})
{
    syncPath(fresh, false);
    const auto removeFile = [](const QString &file) {
        if (!file.isEmpty())
            ::unlink(QFile::encodeName(file).constData());
    };
    QString findings;
    const auto keep = [&] {
        try {
            findings = keepFindings ? keepFindings() : QString();
        } catch (...) {
            removeFile(backup);
            removeFile(fresh);
            throw;
        }
    };
    const auto copyTable = [&] {
        lx::ReplacingFile copy(backup);
        if (copy.open() && copy.copyFrom(path) && copy.commit())
            return;
        removeFile(fresh);
        throw fileError(tableName, u"De reservekopie %1 kan niet worden gemaakt"_s.arg(QDir::toNativeSeparators(backup)),
                        copy.reason());
    };
    // In a folder shared with the sticky bit another account's table cannot be replaced, and a
    // second name of it could not be removed again: the old table is copied, and the new content
    // written into the table file itself.
    if (lx::renameRefusedBySticky(path)) {
        copyTable();
        inPlaceStep(path, u"kopie"_s);
        keep();
        if (!findings.isEmpty())
            inPlaceStep(path, u"melding"_s);
        try {
            writeInPlace(fresh, path, backup, tableName);
        } catch (...) {
            removeFile(findings);
            removeFile(fresh);
            throw;
        }
        removeFile(fresh);
        inPlaceStep(path, u"opgeruimd"_s);
        return;
    }
    QFile::remove(backup);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) != 0) {
        const int error = errno;
        // Another account's backup that the sticky bit keeps from going: the copy is written over it.
        if (error == EEXIST) {
            copyTable();
        } else {
            removeFile(fresh);
            throw fileError(tableName, u"De reservekopie %1 kan niet worden gemaakt"_s.arg(QDir::toNativeSeparators(backup)),
                            error);
        }
    }
    keep();
    if (::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        removeFile(findings);
        removeFile(backup);
        removeFile(fresh);
        throw fileError(tableName, u"De nieuwe tabel kan niet op haar plaats worden gezet"_s, error);
    }
    syncPath(QFileInfo(path).absolutePath(), true);
}

// What a run cut off leaves beside the table: the hidden files of the table's copy or of what it
// found (".<name>.XXXXXX"), and its new table with the engine's journal of it ("<table>.new" of
// older runs, "<table>.new.XXXXXX"), never the only whole copy of the table: the table file itself
// holds it still, or holds it again once the engine rolled back its own journal. The caller holds
// the table exclusively, so no run that wrote them is still at work. Another account's that this
// account may not remove stay, and are in nobody's way: every run makes names of its own.
void removeStaleTemporaries(const QString &path, const QString &base)
{
    const QString table = QRegularExpression::escape(QFileInfo(path).fileName());
    const QRegularExpression stale(
        u"^\\.%1(-\\d{8}-\\d{6}(-\\d+)?\\.beschadigd(\\.txt)?|(-\\d+)?\\.dbk)\\.[A-Za-z0-9]{6}$|^%2\\.new(\\.[A-Za-z0-9]{6})?(-journal)?$"_s
            .arg(QRegularExpression::escape(base), table));
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (stale.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

// Where a compaction keeps the table as it was: "<table>.dbk". Another account's that the sticky
// bit keeps from going is written over, as a plain file of one name the group may write; one that
// cannot be (a second name of a table, a file the group may not write) would stop every run but
// its owner's, and a name of its own beside it is taken instead ("<table>-2.dbk", ...), which the
// backup clean-up deletes as well.
QString compactionBackup(const QString &path, const QString &base)
{
    const QString stem = QFileInfo(path).path() + u'/' + base;
    QString name = stem + u".dbk"_s;
    for (int n = 2;; ++n) {
        struct stat st = {};
        const QByteArray file = QFile::encodeName(name);
        if (::lstat(file.constData(), &st) != 0 || QFile::remove(name))
            return name;
        if (S_ISREG(st.st_mode) && st.st_nlink == 1 && ::faccessat(AT_FDCWD, file.constData(), W_OK, AT_EACCESS) == 0)
            return name;
        name = stem + u'-' + QString::number(n) + u".dbk"_s;
    }
}

// Every problem integrity_check lists; empty when the file is sound. A check that cannot even
// run (a page it cannot read) is a problem too.
QStringList integrityProblems(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(u"PRAGMA integrity_check"_s))
        return {q.lastError().text()};
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != u"ok"_s)
            problems << line;
    }
    if (q.lastError().isValid())
        problems << q.lastError().text();
    return problems;
}

// The statements that made the damaged file's table and indexes, as it lists them.
QStringList schemaStatements(QSqlDatabase db, const QString &tableName)
{
    QSqlQuery q(db);
    QStringList statements;
    bool tableFirst = false;
    if (q.exec(u"SELECT type, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
               "ORDER BY type = 'table' DESC"_s)) {
        while (q.next()) {
            tableFirst = tableFirst || (statements.isEmpty() && q.value(0).toString() == u"table"_s);
            statements << q.value(1).toString();
        }
    }
    if (q.lastError().isValid() || !tableFirst)
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"De tabel %1 is zo beschadigd dat ze niet kan worden hersteld: de opbouw van de tabel is "
                             u"onleesbaar (%2). Het bestand is ongewijzigd gelaten."_s
                                 .arg(tableName, q.lastError().text()),
                             tableName);
    return statements;
}

// The table `base` in `db` as the engine reads its definition: per column its name, declared
// type, NOT NULL, default and place in the primary key; per index its name, whether it is unique
// or partial, and its columns with their order and collation.
QStringList definitionIn(QSqlDatabase db, const QString &base)
{
    QStringList lines;
    QSqlQuery q(db);
    q.prepare(u"SELECT name, type, \"notnull\", quote(dflt_value), pk FROM pragma_table_info(?) ORDER BY cid"_s);
    q.bindValue(0, base);
    if (!q.exec())
        return {q.lastError().text()};
    while (q.next())
        lines << u"column %1 %2 %3 %4 %5"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                q.value(3).toString(), q.value(4).toString());
    q.prepare(u"SELECT il.name, il.\"unique\", il.partial, (SELECT group_concat(c, ',') FROM (SELECT "
              u"ifnull(x.name, '?') || ' ' || x.\"desc\" || ' ' || ifnull(x.coll, '') AS c FROM pragma_index_xinfo(il.name) x "
              u"WHERE x.key ORDER BY x.seqno)) FROM pragma_index_list(?) il ORDER BY il.name"_s);
    q.bindValue(0, base);
    if (!q.exec())
        return lines << q.lastError().text();
    while (q.next())
        lines << u"index %1 %2 %3 %4"_s.arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                             q.value(3).toString());
    return lines;
}

// True when the file's definition of the table differs from the program's `definition`: a
// column renamed, of another type, with or without NOT NULL, another default or primary key, or
// an index missing, other or over other fields. The engine's integrity check passes such a file,
// but the programs cannot use it. No older version of the programs made a table otherwise: the
// tables are only ever made whole from the one definition, and never changed after.
bool differsFromDefinition(QSqlDatabase db, const QString &base, const TTableDef *definition)
{
    if (!definition)
        return false;
    const QString name = uniqueConnectionName(u"lxdb-definition"_s);
    QStringList programs;
    {
        QSqlDatabase made = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        made.setDatabaseName(u":memory:"_s);
        if (made.open()) {
            QSqlQuery q(made);
            for (const QString &sql : createStatements(*definition))
                q.exec(sql);
            q = QSqlQuery();
            programs = definitionIn(made, base);
        }
        made.close();
    }
    QSqlDatabase::removeDatabase(name);
    return definitionIn(db, base) != programs;
}

// --- which tree of the damaged file is which ---------------------------------------------------

// What a column may hold, by the type its table declares, after the engine's rules of affinity.
enum class Holds { Integer, Number, NumberOrText, Text, Anything };

Holds holdsFor(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(u"INT"_s))
        return Holds::Integer;
    if (t.contains(u"CHAR"_s) || t.contains(u"CLOB"_s) || t.contains(u"TEXT"_s))
        return Holds::Text;
    if (t.isEmpty() || t.contains(u"BLOB"_s))
        return Holds::Anything;
    if (t.contains(u"REAL"_s) || t.contains(u"FLOA"_s) || t.contains(u"DOUB"_s))
        return Holds::Number;
    return Holds::NumberOrText;
}

bool valueFits(const QVariant &v, Holds holds)
{
    const int type = v.typeId();
    switch (holds) {
    case Holds::Integer: return v.isNull() || type == QMetaType::LongLong;
    case Holds::Number: return v.isNull() || type == QMetaType::LongLong || type == QMetaType::Double;
    case Holds::NumberOrText: return type != QMetaType::QByteArray;
    case Holds::Text: return v.isNull() || type == QMetaType::QString;
    case Holds::Anything: return true;
    }
    return false;
}

// A tree the repaired file has (its table, an index of it, the table's counter), as the rebuilt
// file's structure describes it, and where the damaged file's tree of it starts.
struct Tree
{
    QString name;
    bool table = false;   // a table's tree (the table itself, or another such as the counters)
    bool partial = false; // an index with a WHERE
    std::vector<Holds> values; // what each value of a row or index entry holds; an entry ends with its row's identity
    std::vector<qint64> roots;

    bool fits(const QVariantList &row) const
    {
        // A row written before columns were added holds fewer values.
        const qsizetype expected = qsizetype(values.size()) + (table ? 0 : 1);
        if (row.isEmpty() || row.size() > expected || (!table && row.size() < expected)
            || (!table && row.last().typeId() != QMetaType::LongLong))
            return false;
        for (size_t i = 0; i < values.size() && qsizetype(i) < row.size(); ++i) {
            if (!valueFits(row.at(qsizetype(i)), values[i]))
                return false;
        }
        return true;
    }
    // The tree's rows are of this kind: most rows seen fit it.
    bool fits(const TreeTop &top) const
    {
        if (top.kind != (table ? TreeTop::Kind::Table : TreeTop::Kind::Index) || top.rows.empty())
            return false;
        const auto fitting = std::count_if(top.rows.begin(), top.rows.end(), [&](const QVariantList &r) { return fits(r); });
        return 2 * fitting > qsizetype(top.rows.size());
    }
};

// The trees of the rebuilt file `db`: the table `base` first.
std::vector<Tree> treesToFind(QSqlDatabase db, const QString &base)
{
    const auto holdsOfColumns = [&](const QString &table) {
        std::map<QString, Holds> byName;
        std::vector<Holds> inOrder;
        QSqlQuery q(db);
        q.exec(u"PRAGMA table_info(%1)"_s.arg(quoteIdent(table)));
        while (q.next()) {
            inOrder.push_back(q.value(1).toString().isEmpty() ? Holds::Anything : holdsFor(q.value(2).toString()));
            byName[q.value(1).toString().toLower()] = inOrder.back();
        }
        return std::pair{inOrder, byName};
    };
    std::vector<Tree> trees;
    QSqlQuery q(db);
    q.prepare(u"SELECT type, name, tbl_name, sql FROM sqlite_master WHERE rootpage > 0 ORDER BY name <> ?"_s);
    q.bindValue(0, base);
    q.exec();
    while (q.next()) {
        Tree tree;
        tree.name = q.value(1).toString();
        tree.table = q.value(0).toString() == u"table"_s;
        if (tree.table) {
            tree.values = holdsOfColumns(tree.name).first;
        } else {
            tree.partial = q.value(3).toString().contains(u" WHERE "_s, Qt::CaseInsensitive);
            const auto columns = holdsOfColumns(q.value(2).toString()).second;
            QSqlQuery info(db);
            info.exec(u"PRAGMA index_info(%1)"_s.arg(quoteIdent(tree.name)));
            while (info.next()) {
                const auto column = columns.find(info.value(2).toString().toLower());
                tree.values.push_back(column == columns.end() ? Holds::Anything : column->second);
            }
        }
        trees.push_back(tree);
    }
    return trees;
}

// Where the file's trees start: the table's own, its indexes', and every other one (the
// counters table among them), whose pages hold no rows of this table. The damaged file's
// structure names them, but may be wrong: a tree is taken as the one its entry names only when
// its rows are of the kind that tree holds, and a page two entries name is the one's whose rows
// it holds. A tree left without its start is looked for among the trees nobody names: the
// one tree whose rows fit it (for the table or an index), or every such tree whose rows are no
// rows of the table (for another table, such as the counters, whose pages are then never
// searched for the table's rows).
TableTrees readTrees(QSqlDatabase from, QSqlDatabase to, const QString &path, const QString &base)
{
    constexpr int Sample = 8;
    std::vector<Tree> trees = treesToFind(to, base);
    TableTrees found;
    if (trees.empty() || !trees.front().table || trees.front().name.compare(base, Qt::CaseInsensitive) != 0)
        return found;
    std::map<qint64, TreeTop> looked;
    const auto look = [&](qint64 page) -> const TreeTop & {
        auto at = looked.find(page);
        if (at == looked.end())
            at = looked.emplace(page, lookAtTree(path, page, Sample)).first;
        return at->second;
    };

    // The damaged file's entries; none when its structure cannot be read at all.
    struct Listed
    {
        QString type, name;
        qint64 root;
        bool taken = false;
    };
    std::vector<Listed> listed;
    QSqlQuery q(from);
    if (q.exec(u"SELECT type, name, rootpage FROM sqlite_master WHERE rootpage > 0"_s)) {
        while (q.next())
            listed.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()});
    }

    // The start each tree's entry names, where the page holds that tree or an empty one.
    std::map<qint64, std::vector<Tree *>> claims;
    for (Tree &tree : trees) {
        for (Listed &entry : listed) {
            if (entry.name.compare(tree.name, Qt::CaseInsensitive) != 0 || (entry.type == u"table"_s) != tree.table)
                continue;
            entry.taken = true;
            const TreeTop &top = look(entry.root);
            const bool empty = top.rows.empty() && top.kind == (tree.table ? TreeTop::Kind::Table : TreeTop::Kind::Index);
            if (empty || tree.fits(top))
                claims[entry.root].push_back(&tree);
        }
    }
    // A page two entries name is the one's whose rows it holds; when their rows are alike, the
    // table's, else no one's.
    Tree &table = trees.front();
    for (auto &[root, claimants] : claims) {
        if (claimants.size() == 1) {
            claimants.front()->roots.push_back(root);
            continue;
        }
        if (std::find(claimants.begin(), claimants.end(), &table) != claimants.end())
            table.roots.push_back(root);
    }

    std::vector<Tree *> rootless;
    for (Tree &tree : trees) {
        if (tree.roots.empty())
            rootless.push_back(&tree);
    }
    if (!rootless.empty()) {
        std::set<qint64> given;
        for (const Tree &tree : trees)
            given.insert(tree.roots.begin(), tree.roots.end());
        // Per tree left without its start, the trees nobody names that fit it; of the table and
        // of an index only whether there is one such tree, or more.
        std::map<const Tree *, std::vector<qint64>> fitting;
        std::set<qint64> shared; // trees that fit more than one of them at once
        findTreeTops(path, Sample, [&](const TreeTop &top) {
            if (given.count(top.page))
                return true;
            int fits = 0;
            for (Tree *tree : rootless) {
                if (!tree->fits(top) || (tree->table && tree != &table && table.fits(top)))
                    continue;
                std::vector<qint64> &pages = fitting[tree];
                if (pages.size() < 2 || (tree->table && tree != &table))
                    pages.push_back(top.page);
                fits += tree->table && tree != &table ? 0 : 1;
            }
            if (fits > 1)
                shared.insert(top.page);
            // Every tree still looked for is a table or an index that two trees fit: none is proven.
            return std::any_of(rootless.begin(), rootless.end(), [&](const Tree *tree) {
                return (tree->table && tree != &table) || fitting[tree].size() < 2;
            });
        });
        for (Tree *tree : rootless) {
            const std::vector<qint64> &pages = fitting[tree];
            if (tree->table && tree != &table)
                tree->roots = pages; // no rows of the table: never searched for them
            // The table or an index: the one tree that fits it and no other tree left without its start.
            else if (pages.size() == 1 && !shared.count(pages.front()))
                tree->roots.push_back(pages.front());
        }
    }

    found.table = table.roots.empty() ? 0 : table.roots.front();
    std::set<qint64> used{found.table};
    for (size_t i = 1; i < trees.size(); ++i) {
        for (qint64 root : trees[i].roots) {
            used.insert(root);
            if (trees[i].table)
                found.others.push_back(root);
            else if (trees[i].partial)
                found.partialIndexes.push_back({root, trees[i].name});
            else
                found.fullIndexes.push_back({root, trees[i].name});
        }
    }
    // Trees of entries the rebuilt file does not have (another table's, an index the program no
    // longer makes) are no part of the table.
    for (const Listed &entry : listed) {
        if (!entry.taken && !used.count(entry.root))
            found.others.push_back(entry.root);
    }
    return found;
}

// The number the table's counter (AUTOINCREMENT) had reached, as far as it can be read.
qint64 counterReached(QSqlDatabase db, const QString &base)
{
    QSqlQuery q(db);
    q.prepare(u"SELECT seq FROM sqlite_sequence WHERE name = ?"_s);
    q.bindValue(0, base);
    return q.exec() && q.next() ? q.value(0).toLongLong() : 0;
}

// The rebuilt table's counter never goes below a number the damaged table had given: a new row
// would otherwise take the number of a row still in the damaged copy, or of a lost one.
void keepCounterAtLeast(QSqlDatabase db, const QString &base, qint64 highest, const QString &tableName)
{
    QSqlQuery exists(db);
    if (!exists.exec(u"SELECT 1 FROM sqlite_master WHERE name = 'sqlite_sequence'"_s) || !exists.next())
        return; // no counter in this table
    exists.finish();
    QSqlQuery q(db);
    q.prepare(u"UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"_s);
    q.bindValue(0, highest);
    q.bindValue(1, base);
    q.bindValue(2, highest);
    bool ok = q.exec();
    if (ok) {
        q.prepare(u"INSERT INTO sqlite_sequence (name, seq) SELECT ?, ? WHERE NOT EXISTS "
                  "(SELECT 1 FROM sqlite_sequence WHERE name = ?)"_s);
        q.bindValue(0, base);
        q.bindValue(1, highest);
        q.bindValue(2, base);
        ok = q.exec();
    }
    if (!ok)
        throw fileError(tableName, u"De teller van de herstelde tabel kan niet worden gezet"_s, q.lastError().text());
}

// Copies every row that lies whole in the file and that the evidence does not show wrong into
// `to`, read from its pages: the engine itself reads zeros past the end of a file cut off and
// would copy rows it only read in part. `result` learns how many were kept, lost and not proven.
void copyReadableRows(QSqlDatabase from, QSqlDatabase to, const QString &path, const QString &base,
                      const QString &tableName, TRepairResult &result)
{
    const TableTrees trees = readTrees(from, to, path, base);
    RowProof proof(from, to, base, trees, tableName);
    const PageScan scan = scanTablePages(
        path, trees, proof.columns(), [&](const PageRow &row) { proof.row(row); }, [&](qint64 id) { proof.seen(id); },
        [&](const IndexEntry &entry) { proof.entry(entry); });
    if (!scan.readable)
        throw EDBEngineError(ErrorCodes::TableCorrupt,
                             u"De tabel %1 is zo beschadigd dat ze niet kan worden hersteld: de kop van het bestand is "
                             u"onleesbaar. Het bestand is ongewijzigd gelaten."_s.arg(tableName),
                             tableName);
    const qint64 counter = counterReached(from, base);
    proof.judge(scan, counter, result);
    // Only a number the file proves is taken: one read from a cell that holds no row may be anything.
    const qint64 highest = std::max(counter, scan.highestRowId);
    if (highest > 0)
        keepCounterAtLeast(to, base, highest, tableName);
    proof.commit();
}

} // namespace

TRepairResult repairFile(const QString &path, const QString &base, const QString &tableName,
                         const TTableDef *definition, const TKeepFindings &keepFindings)
{
    QString fresh;
    TRepairResult result;
    removeStaleTemporaries(path, base);
    refuseShortFile(path, tableName);
    {
        Connection damaged(path, false);
        if (!damaged.isOpen())
            throw EDBEngineError(ErrorCodes::TableCorrupt,
                                 u"De tabel %1 kan niet worden geopend: %2"_s.arg(tableName, damaged.error()), tableName);
        if (integrityProblems(damaged.db()).isEmpty()) {
            refuseWithoutTable(damaged.db(), base, tableName);
            if (!differsFromDefinition(damaged.db(), base, definition))
                return result;
        }
        result.damaged = true;
        // Lets the engine read a file shorter than its header says, as far as it goes, and a
        // structure it cannot take in whole; nothing is written to this file.
        QSqlQuery(damaged.db()).exec(u"PRAGMA writable_schema=ON"_s);
        // The program's own definition, not the damaged file's structure, says what the table is.
        const QStringList schema = definition ? createStatements(*definition) : schemaStatements(damaged.db(), tableName);
        fresh = createForTable(path, tableName);
        Connection rebuilt(fresh, true);
        if (!rebuilt.isOpen())
            throw fileError(tableName, u"De herstelde tabel kan niet worden gemaakt"_s, rebuilt.error());
        QSqlQuery q(rebuilt.db());
        q.exec(u"PRAGMA journal_mode=DELETE"_s);
        q.exec(u"PRAGMA synchronous=FULL"_s);
        for (const QString &sql : schema) {
            if (!q.exec(sql)) {
                const QString reason = q.lastError().text();
                q = QSqlQuery();
                QFile::remove(fresh);
                throw fileError(tableName, u"De herstelde tabel kan niet worden opgebouwd"_s, reason);
            }
        }
        q = QSqlQuery();
        try {
            copyReadableRows(damaged.db(), rebuilt.db(), path, base, tableName, result);
        } catch (...) {
            QFile::remove(fresh);
            throw;
        }
    }
    result.backupFile = damagedCopyName(path, base);
    result.repairedDigest = contentDigest(fresh, false);
    std::function<QString()> keep;
    if (keepFindings)
        keep = [&] { return keepFindings(result); };
    swapIn(fresh, path, result.backupFile, tableName, keep);
    return result;
}

void compactFile(const QString &path, const QString &tableName)
{
    QString fresh;
    const QString base = QFileInfo(path).completeBaseName();
    removeStaleTemporaries(path, base);
    refuseShortFile(path, tableName);
    {
        Connection table(path, false);
        if (!table.isOpen())
            throw EDBEngineError(ErrorCodes::TableCorrupt,
                                 u"De tabel %1 kan niet worden geopend: %2"_s.arg(tableName, table.error()), tableName);
        refuseWithoutTable(table.db(), base, tableName);
        // VACUUM INTO takes an empty file, and keeps its rights.
        fresh = createForTable(path, tableName);
        QSqlQuery q(table.db());
        q.prepare(u"VACUUM INTO ?"_s);
        q.bindValue(0, fresh);
        if (!q.exec()) {
            const QSqlError error = q.lastError();
            q = QSqlQuery();
            QFile::remove(fresh);
            const int code = error.nativeErrorCode().toInt() & 0xff;
            if (code == 11 || code == 26)
                throw EDBEngineError(ErrorCodes::TableCorrupt,
                                     u"De tabel %1 is beschadigd en kan niet worden gecomprimeerd; herstel haar eerst "
                                     u"(%2)."_s.arg(tableName, error.text()),
                                     tableName);
            throw fileError(tableName, u"De tabel kan niet worden gecomprimeerd"_s, error.text());
        }
    }
    swapIn(fresh, path, compactionBackup(path, base), tableName);
}

} // namespace lx::db::sqlite

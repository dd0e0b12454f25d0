/*
 * Splits words into syllables: splits read from the syllable table into an in-memory hash are
 * tried first, and any other word goes through a rule that puts "-" inside runs of consonants.
 * Before the rule runs, "sch", "ch" and "ij" become single symbols, so no boundary falls inside
 * them. One process-wide TSyllables lives in Instance(); the SetUp functions replace it and load
 * it from a local file or a server database, and until a table is loaded Split returns "".
 */
#include "foundation/language/syllables.h"

#include "foundation/language/xstr.h"
#include "foundation/helpers/xdos.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// "sch", "ch" and "ij" each count as one symbol. They are held as values beyond Unicode, so no
// character of the word itself can be mistaken for them.
constexpr char32_t SymSch = 0x110001;
constexpr char32_t SymCh = 0x110002;
constexpr char32_t SymIj = 0x110003;

// Only the 20 listed letters, in either case, plus sch and ch count as consonants; vowels, y, ij,
// "-" and every other character end a run.
bool IsConsonant(char32_t c)
{
    if (c == SymSch || c == SymCh)
        return true;
    if (c >= U'A' && c <= U'Z')
        c += 32;
    switch (c) {
    case U'b': case U'c': case U'd': case U'f': case U'g': case U'h': case U'j':
    case U'k': case U'l': case U'm': case U'n': case U'p': case U'q': case U'r':
    case U's': case U't': case U'v': case U'w': case U'x': case U'z':
        return true;
    default:
        return false;
    }
}

using Symbols = QVarLengthArray<char32_t, 64>;

// Lower case only: "Sch" stays three symbols. "sch" is tried before "ch", so "school" starts with
// one symbol, not "s" and a "ch".
Symbols ToSymbols(QStringView word)
{
    Symbols w;
    const qsizetype n = word.size();
    for (qsizetype i = 0; i < n;) {
        const char16_t c = word[i].unicode();
        const char16_t c1 = i + 1 < n ? word[i + 1].unicode() : 0;
        const char16_t c2 = i + 2 < n ? word[i + 2].unicode() : 0;
        if (c == u's' && c1 == u'c' && c2 == u'h') {
            w.append(SymSch);
            i += 3;
        } else if (c == u'c' && c1 == u'h') {
            w.append(SymCh);
            i += 2;
        } else if (c == u'i' && c1 == u'j') {
            w.append(SymIj);
            i += 2;
        } else {
            w.append(c);
            ++i;
        }
    }
    return w;
}

QString FromSymbols(const Symbols &w)
{
    QString out;
    out.reserve(w.size() + 8);
    for (char32_t c : w) {
        switch (c) {
        case SymSch: out += u"sch"_s; break;
        case SymCh: out += u"ch"_s; break;
        case SymIj: out += u"ij"_s; break;
        default: out += QChar(char16_t(c)); break;
        }
    }
    return out;
}

// The syllable table names its file or server database itself, so it has a database of its own.
const QString SyllableAlias = u"LxSyllableTable"_s;
const QString SyllableTableName = u"syllable.dat"_s;

// Every row goes into the hash; when two rows share a TextStr, the later one read wins.
QHash<QString, QString> ReadStoredSplits(lx::db::TSession &session)
{
    lx::db::TTable table(SyllableAlias, SyllableTableName);
    table.SetSession(session);
    table.SetReadOnly(true);
    table.Open();
    QHash<QString, QString> splits;
    const lx::db::TField &word = table.FieldByName(u"TextStr"_s);
    const lx::db::TField &split = table.FieldByName(u"InSyllables"_s);
    for (table.First(); !table.Eof(); table.Next())
        splits.insert(word.AsString(), split.AsString());
    table.Close();
    return splits;
}

QString FullPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::unique_ptr<TSyllables> &Instance()
{
    static std::unique_ptr<TSyllables> instance;
    return instance;
}

} // namespace

TSyllables::TSyllables() = default;
TSyllables::~TSyllables() = default;

// Positions are ints, so words longer than 255 characters are split to their end too.
QString TSyllables::SplitByRule(QStringView word, int *lastPointer)
{
    // Trace for "kinderen": the run "nd" at p=2 gives "kin-deren", the run "r" then gives
    // "kin-de-ren", and the final run "n" reaches the end, so the loop stops with lastPointer 10.
    Symbols w = ToSymbols(word);
    qsizetype len = w.size();
    // p is the 0-based working position; it never moves past the last symbol.
    qsizetype p = 0;
    while (p < len - 1 && !IsConsonant(w[p]))
        ++p;
    const auto runReachesEnd = [&](qsizetype from) {
        for (qsizetype i = from; i < len; ++i) {
            if (!IsConsonant(w[i]))
                return false;
        }
        return true;
    };
    // A consonant run that reaches the end is never split, and the loop stops once fewer than two
    // symbols remain from p.
    while (!runReachesEnd(p) && len > p + 1) {
        // A run at the start of the word is never split.
        if (p != 0) {
            qsizetype n = 0;
            while (p + n < len && IsConsonant(w[p + n]))
                ++n;
            // A boundary goes before a single consonant, after the first of two or three, and
            // after the second of four; a run of five or more gets none and is only skipped.
            if (n == 1) {
                w.insert(p, U'-');
                p += 1;
            } else if (n == 2 || n == 3) {
                w.insert(p + 1, U'-');
                p += 2;
            } else if (n == 4) {
                w.insert(p + 2, U'-');
                p += 4;
            }
            len = w.size();
        }
        while (p < len - 1 && IsConsonant(w[p]))
            ++p;
        while (p < len - 1 && !IsConsonant(w[p]))
            ++p;
    }
    if (lastPointer)
        *lastPointer = int(p + 1);
    return FromSymbols(w);
}

QString TSyllables::Split(const QString &word)
{
    if (!m_active)
        return {};
    QString plain = word;
    if (ClearWord && plain.contains(u'-'))
        plain.remove(u'-');
    // The table cannot hold longer words whole: a cut key would answer for another word.
    if (plain.size() <= MaxStoredWordLength) {
        // Exact, case-sensitive key match on the word without hyphens.
        const auto it = m_stored.constFind(plain);
        if (it != m_stored.constEnd()) {
            Found = true;
            return it.value();
        }
    }
    Found = false;
    // LetterPointer changes only here, so after a table hit it still holds the previous rule
    // result.
    return SplitByRule(plain, &LetterPointer);
}

int TSyllables::GetSyllableCount(const QString &word)
{
    return XStr::CountChar(u"-", Split(word)) + 1;
}

void TSyllables::OpenWith(QHash<QString, QString> storedSplits)
{
    m_stored = std::move(storedSplits);
    m_active = true;
}

// m_tableName is kept even for a missing file, while the table already open stays as it was. Close
// runs before the read, so if reading throws the object is left closed.
void TSyllables::SetTableName(const QString &path)
{
    m_tableName = path;
    if (!QFileInfo(path).isFile())
        return;
    Close();
    m_databaseName.clear();
    LoadLocal(path);
}

void TSyllables::SetDatabaseName(const QString &name)
{
    SetDatabaseName(name, lx::db::TSession::Default());
}

void TSyllables::SetDatabaseName(const QString &name, lx::db::TSession &session)
{
    m_databaseName = name;
    m_tableName.clear();
    Close();
    LoadRemote(name, session);
}

void TSyllables::LoadLocal(const QString &path)
{
    lx::db::TSession &session = lx::db::TSession::Default();
    // Only the folder of path is used: ReadStoredSplits opens SyllableTableName inside it, in the
    // program's default session.
    lx::db::TDatabase &db = session.Database(SyllableAlias);
    db.SetDirectory(QFileInfo(path).absolutePath());
    // Stored before the read, so Refresh reads from this place even when this read threw.
    m_session = &session;
    OpenWith(ReadStoredSplits(session));
}

void TSyllables::LoadRemote(const QString &name, lx::db::TSession &session)
{
    lx::db::TDatabase &db = session.Database(SyllableAlias);
    db.SetRemoteDatabase(name);
    m_session = &session;
    OpenWith(ReadStoredSplits(session));
}

const QString &TSyllables::TableAlias()
{
    return SyllableAlias;
}

const QString &TSyllables::TableFileName()
{
    return SyllableTableName;
}

void TSyllables::Refresh()
{
    // Nothing to reread until a table has been loaded once; Close keeps m_session, so Refresh
    // reopens a closed object.
    if (!m_session)
        return;
    Close();
    OpenWith(ReadStoredSplits(*m_session));
}

void TSyllables::Close()
{
    m_active = false;
    m_stored.clear();
}

TSyllables &Syllables()
{
    auto &instance = Instance();
    // Created closed on first use, so Split returns "" until a SetUp function or SetTableName
    // loads a table.
    if (!instance)
        instance = std::make_unique<TSyllables>();
    return *instance;
}

void SetUpSyllables()
{
    SetUpSyllables(XDos::MainDir(), lx::db::TSession::Default());
}

TSyllableTablePlace SyllableTablePlace(const QString &mainDir)
{
    // The local product file decides between the product and the central register in both modes.
    const bool productTable = QFileInfo(mainDir + u"/data/syllable.dat"_s).isFile();
    // Outside remote mode the path goes through FullPath, whose cleanPath removes the "..": a main
    // dir "/a/prog" gives "/a/cdbzandor/data/syllable.dat".
    if (!ReadServerSettings(mainDir).remote)
        return {false, productTable,
                FullPath(productTable ? mainDir + u"/data/syllable.dat"_s : mainDir + u"/../cdbzandor/data/syllable.dat"_s),
                {}};
    return {true, productTable, {},
            productTable ? Zibrel::GetDatabaseName(mainDir) : Zibrel::GetCDatabaseName(mainDir)};
}

void SetUpSyllables(const QString &mainDir, lx::db::TSession &session)
{
    auto &instance = Instance();
    // A fresh object, so ClearWord and the other public fields are back at their defaults.
    instance = std::make_unique<TSyllables>();
    const TSyllableTablePlace place = SyllableTablePlace(mainDir);
    // In file mode a missing file leaves the new object closed, since SetTableName then loads
    // nothing.
    if (place.remote)
        instance->SetDatabaseName(place.remoteDatabase, session);
    else
        instance->SetTableName(place.file);
}

void SetUpHomeSyllables()
{
    SetUpHomeSyllables(XDos::MainDir());
}

void SetUpHomeSyllables(const QString &mainDir)
{
    auto &instance = Instance();
    instance = std::make_unique<TSyllables>();
    const QString product = mainDir + u"/data/syllable.dat"_s;
    // Same file choice as the local branch of SyllableTablePlace, always read in the default
    // session.
    instance->SetTableName(
        FullPath(QFileInfo(product).isFile() ? product : mainDir + u"/../cdbzandor/data/syllable.dat"_s));
}

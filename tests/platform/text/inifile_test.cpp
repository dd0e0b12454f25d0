/*
 * Tests lx::IniFile, which reads ini text by Windows profile rules and writes changes back with
 * every other line kept in place and order. The rules are case-insensitive names, only blanks and
 * tabs trimmed, and only ";" starting a comment. Files are read as Windows-1252 unless a UTF-8
 * byte order mark says otherwise. A failed save leaves the old file whole, and saved files lose
 * every right for other accounts. The sample text kSample is either parsed directly or first
 * written to a temporary folder.
 */
#include "platform/text/inifile.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace lx;

namespace {

// Returns empty bytes when the file cannot be opened, so a missing file compares as empty.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT in this void helper returns from the helper only; the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// CR LF throughout. "Naam" holds byte 0xEB, which Windows-1252 reads as ë, and the "Database"
// value has a trailing blank.
const QByteArray kSample = "; instellingen\r\n"
                           "[Setup]\r\n"
                           "Database = remote \r\n"
                           "Pad=C:\\Program Files\\Lexvane, \"oud\"\r\n"
                           "#Commentaar=geen commentaar\r\n"
                           "\r\n"
                           "[Server Parameters]\r\n"
                           "Server Address=192.168.1.5\r\n"
                           "Server Port=12005\r\n"
                           "Naam=Jo\xEBlle  de Vries\r\n";

} // namespace

struct ReadRow
{
    const char *section;
    const char *key;
    const char *expected;
};

void PrintTo(const ReadRow &row, std::ostream *os)
{
    *os << row.section << "/" << row.key;
}

class IniRead : public ::testing::TestWithParam<ReadRow> {};

TEST_P(IniRead, FollowsWindowsRules)
{
    IniFile ini;
    // fromLatin1 maps 0xEB to U+00EB, the same character that Windows-1252 gives, so the parse
    // sees ë.
    ini.parse(QString::fromLatin1(kSample));
    const ReadRow row = GetParam();
    EXPECT_EQ(ini.readString(QString::fromUtf8(row.section), QString::fromUtf8(row.key), u"<geen>"_s),
              QString::fromUtf8(row.expected));
}

// The default "<geen>" comes back for a comment line taken as a key and for an unknown section
// alike.
INSTANTIATE_TEST_SUITE_P(Table, IniRead, ::testing::Values(
    ReadRow{"setup", "DATABASE", "remote"},                        // case ignored, blanks trimmed
    ReadRow{"SETUP", "pad", "C:\\Program Files\\Lexvane, \"oud\""}, // raw: no quotes, no lists
    ReadRow{"Setup", "#Commentaar", "geen commentaar"},             // only ";" starts a comment
    ReadRow{"Setup", "; instellingen", "<geen>"},
    ReadRow{"server parameters", "server port", "12005"},
    ReadRow{"Server Parameters", "Naam", "Joëlle  de Vries"},      // Windows-1252, inner blanks kept
    ReadRow{"Onbekend", "Database", "<geen>"}),
    lx::test::NamedBy([](const ReadRow &r) { return QString::fromUtf8(r.section) + u' ' + QString::fromUtf8(r.key); }));

// Windows trims blanks and tabs only: a no-break space at either end is part of the value.
TEST(IniFile, OnlyBlanksAndTabsAreTrimmed)
{
    IniFile ini;
    // The key has a leading tab and trailing blank and tab; the value is wrapped in no-break
    // spaces inside blanks and tabs. Only the outer blanks and tabs go.
    ini.parse(u"[a]\r\n\tsleutel \t= \u00a0waarde\u00a0\t \r\n"_s);
    EXPECT_EQ(ini.readString(u"a"_s, u"sleutel"_s), u"\u00a0waarde\u00a0"_s);
}

TEST(IniFile, TypedReadsFallBackToTheDefault)
{
    IniFile ini;
    // The values cover 1 and 0, a word, a plain integer, an integer with trailing junk, a "$" hex
    // value, and both decimal separators.
    ini.parse(u"[a]\r\nvlag=1\r\nuit=0\r\nja=ja\r\nget=42\r\nfout=4x\r\nhex=$1F\r\nkomma=1,5\r\npunt=2.25\r\n"_s);
    EXPECT_TRUE(ini.readBool(u"a"_s, u"vlag"_s, false));
    EXPECT_FALSE(ini.readBool(u"a"_s, u"uit"_s, true));
    // A word that is neither 1 nor 0 gives back the default, whichever it is, as the next line
    // shows.
    EXPECT_TRUE(ini.readBool(u"a"_s, u"ja"_s, true));
    EXPECT_FALSE(ini.readBool(u"a"_s, u"ja"_s, false));
    EXPECT_EQ(ini.readInteger(u"a"_s, u"get"_s, 7), 42);
    EXPECT_EQ(ini.readInteger(u"a"_s, u"fout"_s, 7), 7);
    // "$1F" reads as hexadecimal: 0x1F = 31.
    EXPECT_EQ(ini.readInteger(u"a"_s, u"hex"_s, 7), 31);
    EXPECT_EQ(ini.readInteger(u"a"_s, u"mist"_s, 7), 7);
    // Both "1,5" and "2.25" are accepted.
    EXPECT_DOUBLE_EQ(ini.readFloat(u"a"_s, u"komma"_s, 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(u"a"_s, u"punt"_s, 0), 2.25);
    EXPECT_DOUBLE_EQ(ini.readFloat(u"a"_s, u"ja"_s, 3.5), 3.5);
}

TEST(IniFile, MissingFileReadsAsEmpty)
{
    QTemporaryDir dir;
    // Built from a path that does not exist: no error, only an empty file.
    IniFile ini(dir.filePath(u"lx.ini"_s));
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.loadError().isEmpty());
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readString(u"reports"_s, u"savepwords"_s, u"1"_s), u"1"_s);
}

TEST(IniFile, WritingKeepsEverythingElseInOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dbsrvr.ini"_s);
    writeBytes(path, kSample);

    IniFile ini(path);
    // The key is matched whatever its case; the line is rewritten as "Database=local", with the
    // file's own spelling and without blanks.
    ini.writeString(u"SETUP"_s, u"database"_s, u"local"_s);           // existing key, other case
    // A new key goes after the section's last key, before the blank line, and its value's blanks
    // are kept as given.
    ini.writeString(u"Setup"_s, u"Nieuw"_s, u"  met blanco's  "_s);     // new key in a section
    // A new section is appended at the end, and é is written as the single byte 0xE9.
    ini.writeString(u"Extra"_s, u"Sleutel"_s, u"é"_s);                  // new section
    ASSERT_TRUE(ini.save());

    const QByteArray expected = "; instellingen\r\n"
                                "[Setup]\r\n"
                                "Database=local\r\n"
                                "Pad=C:\\Program Files\\Lexvane, \"oud\"\r\n"
                                "#Commentaar=geen commentaar\r\n"
                                "Nieuw=  met blanco's  \r\n"
                                "\r\n"
                                "[Server Parameters]\r\n"
                                "Server Address=192.168.1.5\r\n"
                                "Server Port=12005\r\n"
                                "Naam=Jo\xEBlle  de Vries\r\n"
                                "[Extra]\r\n"
                                "Sleutel=\xE9\r\n";
    EXPECT_EQ(readBytes(path), expected);
}

TEST(IniFile, LineEndsInAValueCannotInjectKeysOrSections)
{
    IniFile ini;
    // However toText writes this value, parsing it again must find neither a section b nor a key
    // x.
    ini.writeString(u"a"_s, u"naam"_s, u"Piet\r\n[b]\r\nx=1"_s);
    IniFile again;
    again.parse(ini.toText());
    EXPECT_FALSE(again.hasSection(u"b"_s));
    EXPECT_EQ(again.keys(u"a"_s), QStringList{u"naam"_s});
}

TEST(IniFile, EraseAndDelete)
{
    IniFile ini;
    ini.parse(u"[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n"_s);
    // Names in another case still match; deleteKey removes one line, and eraseSection removes the
    // header with its keys.
    ini.deleteKey(u"A"_s, u"X"_s);
    ini.eraseSection(u"B"_s);
    EXPECT_EQ(ini.toText(), u"[a]\r\ny=2\r\n"_s);
}

TEST(IniFile, FailedSaveLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"options.ini"_s);
    writeBytes(path, "[a]\r\nx=1\r\n");
    IniFile ini(path);
    ini.writeString(u"a"_s, u"x"_s, u"2"_s);
    // The target folder does not exist: nothing may be written and the old file stays as it was.
    QString error;
    // saveAs to a path whose folder does not exist must fail with a message and write nothing, not
    // even at the original path.
    EXPECT_FALSE(ini.saveAs(dir.filePath(u"geen-map/options.ini"_s), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readBytes(path), QByteArray("[a]\r\nx=1\r\n"));
    // No temporary file is left behind beside the real one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"options.ini"_s});
}

TEST(IniFile, DamagedFileDoesNotCrashAndKeepsWhatItCanRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kapot.ini"_s);
    // NUL and high bytes, an unterminated header, a line without a key and a trailing "["; sizeof
    // minus 1 keeps the embedded NULs but drops the terminator.
    static const char kJunk[] = "\x00\x01[\xFF\xFE=\x00\r\n[ok]\r\nkey=waarde\r\n=zonder sleutel\r\n[";
    const QByteArray junk(kJunk, sizeof kJunk - 1);
    writeBytes(path, junk);
    IniFile ini(path);
    EXPECT_EQ(ini.readString(u"ok"_s, u"key"_s), u"waarde"_s);
    // "=zonder sleutel" must not create a key with an empty name.
    EXPECT_FALSE(ini.hasKey(u"ok"_s, u""_s));
}

TEST(IniFile, Utf8FileWithByteOrderMarkIsRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"utf8.ini"_s);
    // A UTF-8 byte order mark switches decoding to UTF-8, so C3 AB becomes ë instead of two
    // Windows-1252 characters.
    writeBytes(path, "\xEF\xBB\xBF[a]\r\nnaam=Zo\xC3\xAB\r\n");
    EXPECT_EQ(IniFile(path).readString(u"a"_s, u"naam"_s), u"Zoë"_s);
}

// Every ini file is the school's (some hold a password): new or old, other accounts may not read
// it, a second save included.
TEST(IniFile, SaveKeepsTheSettingsFromOtherAccounts)
{
    QTemporaryDir dir;
    // The three bits for other accounts, masked out of the file's permissions below.
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QString fresh = dir.filePath(u"mail.ini"_s);
    const QString old = dir.filePath(u"options.ini"_s);
    writeBytes(old, "[SetUp]\r\nPassWord=x\r\n");
    // The old file starts out readable by others and writable by its group.
    ASSERT_TRUE(QFile::setPermissions(old, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                               | QFileDevice::WriteGroup | QFileDevice::ReadOther));
    // The same checks run for a new file and for an existing one, each saved twice, so a second
    // save must not give the rights back.
    for (const QString &path : {fresh, old}) {
        IniFile ini(path);
        ini.writeString(u"SetUp"_s, u"PassWord"_s, u"geheim"_s);
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions{}) << path.toStdString();
        EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
        ini.writeString(u"SetUp"_s, u"Host"_s, u"smtp"_s);
        ASSERT_TRUE(ini.save());
        EXPECT_EQ(QFile::permissions(path) & others, QFileDevice::Permissions{}) << path.toStdString();
    }
    // Only other accounts lose rights; the group keeps the write bit it had.
    EXPECT_TRUE(QFile::permissions(old) & QFileDevice::WriteGroup); // the group keeps what it had
}

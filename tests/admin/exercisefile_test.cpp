/*
 * Tests the exchange file of an exercise folder. Export writes the folder's headings and items,
 * with their word lists, as bar-separated Windows-1252 lines into the product's export folder;
 * import reads such a file into a new exercise folder and list folder numbered from this school's
 * counter. The fixture adds one folder with fixed numbers whose export must equal the golden file
 * byte for byte, and round trips compare after blanking the numbers each import draws anew.
 * Damaged lines must be refused before any table changes.
 */
#include "tests/admin/adminschool.h"

#include "admin/compose/exercisefile.h"
#include "foundation/levels/levellist.h"
#include "foundation/levels/levellistfile.h"
#include "foundation/settings/counters.h"
#include "platform/text/cp1252.h"
#include "platform/ui/application.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::db::TTable;
namespace exercisefile = lx::admin::exercisefile;

namespace {

// LX_TEST_DATA_DIR is joined to the rest by string-literal concatenation, so the path is fixed at
// compile time.
const QString kGolden = QStringLiteral(LX_TEST_DATA_DIR "/exercisefile/groep5.lxz");
constexpr int kFolder = 9100001;

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty bytes, which the line-ends test catches with its
    // isEmpty check.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's text with the exercise numbers and the order numbers of exercises and lists
// blanked: they are drawn afresh by every import.
QString withoutExerciseNumbers(const QByteArray &bytes)
{
    // Files are Windows-1252 with CRLF line ends, so splitting on CRLF gives one record per line.
    QStringList lines = lx::cp1252::decode(bytes).split(u"\r\n"_s);
    for (QString &line : lines) {
        // Fields count from 0 here: 1 is the exercise number between @ signs, 3 the exercise
        // OrderNo and 9 the list's OrderNo, present only on lines that carry a list. For example
        // "Puzzel a|@8@|7|50012|..." becomes "Puzzel a|@#@|7|#|...".
        QStringList fields = line.split(u'|');
        if (fields.size() > 1)
            fields[1] = u"@#@"_s;
        if (fields.size() > 3)
            fields[3] = u"#"_s;
        if (fields.size() > 9)
            fields[9] = u"#"_s;
        line = fields.join(u'|');
    }
    return lines.join(u"\r\n"_s);
}

// A folder with headings, items with and without their word list, and names and lists with
// "/", "@", accents and both kinds of line ends; fixed numbers, so its export is a golden file.
class ExerciseFile : public lx::test::AdminSchool
{
protected:
    static void SetUpTestSuite()
    {
        AdminSchool::SetUpTestSuite();
    }
    void SetUp() override
    {
        AdminSchool::SetUp();
        // Adding the folder only when its number is missing keeps repeated SetUp calls from making
        // a second copy with the same numbers.
        if (!table(Aliases::Product, u"EMAPS"_s)->Locate(u"ExerciseMapNo"_s, kFolder))
            addFolder();
    }

    void addFolder()
    {
        auto emaps = table(Aliases::Product, u"EMAPS"_s);
        emaps->Append();
        emaps->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(kFolder);
        emaps->FieldByName(u"OrderNo"_s).SetAsInteger(9100002);
        emaps->FieldByName(u"Name"_s).SetAsString(u"Groep 5/6 @ school"_s);
        emaps->Post();
        auto lists = table(Aliases::Product, u"LISTS"_s);
        // Every number here is fixed rather than drawn from a counter, so the export comes out the
        // same on each run and can match the golden file.
        const auto addList = [&](int no, int orderNo, const QString &name, const QString &lines) {
            lists->Append();
            lists->FieldByName(u"WordListNo"_s).SetAsInteger(no);
            lists->FieldByName(u"WordListMapNo"_s).SetAsInteger(9100010);
            lists->FieldByName(u"OrderNo"_s).SetAsInteger(orderNo);
            lists->FieldByName(u"Name"_s).SetAsString(name);
            lists->FieldByName(u"Lines"_s).SetAsString(lines);
            lists->Post();
        };
        addList(9100011, 9100012, u"Tweeklanken é/ë"_s, u"ei\r\nij\r\nmail@school"_s);
        addList(9100013, 9100014, u"Lange-klank"_s, u"café\nreünie ideeën"_s);
        auto exer = table(Aliases::Product, u"Exer"_s);
        struct Row { int no; QString name; int tag; int page; int screen; int list; bool voice; int tag2; };
        // A main heading, a subheading and three items; only the first item has voice and Tag2
        // set, which the round trip checks, and the last item points at list 9100999, which is
        // never added.
        const Row rows[] = {
            {9100101, u"Groep 5"_s, 2, 0, 0, 0, false, 0},
            {9100102, u"Tweeklanken/ei-ij"_s, 1, 0, 0, 0, false, 0},
            {9100103, u"Vul in: é of ë @1"_s, 0, 1, 5, 9100011, true, 7},
            {9100104, u"Kies: café"_s, 0, 2, 8, 9100013, false, 0},
            {9100105, u"Lijst weg"_s, 0, 3, 5, 9100999, false, 0},
        };
        // OrderNo values rise with the array, so the rows keep this order under the
        // ExerciseMapNo;OrderNo index.
        int orderNo = 9100201;
        for (const Row &row : rows) {
            exer->Append();
            exer->FieldByName(u"ExerciseNo"_s).SetAsInteger(row.no);
            exer->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(kFolder);
            exer->FieldByName(u"OrderNo"_s).SetAsInteger(orderNo++);
            exer->FieldByName(u"Name"_s).SetAsString(row.name);
            exer->FieldByName(u"Tag"_s).SetAsInteger(row.tag);
            exer->FieldByName(u"Page"_s).SetAsInteger(row.page);
            exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(row.screen);
            exer->FieldByName(u"WordListNo"_s).SetAsInteger(row.list);
            exer->FieldByName(u"UseVoice"_s).SetAsBoolean(row.voice);
            exer->FieldByName(u"Tag2"_s).SetAsInteger(row.tag2);
            exer->Post();
        }
    }

    int rows(const QString &tableName) { return table(Aliases::Product, tableName)->RecordCount(); }
    // The newest exercise folder with this name; 0 when there is none.
    int folderNamed(const QString &name)
    {
        auto emaps = table(Aliases::Product, u"EMAPS"_s);
        int found = 0;
        // Imports of files with the same name add folders with the same name, so the largest
        // number among them is kept.
        for (emaps->First(); !emaps->Eof(); emaps->Next()) {
            if (emaps->FieldByName(u"Name"_s).AsString() == name)
                found = std::max(found, emaps->FieldByName(u"ExerciseMapNo"_s).AsInteger());
        }
        return found;
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // Files go into this test's own temporary folder; an import names its new folders after
        // the file's base name, as folderNamed(u"Tweemaal") after importing Tweemaal.lxz shows.
        const QString path = m_files.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_files;
};

TEST_F(ExerciseFile, ExportWritesTheGoldenFileIntoTheExportFolder)
{
    const QString path = exercisefile::WriteExportFile(kFolder, u"Groep 5/6 @ school"_s, ProductDir());
    // The folder name becomes the file name with "/" turned into "-", and the file lands in the
    // export subfolder of the product folder.
    EXPECT_EQ(path, ProductDir() + u"/export/Groep 5-6 @ school.lxz"_s);
    EXPECT_EQ(fileBytes(path), fileBytes(kGolden));
}

TEST_F(ExerciseFile, TheDemoSchoolsExchangeFileImports)
{
    int folder = 0;
    // The count returned is the number of rows imported, and the last argument receives the new
    // folder's number.
    EXPECT_EQ(exercisefile::ImportExerciseFile(ProductDir() + u"/export/Klankgroepen van de buurschool.lxz"_s, ProductDir(), &folder),
              5);
    auto emaps = table(Aliases::Product, u"EMAPS"_s);
    ASSERT_TRUE(emaps->Locate(u"ExerciseMapNo"_s, folder));
    EXPECT_EQ(emaps->FieldByName(u"Name"_s).AsString(), u"Klankgroepen van de buurschool"_s);
    auto exer = table(Aliases::Product, u"Exer"_s);
    // Ranging on the new folder under this index makes record 3 the third row of the file.
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({folder}, {folder});
    exer->SetRecNo(3);
    auto lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger()));
    EXPECT_EQ(lists->FieldByName(u"Lines"_s).AsString(), u"trein klein geit plein meisje reis\r\nijs wijn tijd pijl rijst vijf"_s);
}

struct NameCase
{
    const char16_t *folder;
    const char16_t *file;
};

class ExportFileName : public ::testing::TestWithParam<NameCase>
{};

TEST_P(ExportFileName, CleansOnlyTheName)
{
    EXPECT_EQ(exercisefile::ExportFileName(QString::fromUtf16(GetParam().folder)), QString::fromUtf16(GetParam().file));
}

// Path separators, a drive colon and control characters each become "-", and each ".." becomes one
// "-": "..\\..\\etc" gives "----etc.lxz". Spaces, @ and accents stay as they are.
INSTANTIATE_TEST_SUITE_P(Names, ExportFileName,
                         ::testing::Values(NameCase{u"A/B", u"A-B.lxz"}, NameCase{u"Groep 5", u"Groep 5.lxz"},
                                           NameCase{u"..\\..\\etc", u"----etc.lxz"},
                                           NameCase{u"../../home/x", u"----home-x.lxz"},
                                           NameCase{u"C:geheim", u"C-geheim.lxz"},
                                           NameCase{u"a\tb\nc", u"a-b-c.lxz"},
                                           NameCase{u"mail@school é", u"mail@school é.lxz"},
                                           NameCase{u"..", u"-.lxz"}),
    lx::test::NamedBy([](const NameCase &c) { return QString::fromUtf16(c.folder).replace(u".."_s, u" up "_s); }));

struct LineEnds
{
    const char *name;
    const char *lineEnd;
};

class ExerciseFileLineEnds : public ExerciseFile, public ::testing::WithParamInterface<LineEnds>
{};

TEST_P(ExerciseFileLineEnds, ImportGivesTheFolderBackAsExported)
{
    QByteArray bytes = fileBytes(kGolden);
    ASSERT_FALSE(bytes.isEmpty());
    // Only the line ends change; the import must read CRLF, LF and a bare CR alike.
    bytes.replace("\r\n", GetParam().lineEnd);
    // Each case gets its own folder name, so folderNamed finds the folder this very import made.
    const QString name = u"Terug %1 @ school"_s.arg(QString::fromLatin1(GetParam().name));
    const QString path = writeFile(name + u".lxz"_s, bytes);

    EXPECT_EQ(exercisefile::ImportExerciseFile(path, ProductDir()), 5);
    const int folder = folderNamed(name);
    ASSERT_NE(folder, 0);
    const QString again = exercisefile::WriteExportFile(folder, name, ProductDir());
    // A new export of the imported folder must match the golden file apart from the numbers each
    // import draws anew, so every other field survived the round trip.
    EXPECT_EQ(withoutExerciseNumbers(fileBytes(again)), withoutExerciseNumbers(fileBytes(kGolden)));

    // "@" in names and lists is kept; the lists are Windows text again; new numbers throughout.
    auto exer = table(Aliases::Product, u"Exer"_s);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({folder}, {folder});
    ASSERT_EQ(exer->RecordCount(), 5);
    // Record 3 is the first item, the one exported with voice on, Tag2 7 and a list.
    exer->SetRecNo(3);
    EXPECT_EQ(exer->FieldByName(u"Name"_s).AsString(), u"Vul in: é of ë @1"_s);
    EXPECT_NE(exer->FieldByName(u"ExerciseNo"_s).AsInteger(), 9100103);
    EXPECT_EQ(exer->FieldByName(u"Tag2"_s).AsInteger(), 7);
    EXPECT_TRUE(exer->FieldByName(u"UseVoice"_s).AsBoolean());
    auto lists = table(Aliases::Product, u"LISTS"_s);
    ASSERT_TRUE(lists->Locate(u"WordListNo"_s, exer->FieldByName(u"WordListNo"_s).AsInteger()));
    EXPECT_EQ(lists->FieldByName(u"Lines"_s).AsString(), u"ei\r\nij\r\nmail@school"_s);
    // The exercise carries the list folder number of its list, so both point at the list folder
    // the import made.
    EXPECT_EQ(lists->FieldByName(u"WordListMapNo"_s).AsInteger(), exer->FieldByName(u"WordListMapNo"_s).AsInteger());
    // The item whose list was gone has no list at all, not a neighbour's.
    exer->SetRecNo(5);
    EXPECT_EQ(exer->FieldByName(u"WordListNo"_s).AsInteger(), 0);
    // Record 1 is the main heading, which never had a list.
    exer->SetRecNo(1);
    EXPECT_EQ(exer->FieldByName(u"WordListNo"_s).AsInteger(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, ExerciseFileLineEnds,
                         ::testing::Values(LineEnds{"crlf", "\r\n"}, LineEnds{"lf", "\n"}, LineEnds{"cr", "\r"}),
                         lx::test::RowName());

// A folder as a teacher leaves it between two lessons: an exercise added with "Nieuw" and not
// yet given its list and screen is stored with screen 0; her own export of it must read back.
TEST_F(ExerciseFile, AFolderWithANewExerciseWithoutScreenReadsBack)
{
    // Numbers are fixed and apart from the fixture folder's, so this folder sits beside it.
    constexpr int folder = 9100501;
    auto emaps = table(Aliases::Product, u"EMAPS"_s);
    emaps->Append();
    emaps->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
    emaps->FieldByName(u"OrderNo"_s).SetAsInteger(9100502);
    emaps->FieldByName(u"Name"_s).SetAsString(u"Half af"_s);
    emaps->Post();
    auto exer = table(Aliases::Product, u"Exer"_s);
    struct Row { int no; QString name; int tag; int page; int screen; int list; };
    // The third row keeps the default name with screen 0 and no list; in the damaged-file cases
    // screen 0 is refused for the item named Naam, while here it must pass.
    const Row made[] = {
        {9100511, u"Groep 6"_s, 2, 0, 0, 0},
        {9100512, u"Vul in: é of ë"_s, 0, 1, 5, 9100011},
        {9100513, u"Nieuwe oefening"_s, 0, 2, 0, 0},
    };
    int orderNo = 9100521;
    for (const Row &row : made) {
        exer->Append();
        exer->FieldByName(u"ExerciseNo"_s).SetAsInteger(row.no);
        exer->FieldByName(u"ExerciseMapNo"_s).SetAsInteger(folder);
        exer->FieldByName(u"OrderNo"_s).SetAsInteger(orderNo++);
        exer->FieldByName(u"Name"_s).SetAsString(row.name);
        exer->FieldByName(u"Tag"_s).SetAsInteger(row.tag);
        exer->FieldByName(u"Page"_s).SetAsInteger(row.page);
        exer->FieldByName(u"ExercisePageNo"_s).SetAsInteger(row.screen);
        exer->FieldByName(u"WordListNo"_s).SetAsInteger(row.list);
        exer->Post();
    }
    const QString path = exercisefile::WriteExportFile(folder, u"Half af"_s, ProductDir());

    int imported = 0;
    // Three rows come back, and screen 0 is kept rather than refused or replaced.
    EXPECT_EQ(exercisefile::ImportExerciseFile(path, ProductDir(), &imported), 3);
    ASSERT_NE(imported, 0);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({imported}, {imported});
    ASSERT_EQ(exer->RecordCount(), 3);
    exer->SetRecNo(3);
    EXPECT_EQ(exer->FieldByName(u"Name"_s).AsString(), u"Nieuwe oefening"_s);
    EXPECT_EQ(exer->FieldByName(u"ExercisePageNo"_s).AsInteger(), 0);
    EXPECT_EQ(exer->FieldByName(u"WordListNo"_s).AsInteger(), 0);
    exer->SetRecNo(2);
    // Record 2's screen 5 survives as well, so the 0 on record 3 is not a field lost in the round
    // trip.
    EXPECT_EQ(exer->FieldByName(u"ExercisePageNo"_s).AsInteger(), 5);
}

TEST_F(ExerciseFile, ImportingTwiceGivesTwoIndependentFolders)
{
    const QString path = writeFile(u"Tweemaal.lxz"_s, fileBytes(kGolden));
    // List rows before the imports; each import adds the golden folder's two lists, hence plus 4.
    const int lists = rows(u"LISTS"_s);
    exercisefile::ImportExerciseFile(path, ProductDir());
    const int first = folderNamed(u"Tweemaal"_s);
    exercisefile::ImportExerciseFile(path, ProductDir());
    // Both folders are named Tweemaal, and folderNamed returns the larger number, which after the
    // second import is the new folder.
    const int second = folderNamed(u"Tweemaal"_s);
    ASSERT_NE(first, second);
    EXPECT_EQ(rows(u"LISTS"_s), lists + 4);
    auto exer = table(Aliases::Product, u"Exer"_s);
    QSet<int> numbers;
    for (exer->First(); !exer->Eof(); exer->Next()) {
        const int map = exer->FieldByName(u"ExerciseMapNo"_s).AsInteger();
        if (map == first || map == second)
            numbers << exer->FieldByName(u"ExerciseNo"_s).AsInteger();
    }
    // Ten distinct exercise numbers for 2 x 5 rows: no row of the second import reuses a number
    // from the first.
    EXPECT_EQ(numbers.size(), 10);
}

// Four exercises of another school sharing one list, with equal order numbers far above this
// school's counter and in reverse: the file's order holds, the list comes once, and the folder
// can be given to a pupil at once.
TEST_F(ExerciseFile, ImportedRowsGetThisSchoolsOrderAndASharedListOnce)
{
    // The same list part, with the same name and list OrderNo 50010, follows four of the lines
    // below.
    const QString list = u"Woordpuzzels|50010|0|kat##hond##fiets_band|"_s;
    // Exercise OrderNo values are 50013, 50012, 50012, 50010, 50010 and 50001: falling and
    // repeated, so only the line order can keep the file's order.
    const QStringList lines{u"Puzzels|@7@|0|50013|0|2|0|@False@|"_s,
                            u"Puzzel a|@8@|7|50012|1|0|0|@False@|"_s + list,
                            u"Puzzel b|@9@|9|50012|2|0|0|@False@|"_s + list,
                            u"Puzzel c|@10@|12|50010|3|0|0|@False@|"_s + list,
                            u"Puzzel d|@11@|14|50010|4|0|0|@False@|"_s + list,
                            u"Dictee|@12@|8|50001|5|0|0|@True@|Dictee|50020|0|boom##roos|"_s};
    // Encoded as export writes it: Windows-1252 with CRLF after every line, the last one included.
    const QString path = writeFile(u"Buurschool.lxz"_s, lx::cp1252::encode(lines.join(u"\r\n"_s) + u"\r\n"_s));
    int folder = 0;
    ASSERT_EQ(exercisefile::ImportExerciseFile(path, ProductDir(), &folder), 6);

    auto exer = table(Aliases::Product, u"Exer"_s);
    exer->SetIndexFieldNames(u"ExerciseMapNo;OrderNo"_s);
    exer->SetRange({folder}, {folder});
    QStringList names;
    QSet<int> orderNos;
    QSet<int> puzzleLists;
    int wordListMapNo = 0;
    for (exer->First(); !exer->Eof(); exer->Next()) {
        names << exer->FieldByName(u"Name"_s).AsString();
        orderNos << exer->FieldByName(u"OrderNo"_s).AsInteger();
        if (exer->FieldByName(u"Name"_s).AsString().startsWith(u"Puzzel "_s))
            puzzleLists << exer->FieldByName(u"WordListNo"_s).AsInteger();
        if (exer->FieldByName(u"WordListMapNo"_s).AsInteger() != 0)
            wordListMapNo = exer->FieldByName(u"WordListMapNo"_s).AsInteger();
    }
    // Read back in index order, the names come out in file order.
    EXPECT_EQ(names, (QStringList{u"Puzzels"_s, u"Puzzel a"_s, u"Puzzel b"_s, u"Puzzel c"_s, u"Puzzel d"_s,
                                  u"Dictee"_s}));
    // Six distinct OrderNo values: the file's repeats are not kept.
    EXPECT_EQ(orderNos.size(), 6);
    // All four puzzles point at one list row.
    ASSERT_EQ(puzzleLists.size(), 1);

    // The list folder holds each list once, in the order of the file.
    auto lists = table(Aliases::Product, u"LISTS"_s);
    lists->SetIndexFieldNames(u"WordListMapNo;OrderNo"_s);
    lists->SetRange({wordListMapNo}, {wordListMapNo});
    QStringList listNames;
    for (lists->First(); !lists->Eof(); lists->Next())
        listNames << lists->FieldByName(u"Name"_s).AsString();
    EXPECT_EQ(listNames, (QStringList{u"Woordpuzzels"_s, u"Dictee"_s}));
    lists->First();
    // The shared list appears once, and the first row of the list folder is the one the puzzles
    // use.
    EXPECT_EQ(lists->FieldByName(u"WordListNo"_s).AsInteger(), *puzzleLists.begin());

    // Every number came from this school's counter: a row made now sorts after them.
    const int next = Misc::GetNextNo();
    for (const int orderNo : std::as_const(orderNos))
        EXPECT_LT(orderNo, next);

    // The level-list template is there, one line per row, so a pupil can get the folder.
    QString text;
    // The template is read by product folder and exercise folder number and must exist right after
    // the import.
    ASSERT_TRUE(lx::levels::ReadLevelListTemplate(ProductDir(), folder, text));
    const lx::levels::LevelList levels(text);
    ASSERT_EQ(levels.Count(), 6);
    // Name(1) is the second row, so indices start at 0 here, and it carries that row's name.
    EXPECT_EQ(levels.Name(1), u"Puzzel a"_s);
}

TEST_F(ExerciseFile, AnEmptyFileGivesTwoEmptyFolders)
{
    // An empty byte array gives a file of zero bytes.
    const QString path = writeFile(u"Leeg.lxz"_s, {});
    EXPECT_EQ(exercisefile::ImportExerciseFile(path, ProductDir()), 0);
    // Even with no rows, both an exercise folder and a list folder named after the file are made.
    EXPECT_NE(folderNamed(u"Leeg"_s), 0);
    auto lmaps = table(Aliases::Product, u"LMAPS"_s);
    EXPECT_TRUE(lmaps->Locate(u"Name"_s, u"Leeg"_s));
}

TEST_F(ExerciseFile, ANameWithABarIsNotExported)
{
    auto exer = table(Aliases::Product, u"Exer"_s);
    // This fixture item is renamed to contain "|", the field separator, so its line could not be
    // split back into the right fields.
    ASSERT_TRUE(exer->Locate(u"ExerciseNo"_s, 9100105));
    exer->Edit();
    exer->FieldByName(u"Name"_s).SetAsString(u"Lijst|weg"_s);
    exer->Post();
    // The guard puts the fixture's name back however the test ends, so the folder's data is as the
    // fixture made it afterwards.
    const auto restore = qScopeGuard([&] {
        exer->Edit();
        exer->FieldByName(u"Name"_s).SetAsString(u"Lijst weg"_s);
        exer->Post();
    });
    // Removed first, so the final check sees only what this export did.
    QFile::remove(ProductDir() + u"/export/Balk.lxz"_s);
    try {
        exercisefile::WriteExportFile(kFolder, u"Balk"_s, ProductDir());
        FAIL() << "exported a line that cannot be read back";
    } catch (const lx::ui::UserError &error) {
        // The UserError message names the offending text.
        EXPECT_TRUE(error.message().contains(u"Lijst|weg"_s)) << error.what();
    }
    // No partial file is left behind after the refusal.
    EXPECT_FALSE(QFile::exists(ProductDir() + u"/export/Balk.lxz"_s));
}

struct Damage
{
    const char *name;
    const char16_t *line; // follows one good line
    const char16_t *fault;
};

class DamagedExerciseFile : public ExerciseFile, public ::testing::WithParamInterface<Damage>
{};

TEST_P(DamagedExerciseFile, IsRefusedNamingTheLineAndChangesNoTable)
{
    const QString text = u"Groep 5|@1@|0|10|0|2|0|@False@|\r\n"_s + QString::fromUtf16(GetParam().line) + u"\r\n"_s;
    const QString path = writeFile(u"Kapot.lxz"_s, lx::cp1252::encode(text));
    // Row counts of the four tables before the import; equal counts after the refusal show that a
    // damaged file changes nothing, not even the folders.
    const QList<int> before{rows(u"EMAPS"_s), rows(u"LMAPS"_s), rows(u"LISTS"_s), rows(u"Exer"_s)};
    try {
        exercisefile::ImportExerciseFile(path, ProductDir());
        FAIL() << "a damaged file was imported";
    } catch (const lx::ui::UserError &error) {
        EXPECT_TRUE(error.message().startsWith(u"Het importbestand Kapot.lxz is beschadigd: regel 2 "_s)) << error.what();
        EXPECT_TRUE(error.message().contains(QString::fromUtf16(GetParam().fault))) << error.what();
    }
    EXPECT_EQ((QList<int>{rows(u"EMAPS"_s), rows(u"LMAPS"_s), rows(u"LISTS"_s), rows(u"Exer"_s)}), before);
}

// Field numbers in the messages count from 1: "vijf" sits at index 2 and is reported as field 3.
// The bar after the last field is not counted, so "Naam|@2@|5|11|1|0|0|" has 7 fields; a line in
// this file has 8 fields without a list and 12 with one, and a cut list part of 10 is refused too.
// Screens 99, -7, 2 and an empty value are refused for an item.
INSTANTIATE_TEST_SUITE_P(
    Lines, DamagedExerciseFile,
    ::testing::Values(Damage{"TooFewFields", u"Naam|@2@|5|11|1|0|0|", u"heeft 7 velden"},
                      Damage{"ListFieldsCut", u"Naam|@2@|5|11|1|0|0|@True@|Lijst|12|", u"heeft 10 velden"},
                      Damage{"NoNumber", u"Naam|@2@|vijf|11|1|0|0|@True@|", u"veld 3 \"vijf\""},
                      Damage{"NoExerciseNumber", u"Naam|@twee@|5|11|1|0|0|@True@|", u"veld 2"},
                      Damage{"NoSwitch", u"Naam|@2@|5|11|1|0|0|@Ja@|", u"veld 8 \"@Ja@\""},
                      Damage{"UnknownTag", u"Naam|@2@|5|11|1|7|0|@False@|", u"de soort 7"},
                      Damage{"NoName", u"|@2@|5|11|1|0|0|@False@|", u"geen naam"},
                      Damage{"ListOrderNoNumber", u"Naam|@2@|5|11|1|0|0|@False@|Lijst|x|0|a b|", u"veld 10"},
                      Damage{"NoSuchScreen", u"Naam|@2@|99|11|1|0|0|@False@|", u"het oefenscherm 99, dat niet bestaat"},
                      Damage{"NegativeScreen", u"Naam|@2@|-7|11|1|0|0|@False@|", u"het oefenscherm -7, dat niet bestaat"},
                      Damage{"ScreenTwo", u"Naam|@2@|2|11|1|0|0|@False@|", u"het oefenscherm 2, dat niet bestaat"},
                      Damage{"ItemWithoutScreen", u"Naam|@2@||11|1|0|0|@False@|", u"geen oefenscherm"},
                      Damage{"NamedItemOnScreenZero", u"Naam|@2@|0|11|1|0|0|@False@|", u"het oefenscherm 0, dat niet bestaat"},
                      Damage{"NewExerciseOnScreenTwo", u"Nieuwe oefening|@2@|2|11|1|0|0|@False@|", u"het oefenscherm 2"},
                      Damage{"HeadingOnAScreenThatIsNot", u"Kop|@2@|15|11|1|1|0|@False@|", u"het oefenscherm 15"}),
    lx::test::RowName());

} // namespace

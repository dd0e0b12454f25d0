// Two teachers of one school edit the same row of a table that a teacher's window edits: the
// refusal the second one gets names the table and the fields she typed as the windows head and
// label them, not by their names in the database.

#include "admin/compose/contenttables.h"
#include "foundation/schema/lexvaneschema.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using lx::db::TTable;
namespace content = lx::admin::content;

namespace {

struct CaptionCase
{
    const char *name;
    QString table;
    QVariantMap row;   // the row both teachers see
    QString field;     // the field both change
    QVariant theirs;   // what the other teacher stores first
    QVariant mine;     // what this teacher typed
    QString caption;   // the table as the window heads it
    QString typed;     // the line that asks her to type it again
};

void PrintTo(const CaptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class MessageCaptions : public ::testing::TestWithParam<CaptionCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lx::schema::CreateEmptyDatabase(lx::db::TSession::Default(), Aliases::Product, dir.path(),
                                        lx::schema::DatabaseKind::Product);
        teacherB.Database(Aliases::Product).SetDirectory(dir.path());
    }
    void TearDown() override
    {
        teacherB.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }

    QTemporaryDir dir;
    lx::db::TSession teacherB{u"teacher-b"_s};
};

bool locate(TTable &t, const QVariantMap &row)
{
    for (t.First(); !t.Eof(); t.Next()) {
        bool same = true;
        for (auto it = row.cbegin(); it != row.cend() && same; ++it)
            same = t.FieldByName(it.key()).Value() == it.value();
        if (same)
            return true;
    }
    return false;
}

TEST_P(MessageCaptions, ARefusedStoreNamesTheTableAndFieldsAsTheWindowShowsThem)
{
    const CaptionCase &c = GetParam();
    {
        TTable add(Aliases::Product, c.table);
        add.Open();
        add.Append();
        for (auto it = c.row.cbegin(); it != c.row.cend(); ++it)
            add.FieldByName(it.key()).SetValue(it.value());
        add.Post();
        add.FlushBuffers();
    }
    // This teacher's window shows the row, opened as the windows open it.
    TTable mine(Aliases::Product, c.table);
    mine.Open();
    content::CaptionForMessages(mine);
    ASSERT_TRUE(locate(mine, c.row));
    const QVariant shown = mine.FieldByName(c.field).Value();
    {
        TTable theirs(Aliases::Product, c.table);
        theirs.SetSession(teacherB);
        theirs.Open();
        ASSERT_TRUE(locate(theirs, c.row));
        theirs.Edit();
        theirs.FieldByName(c.field).SetValue(c.theirs);
        theirs.Post();
        theirs.FlushBuffers();
    }
    // She types over the value she was shown, as the windows' grids and boxes do.
    mine.Edit();
    ASSERT_NE(mine.FieldByName(c.field).Value(), shown) << "the edit reads the other teacher's value";
    mine.FieldByName(c.field).SetValue(c.mine);
    QString message;
    try {
        mine.RefuseChangedSinceShown();
    } catch (const lx::db::EDBEngineError &e) {
        message = e.Message();
    }
    EXPECT_TRUE(message.contains(u"rij van tabel "_s + c.caption + u" intussen gewijzigd"_s)) << message.toStdString();
    EXPECT_TRUE(message.contains(u"\n"_s + c.typed)) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MessageCaptions,
    ::testing::Values(
        CaptionCase{"FeedbackText", u"REMARKS"_s, {{u"Remark"_s, 5}, {u"RemarkStr"_s, u"Let op de d"_s}}, u"RemarkStr"_s,
                    u"Denk aan de d"_s, u"Verleng het woord"_s, u"Reacties op spellingsfouten"_s,
                    u"Reactie: Verleng het woord"_s},
        CaptionCase{"SpellingRuleText", u"REMARKS"_s, {{u"Remark"_s, 1003}, {u"RemarkStr"_s, u"Regel"_s}}, u"RemarkStr"_s,
                    u"Hun regel"_s, u"Mijn regel"_s, u"Reacties op spellingsfouten"_s, u"Reactie: Mijn regel"_s},
        CaptionCase{"PupilsDifficultWords", u"PSettings"_s, {{u"PupilNo"_s, 7}, {u"PersonalWords"_s, u"trein"_s}},
                    u"PersonalWords"_s, u"trein klein"_s, u"trein geit"_s, u"Leerlinginstellingen"_s,
                    u"Moeilijke woorden: geit"_s},
        CaptionCase{"PupilsPermission", u"PSettings"_s, {{u"PupilNo"_s, 7}, {u"CanPrintpaper"_s, true}},
                    u"CanPrintpaper"_s, false, true, u"Leerlinginstellingen"_s, u"Een oefenwerkblad afdrukken: Ja"_s},
        CaptionCase{"PupilsNorm", u"PSettings"_s, {{u"PupilNo"_s, 7}, {u"Ex5RowCount"_s, 4}}, u"Ex5RowCount"_s, 6, 8,
                    u"Leerlinginstellingen"_s, u"Aantal rijen (oefening 5): 8"_s},
        CaptionCase{"TypingList", u"TYPELIST"_s, {{u"PupilNo"_s, 7}, {u"WordStr"_s, u"trein"_s}, {u"CTotalTyped"_s, 1}},
                    u"CTotalTyped"_s, 2, 3, u"Typlijsten"_s, u"Totaal nagetypt: 3"_s}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

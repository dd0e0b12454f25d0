/*
 * Checks the norm-field table that the exercise settings pages edit against the PSettings
 * definition in the product schema, and checks how norm values are parsed and shown. NormFields is
 * checked both ways: each entry must name an existing PSettings field of the matching type and
 * page, and each exercise field of PSettings must be edited unless it is on a fixed list of fields
 * that no form edits. ParseNorm is driven by a table of input texts with their expected value or
 * error, while the remark texts, the norm formatting and the memo splitting get direct checks.
 */
#include "admin/pupils/setupexercises.h"
#include "admin/settings/edfeedback.h"
#include "admin/settings/edstations.h"
#include "foundation/schema/lexvaneschema.h"
#include "tests/support/rowname.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lx::admin::NormFields;
using lx::admin::TNormField;
using lx::admin::TNormKind;
using lx::db::TFieldType;

namespace {

// Finds a PSettings field by name regardless of case, or returns null if the table or the field is
// missing; the pointer points into the schema's table definition.
const lx::db::TFieldDef *psettingsField(const QString &name)
{
    const lx::db::TTableDef *table = lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"PSettings"_s);
    if (!table)
        return nullptr;
    for (const lx::db::TFieldDef &field : table->fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    }
    return nullptr;
}

TEST(NormFieldMap, EveryEditedFieldIsAPSettingsFieldOfItsKind)
{
    QSet<QString> seen;
    for (const TNormField &norm : NormFields()) {
        const lx::db::TFieldDef *field = psettingsField(norm.field);
        ASSERT_TRUE(field) << norm.field.toStdString();
        // Seconds norms must be Float columns; every other kind must be Smallint.
        EXPECT_EQ(field->type, norm.kind == TNormKind::Seconds ? TFieldType::Float : TFieldType::Smallint)
            << norm.field.toStdString();
        // Field names carry their page number: page 8 expects a name starting with Ex8.
        EXPECT_TRUE(norm.field.startsWith(u"Ex%1"_s.arg(norm.page))) << norm.field.toStdString();
        EXPECT_FALSE(seen.contains(norm.field)) << "twice: " << norm.field.toStdString();
        seen.insert(norm.field);
    }
    // Each page from 1 to ExercisePageCount must edit at least one field.
    for (int page = 1; page <= lx::admin::ExercisePageCount; ++page) {
        EXPECT_TRUE(std::any_of(NormFields().begin(), NormFields().end(),
                                [page](const TNormField &f) { return f.page == page; }))
            << page;
    }
}

TEST(NormFieldMap, EveryExerciseFieldOfThePupilIsEditedUnlessNoFormEditsIt)
{
    const lx::db::TTableDef *table = lx::schema::FindTable(lx::schema::DatabaseKind::Product, u"PSettings"_s);
    ASSERT_TRUE(table);
    QSet<QString> edited;
    for (const TNormField &norm : NormFields())
        edited.insert(norm.field);
    for (const lx::db::TFieldDef &field : table->fields) {
        // These Ex-prefixed columns are not norms and are skipped.
        if (!field.name.startsWith(u"Ex"_s) || field.name == u"ExerciseNo"_s || field.name == u"ExerciseMapNo"_s
            || field.name == u"ExerciseList"_s)
            continue;
        const bool notEdited = field.name.endsWith(u"ShowCompliments"_s) || field.name.endsWith(u"ShowHintCount"_s)
                               || field.name == u"Ex9MaxItems"_s || field.name == u"Ex11MaxItems"_s;
        // EXPECT_NE on two bools demands exactly one of them. A field must be edited exactly when
        // it is not on the not-edited list, so an edited ShowCompliments field fails just as an
        // unedited norm does.
        EXPECT_NE(edited.contains(field.name), notEdited) << field.name.toStdString();
    }
}

TEST(NormFieldMap, PagesShowTheirEditsInOrder)
{
    QStringList page8;
    for (const TNormField &norm : NormFields()) {
        if (norm.page == 8)
            page8 << norm.field + u'|' + norm.caption + u'|' + norm.unit + u'|' + QString::number(norm.maxLength);
    }
    // Page 8's fields, captions, units and maximum lengths, in order; the two time fields have
    // length 5 and the others 0.
    EXPECT_EQ(page8, (QStringList{u"Ex8SkipWordCount|&Woord overslaan na:|fouten|0"_s,
                                  u"Ex8FlashTime|&Pelmoduur:|sec.|5"_s, u"Ex8PauseTime|&Pauzeduur:|sec.|5"_s,
                                  u"Ex8TypeCorrectNorm|Woord &voldoende na:|keer correct natypen|0"_s,
                                  u"Ex8PercCorrect|Typ&lijst voldoende bij:|%|0"_s,
                                  u"Ex8MaxItems|&Maximaal:|woorden per beurt|0"_s}));
}

struct NormRow
{
    const char *field;
    const char *text;
    bool accepted;
    double value;
    const char *message;
};

class NormParsing : public ::testing::TestWithParam<NormRow>
{};

TEST_P(NormParsing, TheEditAcceptsOnlyValuesWithinTheFieldsLimits)
{
    const NormRow row = GetParam();
    const auto it = std::find_if(NormFields().begin(), NormFields().end(),
                                 [&](const TNormField &f) { return f.field == QString::fromUtf8(row.field); });
    ASSERT_NE(it, NormFields().end());
    QString error;
    // On rejection ParseNorm returns no value and fills error, which the assertion prints.
    const std::optional<double> value = lx::admin::ParseNorm(*it, QString::fromUtf8(row.text), &error);
    EXPECT_EQ(value.has_value(), row.accepted) << error.toStdString();
    if (row.accepted)
        EXPECT_DOUBLE_EQ(*value, row.value);
    else
        EXPECT_EQ(error, QString::fromUtf8(row.message));
}

// Percentages take 0 to 100 with surrounding spaces trimmed, and counts take 1 to 32767. Times
// take any number above 0 written with a comma or a point. A fraction in a whole-number field
// gives the integer error, and nan is refused as no number.
INSTANTIATE_TEST_SUITE_P(Values, NormParsing, ::testing::Values(
    NormRow{"Ex1PercCorrect", "0", true, 0, ""},
    NormRow{"Ex1PercCorrect", " 100 ", true, 100, ""},
    NormRow{"Ex1PercCorrect", "101", false, 0, "Vul bij \"Score voldoende bij\" een getal van 0 tot en met 100 in."},
    NormRow{"Ex2PercCorrect", "-1", false, 0, "Vul bij \"Score voldoende bij\" een getal van 0 tot en met 100 in."},
    NormRow{"Ex2PercCorrect", "tachtig", false, 0, "'tachtig' is geen geldig geheel getal."},
    NormRow{"Ex2PercCorrect", "", false, 0, "'' is geen geldig geheel getal."},
    NormRow{"Ex2SkipWordCount", "0", false, 0, "Vul bij \"Woord overslaan na\" een getal van 1 tot en met 32767 in."},
    NormRow{"Ex5RowCount", "1", true, 1, ""},
    NormRow{"Ex4MaxItems", "40000", false, 0, "Vul bij \"Maximaal\" een getal van 1 tot en met 32767 in."},
    NormRow{"Ex8TypeCorrectNorm", "2,5", false, 0, "'2,5' is geen geldig geheel getal."},
    NormRow{"Ex8FlashTime", "1,5", true, 1.5, ""},
    NormRow{"Ex8PauseTime", "0.25", true, 0.25, ""},
    NormRow{"Ex8PauseTime", "0", false, 0, "Vul bij \"Pauzeduur\" een tijd van meer dan 0 seconden in."},
    NormRow{"Ex6FlashTime", "-2", false, 0, "Vul bij \"Pauzeduur\" een tijd van meer dan 0 seconden in."},
    NormRow{"Ex6FlashTime", "nan", false, 0, "'nan' is geen geldig getal."},
    NormRow{"Ex6FlashTime", "twee", false, 0, "'twee' is geen geldig getal."}),
    lx::test::NamedBy([](const NormRow &r) { return QString::fromUtf8(r.field) + u' ' + QString::fromUtf8(r.text); }));

TEST(NormText, TimesShowADutchComma)
{
    const TNormField seconds{8, u"&Pelmoduur:"_s, u"Ex8FlashTime"_s, u"sec."_s, TNormKind::Seconds, 5};
    // maxLength is left to the struct's default here.
    const TNormField percent{1, u"&Score voldoende bij:"_s, u"Ex1PercCorrect"_s, u"%"_s, TNormKind::Percentage};
    // Times use a comma as the decimal mark and drop a zero fraction, so 2.0 shows as 2.
    EXPECT_EQ(lx::admin::NormText(seconds, 1.5), u"1,5"_s);
    EXPECT_EQ(lx::admin::NormText(seconds, 2.0), u"2"_s);
    EXPECT_EQ(lx::admin::NormText(percent, 80), u"80"_s);
}

TEST(RemarkTexts, FortyThreeRulesOnSevenPagesAndFiveMistakeKinds)
{
    const auto &texts = lx::admin::RemarkTexts();
    // There are 43 rule texts, remarks 1000 to 1042 at indexes 0 to 42, followed by five mistake
    // kinds from index 43.
    ASSERT_EQ(texts.size(), 48);
    QStringList pages;
    for (const auto &text : texts) {
        if (!pages.contains(text.page))
            pages << text.page;
    }
    EXPECT_EQ(pages, (QStringList{u"Regels 1"_s, u"Regels 2"_s, u"Regels 3"_s, u"Regels 4"_s, u"Regels 5"_s,
                                  u"Regels 6"_s, u"Regels 7"_s, u"Overige fouten"_s}));
    // For the rules the index is the remark minus 1000: index 7 holds 1007.
    EXPECT_EQ(texts[7].remark, 1007);
    EXPECT_EQ(texts[7].page, u"Regels 2"_s);
    EXPECT_EQ(texts[42].remark, 1042);
    EXPECT_EQ(texts[42].page, u"Regels 7"_s);
    EXPECT_EQ(texts[8].label, texts[24].label); // 1008 and 1024 share their text
    EXPECT_EQ(texts[43].remark, 1);
    EXPECT_EQ(texts[47].label, u"De leerling maakt een andere fout:"_s);
}

TEST(MemoLines, AnEmptyMemoHasNoLinesAndAFinalBreakAddsNone)
{
    // A null memo gives no lines, and a trailing newline adds no empty line, but a blank line
    // between two lines is kept.
    EXPECT_EQ(lx::admin::MemoLines(QString()), QStringList());
    EXPECT_EQ(lx::admin::MemoLines(u"E:\nF:\n"_s), (QStringList{u"E:"_s, u"F:"_s}));
    EXPECT_EQ(lx::admin::MemoLines(u"E:\n\nF:"_s), (QStringList{u"E:"_s, u""_s, u"F:"_s}));
}

} // namespace

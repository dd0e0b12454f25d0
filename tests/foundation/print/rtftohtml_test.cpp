/*
 * Tests Zibrel::RtfToHtml, which turns RTF into HTML-style lines in the given list and also
 * returns those lines as one string. Table cases cover paragraphs, style words mapped to B, I, U,
 * SUP and SUB tags with nesting kept proper, hex and unicode escapes mapped to entities, skipped
 * font and colour tables, and malformed input. Further tests check the returned text, output from
 * lx::printing::RtfText, and extreme nesting.
 */
#include "foundation/print/rtftohtml.h"
#include "foundation/print/rtfwriter.h"
#include "tests/support/rowname.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct RtfCase
{
    const char *name;
    QString rtf;
    QStringList lines;
};

void PrintTo(const RtfCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfToHtmlCases : public ::testing::TestWithParam<RtfCase>
{};

TEST_P(RtfToHtmlCases, GivesTheseLines)
{
    const RtfCase &c = GetParam();
    // Seeding the list with "oud" proves that the call replaces the list's contents rather than
    // appending to them.
    QStringList lines{u"oud"_s};
    Zibrel::RtfToHtml(c.rtf, lines);
    EXPECT_EQ(lines, c.lines) << lines.join(u'|').toStdString();
}

const RtfCase rtfCases[] = {
    {"paragraphs", uR"({\rtf1 Hallo\par wereld\par})"_s, {u"Hallo"_s, u"wereld"_s, u""_s}},
    {"upper_case_control_words", uR"(een\PAR twee)"_s, {u"een"_s, u"twee"_s}},
    {"bold_on_and_off", uR"({\b vet\b0 } gewoon)"_s, {u"<B>vet</B> gewoon"_s}},
    {"italic", uR"(\i schuin\i0  recht)"_s, {u"<I>schuin</I> recht"_s}},
    {"underline_off_by_zero", uR"(\ul onder\ul0  boven)"_s, {u"<U>onder</U> boven"_s}},
    {"underline_off_by_none", uR"(\ul onder\ulnone  boven)"_s, {u"<U>onder</U> boven"_s}},
    {"superscript_and_subscript", uR"(m\up6 2\up0  H\dn2 2\dn0 O)"_s,
     {u"m<SUP>2</SUP> H<SUB>2</SUB>O"_s}},
    {"plain_closes_what_is_open", uR"(\b\i\ul x\plain y)"_s, {u"<B><I><U>x</U></I></B>y"_s}},
    {"accented_letter", uR"(caf\'e9 \'C9\'eb)"_s, {u"caf&eacute; &Eacute;&euml;"_s}},
    {"control_character_stays_a_marker", uR"(\'02\'0e\'0f\'03)"_s, {u"[$02][$0E][$0F][$03]"_s}},
    {"other_letters_become_entities", uR"(co\'f6rdinaat \'80)"_s, {u"co&#246;rdinaat &#8364;"_s}},
    {"unicode_escape", uR"(Ay\u351?e)"_s, {u"Ay&#351;e"_s}},
    {"unicode_escape_with_escaped_stand_in", uR"(\u351\'3fx)"_s, {u"&#351;x"_s}},
    {"star_without_digits", uR"(a\*b)"_s, {u"a[$]b"_s}},
    {"font_table_leaves_no_trace", uR"({\rtf1{\fonttbl{\f0\fswiss Arial;}{\f1 Tahoma;}}tekst})"_s,
     {u"tekst"_s}},
    {"colour_table_leaves_no_trace", uR"({\colortbl ;\red255\green0\blue0;}rood)"_s, {u"rood"_s}},
    {"unknown_control_words_ignored", uR"(\pard\tx3200\f0\fs20 a\tab b)"_s, {u"a b"_s}},
    {"tab_is_a_blank_line_is_a_break", uR"(x\tab y\line z)"_s, {u"x y<br>z"_s}},
    {"style_ending_under_a_later_one_keeps_the_nesting", uR"({\b a\ul b\b0 c})"_s,
     {u"<B>a<U>b</U></B><U>c</U>"_s}},
    {"group_end_under_a_later_style", uR"(\i a{\b b\i0 c}d)"_s, {u"<I>a<B>b</B></I><B>c</B><I>d</I>"_s}},
    {"carriage_return_and_line_feed", u"a\r\nb"_s, {u"a<br>b"_s}},
    {"escaped_backslash", uR"(a\\b)"_s, {u"a\\b"_s}},
    {"escaped_braces", uR"({\b a\{b\}c\b0 })"_s, {u"<B>a{b}c</B>"_s}},
    {"bold_zero_while_not_bold_opens_nothing", uR"(\b0 x)"_s, {u"x"_s}},
    {"group_end_closes_its_styles", uR"({\b vet} gewoon)"_s, {u"<B>vet</B> gewoon"_s}},
    {"open_styles_closed_at_the_end", uR"({\b\ul a)"_s, {u"<B><U>a</U></B>"_s}},
    {"more_closing_than_opening_braces", uR"(}}a}{b)"_s, {u"ab"_s}},
    {"deeply_nested_groups",
     QString(40, u'{') + uR"(\b x)"_s + QString(40, u'}') + u" y"_s, {u"<B>x</B> y"_s}},
    {"text_is_escaped_for_html", uR"(Jan & <Piet> "Kees")"_s,
     {u"Jan &amp; &lt;Piet&gt; &quot;Kees&quot;"_s}},
    {"damaged_hex_escape", uR"(\'g1x)"_s, {u"g1x"_s}},
    {"backslash_at_the_end", u"abc\\"_s, {u"abc"_s}},
    {"unterminated_font_table", uR"({\fonttbl{\f0 Arial;})"_s, {u""_s}},
    {"blank_after_control_word_belongs_to_it", uR"({\rtf1  x})"_s, {u" x"_s}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RtfToHtmlCases, ::testing::ValuesIn(rtfCases),
                         lx::test::RowName());

TEST(RtfToHtml, ReturnsTheLinesAsText)
{
    QStringList lines;
    // Each line, including the last empty one, is followed by CRLF.
    EXPECT_EQ(Zibrel::RtfToHtml(uR"({\rtf1 Hallo\par wereld\par})"_s, lines),
              u"Hallo\r\nwereld\r\n\r\n"_s);
}

// What our own RTF writer makes of tabs and line breaks comes through as blanks and breaks.
TEST(RtfToHtml, ReadsTabsAndLineBreaksOfTheRtfWriter)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // QChar::LineSeparator is the in-paragraph break a QTextDocument holds; the writer must turn
    // it into something the reader shows as <br>.
    cursor.insertText(u"x\ty"_s + QChar(QChar::LineSeparator) + u"z"_s);
    QStringList lines;
    // RtfText's bytes are read as Latin-1 before conversion.
    const QString html = Zibrel::RtfToHtml(QString::fromLatin1(lx::printing::RtfText(document)), lines);
    EXPECT_TRUE(html.contains(u"x y<br>z"_s)) << html.toStdString();
}

TEST(RtfToHtml, SurvivesHugeNestingAndUnbalance)
{
    QStringList lines;
    // 200000 unclosed braces must still give the bold text, closed at the end of input.
    Zibrel::RtfToHtml(QString(200000, u'{') + u"\\b x"_s, lines);
    EXPECT_EQ(lines, QStringList{u"<B>x</B>"_s});
    // The same list is reused; the call replaces it, and surplus closing braces are ignored.
    Zibrel::RtfToHtml(QString(200000, u'}') + u"y"_s, lines);
    EXPECT_EQ(lines, QStringList{u"y"_s});
}

} // namespace

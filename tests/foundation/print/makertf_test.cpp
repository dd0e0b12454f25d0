/*
 * Checks the TMakeRTF builder and the xrtf functions that write formatted text into a QTextEdit.
 * Formats are read back from the document through cursors. Further tests cover saving and printing
 * the result, comparing the RTF and the HTML from Zibrel::RtfToHtml with kept golden files, and
 * having LibreOffice open the RTF. The golden cases are builder functions run on a fresh TMakeRTF,
 * and one name serves for both of a case's files.
 */
#include "foundation/print/makertf.h"
#include "foundation/print/rtftohtml.h"
#include "foundation/print/rtfwriter.h"
#include "foundation/print/xrtf.h"

#include "platform/print/printers.h"
#include "platform/ui/application.h"
#include "tests/support/rowname.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using namespace lx::printing;

namespace {

// QTextCursor::charFormat gives the format of the character before the cursor, so the cursor is
// set one past the position wanted.
QTextCharFormat formatAt(const QTextEdit *edit, int position)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

TEST(MakeRtf, StyledLineIsFollowedByRegularText)
{
    TMakeRTF rtf;
    rtf.AppendStyledLine(u"Titel"_s, fsBold);
    rtf.AppendText(u"gewoon"_s);
    // AppendStyledLine ends its paragraph, and position 6 is the "g" of "gewoon", which must be
    // back to normal weight.
    EXPECT_EQ(rtf.RichEdit()->toPlainText(), u"Titel\ngewoon"_s);
    EXPECT_EQ(formatAt(rtf.RichEdit(), 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt(rtf.RichEdit(), 6).fontWeight(), QFont::Normal);
}

TEST(MakeRtf, StyledTextWithBoldAndUnderline)
{
    TMakeRTF rtf;
    rtf.AppendStyled(u"Naam"_s, fsBold | fsUnderline);
    rtf.AppendText(u" rest"_s);
    // Position 1 lies inside "Naam". Position 5 is the "r" of " rest", after the space at 4.
    const QTextCharFormat styled = formatAt(rtf.RichEdit(), 1);
    EXPECT_EQ(styled.fontWeight(), QFont::Bold);
    EXPECT_TRUE(styled.fontUnderline());
    const QTextCharFormat plain = formatAt(rtf.RichEdit(), 5);
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
}

// The positions passed to SetTabs and the stops expected to remain.
struct TabCase
{
    QList<int> given;
    QList<int> stops;
};

class SetTabsCases : public ::testing::TestWithParam<TabCase>
{};

TEST_P(SetTabsCases, AllButTheLastPositionBecomeStops)
{
    TMakeRTF rtf;
    rtf.AppendText(u"x"_s);
    // SetTabs makes every position but the last a stop. The stops are stored both in the
    // TabStopsInPoints property and as real tab positions, with the same count.
    rtf.SetTabs(GetParam().given);
    const QTextBlockFormat format = rtf.RichEdit()->document()->lastBlock().blockFormat();
    EXPECT_EQ(format.property(TabStopsInPoints).value<QList<int>>(), GetParam().stops);
    EXPECT_EQ(format.tabPositions().size(), GetParam().stops.size());
}

// Three positions leave two stops. One position, or none, leaves no stops.
INSTANTIATE_TEST_SUITE_P(Cases, SetTabsCases,
                         ::testing::Values(TabCase{{160, 230}, {160}},
                                           TabCase{{110, 230, 360}, {110, 230}},
                                           TabCase{{100}, {}}, TabCase{{}, {}}),
    lx::test::NamedBy([](const TabCase &c) {
        // Names each case after its positions, or "no tabs" when there are none.
        QStringList tabs;
        for (const int t : c.given)
            tabs << QString::number(t);
        return tabs.isEmpty() ? u"no tabs"_s : u"tabs "_s + tabs.join(u' ');
    }));

TEST(MakeRtf, TabsHoldForTheParagraphsThatFollow)
{
    TMakeRTF rtf;
    // Tabs set before any text still hold for the last of the paragraphs appended after them.
    rtf.SetTabs({160, 230});
    rtf.AppendLine(u"a\tb"_s);
    rtf.AppendLine(u"c\td"_s);
    EXPECT_EQ(rtf.RichEdit()->document()->lastBlock().blockFormat().property(TabStopsInPoints).value<QList<int>>(),
              QList<int>{160});
}

TEST(MakeRtf, ColourZeroKeepsTheColourInTheBuilderButIsBlackInXrtf)
{
    TMakeRTF rtf;
    // The colour value's low byte holds red, so 0x0000FF shows as Qt::red.
    rtf.SetFont(QString(), 0, 0x0000FF, 0); // red
    rtf.AppendText(u"a"_s);
    // In the builder, colour 0 keeps the red set before, while the family and size change.
    // xrtf::SetFont with 0 turns the text black.
    rtf.SetFont(u"Tahoma"_s, 12, 0, 0);
    rtf.AppendText(u"b"_s);
    const QTextCharFormat b = formatAt(rtf.RichEdit(), 1);
    EXPECT_EQ(b.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(b.fontFamilies().toStringList().value(0), u"Tahoma"_s);
    EXPECT_EQ(b.fontPointSize(), 12);

    QTextEdit edit;
    xrtf::SetFont(&edit, QString(), 0, 0x0000FF, 0);
    xrtf::AppendText(&edit, u"a"_s);
    xrtf::SetFont(&edit, QString(), 0, 0, 0);
    xrtf::AppendText(&edit, u"b"_s);
    EXPECT_EQ(formatAt(&edit, 1).foreground().color(), QColor(Qt::black));
}

TEST(Xrtf, TextLandsAtTheEndWhateverTheCaret)
{
    QTextEdit edit;
    xrtf::AppendLine(&edit, u"eerste"_s);
    QTextCursor cursor = edit.textCursor();
    // A selection from 2 to 4 is made in the caret to show that appending does not replace it or
    // write there.
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    xrtf::AppendStyled(&edit, u"tweede"_s, fsBold);
    EXPECT_EQ(edit.toPlainText(), u"eerste\ntweede"_s);
    // Position 8 is the "w" of "tweede", after "eerste\n" takes positions 0 to 6.
    EXPECT_EQ(formatAt(&edit, 8).fontWeight(), QFont::Bold);
}

TEST(MakeRtf, FileThatCannotBeWrittenGivesADutchError)
{
    QTemporaryDir dir;
    TMakeRTF rtf;
    rtf.AppendLine(u"tekst"_s);
    try {
        // The subfolder does not exist, so the save fails with a UserError whose message begins
        // "Het bestand".
        rtf.SaveToFile(dir.filePath(u"bestaat-niet/rapport.rtf"_s));
        FAIL() << "no error";
    } catch (const lx::ui::UserError &error) {
        EXPECT_TRUE(error.message().startsWith(u"Het bestand"_s)) << error.message().toStdString();
    }
}

TEST(MakeRtf, PrintsOnTheCurrentPrinterOverPages)
{
    lx::print::ImagePrinters printers;
    TMakeRTF rtf;
    rtf.AppendStyledLine(u"Rapportage"_s, fsBold);
    // 120 lines are enough to run onto a second page. Here the job title is the one passed to
    // Print.
    for (int i = 0; i < 120; ++i)
        rtf.AppendLine(u"Regel %1 van het rapport"_s.arg(i));
    rtf.Print(u"Rapportage groep 5"_s);
    ASSERT_EQ(printers.jobs().size(), 1u);
    const auto &job = printers.jobs().front();
    EXPECT_EQ(job.title, u"Rapportage groep 5"_s);
    EXPECT_TRUE(job.finished);
    EXPECT_GE(job.pages.size(), 2u);
}

TEST(MakeRtf, CancelledPrintStartsNothing)
{
    lx::print::ImagePrinters printers;
    // With jobs cancelled, the printers are asked once but keep no job.
    printers.setCancelJobs(true);
    TMakeRTF rtf;
    rtf.AppendLine(u"x"_s);
    rtf.Print(u"Rapport"_s);
    EXPECT_EQ(printers.jobsAsked(), 1);
    EXPECT_TRUE(printers.jobs().empty());
}

// --- Golden files: the builder's RTF and what RtfToHtml makes of it.

using Builder = std::function<void(TMakeRTF &)>;

// A golden case: its name, which also names its .rtf and .html files, and the builder steps.
struct GoldenCase
{
    const char *name;
    Builder build;
};

void PrintTo(const GoldenCase &c, std::ostream *os)
{
    *os << c.name;
}

// Mixes accented letters with characters that need escaping in RTF or HTML (&, <, >, {, } and a
// backslash), and sets tabs partway through.
void wholeReport(TMakeRTF &rtf)
{
    rtf.AppendStyledLine(u"Rapportage Lexvane 3 Groep 6b 14-3-2026"_s, fsBold);
    rtf.AppendLine(QString());
    rtf.AppendText(u"Dit rapport heeft steeds betrekking op de resultaten in de huidige oefeningenmap van de leerling. "_s);
    rtf.AppendText(u"Verder gaat de rapportage uit van de huidige leerlinginstellingen."_s);
    rtf.AppendLine(QString());
    rtf.AppendLine(QString());
    rtf.AppendStyledLine(u"Zoë de Vries-Çelik"_s, fsUnderline);
    rtf.AppendText(u"Zoë heeft de laatste 9 beurten 4 niveaus voldoende gemaakt. "_s);
    rtf.AppendLine(QString());
    rtf.AppendText(u"De oefeningen zijn moeilijk voor Zoë. "_s);
    rtf.SetTabs({160, 230});
    rtf.AppendText(u"De moeilijke-woordenlijst van Zoë bestaat uit 3 woorden. "_s);
    rtf.AppendLine(QString());
    rtf.AppendLine(QString());
    rtf.AppendText(u"coördinatie (coordinatie: 3)\tcafé (cafe: 2)"_s);
    rtf.AppendLine(QString());
    rtf.AppendText(u"reünie (reunie: 1)\t"_s);
    rtf.AppendLine(QString());
    rtf.AppendLine(QString());
    rtf.AppendStyledLine(u"Ayşe & <Tom> {test} \\map"_s, fsUnderline);
    rtf.AppendLine(QString());
}

// The difficult words as the e-mail report writes them: marker characters around cells.
void markerTable(TMakeRTF &rtf)
{
    // The control characters go in as plain text, and the golden files record how RtfText and
    // RtfToHtml carry them through.
    rtf.AppendText(QString(QChar(2)));
    rtf.AppendText(QString(QChar(5)) + QChar(14) + u"fiets (fiest: 2)"_s + QChar(15) + QChar(14)
                   + u"\tëzel (ezel: 1)"_s + QChar(15) + QChar(6));
    rtf.AppendText(QString(QChar(3)));
    rtf.AppendLine(QString());
}

const GoldenCase goldenCases[] = {
    {"styled_line",
     [](TMakeRTF &rtf) {
         rtf.AppendStyledLine(u"vet"_s, fsBold);
         rtf.AppendText(u"gewoon"_s);
     }},
    {"tab_stops",
     [](TMakeRTF &rtf) {
         rtf.SetTabs({110, 230, 360});
         rtf.AppendLine(u"a\tb\tc"_s);
     }},
    {"font_and_colour",
     [](TMakeRTF &rtf) {
         rtf.SetFont(u"Tahoma"_s, 14, 0x0000FF, 0);
         rtf.AppendLine(u"rood"_s);
         // An empty family, size 0 and colour 0 keep the font set before, so the styled text is
         // expected to stay red.
         rtf.SetFont(QString(), 0, 0, 0);
         rtf.AppendStyled(u"nog rood"_s, fsBold | fsUnderline);
     }},
    {"marker_table", markerTable},
    {"whole_report", wholeReport},
};

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing file reads as empty, so a missing golden file fails the comparison unless the
    // output is empty too.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// LX_UPDATE_GOLDEN=1 writes the files anew; check them by eye before committing.
void compareGolden(const QString &fileName, const QByteArray &actual)
{
    // LX_TEST_DATA_DIR is a string literal, joined to "/" at compile time.
    const QString path = QStringLiteral(LX_TEST_DATA_DIR "/") + fileName;
    // In update mode the file is written and the comparison is skipped.
    if (qEnvironmentVariableIntValue("LX_UPDATE_GOLDEN")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    // Comparing as std::string lets gtest print the two texts when they differ.
    EXPECT_EQ(readFile(path).toStdString(), actual.toStdString()) << fileName.toStdString();
}

class GoldenReports : public ::testing::TestWithParam<GoldenCase>
{};

TEST_P(GoldenReports, RtfAndHtmlAsKept)
{
    TMakeRTF rtf;
    GetParam().build(rtf);
    const QByteArray text = RtfText(*rtf.RichEdit()->document());
    compareGolden(QString::fromLatin1(GetParam().name) + u".rtf"_s, text);
    QStringList lines;
    // The RTF bytes are decoded as Latin-1 before conversion. The lines list is only passed in to
    // meet the signature.
    const QString html = Zibrel::RtfToHtml(QString::fromLatin1(text), lines);
    compareGolden(QString::fromLatin1(GetParam().name) + u".html"_s, html.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReports, ::testing::ValuesIn(goldenCases),
                         lx::test::RowName());

TEST(MakeRtf, SaveToTempFileOverwritesTheSameFile)
{
    TMakeRTF rtf;
    rtf.AppendLine(u"eerste"_s);
    // SaveToTempFile hands back the same path each time, ending in temp.rtf, so the second save
    // overwrites the first.
    const QString first = rtf.SaveToTempFile();
    rtf.RichEdit()->clear();
    rtf.AppendLine(u"tweede"_s);
    const QString second = rtf.SaveToTempFile();
    EXPECT_EQ(first, second);
    EXPECT_TRUE(first.endsWith(u"/temp.rtf"_s));
    const QByteArray text = readFile(second);
    EXPECT_TRUE(text.contains("tweede"));
    EXPECT_FALSE(text.contains("eerste"));
}

TEST(MakeRtf, SaveToFileWritesTheRtf)
{
    QTemporaryDir dir;
    TMakeRTF rtf;
    wholeReport(rtf);
    const QString path = dir.filePath(u"report.tmp"_s);
    rtf.SaveToFile(path);
    // The saved bytes are exactly what RtfText makes of the document.
    EXPECT_EQ(readFile(path), RtfText(*rtf.RichEdit()->document()));
}

// A word processor reads the same file: text, tabs and accented letters come through.
TEST(MakeRtf, WordProcessorOpensTheReport)
{
    // The executable is looked up under both its names, and the test is skipped when neither is
    // found.
    QString office = QStandardPaths::findExecutable(u"libreoffice"_s);
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(u"soffice"_s);
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice (libreoffice/soffice) is not installed; the RTF is checked "
                        "against the golden files only";
    QTemporaryDir dir;
    TMakeRTF rtf;
    wholeReport(rtf);
    const QString path = dir.filePath(u"rapport.rtf"_s);
    rtf.SaveToFile(path);
    QProcess process;
    process.setWorkingDirectory(dir.path());
    QStringList env = QProcess::systemEnvironment();
    // HOME points into the temporary folder, so LibreOffice keeps its profile there.
    env << u"HOME="_s + dir.path();
    process.setEnvironment(env);
    // Converts the RTF headless to UTF-8 text, written as rapport.txt in the temporary folder.
    process.start(office, {u"--headless"_s, u"--convert-to"_s, u"txt:Text (encoded):UTF8"_s,
                           u"--outdir"_s, dir.path(), path});
    // Allows up to 180 seconds for LibreOffice to finish the conversion.
    ASSERT_TRUE(process.waitForFinished(180000));
    const QString text = QString::fromUtf8(readFile(dir.filePath(u"rapport.txt"_s)));
    // Accented letters, the tab between cells and the RTF special characters must all reach the
    // text unchanged.
    EXPECT_TRUE(text.contains(u"Zoë de Vries-Çelik"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"coördinatie (coordinatie: 3)\tcafé (cafe: 2)"_s));
    EXPECT_TRUE(text.contains(u"Ayşe & <Tom> {test} \\map"_s));
}

} // namespace

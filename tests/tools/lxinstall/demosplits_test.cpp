#include "tools/lxinstall/demosplits.h"

#include "foundation/language/syllables.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/text/inifile.h"
#include "tests/support/demoschool.h"

#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <hyphen.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const char *const kDictionary = "/usr/share/hyphen/hyph_nl_NL.dic";

// Words where the dictionary is wrong or this suite's split differs on purpose, each checked by
// hand against the Woordenlijst Nederlandse Taal.
struct HandChecked
{
    QString word;
    QString split;
    const char *why;
};
const QList<HandChecked> kHandChecked = {
    {u"bioscoop"_s, u"bi-o-scoop"_s, "the patterns cut bios-coop, but the word is bio + scoop: bi-o-scoop"},
};

// The Dutch patterns were made for fragments of at least two letters at either end (TeX's
// left- and righthyphenmin), so the dictionary never cuts off a first or last single letter,
// as in a-bri-koos or mooi-e. There the test asks only that the letter is a vowel.
constexpr int kPatternMinFragment = 2;

// The positions (letters before the cut) of the "-" in a split.
QSet<int> Cuts(const QString &split)
{
    QSet<int> cuts;
    int letters = 0;
    for (const QChar c : split) {
        if (c == u'-')
            cuts.insert(letters);
        else
            ++letters;
    }
    return cuts;
}

QString WithCuts(const QString &word, const QSet<int> &cuts)
{
    QString split;
    for (int i = 0; i < word.size(); ++i) {
        if (cuts.contains(i))
            split += u'-';
        split += word[i];
    }
    return split;
}

class Dictionary
{
public:
    Dictionary() : m_dict(hnj_hyphen_load(kDictionary)) {}
    ~Dictionary()
    {
        if (m_dict)
            hnj_hyphen_free(m_dict);
    }
    Dictionary(const Dictionary &) = delete;
    Dictionary &operator=(const Dictionary &) = delete;

    bool Loaded() const { return m_dict != nullptr; }
    int LeftMin() const { return std::max(kPatternMinFragment, int(m_dict->lhmin)); }
    int RightMin() const { return std::max(kPatternMinFragment, int(m_dict->rhmin)); }

    // The dictionary's split of a word (any case; the patterns are lower case, Latin-1).
    QString Split(const QString &word) const
    {
        const QByteArray latin1 = word.toLower().toLatin1();
        std::vector<char> hyphens(latin1.size() + 5, '\0');
        char **rep = nullptr;
        int *pos = nullptr;
        int *cut = nullptr;
        hnj_hyphen_hyphenate2(m_dict, latin1.constData(), int(latin1.size()), hyphens.data(), nullptr, &rep, &pos,
                              &cut);
        QSet<int> cuts;
        for (int i = 0; i + 1 < latin1.size(); ++i) {
            if (hyphens[i] & 1)
                cuts.insert(i + 1);
        }
        if (rep) {
            for (int i = 0; i < latin1.size(); ++i)
                free(rep[i]);
            free(rep);
            free(pos);
            free(cut);
        }
        return WithCuts(word, cuts);
    }

private:
    HyphenDict *m_dict;
};

// What is wrong with the system's split against the dictionary's, or "" when they agree: where
// the dictionary can tell, the cuts match; a short fragment at an end, where it cannot, still
// holds a vowel, as every syllable does.
QString Disagreement(const QString &word, const QString &ours, const QString &dictionary, int leftMin, int rightMin)
{
    const auto judged = [&](int cut) { return cut >= leftMin && word.size() - cut >= rightMin; };
    const auto holdsAVowel = [](const QString &fragment) {
        return fragment.contains(QRegularExpression(u"[aeiouyéëèï]"_s,
                                                    QRegularExpression::CaseInsensitiveOption));
    };
    QSet<int> ourCuts, theirCuts;
    for (const int cut : Cuts(ours)) {
        if (judged(cut))
            ourCuts.insert(cut);
        else if (!holdsAVowel(cut < leftMin ? word.left(cut) : word.mid(cut)))
            return u"%1: a syllable without a vowel"_s.arg(ours);
    }
    for (const int cut : Cuts(dictionary)) {
        if (judged(cut))
            theirCuts.insert(cut);
    }
    if (ourCuts == theirCuts)
        return {};
    return u"%1, the dictionary %2"_s.arg(ours, dictionary);
}

// Every word of a demo list: headings ("[ei]") left out, the gap of a sentence ("fiets[t]") and
// the words an item joins ("naar_huis") taken as the pupil sees them.
QStringList WordsOf(const QString &lines)
{
    QStringList words;
    static const QRegularExpression heading(u"^\\[[^\\]]*\\]$"_s);
    static const QRegularExpression letters(u"[\\p{L}]+"_s);
    for (QString item : lines.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
        if (heading.match(item).hasMatch())
            continue;
        item.remove(u'[').remove(u']').remove(u'-').replace(u'_', u' ');
        for (auto it = letters.globalMatch(item); it.hasNext();)
            words << it.next().captured();
    }
    return words;
}

class DemoSplitsTest : public lx::test::DemoSchoolTest
{
protected:
    // The words of every list of the demo school, each once, with the lists it stands in.
    static QHash<QString, QStringList> DemoWords()
    {
        lx::db::TSession session(u"demo-lists"_s);
        SetUpDatabases(ProductDir(), session);
        lx::db::TTable lists(Aliases::Product, u"LISTS"_s);
        lists.SetSession(session);
        lists.SetReadOnly(true);
        lists.Open();
        QHash<QString, QStringList> words;
        for (lists.First(); !lists.Eof(); lists.Next()) {
            for (const QString &word : WordsOf(lists.FieldByName(u"Lines"_s).AsString()))
                words[word] << lists.FieldByName(u"Name"_s).AsString();
        }
        lists.Close();
        session.SetActive(false);
        return words;
    }
};

// The cards of the syllable screens and the flags they earn follow these splits: the system's
// routine with the school's table, as every module sets it up, against a Dutch hyphenation
// dictionary.
TEST_F(DemoSplitsTest, EveryWordOfTheDemoListsSplitsAsADutchDictionaryDoes)
{
    const Dictionary dictionary;
    ASSERT_TRUE(dictionary.Loaded()) << kDictionary << " (hyphen-nl) is missing";
    const QHash<QString, QStringList> words = DemoWords();
    ASSERT_GT(words.size(), 100) << "the demo school's lists";
    lx::db::TSession session(u"demo-syllables"_s);
    SetUpSyllables(ProductDir(), session);
    ASSERT_TRUE(Syllables().Active()) << "the demo school's syllable table";

    QHash<QString, QString> byHand;
    for (const HandChecked &row : kHandChecked)
        byHand.insert(row.word, row.split);
    for (auto it = words.cbegin(); it != words.cend(); ++it) {
        const QString &word = it.key();
        SCOPED_TRACE((word + u" in "_s + it.value().join(u", "_s)).toStdString());
        const QString ours = Syllables().Split(word);
        ASSERT_EQ(QString(ours).remove(u'-'), word);
        if (byHand.contains(word)) {
            EXPECT_EQ(ours.toStdString(), byHand.value(word).toStdString());
            EXPECT_NE(Disagreement(word, byHand.value(word), dictionary.Split(word), dictionary.LeftMin(),
                                   dictionary.RightMin()).toStdString(),
                      "") << "the dictionary agrees now: the row of the hand table can go";
            continue;
        }
        EXPECT_EQ(Disagreement(word, ours, dictionary.Split(word), dictionary.LeftMin(), dictionary.RightMin())
                      .toStdString(),
                  "");
    }
    for (const HandChecked &row : kHandChecked)
        EXPECT_TRUE(words.contains(row.word)) << row.word.toStdString() << " is in no list any more: " << row.why;
    session.SetActive(false);
}

// A demo school made before this delivery: without [demo] "splits" in lx.ini and without the
// rows of the second delivery.
std::string Listed(const QMap<QString, QString> &rows)
{
    QStringList lines;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        lines << it.key() + u'=' + it.value();
    return lines.join(u' ').toStdString();
}

class DemoSplitsAgain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(m_root.path()));
        m_session.Database(u"Lexvane"_s).SetDirectory(m_root.filePath(u"lxnet3/data"_s));
        m_table.SetSession(m_session);
        lx::IniFile ini(LxIni());
        ini.deleteKey(u"demo"_s, u"splits"_s);
        ASSERT_TRUE(ini.save());
    }
    void TearDown() override
    {
        m_table.Close();
        m_session.SetActive(false);
    }

    QString LxIni() const { return m_root.filePath(u"lxnet3/lx.ini"_s); }

    // Runs lxinstall --demo on the school and returns what it reports.
    QString RunAgain()
    {
        m_table.Close();
        m_session.SetActive(false);
        QProcess install;
        install.start(QStringLiteral(LX_BIN_DIR "/lxinstall"), {u"--demo"_s, m_root.path()});
        EXPECT_TRUE(install.waitForFinished(240000));
        EXPECT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
        return QString::fromLocal8Bit(install.readAllStandardOutput());
    }

    QMap<QString, QString> Rows()
    {
        if (!m_table.Active())
            m_table.Open();
        QMap<QString, QString> rows;
        for (m_table.First(); !m_table.Eof(); m_table.Next()) {
            const QString word = m_table.FieldByName(u"TextStr"_s).AsString();
            EXPECT_FALSE(rows.contains(word)) << word.toStdString() << " twice";
            rows.insert(word, m_table.FieldByName(u"InSyllables"_s).AsString());
        }
        return rows;
    }

    void Remove(const QString &word)
    {
        if (!m_table.Active())
            m_table.Open();
        ASSERT_TRUE(m_table.Locate(u"TextStr"_s, word)) << word.toStdString();
        m_table.Delete();
    }

    void SetSplit(const QString &word, const QString &split)
    {
        if (!m_table.Active())
            m_table.Open();
        if (m_table.Locate(u"TextStr"_s, word)) {
            m_table.Edit();
        } else {
            m_table.Append();
            m_table.FieldByName(u"TextStr"_s).SetAsString(word);
        }
        m_table.FieldByName(u"InSyllables"_s).SetAsString(split);
        m_table.Post();
    }

    QTemporaryDir m_root;
    lx::db::TSession m_session{u"demo-splits"_s};
    lx::db::TTable m_table{u"Lexvane"_s, u"SYLLABLE"_s};
};

// A run of lxinstall on that school adds the rows it lacks once; the school's own splits and the
// rows it removed stay as the school left them.
TEST_F(DemoSplitsAgain, AnEarlierSchoolGetsTheNewRowsOnceAndKeepsItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(Remove(u"paraplu"_s));
    ASSERT_NO_FATAL_FAILURE(Remove(u"fietsband"_s));
    const QMap<QString, QString> before = Rows();
    // The school's own work since: a row of the first delivery removed, one changed, one added.
    ASSERT_NO_FATAL_FAILURE(Remove(u"theater"_s));
    ASSERT_NO_FATAL_FAILURE(SetSplit(u"mooie"_s, u"moo-ie"_s));
    ASSERT_NO_FATAL_FAILURE(SetSplit(u"paraplu"_s, u"para-plu"_s));

    const QString report = RunAgain();
    EXPECT_TRUE(report.contains(u"Lettergreepverdelingen opgeslagen: fiets-band."_s)) << report.toStdString();
    QMap<QString, QString> expected = before;
    expected.remove(u"theater"_s);
    expected.insert(u"mooie"_s, u"moo-ie"_s);
    expected.insert(u"paraplu"_s, u"para-plu"_s);
    expected.insert(u"fietsband"_s, u"fiets-band"_s);
    EXPECT_EQ(Listed(Rows()), Listed(expected));
    EXPECT_EQ(lx::IniFile(LxIni()).readInteger(u"demo"_s, u"splits"_s, 0), 2);

    // The delivery is noted: what the school removes from it now stays removed.
    ASSERT_NO_FATAL_FAILURE(Remove(u"fietsband"_s));
    expected.remove(u"fietsband"_s);
    const QString again = RunAgain();
    EXPECT_FALSE(again.contains(u"Lettergreepverdelingen"_s)) << again.toStdString();
    EXPECT_EQ(Listed(Rows()), Listed(expected));
}

// A new demo school gets every delivery and notes the last.
TEST(DemoSplits, ANewSchoolGetsEveryRowAndNotesTheLastDelivery)
{
    const QList<lx::install::TDemoSplit> rows = lx::install::DemoSplits();
    ASSERT_FALSE(rows.isEmpty());
    int last = 0;
    for (const auto &row : rows) {
        EXPECT_GE(row.delivery, 1) << row.word.toStdString();
        EXPECT_EQ(QString(row.split).remove(u'-'), row.word);
        last = std::max(last, row.delivery);
    }
    QTemporaryDir root;
    ASSERT_NO_FATAL_FAILURE(lx::test::InstallDemoSchool(root.path()));
    EXPECT_EQ(lx::IniFile(root.filePath(u"lxnet3/lx.ini"_s)).readInteger(u"demo"_s, u"splits"_s, 0), last);
    lx::db::TSession session(u"demo-new"_s);
    session.Database(u"Lexvane"_s).SetDirectory(root.filePath(u"lxnet3/data"_s));
    lx::db::TTable table(u"Lexvane"_s, u"SYLLABLE"_s);
    table.SetSession(session);
    table.Open();
    EXPECT_EQ(table.RecordCount(), rows.size());
    for (const auto &row : rows) {
        ASSERT_TRUE(table.Locate(u"TextStr"_s, row.word)) << row.word.toStdString();
        EXPECT_EQ(table.FieldByName(u"InSyllables"_s).AsString(), row.split);
    }
    table.Close();
    session.SetActive(false);
}

} // namespace

/*
 * Builds the dialog where the teacher writes the remark shown for each spelling rule and each
 * general mistake kind, and reads and writes those remarks in table REMARKS of the product
 * database. RemarkTexts gives the fixed list of remarks with their page and label, and BuildForm
 * turns it into one tab per page and one edit per remark, kept in m_edits by remark key. On the
 * first show, ShowRemarks reads the table into m_read and into the edits. OK hands the edits'
 * texts and m_read to WriteRemarks, which writes only the texts changed here and returns the keys
 * that another user changed in between.
 */
#include "admin/settings/edfeedback.h"

#include "admin/compose/contenttables.h"
#include "admin/widgets/titlecell.h"
#include "foundation/settings/databases.h"
#include "platform/db/table.h"
#include "platform/ui/application.h"
#include "platform/ui/htmllabel.h"
#include "platform/ui/messagebox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using lx::db::TTable;

namespace lx::admin {

namespace {

// Forty-three rules, keys 1000 to 1042; RuleLabels must list exactly this many, as
// buildRemarkTexts asserts.
constexpr int RuleCount = 43;
// Rules share tabs seven at a time, so 43 rules give six full pages and a seventh page holding the
// last rule alone.
constexpr int RulesPerPage = 7;
// The longest remark an edit accepts, in characters.
constexpr int TextLength = 80;
const QString kOtherMistakes = u"Overige fouten"_s;

// The rules' labels, from key 1000 on.
const QStringList &RuleLabels()
{
    static const QStringList labels = {
        u"Woorden die eindigen op een t-klank zoals hon<B>d</B>."_s,
        u"Woorden met een zogenaamde kleefletter zoals ka<B>lf</B> en me<B>lk</B>. Hierbij spreekt de leerling vaak "
        u"een tussen-u uit: kaluf en meluk."_s,
        u"Woorden met een zogenaamde fopletter zoals bee<B>r</B>, koo<B>r</B> en deu<B>r</B>."_s,
        u"Woorden die eindigen op aai, ooi of oei zoals h<B>aai</B>, k<B>ooi</B> en kn<B>oei</B>."_s,
        u"Woorden die eindigen op ng zoals ta<B>ng</B>."_s,
        u"Woorden die eindigen op een w zoals lee<B>uw</B>, nie<B>uw</B> of sch<B>uw</B>."_s,
        u"Woorden met sch zoals <B>sch</B>ip."_s,
        u"Woorden die eindigen op ig zoals bez<B>ig</B>."_s,
        u"Woorden die eindigen op lijk zoals moei<B>lijk</B>."_s,
        u"Woorden die eindigen op isch zoals prakt<B>isch.</B>"_s,
        u"Woorden met open lettergrepen zoals bo<B>m</B>en."_s,
        u"Woorden met gesloten lettergrepen zoals bo<B>mm</B>en."_s,
        u"Woorden die eindigen op teit zoals speciali<B>teit</B>."_s,
        u"Woorden die eindigen op aa, oo en uu zoals vl<B>a</B>, str<B>o</B> en n<B>u</B>."_s,
        u"Woorden die eindigen op aard zoals als grijs<B>aard</B>"_s,
        u"Woorden die eindigen op erd zoals als stout<B>erd</B>."_s,
        u"Woorden die eindigen op heid zoals als dom<B>heid</B>."_s,
        u"Woorden met een ei zoals r<B>ei</B>s."_s,
        u"Woorden met een ij zoals h<B>ij</B>"_s,
        u"Woorden met acht, echt, ucht, icht en ocht zoals na<B>cht</B>, ve<B>cht</B>, ku<B>cht</B>, li<B>cht</B> en "
        u"vo<B>cht</B>."_s,
        u"Samengestelde woorden zoals <B>fietsband.</B>"_s,
        u"Woorden die eindigen op een s en verlengd worden zoals hui<B>z</B>en."_s,
        u"Woorden die eindigen op een f en die verlengd worden zoals dui<B>v</B>en."_s,
        u"Klankzuivere woorden zoals <B>muis.</B>"_s,
        u"Woorden die eindigen op lijk zoals moei<B>lijk</B>."_s,
        u"Woorden met nk zoals ba<B>nk</B>."_s,
        u"Klankzuivere woorden zoals <B>kat.</B>"_s,
        u"Woorden met een i uitgsproken als /ie/ zoals ol<B>i</B>fant."_s,
        u"Woorden met een lage e achteraan het woord zoals hog<B>e</B>, dam<B>e</B>s, bom<B>e</B>n en zakj<B>e</B>.."_s,
        u"Woorden met be, ge of ver vooraan zoals <B>be</B>gin, <B>ge</B>bouw en <B>ver</B>bod."_s,
        u"Woorden die eindigen op ën of eën zoals oli<B>ën</B> en melodi<B>eën</B>."_s,
        u"Woorden waarbij um verandert in het meervoud verandert in a zoals maxim<B>a</B>."_s,
        u"Meervoud op a, o, u en i zoals opa<B>'s</B>, auto<B>'s</B>, paraplu<B>'s</B> en taxi<B>'s</B>."_s,
        u"Verkleinwoorden zoals beer<B>tje</B>."_s,
        u"Verkleinwoorden zoals boom<B>pje</B>."_s,
        u"Woorden met au zoals p<B>au</B>w."_s,
        u"Woorden met ou zoals k<B>ou</B>d."_s,
        u"Woorden met iaal, ieel, ueel en eaal zoals spec<B>iaal</B>, financi<B>eel,</B> event<B>ueel </B> en "
        u"id<B>eaal</B>."_s,
        u"Woorden met ge uitgesproken als /zj/ zoals gara<B>ge</B>."_s,
        u"Woorden met c uitgesproken als /s/ of /k/ zoals <B>c</B>ent en <B>c</B>ola."_s,
        u"Verkleinwoorden zoals op a, o en u zoals op<B>aatje</B>, aut<B>ootje</B> en parapl<B>uutje</B>."_s,
        u"Woorden met /ks/ geschreven als x zoals e<B>x</B>amen."_s,
        u"Woorden eindigend op tie zoals poli<B>tie</B>."_s,
    };
    return labels;
}

// Rules come first and the five mistake kinds after them. BuildForm adds a tab the first time it
// meets a page, so the rule pages come before the page for other mistakes.
QList<TRemarkText> buildRemarkTexts()
{
    QList<TRemarkText> texts;
    const QStringList &rules = RuleLabels();
    Q_ASSERT(rules.size() == RuleCount);
    for (int i = 0; i < rules.size(); ++i)
        texts.append({1000 + i, u"Regels %1"_s.arg(i / RulesPerPage + 1), rules[i]});
    const QStringList kinds = {u"De leerling vergeet een letter:"_s, u"De leerling typt een letter te veel:"_s,
                               u"De leerling draait 2 letters om:"_s, u"De leerling typt een letter verkeerd:"_s,
                               u"De leerling maakt een andere fout:"_s};
    for (int i = 0; i < kinds.size(); ++i)
        texts.append({i + 1, kOtherMistakes, kinds[i]});
    return texts;
}

std::unique_ptr<TTable> openRemarks()
{
    auto remarks = std::make_unique<TTable>(Aliases::Product, u"REMARKS"_s);
    // The index on Remark is set before Open, so that FindKey in WriteRemarks looks a row up by
    // its remark key.
    remarks->SetIndexFieldNames(u"Remark"_s);
    remarks->Open();
    content::CaptionForMessages(*remarks);
    return remarks;
}

} // namespace

const QList<TRemarkText> &RemarkTexts()
{
    // Built once, on the first call, and shared by every caller after that.
    static const QList<TRemarkText> texts = buildRemarkTexts();
    return texts;
}

QMap<int, QString> ReadRemarks()
{
    QMap<int, QString> texts;
    auto remarks = openRemarks();
    // Every row is taken as it stands, including a key the form has no edit for; a remark missing
    // from the table is simply absent from the map.
    for (remarks->First(); !remarks->Eof(); remarks->Next())
        texts.insert(remarks->FieldByName(u"Remark"_s).AsInteger(), remarks->FieldByName(u"RemarkStr"_s).AsString());
    return texts;
}

QList<int> WriteRemarks(const QMap<int, QString> &texts, const QMap<int, QString> &read)
{
    QList<int> changedMeanwhile;
    auto remarks = openRemarks();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        // The text as it was read when shown: the base for telling what she changed and what
        // others changed.
        const QString before = read.value(it.key());
        if (it.value() == before)
            continue; // not changed here: what another user stored meanwhile stays
        // A found row is compared with the text read before. Equal means nobody else has touched
        // it and hers may go in; different means another user stored a text in between.
        if (remarks->FindKey({it.key()})) {
            remarks->Edit();
            if (remarks->FieldByName(u"RemarkStr"_s).AsString() != before) {
                // Cancel leaves the row as the other user stored it. For example, read "A", typed
                // "B" and stored now "C" returns this key and keeps "C".
                remarks->Cancel();
                changedMeanwhile << it.key();
                continue;
            }
        } else {
            // A damaged or old table may lack the row: the teacher's text gets one.
            remarks->Append();
            remarks->FieldByName(u"Remark"_s).SetAsInteger(it.key());
        }
        remarks->FieldByName(u"RemarkStr"_s).SetAsString(it.value());
        remarks->Post();
    }
    // Everything is flushed once at the end, after every changed row has been handled.
    remarks->FlushBuffers();
    return changedMeanwhile;
}

TEdFeedbackForm::TEdFeedbackForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"EdFeedbackForm"_s);
    setWindowTitle(u"Reacties op spellingsfouten"_s);
    BuildForm();
}

void TEdFeedbackForm::BuildForm()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleCell(u"Reacties op spellingsfouten"_s, this));
    auto *intro = new lx::ui::THTMLabel(this);
    intro->setObjectName(u"htmIntro"_s);
    intro->setHtml(u"Het programma herkent elke fout die een leerling kan maken. Hier vult u in hoe het programma op "
                   u"een fout <B>reageert</B>. Het programma kijkt altijd eerst of een fout tegen een "
                   u"<B>spellingsregel</B> ingaat. U hoeft niet bij elke regel een tekst in te vullen: bij een lege "
                   u"regel geeft het programma de standaard uitgebreide feedback."_s);
    layout->addWidget(intro);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    // Tabs drawn light blue with a white caption.
    PageControl1->setStyleSheet(u"QTabBar::tab { background: #8080FF; color: white; height: 25px; "
                                u"padding: 0px 14px 0px 14px; } QTabBar::tab:selected { font-weight: bold; }"_s);
    // Maps page captions to their layouts, so each remark joins the tab of its page. Tabs are
    // added in the order pages first appear, not in this map's order.
    QMap<QString, QVBoxLayout *> pages;
    for (const TRemarkText &text : RemarkTexts()) {
        QVBoxLayout *pageLayout = pages.value(text.page);
        if (!pageLayout) {
            auto *page = new QWidget;
            pageLayout = new QVBoxLayout(page);
            pages.insert(text.page, pageLayout);
            PageControl1->addTab(page, text.page);
        }
        // The layout was made on the page widget, so its parent is the page the new widgets belong
        // to.
        QWidget *page = pageLayout->parentWidget();
        // Rule labels carry bold markup and need the HTML label; the mistake kinds are plain text.
        if (text.remark >= 1000) {
            auto *label = new lx::ui::THTMLabel(page);
            label->setHtml(text.label);
            pageLayout->addWidget(label);
        } else {
            pageLayout->addWidget(new QLabel(text.label, page));
        }
        auto *edit = new QLineEdit(page);
        edit->setObjectName(u"ed%1"_s.arg(text.remark));
        // The remark key also goes on the edit as its Tag and into its object name, for example
        // "ed1008".
        edit->setProperty("Tag", text.remark);
        edit->setMaxLength(TextLength);
        pageLayout->addWidget(edit);
        m_edits.insert(text.remark, edit);
    }
    // A stretch at the end of each page keeps its labels and edits packed at the top.
    for (QVBoxLayout *pageLayout : std::as_const(pages))
        pageLayout->addStretch();
    layout->addWidget(PageControl1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(u"OK"_s, this);
    btOK->setObjectName(u"btOK"_s);
    btClose = new QPushButton(u"&Afsluiten"_s, this);
    btClose->setObjectName(u"btClose"_s);
    buttons->addWidget(btOK);
    buttons->addWidget(btClose);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &TEdFeedbackForm::btOKClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 620);
}

QLineEdit *TEdFeedbackForm::EditOf(int remark) const
{
    return m_edits.value(remark);
}

void TEdFeedbackForm::showEvent(QShowEvent *event)
{
    // Loads only on the first show the program asks for. Later shows, and shows from the window
    // system, keep what she has typed instead of reading the table over it.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        PageControl1->setCurrentIndex(0);
        ShowRemarks();
    }
    QDialog::showEvent(event);
}

void TEdFeedbackForm::ShowRemarks()
{
    lx::ui::runGuarded([this] {
        // m_read is replaced together with the edits, so the next OK compares against exactly what
        // the edits then showed.
        m_read = ReadRemarks();
        for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
            it.value()->setText(m_read.value(it.key()));
        return true;
    });
}

void TEdFeedbackForm::btOKClick()
{
    QList<int> changedMeanwhile;
    const bool saved = lx::ui::runGuarded([&] {
        QMap<int, QString> texts;
        // Every edit's text goes in; WriteRemarks itself skips the texts that equal m_read.
        for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
            texts.insert(it.key(), it.value()->text());
        changedMeanwhile = WriteRemarks(texts, m_read);
        return true;
    });
    // When the guarded write does not succeed, the dialog stays open with her texts as they are.
    if (!saved)
        return;
    if (changedMeanwhile.isEmpty()) {
        accept();
        return;
    }
    // Her other texts are stored; these are shown as another user stored them.
    QStringList unstored;
    // Her refused texts must be collected before ShowRemarks, which overwrites those edits with
    // the stored texts and renews m_read.
    for (const int remark : std::as_const(changedMeanwhile))
        unstored << m_edits.value(remark)->text();
    ShowRemarks();
    lx::ui::error(u"Een andere gebruiker heeft intussen ook deze reacties gewijzigd. Uw wijziging daarvan is niet "
                  u"opgeslagen; u ziet ze zoals ze nu zijn opgeslagen.\n\nVoer opnieuw in wat niet is opgeslagen:\n"_s
                      + unstored.join(u'\n'),
                  this);
}

} // namespace lx::admin

/*
 * Describes the start page as data. StartSections gives the order of the sections and their
 * headings. TaskLinks holds one entry per link: the owning label, the href, a sentence with a %1
 * placeholder, the link text and the action to run on the main form. LabelHtml turns one label's
 * entries into its HTML, and FindTaskLink maps a clicked label and href back to the entry.
 */
#include "admin/start/navigation.h"

#include "admin/compose/brexercisemaps.h"
#include "admin/compose/brwordlistmaps.h"
#include "admin/homework/homediskbyteacher.h"
#include "admin/homework/huiswerkverslag.h"
#include "admin/pupils/brpupils.h"
#include "admin/results/brplists.h"
#include "admin/results/brtypelists.h"
#include "admin/results/hhist.h"
#include "admin/settings/setupform.h"
#include "admin/sheets/sheetbyteacher.h"
#include "admin/sheets/sheetbyteacheronlevel.h"
#include "admin/start/mainformlxnet.h"
#include "foundation/reports/makerep.h"

using namespace Qt::StringLiterals;

namespace lx::admin {

// The list is built once, on the first call, and returned by reference. The third field marks the
// sections whose whole label is clickable.
const QList<TStartSection> &StartSections()
{
    static const QList<TStartSection> sections = {
        {u"Niveau leerling instellen"_s, u"HTMLabel1"_s, true},
        {u"Leerling laten werken"_s, u"HTMLabel3"_s, true},
        {u"Resultaten bekijken"_s, u"htmResults"_s, false},
        {u"Werkbladen afdrukken"_s, u"htmSheet"_s, false},
        {u"Huiswerk usb-stick maken"_s, u"htmDisk"_s, false},
        {u"Instellingen aanpassen"_s, u"HTMLabel4"_s, false},
        {u"Centrale Leerlingendatabase"_s, u"HTMLabel5"_s, false},
        {u"Centrale Zorgoverzicht"_s, u"HTMLabel8"_s, false},
        {u"Zelf oefeningen samenstellen"_s, u"htmExercises"_s, false},
        {u"Help"_s, u"HTMLabel2"_s, false},
    };
    return sections;
}

// Entries with the same label form one paragraph, in list order; for example, both htmSheet
// entries become one two-sentence paragraph. Each whole-label section, HTMLabel1 and HTMLabel3,
// has exactly one entry, so a click anywhere runs that entry's action.
const QList<TTaskLink> &TaskLinks()
{
    using F = TMainFormLXNET;
    static const QList<TTaskLink> links = {
        {u"HTMLabel1"_s, u"LeerlingInstellen"_s, u"Kies de oefeningenmap van een leerling en stel zijn %1 in."_s,
         u"niveau"_s, [](F &f) { f.ShowTask<TBrPupilsForm>(); }},
        {u"HTMLabel3"_s, u"AanHetWerk"_s, u"Sluit dit programma en zet de leerlingen %1 met hun oefeningen."_s,
         u"aan het werk"_s, [](F &f) { f.Oefenen1Click(); }},
        {u"htmResults"_s, u"StaafDiagram"_s, u"Bekijk in een %1 hoe ver de leerlingen van een groep zijn."_s,
         u"staafdiagram"_s, [](F &f) { f.ShowTask<ThHistogramForm>(); }},
        {u"htmResults"_s, u"TekstRapport"_s, u"Lees het %1 van een groep."_s, u"tekstrapport"_s,
         [](F &f) { f.ShowTask<TMakeReportForm>(); }},
        {u"htmResults"_s, u"MoeilijkeWoorden"_s, u"Bekijk de %1 van een leerling."_s, u"moeilijke woorden"_s,
         [](F &f) { f.ShowTask<TBrPersonalListForm>(); }},
        {u"htmResults"_s, u"TypLijsten"_s, u"Bekijk de %1 van het dictee."_s, u"typlijsten"_s,
         [](F &f) { f.ShowTask<TBrTypeListsForm>(); }},
        {u"htmSheet"_s, u"WerkbladBijNiveauLeerling"_s, u"Druk een werkblad af op het %1"_s,
         u"niveau van een leerling"_s, [](F &f) { f.ShowTask<TSheetByTeacherForm>(); }},
        {u"htmSheet"_s, u"WerkbladBijNiveauNaarkeuze"_s, u"of op een %1."_s, u"niveau van uw keuze"_s,
         [](F &f) { f.ShowTask<TSheetByTeacherOnLevelForm>(); }},
        {u"htmDisk"_s, u"MaakEenHuiswerkDiskette"_s, u"Zet het huiswerk van een leerling op een %1."_s,
         u"huiswerk usb-stick"_s, [](F &f) { f.ShowTask<THomeDiskByTeacherForm>(); }},
        {u"htmDisk"_s, u"BekijkResultatenHuiswerkDisk"_s, u"Heeft de leerling thuis geoefend, %1 dan."_s,
         u"bekijk de resultaten"_s, [](F &f) { ViewHomeworkStickResults(&f); }},
        {u"HTMLabel4"_s, u"Instellingen"_s,
         u"Pas de %1 van Lexvane aan: e-mail, letters, lettergrepen, spellingsregels en stations."_s,
         u"instellingen"_s, [](F &f) { f.ShowTask<TSetUpForm>(); }},
        {u"htmExercises"_s, u"OefeningenSamenstellen"_s, u"Stel zelf %1 samen in oefeningenmappen"_s,
         u"oefeningen"_s, [](F &f) { f.ShowTask<TBrExerciseMapsForm>(); }},
        {u"htmExercises"_s, u"Woordenlijsten"_s, u"met uw eigen %1."_s, u"woordenlijsten"_s,
         [](F &f) { f.ShowTask<TBrWordListMapsForm>(); }},
        {u"HTMLabel5"_s, u"CDZANDOR"_s, u"Beheer de %1 in de centrale leerlingendatabase."_s,
         u"groepen en leerlingen"_s, [](F &f) { f.StartManager(); }},
        {u"HTMLabel8"_s, u"resultaten"_s, u"Bekijk de %1 van alle programma's in het zorgoverzicht."_s,
         u"resultaten"_s, [](F &f) { f.StartCareOverview(); }},
        {u"HTMLabel2"_s, u"InhoudsOpgave"_s, u"Lees de %1 van de hulp,"_s, u"inhoudsopgave"_s,
         [](F &f) { f.StartHelp(); }},
        {u"HTMLabel2"_s, u"Handleiding"_s, u"de %1"_s, u"handleiding"_s, [](F &f) { f.OpenManual(); }},
        {u"HTMLabel2"_s, u"Gebruikersplein"_s, u"of kijk op het %1."_s, u"gebruikersplein"_s,
         [](F &f) { f.OpenWebPage(u"/producten/qvr/markt/plein.html"_s); }},
        {u"HTMLabel2"_s, u"Optimaliseer"_s, u"%1 de database wanneer Lexvane traag wordt."_s, u"Optimaliseer"_s,
         [](F &f) { f.StartAssistant(); }},
    };
    return links;
}

// The label must match exactly, while the href is compared without regard to case. The returned
// pointer points into the static list and stays valid; nullptr means no entry matched.
const TTaskLink *FindTaskLink(const QString &label, const QString &href)
{
    for (const TTaskLink &link : TaskLinks()) {
        if (link.label == label && link.href.compare(href, Qt::CaseInsensitive) == 0)
            return &link;
    }
    return nullptr;
}

// Only the link text is HTML-escaped before it goes into the anchor, which is then put in place of
// the sentence's %1. For example, HTMLabel2 yields four sentences joined by single spaces. A label
// with no entries gives an empty string, and BuildPage then skips that section.
QString LabelHtml(const QString &label)
{
    QStringList sentences;
    for (const TTaskLink &link : TaskLinks()) {
        if (link.label == label)
            sentences << link.sentence.arg(u"<a href=\"%1\">%2</a>"_s.arg(link.href, link.linkText.toHtmlEscaped()));
    }
    return sentences.join(u' ');
}

} // namespace lx::admin

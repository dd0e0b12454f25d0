/*
 * Appends up to four rows to the central log.dat. Each row holds an index into pupilNos, an app
 * name, a time and an action. A row whose index is beyond the list is skipped: with one pupil only
 * the three index-0 rows are written, and with none nothing is.
 */
#include "tools/lxinstall/demolog.h"

#include "foundation/settings/databases.h"
#include "platform/db/table.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace lx::install {

void AddDemoLogRows(lx::db::TSession &session, const QList<int> &pupilNos)
{
    struct Row
    {
        int pupil; // index in pupilNos
        const char16_t *app;
        QTime time;
        const char16_t *action;
    };
    // The Tormina row belongs to a sibling product; the other three belong to Lexvane.
    const Row rows[] = {{0, u"Lexvane", QTime(9, 5), u"bekijkt de vooruitgang"},
                        {0, u"Lexvane", QTime(9, 12), u"huiswerk usb-stick gemaakt op e:"},
                        {0, u"Tormina", QTime(10, 30), u"rekenblad afgedrukt"},
                        {1, u"Lexvane", QTime(11, 0), u"bekijkt de vooruitgang"}};
    lx::db::TTable log(Aliases::Central, u"log.dat"_s);
    log.SetSession(session);
    log.Open();
    for (const Row &row : rows) {
        if (row.pupil >= pupilNos.size())
            continue;
        log.Append();
        log.FieldByName(u"AppName"_s).SetAsString(QString::fromUtf16(row.app));
        // Only a time of day is set on Datum.
        log.FieldByName(u"Datum"_s).SetAsTime(row.time);
        log.FieldByName(u"Action"_s).SetAsString(QString::fromUtf16(row.action));
        // The index is turned into the real pupil number only here.
        log.FieldByName(u"PupilNo"_s).SetAsInteger(pupilNos.at(row.pupil));
        log.Post();
    }
}

} // namespace lx::install

/*
 * Makes the pupil's homework stick from the current pupil and settings records. MakeHomeworkStick
 * refuses, in this order, while a write is running or a table is empty, when the program is
 * finished, and on a stick-level refusal, all before a drive is asked for. Only then is the drive
 * chosen and kept in CFG.LastDrive, the content built and the writer run. A successful write is
 * logged with StickMadeAction, which fits the drive's name into the log's action field.
 */
#include "pupil/launcher/homeworkstick.h"

#include "foundation/homework/insertdisk.h"
#include "foundation/homework/writinghuiswerkdisk.h"
#include "foundation/settings/counters.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

using namespace Qt::StringLiterals;

namespace lx::pupil {

namespace {

// The action field of the activity log holds 40 characters.
constexpr int kActionSize = 40;

// Turns a drive into a short name: "e" gives "e:", "E:" stays, a named volume root gives its
// label, and any other path its last part, or the whole path when that part is empty, as for "/".
QString stationName(const QString &drive)
{
    if (drive.size() == 1)
        return drive + u':';
    if (drive.size() == 2 && drive.endsWith(u':'))
        return drive;
    const QString path = QDir::cleanPath(drive);
    const QStorageInfo volume(path);
    if (volume.isValid() && QDir::cleanPath(volume.rootPath()) == path && !volume.name().isEmpty())
        return volume.name();
    const QString own = QFileInfo(path).fileName();
    return own.isEmpty() ? path : own;
}

} // namespace

// The fixed text is 30 characters, leaving room for 10: a 10-character name fits, while a
// 12-character one is cut to 9 plus an ellipsis, so the action is exactly 40.
QString StickMadeAction(const QString &drive)
{
    const QString action = u"huiswerk usb-stick gemaakt op "_s;
    const QString name = stationName(drive);
    const qsizetype room = kActionSize - action.size();
    return action + (name.size() <= room ? name : name.left(room - 1) + u'\u2026');
}

void MakeHomeworkStick(QWidget *owner, lx::db::TTable &pupils, lx::db::TTable &settings)
{
    // Returns silently, without a message, while another stick is being written or when either
    // record is missing.
    if (StickWriter::Writing() || pupils.IsEmpty() || settings.IsEmpty())
        return;
    const QString firstName = pupils.FieldByName(u"FirstName"_s).AsString();
    // A nonzero Tag is taken as the pupil having finished the program.
    if (settings.FieldByName(u"Tag"_s).AsInteger() != 0) {
        lx::ui::information(firstName + u" is klaar met dit programma, ik kan dus geen huiswerk usb-stick maken."_s,
                            owner);
        return;
    }
    // Refused before the drive is chosen: the stick keeps what it holds.
    const StickWriter::TStickLevel stickLevel = StickWriter::StickLevel(settings);
    switch (stickLevel.Refusal) {
    case StickWriter::TStickRefusal::NoLevelLeft:
        lx::ui::information(u"De oefening van "_s + firstName
                                + u" is nog niet klaar, ik kan dus geen huiswerk usb-stick maken. Waarschuw de "
                                  u"meester of juf."_s,
                            owner);
        return;
    case StickWriter::TStickRefusal::SortingLevel:
        lx::ui::information(StickWriter::SortingLevelMessage(), owner);
        return;
    case StickWriter::TStickRefusal::None:
        break;
    }
    const int level = stickLevel.ExerciseNo;
    // "a" is offered when no drive has been remembered yet.
    QString drive = CFG.LastDrive.isEmpty() ? u"a"_s : CFG.LastDrive;
    if (!Misc::ChooseDrive(drive, false, u"Ik zet je huiswerk op:"_s, owner))
        return;
    // Remembered as soon as it is chosen, so it is offered next time even if the write then fails.
    CFG.LastDrive = drive;
    const int pupilNo = pupils.FieldByName(u"PupilNo"_s).AsInteger();
    const StickWriter::TStickContent content = StickWriter::ContentFromSettings(
        pupils.FieldByName(u"FullName"_s).AsString(), pupils.FieldByName(u"PupilMapNo"_s).AsInteger(), pupilNo,
        settings, level, true);
    // Only a stick that was really written is logged as made.
    if (StickWriter::RunWriter(owner, drive, content, {70, 80}, true))
        Misc::WriteActivityLog(pupilNo, StickMadeAction(drive));
}

} // namespace lx::pupil

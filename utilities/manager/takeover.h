#pragma once

#include "platform/db/database.h"

#include <QString>

#include <functional>

// The take-over of the groups and pupils of an old version (1.2.x) of the sibling product
// Tormina, whose pupils' levels are carried into the settings of Tormina's current version.
namespace Zandor {

// The old version's folder from the folder chosen: its parent when it is named "data".
QString OldVersionFolder(const QString &chosen);
// Whether Old/data holds both "pupils.dat" and "pmaps.dat".
bool OldVersionFound(const QString &oldFolder);

struct TSplitName
{
    QString FirstName;
    QString InBetween;
    QString LastName;
};
// "Jan" → Jan; "Jan Smit" → Jan, Smit; "Jan van der Berg" → Jan, van der, Berg.
TSplitName SplitPupilName(const QString &name);

struct TTakeOverResult
{
    int Groups = 0;
    int Pupils = 0;
    bool LevelsCarried = false; // Tormina's current settings table was there
};

// Appends every old group (keeping its PupilMapNo, with a new OrderNo) and every old pupil (with
// a new PupilNo) to the register of the session, in one transaction; when `torminaData` holds
// "psettings.dat", each pupil also gets a settings row there at the page of his old exercise.
// Afterwards the register's counter lies past every group key taken over. `progress` gets
// (done, total) for the groups and then for the pupils.
TTakeOverResult TakeOverOldVersion(lx::db::TSession &session, const QString &oldFolder, const QString &torminaData,
                                   const std::function<void(int, int)> &progress = {});

} // namespace Zandor

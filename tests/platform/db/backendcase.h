#pragma once

// The fixture of the cases that run on both back ends: a fresh place for each case (a folder, or
// a new database on the server) with the session's "Test" database pointed at it.

#include "tests/platform/db/testbackend.h"

#include <gtest/gtest.h>

#include <string>

namespace lxtest {

struct BackendCase
{
    const char *name;
    bool remote;
};

inline const auto BackEndCases = ::testing::Values(BackendCase{"SQLite", false}, BackendCase{"PostgreSQL", true});

inline std::string backendCaseName(const ::testing::TestParamInfo<BackendCase> &info)
{
    return info.param.name;
}

// A fresh place for one case: a new database on the run's server, or the folder `dir`. The
// caller returns when this skipped (no server for a remote case) or failed.
inline void PreparePlace(bool remote, const QTemporaryDir &dir, Place &place)
{
    if (remote) {
        if (!serverAvailable())
            GTEST_SKIP() << "LX_PG_HOST is not set: no PostgreSQL server for the remote cases";
        place = {true, uniqueDatabaseName()};
        CreateRemoteDatabase(serverAccount(), place.location);
    } else {
        ASSERT_TRUE(dir.isValid());
        place = {false, dir.path()};
    }
}

// A derived SetUp calls this first and returns when it skipped or failed.
class OnBothBackEnds : public ::testing::TestWithParam<BackendCase>
{
protected:
    void SetUp() override
    {
        PreparePlace(GetParam().remote, dir, place);
        if (!setUpStopped())
            place.configure(session, u"Test"_s);
    }

    bool setUpStopped() const { return IsSkipped() || HasFatalFailure(); }

    QTemporaryDir dir;
    TSession session{u"test"_s};
    Place place;
};

// Two users of one open table: a row one of them edits is locked for the other, and free again
// once the edit ends; the same the other way round.
inline void ExpectRowLocksKeepTwoUsersApart(TTable &mine, TTable &theirs)
{
    mine.Edit();
    EXPECT_TRUE(theirs.IsRecordLocked());
    try {
        theirs.Edit();
        ADD_FAILURE() << "a row held by the other session was edited";
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ErrorCode(), ErrorCodes::RecordLocked);
    }
    mine.Cancel();
    EXPECT_FALSE(theirs.IsRecordLocked());
    theirs.Edit();
    EXPECT_TRUE(mine.IsRecordLocked());
    theirs.Cancel();
}

} // namespace lxtest

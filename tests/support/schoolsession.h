#pragma once

#include "foundation/helpers/xdos.h"
#include "foundation/language/fonemparser.h"
#include "foundation/settings/databases.h"
#include "foundation/settings/settings.h"
#include "platform/db/table.h"
#include "platform/desktop/registry.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace lx::test {

// A test on an installed school as one of its programs sees it: its own registry folder, the
// product folder as main folder, the speech strings, fresh settings and the databases opened in
// m_check. Installed gives the suite's school: a static ProductDir() and the suite's set-up.
template <class Installed>
class SchoolSession : public Installed
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_registry.isValid());
        // The launcher and the modules each read the registry section: both go to the temp folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_registry.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_registry.path());
        lx::desktop::setRegistryFolder(m_registry.path());
        XDos::SetMainDir(Installed::ProductDir());
        Fonems::ReadFonemStrings(Installed::ProductDir());
        CFG = TCFG{};
        SetUpDatabases(Installed::ProductDir(), m_check, Aliases::Central);
    }
    void TearDown() override
    {
        m_check.SetActive(false);
        lx::db::TSession::Default().SetActive(false);
    }

    std::unique_ptr<lx::db::TTable> table(const QString &alias, const QString &name)
    {
        auto t = std::make_unique<lx::db::TTable>(alias, name);
        t->SetSession(m_check);
        t->Open();
        return t;
    }
    int pupilNo(const QString &firstName)
    {
        auto pupils = table(Aliases::Central, QStringLiteral("pupils"));
        EXPECT_TRUE(pupils->Locate(QStringLiteral("FirstName"), firstName));
        return pupils->FieldByName(QStringLiteral("PupilNo")).AsInteger();
    }
    int groupOf(int pupil)
    {
        auto pupils = table(Aliases::Central, QStringLiteral("pupils"));
        pupils->Locate(QStringLiteral("PupilNo"), pupil);
        return pupils->FieldByName(QStringLiteral("PupilMapNo")).AsInteger();
    }

    QTemporaryDir m_registry;
    lx::db::TSession m_check{QStringLiteral("e2echeck")};
};

} // namespace lx::test

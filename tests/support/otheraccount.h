#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace lx::test {

// The accounts of a school that shares its folders among one group, as the permission tests use
// them: a teacher's and a pupil's account of the group, and an account of another group.
constexpr gid_t SchoolGroup = 4270;
constexpr uid_t TeacherAccount = 4271;
constexpr uid_t PupilAccount = 4272;
constexpr uid_t OutsiderAccount = 4273;

// Runs the rest of a scope as another account (tests run as root): its effective user, its own
// group with the school's group beside it (none beside for the outsider), umask 022. All is given
// back at the end of the scope. Active() is false when the system did not allow the change.
class AsAccount
{
public:
    explicit AsAccount(uid_t account)
    {
        m_groups.resize(std::size_t(::getgroups(0, nullptr)));
        if (!m_groups.empty())
            m_groups.resize(std::size_t(::getgroups(int(m_groups.size()), m_groups.data())));
        m_gid = ::getegid();
        m_mask = ::umask(022);
        const gid_t extra = account == OutsiderAccount ? gid_t(account) : SchoolGroup;
        m_active = ::setgroups(1, &extra) == 0 && ::setegid(gid_t(account)) == 0 && ::seteuid(account) == 0;
    }
    ~AsAccount()
    {
        (void)::seteuid(0);
        (void)::setegid(m_gid);
        (void)::setgroups(m_groups.size(), m_groups.data());
        ::umask(m_mask);
    }
    AsAccount(const AsAccount &) = delete;
    AsAccount &operator=(const AsAccount &) = delete;

    bool Active() const { return m_active; }

private:
    std::vector<gid_t> m_groups;
    gid_t m_gid = 0;
    mode_t m_mask = 0;
    bool m_active = false;
};

// Makes a probe process another account for the rest of its life: "uid:gid:extra group", as the
// tests pass it on the command line. False when the text is not that or the system refused.
inline bool BecomeUser(const QString &account)
{
    const QStringList ids = account.split(u':');
    if (ids.size() != 3)
        return false;
    const gid_t groups[] = {gid_t(ids.at(2).toUInt())};
    ::umask(022);
    return ::setgroups(1, groups) == 0 && ::setgid(gid_t(ids.at(1).toUInt())) == 0
           && ::setuid(uid_t(ids.at(0).toUInt())) == 0;
}

// Gives a path to an owner and a group with a mode, as an administrator would.
inline bool SetOwnerAndMode(const QString &path, uid_t owner, gid_t group, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::lchown(name.constData(), owner, group) == 0 && ::chmod(name.constData(), mode) == 0;
}

inline mode_t ModeOf(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

} // namespace lx::test

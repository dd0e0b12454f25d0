#include "foundation/homework/stickbatch.h"

#include "foundation/homework/pupildat.h"
#include "foundation/homework/stickentries.h"
#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString WriteText = u"Ik kan \"%1\" niet op de usb-stick schrijven (%2)."_s;
const QString CopyText = u"Ik kan \"%1\" niet naar de usb-stick kopiëren (%2)."_s;
const QString RemoveText = u"Ik kan \"%1\" niet van de usb-stick verwijderen (%2)."_s;

bool refusedByRights(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

} // namespace

struct TStickBatch::TStaged
{
    QString Name;
    QString Text; // what could not be done to it, with %1 the file and %2 the cause
    TWhen When;
    lx::ReplacingFile File;

    TStaged(const QString &name, const QString &text, TWhen when, const QString &path)
        : Name(name)
        , Text(text)
        , When(when)
        , File(path, lx::FileRights::OwnerAndGroup)
    {
    }
};

TStickBatch::TStickBatch(const QString &stickFolder, TStepDone stepDone, TLeftOnStick left)
    : m_folder(stickFolder)
    , m_stepDone(std::move(stepDone))
    , m_left(std::move(left))
{
}

// Whatever was not committed is removed again, and a file written in place keeps its old content.
TStickBatch::~TStickBatch() = default;

void TStickBatch::refuse(const QString &name, const QString &text, int error, const QString &reason) const
{
    QString left = u"Er is niets op de usb-stick veranderd."_s;
    if (Changed())
        left = m_left ? m_left(*this) : u"De huiswerk usb-stick is maar voor een deel gemaakt."_s;
    // A stick pulled out is neither full nor forbidden.
    if (!QFileInfo(m_folder).isDir())
        throw PupilDat::EStickFileError(u"De usb-stick is eruit gehaald voordat alles erop stond. "_s + left
                                        + u" Stop hem er weer in en maak de huiswerk usb-stick opnieuw."_s);
    const QString outcome = u" "_s + left + (Changed() ? u" Maak de huiswerk usb-stick opnieuw."_s : QString());
    if (refusedByRights(error) && StickEntries::WriteRefused(m_folder))
        throw PupilDat::EStickFileError(
            u"Ik mag niet schrijven in de map \"%1\" op de usb-stick: deze gebruiker heeft daar geen schrijfrechten, "
            u"of de usb-stick is beveiligd tegen schrijven."_s.arg(QDir::toNativeSeparators(m_folder))
            + outcome);
    throw PupilDat::EStickFileError(
        text.arg(QDir::toNativeSeparators(QDir(m_folder).filePath(name)), reason) + outcome);
}

void TStickBatch::stage(const QString &name, const QString &text, TWhen when,
                        const std::function<bool(lx::ReplacingFile &)> &fill)
{
    const QFileInfo folder(m_folder);
    if (!folder.exists() && !folder.isSymLink())
        refuse(name, text, ENOENT, {});
    // A link by that name is replaced by the new file, never written through; a folder or a device
    // is refused.
    StickEntries::CheckReplaceable(m_folder, name);
    auto staged = std::make_unique<TStaged>(name, text, when, QDir(m_folder).filePath(name));
    if (!staged->File.open() || !fill(staged->File))
        refuse(name, text, staged->File.systemError(), staged->File.reason());
    m_files.push_back(std::move(staged));
    if (m_stepDone)
        m_stepDone(name);
}

void TStickBatch::Write(const QString &name, const QByteArray &bytes)
{
    stage(name, WriteText, TWhen::InOrder, [&bytes](lx::ReplacingFile &file) { return file.write(bytes); });
}

void TStickBatch::WriteLast(const QString &name, const QByteArray &bytes)
{
    stage(name, WriteText, TWhen::Last, [&bytes](lx::ReplacingFile &file) { return file.write(bytes); });
}

void TStickBatch::Copy(const QString &source, const QString &name)
{
    stage(name, CopyText, TWhen::InOrder, [&source](lx::ReplacingFile &file) {
        QFile in(source);
        const auto unreadable = [&in] {
            return PupilDat::EStickFileError(u"Ik kan \"%1\" niet lezen (%2). Er is niets op de usb-stick veranderd."_s
                                                 .arg(QDir::toNativeSeparators(in.fileName()), in.errorString()));
        };
        if (!in.open(QIODevice::ReadOnly))
            throw unreadable();
        char buffer[65536];
        qint64 read = 0;
        while ((read = in.read(buffer, sizeof buffer)) > 0) {
            if (!file.write(buffer, read))
                return false;
        }
        if (read < 0)
            throw unreadable();
        const QFileInfo info(source);
        file.setExecutable(info.isExecutable());
        file.setModified(info.lastModified());
        return true;
    });
}

void TStickBatch::Remove(const QString &name)
{
    remove(name, TWhen::AfterLast);
}

void TStickBatch::RemoveBeforeLast(const QString &name)
{
    remove(name, TWhen::BeforeLast);
}

void TStickBatch::remove(const QString &name, TWhen when)
{
    QStringList &removals = when == TWhen::BeforeLast ? m_removalsBeforeLast : m_removals;
    const bool written = std::any_of(m_files.begin(), m_files.end(),
                                     [&name](const auto &staged) { return staged->Name == name; });
    if (written) {
        removals << name;
        return;
    }
    if (StickEntries::Entry(m_folder, name) == StickEntries::TEntry::Missing)
        return;
    if (lx::mayReplace(QDir(m_folder).filePath(name))) {
        StickEntries::CheckReplaceable(m_folder, name);
        removals << name;
        return;
    }
    // Another account's file that this one may not remove: empty is as good as gone.
    stage(name, RemoveText, when, [](lx::ReplacingFile &) { return true; });
}

void TStickBatch::done(const QString &name)
{
    m_done << name;
    if (m_stepDone)
        m_stepDone(name);
}

void TStickBatch::put(TStaged &staged)
{
    if (!staged.File.commit())
        refuse(staged.Name, staged.Text, staged.File.systemError(), staged.File.reason());
    done(staged.Name);
}

void TStickBatch::unlink(const QString &name)
{
    // A name that is gone is no failure, but a folder that is gone is a stick pulled out.
    if (::unlink(QFile::encodeName(QDir(m_folder).filePath(name)).constData()) != 0
        && (errno != ENOENT || !QFileInfo(m_folder).isDir())) {
        const int error = errno;
        refuse(name, RemoveText, error, lx::systemReason(error));
    }
    done(name);
}

void TStickBatch::Commit()
{
    for (const auto &staged : m_files) {
        if (!staged->File.reserve())
            refuse(staged->Name, staged->Text, staged->File.systemError(), staged->File.reason());
    }
    const auto putAll = [this](TWhen when) {
        for (const auto &staged : m_files) {
            if (staged->When == when)
                put(*staged);
        }
    };
    putAll(TWhen::InOrder);
    // Gone before the new stick is: a stick pulled out in between is the old one without them, never
    // the new one with them. On the disk first, as the last file's new name will be.
    if (!m_removalsBeforeLast.isEmpty()) {
        for (const QString &name : std::as_const(m_removalsBeforeLast))
            unlink(name);
        const int folder = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }
    putAll(TWhen::BeforeLast);
    putAll(TWhen::Last);
    m_lastInPlace = true;
    // What the old stick held goes only now: a stick pulled out before keeps it.
    for (const QString &name : std::as_const(m_removals))
        unlink(name);
    putAll(TWhen::AfterLast);
    m_files.clear();
    m_removals.clear();
    m_removalsBeforeLast.clear();
}

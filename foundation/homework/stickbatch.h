#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace lx {
class ReplacingFile;
}

// The files one writing of a homework stick changes, made sure of before any of them changes:
// each new file is written whole beside its name (or, where the folder keeps another account's
// file from being replaced, its room is reserved to write it in place), and only then are the new
// ones put in their places, the last file (the one that makes the stick the new one) after all
// others, and the old ones removed after that; what must not outlive the old stick goes just
// before the last file. A stick that is full, or a file this account may
// not change, leaves the stick as it was; the message names the file and the cause, and says
// what is left on the stick. Throws PupilDat::EStickFileError.
class TStickBatch
{
public:
    // Told after each file written beside its name and after each change on the stick.
    using TStepDone = std::function<void(const QString &name)>;
    // What is left on the stick when the writing stops after it changed, in the user's words.
    using TLeftOnStick = std::function<QString(const TStickBatch &)>;

    TStickBatch(const QString &stickFolder, TStepDone stepDone = {}, TLeftOnStick left = {});
    ~TStickBatch();
    TStickBatch(const TStickBatch &) = delete;
    TStickBatch &operator=(const TStickBatch &) = delete;

    void Write(const QString &name, const QByteArray &bytes);
    // Put in place after every other file: until then the stick is read as it was.
    void WriteLast(const QString &name, const QByteArray &bytes);
    // The source's content, with its date and, for a program, the right to run it.
    void Copy(const QString &source, const QString &name);
    // Gone once the last file is in place; emptied in place where the folder keeps another account's
    // file there. A name written in this batch goes as well.
    void Remove(const QString &name);
    // Gone, or emptied, on the disk before the last file is put in place: a file that belongs to the
    // old stick only (its results log), which the new one must never be read with.
    void RemoveBeforeLast(const QString &name);
    // Reserves the room every file written in place grows by, then changes the stick: the files in
    // the order they were given, the removals before the last file, the last one, then the others.
    void Commit();

    // For the message of a writing that stopped: whether anything on the stick changed, whether
    // the last file is in place, and whether a name was put in place or removed.
    bool Changed() const { return !m_done.isEmpty(); }
    bool LastInPlace() const { return m_lastInPlace; }
    bool Done(const QString &name) const { return m_done.contains(name); }

private:
    struct TStaged;
    enum class TWhen { InOrder, BeforeLast, Last, AfterLast };
    void stage(const QString &name, const QString &verb, TWhen when,
               const std::function<bool(lx::ReplacingFile &)> &fill);
    void remove(const QString &name, TWhen when);
    void unlink(const QString &name);
    void put(TStaged &staged);
    void done(const QString &name);
    [[noreturn]] void refuse(const QString &name, const QString &verb, int error, const QString &reason) const;

    QString m_folder;
    TStepDone m_stepDone;
    TLeftOnStick m_left;
    std::vector<std::unique_ptr<TStaged>> m_files;
    QStringList m_removals;
    QStringList m_removalsBeforeLast;
    QStringList m_done;
    bool m_lastInPlace = false;
};

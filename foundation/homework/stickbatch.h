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
// file from being replaced, its room is reserved to write it in place), and only then are the old
// ones removed and the new ones put in their places. A stick that is full, or a file this account
// may not change, leaves the stick as it was; the message names the file and the cause.
// Throws PupilDat::EStickFileError.
class TStickBatch
{
public:
    explicit TStickBatch(const QString &stickFolder);
    ~TStickBatch();
    TStickBatch(const TStickBatch &) = delete;
    TStickBatch &operator=(const TStickBatch &) = delete;

    void Write(const QString &name, const QByteArray &bytes);
    // The source's content, with its date and, for a program, the right to run it.
    void Copy(const QString &source, const QString &name);
    // Gone at Commit; emptied in place where the folder keeps another account's file there.
    void Remove(const QString &name);
    // Reserves the room every file written in place grows by, then changes the stick: the
    // removals first, then the files in the order they were given.
    void Commit();

private:
    struct TStaged;
    void stage(const QString &name, const QString &verb, const std::function<bool(lx::ReplacingFile &)> &fill);
    [[noreturn]] void refuse(const QString &name, const QString &verb, int error, const QString &reason,
                             bool changed) const;

    QString m_folder;
    std::vector<std::unique_ptr<TStaged>> m_files;
    QStringList m_removals;
};

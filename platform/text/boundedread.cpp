#include "platform/text/boundedread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lx {
namespace {

bool refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return u"%1 MB"_s.arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return u"%1 kB"_s.arg(bytes / 1024);
    return u"%1 bytes"_s.arg(bytes);
}

} // namespace

bool readFileBounded(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (!info.exists())
        return refuse(error, u"Ik kan het bestand \"%1\" niet vinden."_s.arg(shown));
    // Checked before opening: opening a pipe would wait for a writer that never comes.
    if (!info.isFile())
        return refuse(error, u"\"%1\" is geen gewoon bestand. Ik lees het niet."_s.arg(shown));
    const auto tooLarge = [&] {
        return refuse(error, u"Het bestand \"%1\" is te groot (meer dan %2). Ik lees het niet."_s.arg(
                                 shown, sizeText(maxBytes)));
    };
    if (info.size() > maxBytes)
        return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(error, u"Ik kan het bestand \"%1\" niet lezen (%2)."_s.arg(shown, file.errorString()));
    // Read in pieces up to one byte more than allowed: that byte tells a file that grew, or
    // lied about its size, from one that fits.
    QByteArray read;
    read.reserve(info.size());
    char buffer[65536];
    while (true) {
        const qint64 want = std::min<qint64>(sizeof buffer, maxBytes + 1 - read.size());
        const qint64 got = file.read(buffer, want);
        if (got < 0)
            return refuse(error, u"Ik kan het bestand \"%1\" niet lezen (%2)."_s.arg(shown, file.errorString()));
        if (got == 0)
            break;
        read.append(buffer, got);
        if (read.size() > maxBytes)
            return tooLarge();
    }
    bytes = std::move(read);
    return true;
}

} // namespace lx

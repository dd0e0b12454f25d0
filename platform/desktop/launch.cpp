/*
 * Starts programs and opens documents for the user; a failure gets a Dutch message box and false.
 * A program name is resolved first, so a ".exe" name works off Windows when the bare file exists.
 * It must then be an executable file before it is started detached. Web and mail addresses go to
 * the desktop as given, and files as absolute file URLs.
 */
#include "platform/desktop/launch.h"

#include "platform/ui/messagebox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace lx::desktop {

namespace {

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Only http, https and mailto count as addresses; any other text is treated as a path.
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s);
}

} // namespace

QString resolveProgram(const QString &path)
{
#ifndef Q_OS_WIN
    // For example, a missing "/opt/lx/tool.exe" with an existing "/opt/lx/tool" returns the
    // latter; the last four characters are dropped.
    if (!QFileInfo::exists(path) && path.endsWith(u".exe"_s, Qt::CaseInsensitive)) {
        const QString bare = path.left(path.size() - 4);
        if (QFileInfo::exists(bare))
            return bare;
    }
#endif
    return path;
}

bool startProgram(const QString &program, const QStringList &arguments, const QString &workingFolder)
{
    const QString resolved = resolveProgram(program);
    const QFileInfo info(resolved);
    if (!info.exists()) {
        // The message names the program as given, not the resolved name.
        ui::error(u"Het programma \"%1\" is niet gevonden."_s.arg(QDir::toNativeSeparators(program)));
        return false;
    }
    if (!info.isFile() || !info.isExecutable()
        || !QProcess::startDetached(info.absoluteFilePath(), arguments,
                                    workingFolder.isEmpty() ? info.absolutePath() : workingFolder)) {
        ui::error(u"Het programma \"%1\" kan niet worden gestart."_s.arg(QDir::toNativeSeparators(program)));
        return false;
    }
    return true;
}

QString libraryLoadFault(const QString &path)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        return u"het bestand %1 ontbreekt"_s.arg(shown);
    // Once the file exists and is readable, the remaining explanation is damage or a missing
    // dependency.
    if (!info.isFile() || !info.isReadable())
        return u"het bestand %1 kan niet worden gelezen"_s.arg(shown);
    return u"het bestand %1 is beschadigd of mist een bestand dat het nodig heeft"_s.arg(shown);
}

bool openDocument(const QString &pathOrUrl)
{
    QUrl url;
    if (isWebAddress(pathOrUrl)) {
        url = QUrl(pathOrUrl, QUrl::StrictMode);
    } else {
        if (!QFileInfo::exists(pathOrUrl)) {
            ui::error(u"Het document \"%1\" is niet gevonden."_s.arg(QDir::toNativeSeparators(pathOrUrl)));
            return false;
        }
        // A relative path is made absolute against the current folder before it becomes a file
        // URL.
        url = QUrl::fromLocalFile(QFileInfo(pathOrUrl).absoluteFilePath());
    }
    if (!QDesktopServices::openUrl(url)) {
        ui::error(u"Het document \"%1\" kan niet worden geopend."_s.arg(pathOrUrl));
        return false;
    }
    return true;
}

QString computerName()
{
    // Cut to at most 255 characters.
    return QSysInfo::machineHostName().left(255);
}

} // namespace lx::desktop

/*
 * Wraps file, folder, temp, image, program-start and mail-library tasks for the programs, with
 * Dutch messages for the user. MainDir is computed once into g_mainDir unless SetMainDir replaces
 * it. The mail binding and the private temp folder are process-wide statics. The mail calls need
 * an order: LoadMailDll binds the library's functions, SendMail uses them and returns a status
 * that MailStatusText puts into words, and FreeMailDll drops them.
 */
#include "foundation/helpers/xdos.h"

#include "platform/desktop/launch.h"
#include "platform/mail/mailstatus.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;

namespace XDos {

namespace {

// SetMainDir with an empty folder leaves this empty, so the next MainDir computes it again.
QString g_mainDir;

QString programFolder()
{
    // Without an application object the current folder is used instead.
    QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    folder = QDir::cleanPath(folder);
#ifdef Q_OS_WIN
    // On Windows only the ASCII capitals A to Z are lowered, so "C:/Prog" becomes "c:/prog" while
    // other letters keep their case.
    for (QChar &c : folder) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
#endif
    return folder;
}

std::unique_ptr<QTemporaryDir> &privateTemp()
{
    // One private folder per process, made on first need and removed with its QTemporaryDir when
    // the program ends.
    static std::unique_ptr<QTemporaryDir> folder;
    return folder;
}

// "*.*" means every entry, as on Windows, also names without a dot.
QString namePattern(const QString &pattern)
{
    return pattern == u"*.*"_s ? u"*"_s : pattern;
}

QString withoutTrailingSlash(QString folder)
{
    // Stops at one character so the root "/" survives; "/a//" becomes "/a".
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

constexpr QDir::Filters kAllEntries = QDir::AllEntries | QDir::Hidden | QDir::System;

// Lists a folder's own entries first, then descends. include is asked with true whether to list an
// entry and with false whether to enter a folder, and it may set stop to end the whole walk.
void listFolder(const QString &folder, QStringList &list, bool recursive, const TIncludeItemFunc &include,
                bool &stop)
{
    QDir dir(folder);
    // Without QDir::NoDotAndDotDot the listing holds "." and ".." too, so they reach the list
    // unless include refuses them.
    const QFileInfoList entries = dir.entryInfoList(kAllEntries, QDir::Name | QDir::DirsFirst);
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    for (const QFileInfo &entry : entries) {
        if (!include || include(entry, true, stop))
            list << prefix + entry.fileName();
        if (stop)
            return;
    }
    if (!recursive)
        return;
    for (const QFileInfo &entry : entries) {
        if (stop)
            return;
        // Symbolic links to folders are not followed, so a link back up the tree cannot make the
        // walk endless.
        if (!entry.isDir() || entry.fileName() == u"."_s || entry.fileName() == u".."_s || entry.isSymLink())
            continue;
        if (!include || include(entry, false, stop))
            listFolder(prefix + entry.fileName(), list, recursive, include, stop);
    }
}

struct MailBinding
{
    // Owns the loaded library; a non-null mailThis is the sign that binding succeeded, and
    // mailThisStatus is optional.
    std::unique_ptr<QLibrary> library;
    using MailThisProc = void (*)(const char *, const char *, const char *, const char *, int, const char *);
    using MailThisStatusProc = int (*)(const char *, const char *, const char *, const char *, int, const char *);
    MailThisProc mailThis = nullptr;
    MailThisStatusProc mailThisStatus = nullptr;
};

MailBinding &mail()
{
    static MailBinding binding;
    return binding;
}

} // namespace

QString MainDir()
{
    // Computed once and kept, so a later change of the current folder does not move it.
    if (g_mainDir.isEmpty())
        g_mainDir = programFolder();
    return g_mainDir;
}

void SetMainDir(const QString &folder)
{
    // Example: "/school/lx/" becomes "/school/lx".
    g_mainDir = withoutTrailingSlash(QDir::cleanPath(folder));
}

bool HasWildcards(const QString &path)
{
    return path.contains(u'*') || path.contains(u'?');
}

bool IsFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString GetTempPathName()
{
    auto &folder = privateTemp();
    // Made again when it was never made or could not be created earlier.
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/lexvane-XXXXXX"_s);
    // When even that fails, the system temp folder itself is returned.
    if (!folder->isValid())
        return withoutTrailingSlash(QDir::tempPath());
    return folder->path();
}

QString GetTemporaryFileName(const QString &folder, const QString &prefix)
{
    QTemporaryFile file(withoutTrailingSlash(folder) + u'/' + prefix + u"XXXXXX.tmp"_s);
    // The file stays on disk after this object goes, so the returned name points at an empty file
    // the caller now owns. An empty name means the file could not be created.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

void ShowStr(const QString &text)
{
    lx::ui::plain(text);
}

void DelayAndWait(int milliseconds)
{
    // Blocks the calling thread; zero or a negative value waits nothing.
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}

bool AssignGraphicFile(const QString &fileName, QImage &picture)
{
    QImageReader reader(fileName);
    // A ".jpg" name forces the JPEG decoder instead of detecting the format.
    if (fileName.endsWith(u".jpg"_s, Qt::CaseInsensitive))
        reader.setFormat("jpeg");
    reader.setQuality(100);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    // Images without alpha are brought to RGB32; images with alpha keep their own format.
    if (image.format() != QImage::Format_RGB32 && !image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    picture = image;
    return true;
}

bool AssignGraphicFile(const QString &fileName, QPixmap &picture)
{
    QImage image;
    if (!AssignGraphicFile(fileName, image))
        return false;
    picture = QPixmap::fromImage(image);
    return true;
}

QString GetComputerName()
{
    return lx::desktop::computerName();
}

int ExecuteFile(const QString &fileName, const QString &params, const QString &defaultDir, TExecState)
{
    const QUrl url(fileName, QUrl::StrictMode);
    // A one-character scheme is rejected, so a drive path such as "c:/x.doc" is not taken for an
    // address. An existing file by that name also wins over an address.
    const bool webAddress = url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(fileName);
    if (webAddress)
        return lx::desktop::openDocument(fileName) ? 33 : 0;
    const QString program = lx::desktop::resolveProgram(fileName);
    const QFileInfo info(program);
    // For a target that is not there, a name with no suffix or ending in ".exe" goes to
    // startProgram and anything else to openDocument. Either way 2 is returned.
    if (!info.exists()) {
        // The helpers show the box of the missing program or document.
        const bool program = info.suffix().isEmpty() || fileName.endsWith(u".exe"_s, Qt::CaseInsensitive);
        if (program)
            lx::desktop::startProgram(fileName, {}, defaultDir);
        else
            lx::desktop::openDocument(fileName);
        return 2;
    }
    // Only an executable file gets params, split as a command line; anything else is opened as a
    // document and params are dropped.
    const bool started = info.isFile() && info.isExecutable()
                             ? lx::desktop::startProgram(program, QProcess::splitCommand(params), defaultDir)
                             : lx::desktop::openDocument(program);
    return started ? 33 : 0;
}

void RunProgram(const QString &fileName, const QString &params, const QString &dir, TExecState execState)
{
    ExecuteFile(fileName, params, dir, execState);
}

void StartHelpProgram()
{
    lx::desktop::startProgram(QDir(MainDir()).filePath(u"lx_Help"_s), {}, MainDir());
}

QDateTime GetFileDate(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw lx::ui::UserError(u"Ik kan de datum van het bestand \"%1\" niet lezen."_s.arg(QDir::toNativeSeparators(fileName)));
    return info.lastModified();
}

void CopyFileDate(const QString &source, const QString &dest)
{
    const QFileInfo info(source);
    if (!info.exists())
        return;
    QFile file(dest);
    // ExistingOnly keeps this from creating Dest; a missing source or a Dest that cannot be opened
    // changes nothing, silently.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        file.setFileTime(info.lastModified(), QFileDevice::FileModificationTime);
}

std::uint8_t WordListChecksum(const QStringList &list)
{
    unsigned sum = 0;
    for (const QString &line : list) {
        // Bytes are taken in the Windows-1252 encoding and summed modulo 256: "ab" gives 97 + 98 =
        // 195.
        for (const char byte : lx::cp1252::encode(line))
            sum += static_cast<unsigned char>(byte);
    }
    return static_cast<std::uint8_t>(sum & 0xFF);
}

bool CopyFileWithBuffer(const QString &source, const QString &dest)
{
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists() || !sourceInfo.isFile())
        return false;
    // Copying a file onto itself changes nothing.
    if (QFileInfo(dest).exists() && sourceInfo.canonicalFilePath() == QFileInfo(dest).canonicalFilePath())
        return true;
    // A new file beside Dest, renamed over it when complete: the old Dest stays whole when the
    // copy fails, and a hard link by that name is never written through. The copy takes the
    // source's date and whether it is a program, not the source's other rights: it is for its owner
    // and the school's group, as every file the programs write.
    lx::ReplacingFile out(dest, lx::FileRights::OwnerAndGroup);
    if (!out.open() || !out.copyFrom(source))
        return false;
    out.setExecutable(sourceInfo.isExecutable());
    out.setModified(sourceInfo.lastModified());
    return out.commit();
}

std::uint16_t ExtractDay(const QDate &date)
{
    return static_cast<std::uint16_t>(date.day());
}

std::uint16_t ExtractMonth(const QDate &date)
{
    return static_cast<std::uint16_t>(date.month());
}

std::uint16_t ExtractYear(const QDate &date)
{
    return static_cast<std::uint16_t>(date.year());
}

QDate FixTwoDigitYear(const QDate &date)
{
    if (!date.isValid())
        return date;
    int year = date.year();
    // Two-digit years move to the 1900s, and years from 2050 on go back one century: 96 becomes
    // 1996, 2060 becomes 1960, and 2049 stays.
    if (year < 100)
        year += 1900;
    if (year > 2000 && year - 2000 >= 50)
        year -= 100;
    if (year == date.year())
        return date;
    const QDate first(year, date.month(), 1);
    // The day is clamped to the new month's length: 29 February 2400 becomes 28 February 2300.
    return QDate(year, date.month(), std::min(date.day(), first.daysInMonth()));
}

void FindFiles(const QString &startDir, QStringList &list, bool recursive, const TIncludeItemFunc &include)
{
    // An empty start folder is refused before IsDirectory, which also needs the folder to be
    // searchable.
    if (startDir.isEmpty() || !IsDirectory(startDir))
        throw lx::ui::UserError(u"Ik kan de startdirectory niet vinden"_s);
    bool stop = false;
    listFolder(withoutTrailingSlash(QFileInfo(startDir).absoluteFilePath()), list, recursive, include, stop);
}

void FindFiles(const QString &path, QStringList &list)
{
    const bool wildcards = HasWildcards(path);
    const QString folder = wildcards ? QFileInfo(path).path() : path;
    if (!IsDirectory(folder))
        throw lx::ui::UserError(u"Ik kan de startdirectory \"%1\" niet vinden"_s.arg(folder));
    const QString absolute = withoutTrailingSlash(QFileInfo(folder).absoluteFilePath());
    QDir dir(absolute);
    const QStringList filters{namePattern(wildcards ? QFileInfo(path).fileName() : u"*"_s)};
    const QString prefix = absolute.endsWith(u'/') ? absolute : absolute + u'/';
    // Unlike the other FindFiles, this one skips "." and "..", does not sort and never descends.
    for (const QString &name : dir.entryList(filters, kAllEntries | QDir::NoDotAndDotDot, QDir::Unsorted))
        list << prefix + name;
}

bool IsDirectory(const QString &path)
{
    const QFileInfo info(path);
    // A folder that cannot be entered (no search right) does not count as a folder here.
    return info.isDir() && info.isExecutable();
}

bool DeleteFiles(const QString &pattern)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(pattern).absoluteFilePath()));
    QDir dir(info.path());
    const QStringList matches = dir.entryList({namePattern(info.fileName())}, kAllEntries | QDir::NoDotAndDotDot, QDir::Name);
    // No match at all gives false; matches that are all folders or dot-names give true with
    // nothing removed.
    bool result = !matches.isEmpty();
    for (const QString &name : matches) {
        if (name.startsWith(u'.') || QFileInfo(dir.filePath(name)).isDir())
            continue;
        // The first failed removal stops the loop with false; files removed before it stay
        // removed.
        result = QFile::remove(dir.filePath(name));
        if (!result)
            break;
    }
    return result;
}

bool ShowDesktop(bool)
{
    return false;
}

void LoadMailDll()
{
    MailBinding &binding = mail();
    // Already bound, so loading again is skipped.
    if (binding.mailThis)
        return;
    const QString path = MainDir() + u"/sendora.so"_s;
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        ShowStr(u"DLL fout: ik kan geen e-mail versturen, want %1. Zet Lexvane opnieuw op deze computer."_s.arg(
            lx::desktop::libraryLoadFault(path)));
        return;
    }
    binding.mailThis = reinterpret_cast<MailBinding::MailThisProc>(library->resolve("_MailThis"));
    binding.mailThisStatus = reinterpret_cast<MailBinding::MailThisStatusProc>(library->resolve("_MailThisStatus"));
    // Without _MailThis the library is unloaded and nothing is shown, so MailDllLoaded stays
    // false.
    if (!binding.mailThis) {
        binding.mailThisStatus = nullptr;
        library->unload();
        return;
    }
    // Kept in the binding so the library stays loaded while its function pointers are in use.
    binding.library = std::move(library);
}

bool MailDllLoaded()
{
    return mail().mailThis != nullptr;
}

int SendMail(const QString &subject, const QString &body, const QString &address, const QString &iniPath,
             int value, const QString &address2)
{
    MailBinding &binding = mail();
    if (!binding.mailThis)
        return MailNotLoaded;
    // The UTF-8 copies live until the call returns, so the const char pointers stay valid during
    // it.
    const QByteArray s = subject.toUtf8(), b = body.toUtf8(), a = address.toUtf8(), i = iniPath.toUtf8(),
                     a2 = address2.toUtf8();
    // mailThisStatus is preferred when the library has it, and its status is returned as is.
    if (binding.mailThisStatus)
        return binding.mailThisStatus(s.constData(), b.constData(), a.constData(), i.constData(), value, a2.constData());
    // A library without a status is taken at its word, as before.
    binding.mailThis(s.constData(), b.constData(), a.constData(), i.constData(), value, a2.constData());
    return lx::mail::MailSent;
}

void FreeMailDll()
{
    MailBinding &binding = mail();
    if (!binding.mailThis)
        return;
    // The pointers are cleared before unloading, so MailDllLoaded and SendMail at once treat the
    // library as not loaded.
    binding.mailThis = nullptr;
    binding.mailThisStatus = nullptr;
    if (binding.library)
        binding.library->unload();
    binding.library.reset();
}

QString MailStatusText(int status)
{
    switch (status) {
    case lx::mail::MailSent: return u"De e-mail is verstuurd."_s;
    case MailNotLoaded: return u"De e-mailbibliotheek is niet geladen."_s;
    case lx::mail::MailNoAccount: return u"Het e-mailaccount is niet ingesteld (mail.ini)."_s;
    case lx::mail::MailBadAddress: return u"Het e-mailadres is niet geldig."_s;
    case lx::mail::MailNoConnection: return u"De mailserver is niet bereikbaar."_s;
    case lx::mail::MailLoginRefused: return u"De mailserver weigert de gebruikersnaam of het wachtwoord."_s;
    case lx::mail::MailRefused: return u"De mailserver weigert het bericht."_s;
    case lx::mail::MailNoTls:
        return u"De mailserver biedt geen beveiligde verbinding (TLS). Zonder die verbinding stuur ik de "
               u"gebruikersnaam en het wachtwoord niet."_s;
    // Any status not listed here gets the general failure text.
    default: return u"Het versturen van de e-mail is mislukt."_s;
    }
}

} // namespace XDos

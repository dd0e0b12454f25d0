#pragma once

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

// The program folder every path is built from, and small file, program and system helpers.
namespace XDos {

// The folder of the running program without a trailing "/" (case kept; lower-cased on Windows
// only). Inside an exercise module it is the launcher's folder: the module sets it.
QString MainDir();
void SetMainDir(const QString &folder);

bool HasWildcards(const QString &path);
bool IsFile(const QString &path);
// The program's own temporary folder (mode 0700), made on first use and removed when the program
// ends; the hand-over files ("sheet.txt", "report.tmp", spoken ".wav") go here.
QString GetTempPathName();
// A new empty file with a unique name in the folder; "" when none can be made.
QString GetTemporaryFileName(const QString &folder, const QString &prefix);

void ShowStr(const QString &text);
// Waits without handling any events.
void DelayAndWait(int milliseconds);

// Loads a picture; a name ending in ".jpg" (any case) is read as JPEG. False, with the picture
// left as it was, when the file cannot be read as a picture.
bool AssignGraphicFile(const QString &fileName, QPixmap &picture);
bool AssignGraphicFile(const QString &fileName, QImage &picture);

QString GetComputerName();

// How the started program should show itself; the desktop decides off Windows.
enum TExecState { estNormal, estMinimized, estMaximized, estHidden };

// Starts a program (Params split into arguments as a command line would be, no shell) or opens a
// document or web page with the desktop's program for it. Returns above 32 on success, as of
// old: 2 when the file is missing, 0 when it could not be started; a Dutch error box tells why.
int ExecuteFile(const QString &fileName, const QString &params, const QString &defaultDir,
                TExecState execState = estNormal);
void RunProgram(const QString &fileName, const QString &params, const QString &dir,
                TExecState execState = estNormal);

// Starts the help program "lx_Help" of the program folder, without arguments and without
// waiting, in the program folder: what every "Help" button of the teacher's windows does.
void StartHelpProgram();

// Last-write date and time; throws a Dutch error when the file cannot be read.
QDateTime GetFileDate(const QString &fileName);
void CopyFileDate(const QString &source, const QString &dest);

// The homework stick's word-list checksum: the Windows-1252 codes of every character of every
// line, summed modulo 256.
std::uint8_t WordListChecksum(const QStringList &list);

// Copies through a 4096-byte buffer and gives Dest the date of Source, and the execute rights when
// Source is a program; Dest is for its owner and the school's group. False when the copy failed: Dest is then as it was before (or still
// missing). A date that cannot be set does not fail the copy.
bool CopyFileWithBuffer(const QString &source, const QString &dest);

std::uint16_t ExtractDay(const QDate &date);
std::uint16_t ExtractMonth(const QDate &date);
std::uint16_t ExtractYear(const QDate &date);
// Year below 100: plus 1900; then a year from 2050 on goes back 100 years.
QDate FixTwoDigitYear(const QDate &date);

// Include test of FindFiles: (entry, file pass, stop) -> include.
using TIncludeItemFunc = std::function<bool(const QFileInfo &entry, bool isFilePass, bool &stop)>;
// Every entry of the folder (and, when recursive, of its sub-folders) as "<folder>/<name>";
// without an include test "." and ".." are listed too. Throws "Ik kan de startdirectory niet
// vinden" when the folder does not exist.
void FindFiles(const QString &startDir, QStringList &list, bool recursive, const TIncludeItemFunc &include);
// The entries matching a path with wildcards, or every entry of a folder, as "<folder>/<name>",
// without "." and "..", not descending. Throws when the folder does not exist.
void FindFiles(const QString &path, QStringList &list);
bool IsDirectory(const QString &path);
// Deletes the files matching the pattern (not folders, not names starting with "."); false when
// nothing matched or a delete failed (the walk stops there).
bool DeleteFiles(const QString &pattern);

// Hides or shows the desktop's icon window; returns whether it was visible. This desktop has no
// such window to hide, so nothing changes and the answer is false.
bool ShowDesktop(bool show);

// The mail library "sendora.so" in MainDir.
inline constexpr int MailNotLoaded = -1;
// Loads the library once; a library that cannot be loaded shows "DLL fout: " with the reason.
void LoadMailDll();
bool MailDllLoaded();
// Sends through the loaded library; returns its status (0 = sent, see platform/mail/mailstatus.h),
// or MailNotLoaded when no library is bound (then nothing is sent).
int SendMail(const QString &subject, const QString &body, const QString &address, const QString &iniPath,
             int value, const QString &address2);
void FreeMailDll();
// A Dutch text for a status of SendMail, for the callers' messages.
QString MailStatusText(int status);

} // namespace XDos

#pragma once

#include "platform/ui/application.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The pupil record of the homework stick, "pupil.dat": one packed record of 130 bytes,
// little-endian, the flash time as a 48-bit real. Written at school by the stick writers and
// at home by lxhome, read back by the teacher.
namespace PupilDat {

constexpr int RecordSize = 130;
constexpr int MaxNameLength = 50;

struct TPupilRecord
{
    QString Name; // at most 50 characters, Windows-1252
    std::int32_t PupilMapNo = 0;
    std::int32_t PupilNo = 0;
    std::int32_t ExerciseMapNo = 0;
    std::int32_t ExerciseNo = 0;
    std::uint8_t Checksum = 0; // of the lines of "0.txt"
    std::int32_t Ex7PercCorrect = 0;
    bool Ex7ShowCompliments = false;
    std::int32_t Ex7SkipWordCount = 0;
    std::int32_t Ex9SkipWordCount = 0;
    std::int32_t Ex9PercCorrect = 0;
    std::int32_t Ex9MaxItems = 0;
    std::int32_t Ex12PercCorrect = 0;
    bool Ex12ShowCompliments = false;
    std::int32_t Ex12SkipWordCount = 0;
    std::int32_t Ex14PercCorrect = 0;
    std::int32_t Ex14SkipWordCount = 0;
    bool Ex14ShowCompliments = false;
    std::int32_t Ex8PercCorrect = 0; // norm of home kind 15
    double Ex8FlashTime = 0;         // seconds home kind 15 shows a word
    std::int32_t Ex8SkipWordCount = 0;
    std::int32_t AllDone = 0;        // 1 once home kind 15 is passed
    std::int16_t HomeKind = 0;       // 7, 9, 12, 14 or 15: the kind to do next
    // A check of "0.txt" that its one-byte sum lacks (the order of the words, a list whose bytes add up
    // the same), in bytes the record kept free: a stick made by an older writer has none. With it,
    // lxhome tells the list of this record from the one a cut-off make left beside it.
    std::optional<std::uint16_t> WordListCrc;

    bool operator==(const TPupilRecord &) const = default;
};

// A stick file that cannot be read, written or trusted; the message is Dutch and meant for the
// user as it stands.
class EStickFileError : public lx::ui::UserError
{
public:
    using lx::ui::UserError::UserError;
    // A write the system refused, with its error number (EACCES, ENOSPC, ...), so that the caller
    // can tell the pupil whether the stick is full, forbidden or gone.
    EStickFileError(const QString &message, int systemError)
        : lx::ui::UserError(message)
        , m_systemError(systemError)
    {}
    int systemError() const { return m_systemError; }

private:
    int m_systemError = 0;
};

// The 48-bit real: byte 0 the exponent with bias 129 (0: the value 0), bytes 1-5 a 39-bit
// mantissa below an implicit leading 1, least significant byte first, the sign in the top bit
// of byte 5. Values beyond its range throw std::out_of_range.
QByteArray EncodeReal48(double value);
double DecodeReal48(const QByteArray &bytes);

// The record as the 130 bytes of the file. The name is cut to 50 characters.
QByteArray ToBytes(const TPupilRecord &record);
// Throws EStickFileError for bytes that are no pupil record (wrong size, a name length over 50,
// an unknown home kind) or whose norms, counts or flash time lie outside what the teacher's
// settings allow (percentages 0 to 100, counts 0 to 32767, a flash time of 0 to 99999 seconds).
TPupilRecord FromBytes(const QByteArray &bytes);

bool IsHomeKind(int kind);

// The stick folder of a drive: a mounted volume's root path, or a drive letter with or without
// its colon (on Windows, or as the school's stations file lists it).
QString StickFolder(const QString &drive);

// "pupil.dat" in the stick folder. Reading throws EStickFileError when the file is missing,
// unreadable or damaged; writing replaces the file whole or leaves the old one as it was.
TPupilRecord ReadPupilDat(const QString &stickFolder);
void WritePupilDat(const QString &stickFolder, const TPupilRecord &record);

} // namespace PupilDat

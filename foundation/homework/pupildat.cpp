/*
 * Converts the pupil's homework record "pupil.dat" to and from a fixed little-endian byte layout,
 * and reads or writes it in the stick's "lexvane" folder. ToBytes and FromBytes handle the layout,
 * and the flash time is stored as a six-byte real through EncodeReal48 and DecodeReal48. Reading
 * checks the entry through StickEntries and reads one byte past a record. FromBytes then rejects a
 * wrong size, name length, home kind or out-of-range setting with one "damaged" message. Writing
 * encodes the whole record before the stick is touched, then opens, writes and commits a
 * ReplacingFile.
 */
#include "foundation/homework/pupildat.h"

#include "foundation/homework/stickentries.h"
#include "platform/text/cp1252.h"
#include "platform/text/replacingfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace PupilDat {
namespace {

// In the six-byte real, byte 0 is the exponent biased by 129, and 0 there means the value 0. Bytes
// 1 to 5 hold 39 fraction bits, lowest byte first, with the sign in the top bit of byte 5. The
// value is (1 + fraction / 2^39) * 2^(exponent - 129).
constexpr int Real48Bias = 129;
constexpr int MantissaBits = 39;

// Field offsets in the record.
enum Offset : int {
    // The fields follow each other without padding. Counts take four bytes, flags and the checksum
    // one, the flash time six and the CRC two; the name is a length byte followed by its
    // characters.
    oName = 0,
    oPupilMapNo = 51,
    oPupilNo = 55,
    oExerciseMapNo = 59,
    oExerciseNo = 63,
    oChecksum = 67,
    oEx7PercCorrect = 68,
    oEx7ShowCompliments = 72,
    oEx7SkipWordCount = 73,
    oEx9SkipWordCount = 77,
    oEx9PercCorrect = 81,
    oEx9MaxItems = 85,
    oEx12PercCorrect = 89,
    oEx12ShowCompliments = 93,
    oEx12SkipWordCount = 94,
    oEx14PercCorrect = 98,
    oEx14SkipWordCount = 102,
    oEx14ShowCompliments = 106,
    oEx8PercCorrect = 107,
    oEx8FlashTime = 111,
    oEx8SkipWordCount = 117,
    oWordListCrcKind = 121, // 0 (older writers): no word-list CRC; 1: the CRC-16 at oWordListCrc
    oAllDone = 122,
    oWordListCrc = 126,
    oHomeKind = 128,
};

// The limits of the teacher's settings: a norm is a percentage, a count fits the settings'
// field (0 where a field was left empty), the flash time is at most the five characters its edit
// takes. A stick with anything else was changed outside the programs.
constexpr std::int32_t MaxPercentage = 100;
constexpr std::int32_t MaxCount = 32767;
constexpr double MaxFlashTime = 99999;

bool isPercentage(std::int32_t value)
{
    return value >= 0 && value <= MaxPercentage;
}

bool isCount(std::int32_t value)
{
    return value >= 0 && value <= MaxCount;
}

// The norms and counts lxhome computes with, as the teacher's settings allow them.
bool settingsInRange(const TPupilRecord &r)
{
    for (const std::int32_t norm : {r.Ex7PercCorrect, r.Ex9PercCorrect, r.Ex12PercCorrect, r.Ex14PercCorrect,
                                    r.Ex8PercCorrect})
        if (!isPercentage(norm))
            return false;
    for (const std::int32_t count : {r.Ex7SkipWordCount, r.Ex9SkipWordCount, r.Ex9MaxItems, r.Ex12SkipWordCount,
                                     r.Ex14SkipWordCount, r.Ex8SkipWordCount})
        if (!isCount(count))
            return false;
    // One norm, count or flash time outside its limit is enough for FromBytes to call the whole
    // record damaged.
    return r.Ex8FlashTime >= 0 && r.Ex8FlashTime <= MaxFlashTime;
}

QString damagedMessage()
{
    return u"Het bestand \"pupil.dat\" op de usb-stick is beschadigd. Laat de leerkracht de "
           u"huiswerk usb-stick opnieuw maken."_s;
}

void putInt32(QByteArray &bytes, int offset, std::int32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

std::int32_t int32At(const QByteArray &bytes, int offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

QString pupilDatPath(const QString &stickFolder)
{
    return QDir(stickFolder).filePath(u"pupil.dat"_s);
}

} // namespace

QByteArray EncodeReal48(double value)
{
    QByteArray bytes(6, '\0');
    // Zero has its own form, six zero bytes, because an exponent byte of 0 decodes as 0.
    if (value == 0)
        return bytes;
    if (!std::isfinite(value))
        throw std::out_of_range("EncodeReal48: geen eindig getal");
    int exponent = 0;
    // Take 3.0: frexp gives 0.75 and exponent 2. The fraction becomes (1.5 - 1) * 2^39 = 2^38 and
    // the biased exponent 2 - 1 + 129 = 130. The bytes are then 130, 0, 0, 0, 0, 0x40.
    const double fraction = std::frexp(std::fabs(value), &exponent); // [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::llround((fraction * 2 - 1) * std::ldexp(1.0, MantissaBits)));
    int biased = exponent - 1 + Real48Bias;
    // A fraction just below 1 can round up to 2^39, which needs a 40th bit. It becomes fraction 0
    // with the exponent one higher, which is the same value.
    if (mantissa >> MantissaBits) { // rounded up to the next power of two
        mantissa = 0;
        ++biased;
    }
    // Byte 0 must hold 1 to 255, so magnitudes from 2^-128 up to just under 2^127 fit; anything
    // else throws.
    if (biased < 1 || biased > 255)
        throw std::out_of_range("EncodeReal48: buiten het bereik van een 48-bit real");
    bytes[0] = static_cast<char>(biased);
    for (int i = 0; i < 5; ++i)
        bytes[1 + i] = static_cast<char>((mantissa >> (8 * i)) & 0xFF);
    if (value < 0)
        bytes[5] = static_cast<char>(static_cast<std::uint8_t>(bytes[5]) | 0x80);
    return bytes;
}

double DecodeReal48(const QByteArray &bytes)
{
    if (bytes.size() != 6)
        throw std::invalid_argument("DecodeReal48: zes bytes verwacht");
    const auto exponent = static_cast<std::uint8_t>(bytes[0]);
    if (exponent == 0)
        return 0;
    std::uint64_t mantissa = 0;
    // Bytes 5 down to 1 are shifted in, which rebuilds the 40 bits with byte 1 lowest; bit 39 is
    // the sign.
    for (int i = 4; i >= 0; --i)
        mantissa = (mantissa << 8) | static_cast<std::uint8_t>(bytes[1 + i]);
    const bool negative = (mantissa >> MantissaBits) & 1;
    mantissa &= (std::uint64_t(1) << MantissaBits) - 1;
    const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -MantissaBits),
                                    exponent - Real48Bias);
    return negative ? -value : value;
}

bool IsHomeKind(int kind)
{
    return kind == 7 || kind == 9 || kind == 12 || kind == 14 || kind == 15;
}

QByteArray ToBytes(const TPupilRecord &r)
{
    // The record starts as zeros, so the name's unused bytes, the CRC kind and the CRC stay 0
    // unless set below.
    QByteArray bytes(RecordSize, '\0');
    const QByteArray name = lx::cp1252::encode(r.Name.left(MaxNameLength));
    bytes[oName] = static_cast<char>(name.size());
    bytes.replace(oName + 1, static_cast<int>(name.size()), name);
    putInt32(bytes, oPupilMapNo, r.PupilMapNo);
    putInt32(bytes, oPupilNo, r.PupilNo);
    putInt32(bytes, oExerciseMapNo, r.ExerciseMapNo);
    putInt32(bytes, oExerciseNo, r.ExerciseNo);
    bytes[oChecksum] = static_cast<char>(r.Checksum);
    putInt32(bytes, oEx7PercCorrect, r.Ex7PercCorrect);
    bytes[oEx7ShowCompliments] = r.Ex7ShowCompliments ? 1 : 0;
    putInt32(bytes, oEx7SkipWordCount, r.Ex7SkipWordCount);
    putInt32(bytes, oEx9SkipWordCount, r.Ex9SkipWordCount);
    putInt32(bytes, oEx9PercCorrect, r.Ex9PercCorrect);
    putInt32(bytes, oEx9MaxItems, r.Ex9MaxItems);
    putInt32(bytes, oEx12PercCorrect, r.Ex12PercCorrect);
    bytes[oEx12ShowCompliments] = r.Ex12ShowCompliments ? 1 : 0;
    putInt32(bytes, oEx12SkipWordCount, r.Ex12SkipWordCount);
    putInt32(bytes, oEx14PercCorrect, r.Ex14PercCorrect);
    putInt32(bytes, oEx14SkipWordCount, r.Ex14SkipWordCount);
    bytes[oEx14ShowCompliments] = r.Ex14ShowCompliments ? 1 : 0;
    putInt32(bytes, oEx8PercCorrect, r.Ex8PercCorrect);
    bytes.replace(oEx8FlashTime, 6, EncodeReal48(r.Ex8FlashTime));
    putInt32(bytes, oEx8SkipWordCount, r.Ex8SkipWordCount);
    // Without a CRC the kind byte stays 0, the form older writers used, and FromBytes then leaves
    // WordListCrc empty.
    if (r.WordListCrc) {
        bytes[oWordListCrcKind] = 1;
        qToLittleEndian(*r.WordListCrc, bytes.data() + oWordListCrc);
    }
    putInt32(bytes, oAllDone, r.AllDone);
    qToLittleEndian(r.HomeKind, bytes.data() + oHomeKind);
    return bytes;
}

TPupilRecord FromBytes(const QByteArray &bytes)
{
    // A record that comes back from a home computer is checked before anything trusts it.
    if (bytes.size() != RecordSize)
        throw EStickFileError(damagedMessage());
    // The length byte is checked before the name is read, so a length above MaxNameLength fails
    // instead of reading the following fields as name.
    const int nameLength = static_cast<std::uint8_t>(bytes[oName]);
    if (nameLength > MaxNameLength)
        throw EStickFileError(damagedMessage());
    TPupilRecord r;
    r.Name = lx::cp1252::decode(bytes.mid(oName + 1, nameLength));
    r.PupilMapNo = int32At(bytes, oPupilMapNo);
    r.PupilNo = int32At(bytes, oPupilNo);
    r.ExerciseMapNo = int32At(bytes, oExerciseMapNo);
    r.ExerciseNo = int32At(bytes, oExerciseNo);
    r.Checksum = static_cast<std::uint8_t>(bytes[oChecksum]);
    r.Ex7PercCorrect = int32At(bytes, oEx7PercCorrect);
    r.Ex7ShowCompliments = bytes[oEx7ShowCompliments] != 0;
    r.Ex7SkipWordCount = int32At(bytes, oEx7SkipWordCount);
    r.Ex9SkipWordCount = int32At(bytes, oEx9SkipWordCount);
    r.Ex9PercCorrect = int32At(bytes, oEx9PercCorrect);
    r.Ex9MaxItems = int32At(bytes, oEx9MaxItems);
    r.Ex12PercCorrect = int32At(bytes, oEx12PercCorrect);
    r.Ex12ShowCompliments = bytes[oEx12ShowCompliments] != 0;
    r.Ex12SkipWordCount = int32At(bytes, oEx12SkipWordCount);
    r.Ex14PercCorrect = int32At(bytes, oEx14PercCorrect);
    r.Ex14SkipWordCount = int32At(bytes, oEx14SkipWordCount);
    r.Ex14ShowCompliments = bytes[oEx14ShowCompliments] != 0;
    r.Ex8PercCorrect = int32At(bytes, oEx8PercCorrect);
    r.Ex8FlashTime = DecodeReal48(bytes.mid(oEx8FlashTime, 6));
    r.Ex8SkipWordCount = int32At(bytes, oEx8SkipWordCount);
    // Only a kind byte of exactly 1 gives a CRC; 0 or any other value reads as none, without
    // failing.
    if (bytes[oWordListCrcKind] == 1)
        r.WordListCrc = qFromLittleEndian<std::uint16_t>(bytes.constData() + oWordListCrc);
    r.AllDone = int32At(bytes, oAllDone);
    r.HomeKind = qFromLittleEndian<std::int16_t>(bytes.constData() + oHomeKind);
    // These checks run last, on the decoded values. A home kind other than 7, 9, 12, 14 or 15, or
    // any setting past the teacher's limits, rejects the record.
    if (!IsHomeKind(r.HomeKind) || !settingsInRange(r))
        throw EStickFileError(damagedMessage());
    return r;
}

QString StickFolder(const QString &drive)
{
    // A bare letter, with or without a colon, is a Windows drive: "e" gives "e:/lexvane" and "E:"
    // gives "E:/lexvane".
    static const QRegularExpression letter(QRegularExpression::anchoredPattern(u"[A-Za-z]:?"_s));
    if (letter.match(drive).hasMatch())
        return drive.left(1) + u":/lexvane"_s;
    // Any other drive is taken as a folder: "/media/stick/" gives "/media/stick/lexvane", with
    // doubled and trailing separators cleaned away.
    return QDir::cleanPath(QDir(drive).filePath(u"lexvane"_s));
}

TPupilRecord ReadPupilDat(const QString &stickFolder)
{
    StickEntries::CheckReadable(stickFolder, u"pupil.dat"_s);
    QFile file(pupilDatPath(stickFolder));
    if (!file.open(QIODevice::ReadOnly))
        throw EStickFileError(u"Ik kan de leerlinggegevens niet lezen: \"%1\" (%2)."_s
                                  .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    // One byte more than a record: a longer file is no record either.
    const QByteArray bytes = file.read(RecordSize + 1);
    // Only a device error throws the read message here. A short or long result goes on to
    // FromBytes and gets the damaged message.
    if (file.error() != QFileDevice::NoError)
        throw EStickFileError(u"Ik kan de leerlinggegevens niet lezen: \"%1\" (%2)."_s
                                  .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
    return FromBytes(bytes);
}

void WritePupilDat(const QString &stickFolder, const TPupilRecord &record)
{
    // Encoding first means a flash time that EncodeReal48 refuses throws before anything on the
    // stick is checked or opened.
    const QByteArray bytes = ToBytes(record);
    // A link by that name is refused rather than replaced: the stick was changed elsewhere.
    StickEntries::CheckWritable(stickFolder, u"pupil.dat"_s);
    lx::ReplacingFile file(pupilDatPath(stickFolder), lx::FileRights::OwnerAndGroup);
    // The calls stop at the first failure, so a failed open skips writing and committing. The
    // thrown error carries the file's message and its system error.
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw EStickFileError(file.errorString(), file.systemError()); // the message names the file
}

} // namespace PupilDat

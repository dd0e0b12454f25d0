#include "tests/fuzz/fuzzsupport.h"

#include "foundation/homework/pupildat.h"

#include <cmath>

// A "pupil.dat" from a home computer: a record that is accepted holds only what the teacher's
// settings allow and reads back the same once written; every 48-bit real decodes to a number that
// encodes to the same six bytes.
LX_FUZZ_TARGET(pupildat)
{
    const QByteArray input = lx::fuzz::bytes(data, size);
    if (input.size() >= 6) {
        const QByteArray real = input.left(6);
        const double value = PupilDat::DecodeReal48(real);
        lx::fuzz::check(std::isfinite(value), "pupildat: a real that is no number");
        if (real[0] != 0)
            lx::fuzz::check(PupilDat::EncodeReal48(value) == real, "pupildat: a real does not encode back");
    }
    PupilDat::TPupilRecord record;
    try {
        record = PupilDat::FromBytes(input);
    } catch (const PupilDat::EStickFileError &e) {
        lx::fuzz::check(e.message().contains(QStringLiteral("pupil.dat")), "pupildat: a refusal that names no file");
        return 0;
    }
    lx::fuzz::check(input.size() == PupilDat::RecordSize, "pupildat: a record of another size was read");
    lx::fuzz::check(PupilDat::IsHomeKind(record.HomeKind), "pupildat: an unknown home kind was read");
    for (const int norm : {record.Ex7PercCorrect, record.Ex9PercCorrect, record.Ex12PercCorrect,
                           record.Ex14PercCorrect, record.Ex8PercCorrect})
        lx::fuzz::check(norm >= 0 && norm <= 100, "pupildat: a norm beyond 0 to 100 was read");
    for (const int count : {record.Ex7SkipWordCount, record.Ex9SkipWordCount, record.Ex9MaxItems,
                            record.Ex12SkipWordCount, record.Ex14SkipWordCount, record.Ex8SkipWordCount})
        lx::fuzz::check(count >= 0 && count <= 32767, "pupildat: a count beyond a setting was read");
    lx::fuzz::check(record.Ex8FlashTime >= 0 && record.Ex8FlashTime <= 99999, "pupildat: a flash time beyond a setting");
    // Whole milliseconds fit lxhome's timer.
    lx::fuzz::check(std::llround(record.Ex8FlashTime * 1000) <= 99999000LL, "pupildat: flash time overflows the timer");

    const QByteArray written = PupilDat::ToBytes(record);
    lx::fuzz::check(PupilDat::FromBytes(written) == record, "pupildat: the record does not read back");
    return 0;
}

/*
 * Builds in memory a playable WAV file holding a sine tone, for tests that need real PCM audio.
 * The samples are computed first, so that their byte count can fill both the RIFF size and the
 * data chunk size in the header written in front of them.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstdint>

namespace lx::sound::test {

// A complete WAV file (16-bit mono PCM) with a sine tone, made in the test instead of shipped.
inline QByteArray SineWav(int msecs, int frequency = 440, int sampleRate = 8000)
{
    // Integer division truncates: 100 ms at 8000 Hz gives 800 samples, each of two bytes.
    const int samples = sampleRate * msecs / 1000;
    QByteArray data;
    data.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double value = std::sin(2 * 3.14159265358979 * frequency * i / sampleRate);
        // An amplitude of 12000 stays below the int16 limit of 32767, so the cast cannot overflow.
        const auto sample = qToLittleEndian(static_cast<std::int16_t>(value * 12000));
        data.append(reinterpret_cast<const char *>(&sample), 2);
    }
    auto le32 = [](std::uint32_t v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&v), 4);
    };
    auto le16 = [](std::uint16_t v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char *>(&v), 2);
    };
    QByteArray wav;
    wav += "RIFF";
    // The RIFF size counts everything after this field: 4 ("WAVE") + 24 (fmt chunk with its
    // header) + 8 (data header) = 36, plus the sample bytes.
    wav += le32(36 + data.size());
    wav += "WAVEfmt ";
    wav += le32(16);
    wav += le16(1); // PCM
    wav += le16(1); // mono
    wav += le32(sampleRate);
    // The byte rate is the sample rate times the 2-byte block of one mono 16-bit sample; the next
    // two fields are that block size and the bits per sample.
    wav += le32(sampleRate * 2);
    wav += le16(2);
    wav += le16(16);
    wav += "data";
    wav += le32(data.size());
    wav += data;
    return wav;
}

} // namespace lx::sound::test

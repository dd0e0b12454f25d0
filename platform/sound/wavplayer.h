#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace lx::sound {

// A sound that cannot be played; the text is Dutch, meant for the user as it stands.
class SoundError : public std::runtime_error
{
public:
    explicit SoundError(const QString &message)
        : std::runtime_error(message.toStdString())
    {}
    QString message() const { return QString::fromUtf8(what()); }
};

// There is no audio device to play on.
class NoAudioDevice : public SoundError
{
public:
    NoAudioDevice();
};

// Plays a WAV file to its end and returns only then. Forms own one; tests may hand in their own.
class TWavPlayer
{
public:
    virtual ~TWavPlayer() = default;
    // Throws NoAudioDevice when there is no audio device, SoundError when the file cannot be
    // played.
    virtual void PlayToEnd(const QString &fileName) = 0;
};

// Whether the system has an audio output at all.
bool HasAudioOutput();

// The samples of a WAV file in plain PCM (8, 16 or 32 bits, or 32-bit float) and their format.
struct PcmWav
{
    QAudioFormat format;
    QByteArray samples;
};
// Not a WAV file, or one in another encoding: nullopt. A WAV file without its format or its data
// throws SoundError (the text names no file; the caller adds it).
std::optional<PcmWav> ReadPcmWav(const QByteArray &bytes);

// The player of the programs: Qt Multimedia. While it plays, a local event loop keeps painting
// and timers going; the user's clicks and keys wait until the sound has ended. PCM WAV files (the
// spoken words) go straight to the audio output; only other encodings go through the media
// player, whose GStreamer pipeline on Qt 6.4 can deadlock the GUI thread in setSource.
class TMediaWavPlayer : public TWavPlayer
{
public:
    void PlayToEnd(const QString &fileName) override;
};

} // namespace lx::sound

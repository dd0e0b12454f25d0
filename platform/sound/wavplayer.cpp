#include "platform/sound/wavplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace lx::sound {

namespace {

// A player that makes no progress for this long is taken to hang.
constexpr int StallMsecs = 15000;
// How long past its length a used-up sound may still take to be heard.
constexpr int TailMsecs = 500;

constexpr quint16 FormatPcm = 1;
constexpr quint16 FormatFloat = 3;
constexpr quint16 FormatExtensible = 0xFFFE;

quint16 le16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 le32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QAudioFormat::SampleFormat sampleFormat(quint16 code, int bits)
{
    if (code == FormatPcm && bits == 8)
        return QAudioFormat::UInt8;
    if (code == FormatPcm && bits == 16)
        return QAudioFormat::Int16;
    if (code == FormatPcm && bits == 32)
        return QAudioFormat::Int32;
    if (code == FormatFloat && bits == 32)
        return QAudioFormat::Float;
    return QAudioFormat::Unknown;
}

// Other encodings than PCM: the media player decodes them. Returns why it failed, or nothing.
QString playWithMediaPlayer(const QString &fileName)
{
    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);

    QEventLoop loop;
    QString failure;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(StallMsecs);

    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop, [&](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            loop.quit();
        } else if (status == QMediaPlayer::InvalidMedia) {
            if (failure.isEmpty())
                failure = player.errorString();
            if (failure.isEmpty())
                failure = u"geen geldig geluidsbestand"_s;
            loop.quit();
        }
    });
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop,
                     [&](QMediaPlayer::Error, const QString &text) {
                         if (failure.isEmpty())
                             failure = text.isEmpty() ? u"fout van de geluidsspeler"_s : text;
                         loop.quit();
                     });
    QObject::connect(&player, &QMediaPlayer::positionChanged, &stall, qOverload<>(&QTimer::start));
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        failure = u"het afspelen loopt vast"_s;
        loop.quit();
    });

    player.setSource(QUrl::fromLocalFile(fileName));
    player.play();
    stall.start();
    if (failure.isEmpty() && player.mediaStatus() != QMediaPlayer::EndOfMedia)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    player.stop();
    player.setSource(QUrl());
    return failure;
}

// PCM goes to the audio output as it is: no decoder pipeline, whose threads on this Qt version
// can deadlock with the GUI thread while a new source is set. Returns why it failed, or nothing.
QString playPcm(const PcmWav &wav, const QString &fileName)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (!device.isFormatSupported(wav.format))
        return playWithMediaPlayer(fileName);
    // The PulseAudio output of Qt 6.4 may still call into a sink, and read its source, after
    // stop(): a deleted one crashed the program. Sinks stay, emptied, for the life of the
    // program, and are not deleted at its end either (no parent).
    auto *retired = new QAudioSink(device, wav.format);
    QAudioSink &sink = *retired;
    auto *buffer = new QBuffer(retired);
    QBuffer &source = *buffer;
    source.setData(wav.samples);
    source.open(QIODevice::ReadOnly);

    QEventLoop loop;
    QString failure;
    const qint64 lengthUs = wav.format.durationForBytes(qint32(wav.samples.size()));
    QElapsedTimer heard;
    QTimer stall;
    stall.setSingleShot(true);
    stall.setInterval(StallMsecs);
    QTimer progress;
    progress.setInterval(50);
    qint64 processedUs = -1;

    QObject::connect(&sink, &QAudioSink::stateChanged, &loop, [&](QAudio::State state) {
        if (state == QAudio::StoppedState && sink.error() != QAudio::NoError
            && sink.error() != QAudio::UnderrunError) {
            failure = u"fout van het geluidsapparaat"_s;
            loop.quit();
        }
    });
    // Over once the output has taken every sample and played them, or at the latest a moment
    // after the sound's length has gone by since then.
    QObject::connect(&progress, &QTimer::timeout, &loop, [&] {
        if (sink.processedUSecs() != processedUs) {
            processedUs = sink.processedUSecs();
            stall.start();
        }
        if (!source.atEnd())
            return;
        if (!heard.isValid())
            heard.start();
        if (processedUs >= lengthUs || heard.elapsed() >= lengthUs / 1000 + TailMsecs)
            loop.quit();
    });
    QObject::connect(&stall, &QTimer::timeout, &loop, [&] {
        failure = u"het afspelen loopt vast"_s;
        loop.quit();
    });

    sink.start(&source);
    if (sink.error() != QAudio::NoError && sink.error() != QAudio::UnderrunError) {
        sink.stop();
        return u"fout van het geluidsapparaat"_s;
    }
    stall.start();
    progress.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    sink.stop();
    source.close(); // a late read finds nothing, and the word's samples go
    source.setData(QByteArray());
    return failure;
}

} // namespace

NoAudioDevice::NoAudioDevice()
    : SoundError(u"Er is geen geluidsapparaat gevonden. Sluit luidsprekers of een koptelefoon aan "
                 "om de woorden te horen."_s)
{}

bool HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

std::optional<PcmWav> ReadPcmWav(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    std::optional<QAudioFormat> format;
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = le32(bytes, at + 4);
        const qint64 body = at + 8;
        // A length past the end (a recording cut short, or one written as it was made) holds
        // what is there.
        const qint64 available = qMin(size, bytes.size() - body);
        if (id == "fmt ") {
            if (available < 16)
                throw SoundError(u"de opmaak van het geluid ontbreekt"_s);
            quint16 code = le16(bytes, body);
            if (code == FormatExtensible && available >= 26)
                code = le16(bytes, body + 24);
            const int channels = le16(bytes, body + 2);
            const int rate = int(le32(bytes, body + 4));
            const QAudioFormat::SampleFormat sample = sampleFormat(code, le16(bytes, body + 14));
            if (sample == QAudioFormat::Unknown || channels < 1 || rate <= 0)
                return std::nullopt;
            QAudioFormat f;
            f.setChannelCount(channels);
            f.setSampleRate(rate);
            f.setSampleFormat(sample);
            format = f;
        } else if (id == "data") {
            if (!format)
                throw SoundError(u"de opmaak van het geluid ontbreekt"_s);
            QByteArray samples = bytes.mid(body, available);
            samples.truncate(samples.size() - samples.size() % format->bytesPerFrame());
            return PcmWav{*format, samples};
        }
        at = body + size + (size & 1);
    }
    throw SoundError(format ? u"het geluid ontbreekt"_s : u"de opmaak van het geluid ontbreekt"_s);
}

void TMediaWavPlayer::PlayToEnd(const QString &fileName)
{
    // The multimedia back end cannot build a player without an audio device.
    if (!HasAudioOutput())
        throw NoAudioDevice();
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile())
        throw SoundError(u"Het geluidsbestand \"%1\" bestaat niet."_s.arg(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw SoundError(u"Het geluidsbestand \"%1\" kan niet worden gelezen."_s.arg(fileName));
    const QByteArray bytes = file.readAll();
    file.close();

    QString failure;
    try {
        const std::optional<PcmWav> wav = ReadPcmWav(bytes);
        failure = wav ? playPcm(*wav, fileName) : playWithMediaPlayer(fileName);
    } catch (const SoundError &damaged) {
        failure = damaged.message();
    }
    if (!failure.isEmpty())
        throw SoundError(u"Het geluidsbestand \"%1\" kan niet worden afgespeeld (%2)."_s.arg(
            QFileInfo(fileName).fileName(), failure));
}

} // namespace lx::sound

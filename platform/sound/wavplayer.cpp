#include "platform/sound/wavplayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace lx::sound {

namespace {

// A player that makes no progress for this long is taken to hang.
constexpr int StallMsecs = 15000;

} // namespace

NoAudioDevice::NoAudioDevice()
    : SoundError(u"Er is geen geluidsapparaat gevonden. Sluit luidsprekers of een koptelefoon aan "
                 "om de woorden te horen."_s)
{}

bool HasAudioOutput()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

void TMediaWavPlayer::PlayToEnd(const QString &fileName)
{
    // The multimedia back end cannot build a player without an audio device.
    if (!HasAudioOutput())
        throw NoAudioDevice();
    if (!QFileInfo(fileName).isFile())
        throw SoundError(u"Het geluidsbestand \"%1\" bestaat niet."_s.arg(fileName));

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

    if (!failure.isEmpty())
        throw SoundError(u"Het geluidsbestand \"%1\" kan niet worden afgespeeld (%2)."_s.arg(
            QFileInfo(fileName).fileName(), failure));
}

} // namespace lx::sound

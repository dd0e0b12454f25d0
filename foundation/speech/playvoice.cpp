#include "foundation/speech/playvoice.h"

#include "foundation/helpers/xdos.h"
#include "platform/db/table.h"
#include "platform/sound/wavplayer.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace lx::speech {

namespace {

// The row whose text is exactly this one. The engine may compare text without regard to
// case, so the row it finds is checked and, when it differs in case, the exact one searched.
bool LocateExactly(lx::db::TTable &voice, const QString &text)
{
    if (!voice.Locate(u"TextStr"_s, text))
        return false;
    if (voice.FieldByName(u"TextStr"_s).AsString() == text)
        return true;
    for (voice.First(); !voice.Eof(); voice.Next())
        if (voice.FieldByName(u"TextStr"_s).AsString() == text)
            return true;
    return false;
}

bool noDeviceWarned = false;

} // namespace

bool PlayVoice(const QString &text, lx::db::TTable &voiceTable, lx::sound::TWavPlayer &player)
{
    if (!voiceTable.Active() || !LocateExactly(voiceTable, text)) {
        lx::ui::warning(u"Ik heb de tekst \"%1\" niet in het spraakbestand gevonden"_s.arg(text));
        return false;
    }

    // One file for this call, removed when it ends, also after a player error.
    QTemporaryFile wav(QDir(XDos::GetTempPathName()).filePath(u"lxvoiceXXXXXX.wav"_s));
    if (!wav.open())
        throw lx::ui::UserError(
            u"Ik kan geen tijdelijk geluidsbestand maken in \"%1\"."_s.arg(XDos::GetTempPathName()));
    const QByteArray recording = voiceTable.FieldByName(u"Sound"_s).AsBytes();
    const bool written = wav.write(recording) == recording.size();
    wav.close();
    if (!written)
        throw lx::ui::UserError(
            u"Ik kan het geluid van \"%1\" niet in een tijdelijk bestand zetten."_s.arg(text));

    try {
        player.PlayToEnd(wav.fileName());
    } catch (const lx::sound::NoAudioDevice &noDevice) {
        // Every word would ask again: say it once and go on without sound.
        if (!noDeviceWarned) {
            noDeviceWarned = true;
            lx::ui::warning(noDevice.message());
        }
        return false;
    }
    return true;
}

} // namespace lx::speech

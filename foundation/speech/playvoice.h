#pragma once

#include <QString>

namespace lx::db {
class TTable;
}
namespace lx::sound {
class TWavPlayer;
}

namespace lx::speech {

// Speaks a word or sentence from the speech table `VOICE` (fields `TextStr`, `Sound`): the
// recording of the row whose text equals `text` exactly (letter case counts) goes to a ".wav"
// file in the program's private temporary folder, plays to its end and is removed again.
// Returns true when it was found and played. A text without a recording, or a closed table,
// gives the warning and false; so does a computer without an audio device (warned once).
// A recording the player cannot play removes the file too and throws the player's error.
bool PlayVoice(const QString &text, lx::db::TTable &voiceTable, lx::sound::TWavPlayer &player);

} // namespace lx::speech

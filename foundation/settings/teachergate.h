#pragma once

#include <QString>

// The teacher password of the central register's "options.ini" ([options] "p"). It is kept as
// a salted hash (Argon2id through libsodium), never in the clear; a value written by an older
// version in the clear is still accepted and is hashed the next time the manager saves.
// The launcher's way back to the teacher program and the manager use these routines only.
namespace TeacherGate {

// The text to store for a typed password; empty for an empty password (no way back).
// Throws lx::ui::UserError when the hash cannot be made.
QString Hash(const QString &password);
// Whether the stored text is a hash made by Hash (and not a password kept in the clear).
bool IsHash(const QString &stored);
// Whether the typed text is the password of the stored value (hash or clear). An empty stored
// value matches nothing.
bool Matches(const QString &stored, const QString &typed);
// The stored text to write back for a stored value that the user left alone: a password in the
// clear comes back hashed, a hash or an empty value as it is.
QString Upgrade(const QString &stored);

// The stored value as the product's programs read it (MainDir/../cdbzandor/options.ini).
QString Stored(const QString &productMainDir);
// Whether a password is set there.
bool IsSet(const QString &productMainDir);
// The one check of a typed password against that file.
bool Check(const QString &productMainDir, const QString &typed);

} // namespace TeacherGate

/*
 * Makes, recognises and checks teacher password texts with libsodium, and reads the stored one
 * from the central options file. Hash and Upgrade produce the text that is written. Matches
 * accepts both hashes and older clear text, and IsHash tells them apart.
 */
#include "foundation/settings/teachergate.h"
#include "foundation/settings/centraloptions.h"

#include "platform/text/inifile.h"
#include "platform/ui/application.h"

#include <QByteArray>

#include <sodium.h>

using namespace Qt::StringLiterals;

namespace TeacherGate {

namespace {

bool sodiumReady()
{
    // Initialised once, on first use. sodium_init returns 1 when it has already run, so only a
    // negative result marks libsodium as unusable.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const QString HashPrefix = QString::fromLatin1(crypto_pwhash_STRPREFIX);

} // namespace

QString Hash(const QString &password)
{
    if (password.isEmpty())
        return {};
    const QByteArray utf8 = password.toUtf8();
    // crypto_pwhash_STRBYTES includes room for the terminating zero that crypto_pwhash_str writes.
    char out[crypto_pwhash_STRBYTES];
    if (!sodiumReady()
        || crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                             crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw lx::ui::UserError(u"Het wachtwoord kan niet worden versleuteld (te weinig geheugen)."_s);
    return QString::fromLatin1(out);
}

bool IsHash(const QString &stored)
{
    // A hash string is shorter than the buffer it was made in, so a text with the prefix that is
    // too long is taken as clear text.
    return stored.startsWith(HashPrefix) && stored.size() < int(crypto_pwhash_STRBYTES);
}

bool Matches(const QString &stored, const QString &typed)
{
    // An unset password matches nothing, and an empty typed text never passes.
    if (stored.isEmpty() || typed.isEmpty())
        return false;
    if (!IsHash(stored)) {
        const QByteArray a = stored.toUtf8();
        const QByteArray b = typed.toUtf8();
        // Clear text: the lengths are compared first, then the bytes with libsodium's
        // constant-time comparison.
        return a.size() == b.size() && sodiumReady() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    // The salt and cost limits are stored inside the hash string, so verification needs no other
    // input.
    return sodiumReady() && crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

QString Upgrade(const QString &stored)
{
    if (stored.isEmpty() || IsHash(stored))
        return stored;
    // Can throw, as Hash does, when the hash cannot be made.
    return Hash(stored);
}

QString Stored(const QString &productMainDir)
{
    const lx::IniFile ini(CentralOptions::PathFromProduct(productMainDir));
    return ini.readString(CentralOptions::Section, CentralOptions::Password);
}

bool IsSet(const QString &productMainDir)
{
    return !Stored(productMainDir).isEmpty();
}

bool Check(const QString &productMainDir, const QString &typed)
{
    return Matches(Stored(productMainDir), typed);
}

} // namespace TeacherGate

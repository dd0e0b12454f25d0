// The mail library's exports. Nothing may escape them: the caller is a program of its own.
#include "platform/mail/mailer.h"

#define LX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

int send(const char *subject, const char *body, const char *recipient, const char *iniPath, int flags,
         const char *recipient2) noexcept
{
    try {
        using lx::mail::textFromBytes;
        return lx::mail::mailThis(textFromBytes(subject), textFromBytes(body), textFromBytes(recipient),
                                  textFromBytes(iniPath), flags, textFromBytes(recipient2));
    } catch (...) {
        return lx::mail::MailFailed;
    }
}

} // namespace

// Sends one mail; the caller cannot tell whether it went out.
LX_EXPORT void _MailThis(const char *subject, const char *body, const char *recipient, const char *iniPath,
                         int flags, const char *recipient2)
{
    send(subject, body, recipient, iniPath, flags, recipient2);
}

// The same, with a MailStatus (0 = sent), so a caller stamps a report only when it went out.
LX_EXPORT int _MailThisStatus(const char *subject, const char *body, const char *recipient,
                              const char *iniPath, int flags, const char *recipient2)
{
    return send(subject, body, recipient, iniPath, flags, recipient2);
}

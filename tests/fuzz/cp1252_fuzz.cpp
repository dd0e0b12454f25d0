#include "tests/fuzz/fuzzsupport.h"

#include "platform/text/cp1252.h"

// Every byte string round-trips through Windows-1252; a text that says it can be encoded
// comes back unchanged.
LX_FUZZ_TARGET(cp1252)
{
    const QByteArray raw = lx::fuzz::bytes(data, size);
    const QString decoded = lx::cp1252::decode(raw);
    lx::fuzz::check(decoded.size() == raw.size(), "cp1252: one character per byte");
    lx::fuzz::check(lx::cp1252::canEncode(decoded), "cp1252: a decoded text cannot be encoded");
    lx::fuzz::check(lx::cp1252::encode(decoded) == raw, "cp1252: bytes do not round-trip");

    const QString text = QString::fromUtf8(raw);
    const QByteArray encoded = lx::cp1252::encode(text);
    lx::fuzz::check(encoded.size() <= text.size(), "cp1252: encoding grows the text");
    if (lx::cp1252::canEncode(text))
        lx::fuzz::check(lx::cp1252::decode(encoded) == text, "cp1252: encodable text does not round-trip");
    return 0;
}

/*
 * Supports the fuzz targets. It keeps a name-to-function registry that LX_FUZZ_TARGET fills from
 * static initializers. It sets up one offscreen QApplication with message boxes that answer at
 * once. It turns raw fuzz bytes into text or into pieces, and keeps one input-file folder per
 * process. check stops the standalone fuzzer or throws for the replay test.
 */
#include "tests/fuzz/fuzzsupport.h"

#include "platform/text/cp1252.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace lx::fuzz {

namespace {

// Answers every box at once: Ok, and No to questions.
class SilentBoxes : public lx::ui::MessageBoxes
{
public:
    // Returns without waiting, so a target never blocks on a dialog: questions get No, every other
    // kind Ok.
    lx::ui::Answer show(QWidget *, lx::ui::BoxKind kind, const QString &, const QString &) override
    {
        return kind == lx::ui::BoxKind::Question ? lx::ui::Answer::No : lx::ui::Answer::Ok;
    }
};

} // namespace

std::map<std::string, Target> &targets()
{
    // A function-local static is built on first use, so targets registering from other files'
    // static initializers find it whatever the initialization order.
    static std::map<std::string, Target> all;
    return all;
}

bool registerTarget(const char *name, Target target)
{
    // A later target of the same name replaces the earlier one; the true result only lets the
    // macro store the call in a static bool.
    targets()[name] = target;
    return true;
}

void ensureApplication()
{
    static SilentBoxes boxes;
    // The application is created once and never deleted; argc and argv are static because Qt keeps
    // referring to them for the application's lifetime. The boxes are reinstalled on every call.
    if (!QCoreApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "lxfuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    lx::ui::setMessageBoxes(&boxes);
}

QByteArray bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

QString text(const std::uint8_t *data, std::size_t size)
{
    const QByteArray raw = bytes(data, size);
    // A stateless decoder over the whole input: any invalid UTF-8 sets hasError, and then every
    // byte is decoded as Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(raw);
    if (!utf8.hasError())
        return decoded;
    return lx::cp1252::decode(raw);
}

QStringList pieces(const std::uint8_t *data, std::size_t size, int count)
{
    QStringList result;
    const QByteArray raw = bytes(data, size);
    qsizetype from = 0;
    for (int i = 0; i < count; ++i) {
        if (from > raw.size()) {
            result << QString();
            continue;
        }
        // Only the last piece ignores zero bytes. With count 2, "ab\0cd\0e" gives "ab" and
        // "cd\0e". With count 3, "ab\0cd" gives "ab", "cd" and an empty third piece, since from
        // becomes 6, past size 5.
        qsizetype end = i + 1 < count ? raw.indexOf('\0', from) : -1;
        if (end < 0)
            end = raw.size();
        const QByteArray piece = raw.mid(from, end - from);
        result << text(reinterpret_cast<const std::uint8_t *>(piece.constData()), std::size_t(piece.size()));
        from = end + 1;
    }
    return result;
}

QString writeInputFile(const QString &fileName, const std::uint8_t *data, std::size_t size)
{
    // The folder is static, so every call writes into the same one; an existing file of that name
    // is truncated.
    static QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(fileName));
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(bytes(data, size));
    return folder.path();
}

QString letterListFolder()
{
    // LX_SOURCE_DIR is fixed at compile time, so the lists are read from the source tree.
    return QStringLiteral(LX_SOURCE_DIR "/content/letters");
}

void check(bool holds, const char *what)
{
    if (holds)
        return;
#ifdef LX_FUZZ_STANDALONE
    std::fprintf(stderr, "lxfuzz: property broken: %s\n", what);
    std::abort();
#else
    throw std::runtime_error(what);
#endif
}

} // namespace lx::fuzz

/*
 * Converts between TColor values and QColor. A plain TColor holds red in its lowest byte, then
 * green and blue. A system colour has 0xFF (0x80 is also read) in its high byte and an index in
 * its low byte, which is looked up in a fixed table of default colours. Any other high byte has no
 * QColor. Names are matched against a fixed list, and numeric text is read as decimal or as
 * "$"-prefixed hex.
 */
#include "platform/ui/tcolor.h"

#include <array>

using namespace Qt::StringLiterals;

namespace lx::ui {

namespace {

constexpr TColor systemColor(int index)
{
    // For example, index 5 gives 0xFF000005.
    return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index));
}

struct NamedColor
{
    const char16_t *name;
    TColor value;
};

constexpr std::array namedColors{
    NamedColor{u"clBlack", 0x000000},
    NamedColor{u"clMaroon", 0x000080},
    NamedColor{u"clGreen", 0x008000},
    NamedColor{u"clOlive", 0x008080},
    NamedColor{u"clNavy", 0x800000},
    NamedColor{u"clPurple", 0x800080},
    NamedColor{u"clTeal", 0x808000},
    NamedColor{u"clGray", 0x808080},
    NamedColor{u"clSilver", 0xC0C0C0},
    NamedColor{u"clRed", 0x0000FF},
    NamedColor{u"clLime", 0x00FF00},
    NamedColor{u"clYellow", 0x00FFFF},
    NamedColor{u"clBlue", 0xFF0000},
    NamedColor{u"clFuchsia", 0xFF00FF},
    NamedColor{u"clAqua", 0xFFFF00},
    NamedColor{u"clLtGray", 0xC0C0C0},
    NamedColor{u"clDkGray", 0x808080},
    NamedColor{u"clWhite", 0xFFFFFF},
    NamedColor{u"clMoneyGreen", 0xC0DCC0},
    NamedColor{u"clSkyBlue", 0xF0CAA6},
    NamedColor{u"clCream", 0xF0FBFF},
    NamedColor{u"clMedGray", 0xA4A0A0},
    NamedColor{u"clNone", clNone},
    NamedColor{u"clDefault", clDefault},
    NamedColor{u"clScrollBar", systemColor(0)},
    NamedColor{u"clBackground", systemColor(1)},
    NamedColor{u"clActiveCaption", systemColor(2)},
    NamedColor{u"clInactiveCaption", systemColor(3)},
    NamedColor{u"clMenu", systemColor(4)},
    NamedColor{u"clWindow", systemColor(5)},
    NamedColor{u"clWindowFrame", systemColor(6)},
    NamedColor{u"clMenuText", systemColor(7)},
    NamedColor{u"clWindowText", systemColor(8)},
    NamedColor{u"clCaptionText", systemColor(9)},
    NamedColor{u"clActiveBorder", systemColor(10)},
    NamedColor{u"clInactiveBorder", systemColor(11)},
    NamedColor{u"clAppWorkSpace", systemColor(12)},
    NamedColor{u"clHighlight", systemColor(13)},
    NamedColor{u"clHighlightText", systemColor(14)},
    NamedColor{u"clBtnFace", systemColor(15)},
    NamedColor{u"clBtnShadow", systemColor(16)},
    NamedColor{u"clGrayText", systemColor(17)},
    NamedColor{u"clBtnText", systemColor(18)},
    NamedColor{u"clInactiveCaptionText", systemColor(19)},
    NamedColor{u"clBtnHighlight", systemColor(20)},
    NamedColor{u"cl3DDkShadow", systemColor(21)},
    NamedColor{u"cl3DLight", systemColor(22)},
    NamedColor{u"clInfoText", systemColor(23)},
    NamedColor{u"clInfoBk", systemColor(24)},
    NamedColor{u"clHotLight", systemColor(26)},
    NamedColor{u"clGradientActiveCaption", systemColor(27)},
    NamedColor{u"clGradientInactiveCaption", systemColor(28)},
    NamedColor{u"clMenuHighlight", systemColor(29)},
    NamedColor{u"clMenuBar", systemColor(30)},
};

// Windows 10's default system colours as $00BBGGRR, by system-colour index.
constexpr std::array<std::uint32_t, 31> systemColors{
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
};

QColor fromBgr(std::uint32_t bgr)
{
    // For example, 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

QColor toQColor(TColor color)
{
    const auto value = static_cast<std::uint32_t>(color);
    const std::uint32_t high = value >> 24;
    if (high == 0x80 || high == 0xFF) {
        const std::uint32_t index = value & 0xFF;
        // An index of 31 or more is past the table and gives an invalid QColor.
        return index < systemColors.size() ? fromBgr(systemColors[index]) : QColor();
    }
    if (high != 0)
        return QColor(); // clNone, clDefault and palette-relative values
    return fromBgr(value);
}

TColor fromQColor(const QColor &color)
{
    // An invalid colour maps to clNone.
    if (!color.isValid())
        return clNone;
    const QColor rgb = color.toRgb();
    // Always a plain colour: a system colour turned into a QColor does not come back as its index.
    return TColor(rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16));
}

std::optional<TColor> colorByName(const QString &name)
{
    const QString wanted = name.trimmed();
    for (const NamedColor &named : namedColors) {
        // The match ignores case and the surrounding spaces, so "  clbtnface " finds clBtnFace.
        // The first match wins, and an unknown name gives nullopt.
        if (wanted.compare(QStringView(named.name), Qt::CaseInsensitive) == 0)
            return named.value;
    }
    return std::nullopt;
}

std::optional<TColor> parseColor(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Names are tried before numbers.
    if (auto named = colorByName(trimmed))
        return named;
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(u'$'))
        value = trimmed.mid(1).toLongLong(&ok, 16);
    else
        value = trimmed.toLongLong(&ok, 10);
    // The range spans both signed and unsigned 32-bit readings. A negative value wraps, so -1
    // becomes 0xFFFFFFFF.
    if (!ok || value < -0x80000000LL || value > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<TColor>(static_cast<std::uint32_t>(value));
}

} // namespace lx::ui

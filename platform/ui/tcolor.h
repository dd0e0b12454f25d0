#pragma once

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

namespace lx::ui {

// Colours are stored and written as TColor values: $00BBGGRR for plain colours, and the
// system-colour form (high byte $80 or $FF, low byte the index of a Windows system colour) for
// clBtnFace, clWindow and their kin. System colours give the standard Windows 10 look, the same
// on every machine.
using TColor = std::int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// clNone and clDefault give an invalid QColor: the caller keeps its own colour.
QColor toQColor(TColor color);
// The plain $00BBGGRR value of a colour (alpha dropped).
TColor fromQColor(const QColor &color);

// The TColor of a Delphi colour name ("clRed", "clBtnFace"; case ignored), or nothing.
std::optional<TColor> colorByName(const QString &name);
// A colour name ("clNavy"), a hexadecimal TColor ("$00FF0000") or a decimal number.
std::optional<TColor> parseColor(const QString &text);

} // namespace lx::ui

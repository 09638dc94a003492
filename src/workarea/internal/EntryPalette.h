#pragma once

#include <QColor>

#include <array>
#include <cstddef>

namespace workarea {

// The colours of new drawing, picture and board entries, taken by entry id in turn.
inline constexpr std::array<QRgb, 14> kEntryPalette = {
    0x8038FA, 0x2275FC, 0x0DCC53, 0xFD2E2E, 0xA94FFF, 0xFF892F, 0x6366F1,
    0xF9429D, 0x02B1FE, 0xFF85A2, 0x09C9EA, 0x8CD818, 0x00DAC2, 0xFFB500};

inline QColor entryPaletteColour(int id)
{
    const std::size_t n = kEntryPalette.size();
    return QColor(kEntryPalette[id >= 0 ? static_cast<std::size_t>(id) % n : 0]);
}

} // namespace workarea

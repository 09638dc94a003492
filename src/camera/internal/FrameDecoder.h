#pragma once

#include <QByteArray>
#include <QImage>

namespace camera::internal {

// Largest picture decoded from a machine's message.
inline constexpr qint64 kMaxFramePixels = 20000000;
// Largest message taken from the machine.
inline constexpr qint64 kMaxMessageBytes = 16 * 1024 * 1024;

// A machine's camera sends JPEG or PNG stills; anything else, or a picture larger than
// kMaxFramePixels (judged from its header, before any pixel is decoded), is a null image.
QImage decodeFrame(const QByteArray &message);

} // namespace camera::internal

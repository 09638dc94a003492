/*
 * Identifies a picture by its content, checks the size its header declares, and only then decodes
 * it.
 */
#include "FrameDecoder.h"

#include <QBuffer>
#include <QImageReader>

namespace camera::internal {

QImage decodeFrame(const QByteArray &message)
{
    QBuffer buffer;
    buffer.setData(message);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format != "jpeg" && format != "png")
        return {};
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    // The product is taken in 64 bits, as two large int sides would overflow 32.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxFramePixels)
        return {};
    return reader.read();
}

} // namespace camera::internal

#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace fenrik::test {

// The picture as a file of that format holds it: what a machine's camera sends.
inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace fenrik::test

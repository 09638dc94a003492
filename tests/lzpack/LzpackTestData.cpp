#include "LzpackTestData.h"

#include <lzpack/LzpackContainer.h>

#include <support/TestData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lzpacktest {

std::vector<std::uint8_t> bytesOf(const QByteArray &data)
{
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

QByteArray toByteArray(const std::vector<std::uint8_t> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString vectorsDir()
{
    const QString shared = fenrik::test::sharedDir();
    const QString dir = shared + QStringLiteral("/vectors/quicklz");
    return !shared.isEmpty() && QFileInfo(dir).isDir() ? dir : QString();
}

QStringList vectorNames()
{
    QStringList names;
    const QString dir = vectorsDir();
    if (dir.isEmpty())
        return names;
    const QStringList inputs = QDir(dir).entryList({QStringLiteral("*.in")}, QDir::Files);
    for (const QString &input : inputs) {
        const QString name = input.chopped(3);
        if (QFileInfo::exists(dir + '/' + name + QStringLiteral(".qlz")))
            names << name;
    }
    return names;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

namespace {

std::uint32_t nextRandom(std::uint32_t &state)
{
    // xorshift32: fixed sequence on every platform.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace

QByteArray gcodeText(int size, std::uint32_t seed)
{
    QByteArray text;
    std::uint32_t state = seed * 2654435761u + 1u;
    double x = 0, y = 0;
    while (text.size() < size) {
        const std::uint32_t r = nextRandom(state);
        x += double(int(r % 2001) - 1000) / 1000.0;
        y += double(int((r >> 11) % 2001) - 1000) / 1000.0;
        if (r % 7 == 0)
            text += "G0 Z" + QByteArray::number(double((r >> 5) % 50) / 10.0, 'f', 3) + '\n';
        text += (r % 3 ? "G1 X" : "G1 F1200 X") + QByteArray::number(x, 'f', 3) + " Y" +
                QByteArray::number(y, 'f', 3) + '\n';
    }
    return text.left(size);
}

QByteArray randomBytes(int size, std::uint32_t seed)
{
    QByteArray data(size, Qt::Uninitialized);
    std::uint32_t state = seed * 2246822519u + 7u;
    for (int i = 0; i < size; ++i)
        data[i] = char(nextRandom(state) >> 24);
    return data;
}

QByteArray containerOf(const QByteArray &data)
{
    const auto bytes = bytesOf(data);
    return toByteArray(lzpack::writeContainer(bytes.data(), bytes.size()));
}

QByteArray singleBlockContainer(const QByteArray &packet, const QByteArray &data)
{
    QByteArray container;
    const auto size = std::uint32_t(packet.size());
    container += char(size >> 24);
    container += char(size >> 16);
    container += char(size >> 8);
    container += char(size);
    container += packet;
    unsigned sum = 0;
    for (const char c : data)
        sum += std::uint8_t(c);
    container += char((sum >> 8) & 0xFF);
    container += char(sum & 0xFF);
    return container;
}

Unpacked unpack(const QByteArray &container)
{
    const auto bytes = bytesOf(container);
    std::vector<std::uint8_t> output;
    const std::string error = lzpack::readContainer(bytes.data(), bytes.size(), output);
    return {toByteArray(output), QString::fromStdString(error)};
}

} // namespace lzpacktest

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Inputs and reference data shared by the lzpack tests.
namespace lzpacktest {

std::vector<std::uint8_t> bytesOf(const QByteArray &data);
QByteArray toByteArray(const std::vector<std::uint8_t> &bytes);
// Hex text with optional spaces ("4d 0c 03").
QByteArray hex(const char *text);

// The reference packet folder of the shared data, or an empty string when it is absent.
QString vectorsDir();
// Names (without extension) of every .in/.qlz pair in vectorsDir().
QStringList vectorNames();
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

// Deterministic inputs: G-code lines and incompressible bytes.
QByteArray gcodeText(int size, std::uint32_t seed = 1);
QByteArray randomBytes(int size, std::uint32_t seed = 1);

// The container made by the library, and the container assembled from one reference packet.
QByteArray containerOf(const QByteArray &data);
QByteArray singleBlockContainer(const QByteArray &packet, const QByteArray &data);

// Reads a container in memory; the error text is empty on success.
struct Unpacked
{
    QByteArray data;
    QString error;
};
Unpacked unpack(const QByteArray &container);

} // namespace lzpacktest

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The simulator's inspection files: one home for the owner-only write and the grey TGA that
// the volume and the tool footprints share.
namespace DexelNS::internal {

// Written through a temporary file, so a failed write keeps the previous one.
bool writeOwnerFile(const QString &path, const QByteArray &bytes, QString *error);

// Uncompressed 32-bit TGA, top-left origin, row 0 first: grey = (v - lo) / (hi - lo) x 255
// in blue, green and red, alpha 255. Equal bounds widen by 100 either way.
QByteArray greyTga(int width, int height, const std::vector<float> &values, float lo, float hi);

} // namespace DexelNS::internal

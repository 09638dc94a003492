#include "PathStock.h"

#include <QJsonValue>
#include <QLatin1String>

namespace {

const QLatin1String kKeyLength("length");
const QLatin1String kKeyWidth("width");
const QLatin1String kKeyHeight("height");
const QLatin1String kKeyUnit("unit");
const QLatin1String kKeyMaterial("material");
const QLatin1String kKeyDiameter("diameter");
const QLatin1String kKeyRoundBarLength("roundBarlength");
const QLatin1String kKeyProcessing4DType("bProcessing4DType");
const QLatin1String kKeySquareStockShape("bSquareStockShape");
const QLatin1String kKeyMaterial4d("material4d");
const QLatin1String kKeyLength4d("length4d");
const QLatin1String kKeyWidth4d("width4d");
const QLatin1String kKeyHeight4d("height4d");

// Rotary sizes below 0.01 mm (compared in single precision, as the stock
// dialogs store them) mean "no rotary stock".
const double kMinRotarySize = static_cast<double>(0.01f);

double readOr(const QJsonObject &obj, QLatin1String key, QLatin1String fallbackKey)
{
    return obj.value(obj.contains(key) ? key : fallbackKey).toDouble();
}

} // namespace

QJsonObject PathStock::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeyLength, length);
    obj.insert(kKeyWidth, width);
    obj.insert(kKeyHeight, height);
    obj.insert(kKeyUnit, unit);
    obj.insert(kKeyMaterial, material.toJson());
    obj.insert(kKeyDiameter, diameter);
    obj.insert(kKeyRoundBarLength, roundBarlength);
    obj.insert(kKeyProcessing4DType, bProcessing4DType);
    obj.insert(kKeySquareStockShape, bSquareStockShape);
    obj.insert(kKeyMaterial4d, material4d.toJson());
    obj.insert(kKeyLength4d, length4d);
    obj.insert(kKeyWidth4d, width4d);
    obj.insert(kKeyHeight4d, height4d);
    return obj;
}

void PathStock::fromJson(const QJsonObject &obj)
{
    length = obj.value(kKeyLength).toDouble();
    width = obj.value(kKeyWidth).toDouble();
    height = obj.value(kKeyHeight).toDouble();
    unit = obj.value(kKeyUnit).toInt();
    material.fromJson(obj.value(kKeyMaterial).toObject());
    diameter = obj.value(kKeyDiameter).toDouble();
    roundBarlength = obj.value(kKeyRoundBarLength).toDouble();

    // Files from before rotary stock had neither flag: three-axis, square bar.
    if (obj.contains(kKeyProcessing4DType) && obj.contains(kKeySquareStockShape)) {
        bProcessing4DType = obj.value(kKeyProcessing4DType).toBool();
        bSquareStockShape = obj.value(kKeySquareStockShape).toBool();
    } else {
        bProcessing4DType = false;
        bSquareStockShape = true;
    }

    // Missing rotary values take the three-axis ones.
    material4d.fromJson(
        obj.value(obj.contains(kKeyMaterial4d) ? kKeyMaterial4d : kKeyMaterial).toObject());
    length4d = readOr(obj, kKeyLength4d, kKeyLength);
    width4d = readOr(obj, kKeyWidth4d, kKeyWidth);
    height4d = readOr(obj, kKeyHeight4d, kKeyHeight);

    if (length4d < kMinRotarySize && width4d < kMinRotarySize && height4d < kMinRotarySize)
        bProcessing4DType = false;
}

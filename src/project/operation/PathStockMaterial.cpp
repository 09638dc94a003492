#include "PathStockMaterial.h"

#include <QJsonValue>
#include <QLatin1String>

namespace {

const QLatin1String kKeyId("id");
const QLatin1String kKeyName("name");
const QLatin1String kKeyImage("image");

} // namespace

QJsonObject PathStockMaterial::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeyId, id);
    obj.insert(kKeyName, name);
    // Readers expect null, not "", for a material without a picture.
    if (image.isEmpty())
        obj.insert(kKeyImage, QJsonValue(QJsonValue::Null));
    else
        obj.insert(kKeyImage, QString::fromLatin1(image.toBase64()));
    return obj;
}

void PathStockMaterial::fromJson(const QJsonObject &obj)
{
    id = obj.value(kKeyId).toString();
    name = obj.value(kKeyName).toString();
    // The lenient decoder skips characters outside the Base64 alphabet.
    image = QByteArray::fromBase64(obj.value(kKeyImage).toString().toLatin1());
}

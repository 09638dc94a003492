#include "PathDepth.h"

#include <QJsonValue>
#include <QLatin1String>

namespace {

const QLatin1String kKeyStartDepth("startDepth");
const QLatin1String kKeyEndDepth("endDepth");
const QLatin1String kKeyEnableLastLayer("enablelastlayer");
const QLatin1String kKeyFinishStepDown("finishStepDown");

} // namespace

QJsonObject PathDepth::toJson() const
{
    QJsonObject obj;
    obj.insert(kKeyStartDepth, startDepth);
    obj.insert(kKeyEndDepth, endDepth);
    obj.insert(kKeyEnableLastLayer, enablelastlayer);
    obj.insert(kKeyFinishStepDown, finishStepDown);
    return obj;
}

void PathDepth::fromJson(const QJsonObject &obj)
{
    startDepth = obj.value(kKeyStartDepth).toDouble();
    endDepth = obj.value(kKeyEndDepth).toDouble();
    enablelastlayer = obj.value(kKeyEnableLastLayer).toBool();
    finishStepDown = obj.value(kKeyFinishStepDown).toDouble();
}

#include "PcbProjectState.h"

#include "internal/ProjectKeys.h"

#include <limits>

namespace {

constexpr int kCurrentSchemaVersion = 1;

} // namespace

const PcbProjectState::Field PcbProjectState::kFields[] = {
    {ProjectKeys::boardMode, &PcbProjectState::boardMode},
    {ProjectKeys::outlineSourceSide, &PcbProjectState::outlineSourceSide},
    {ProjectKeys::outlineSupportEnabled, &PcbProjectState::outlineSupportEnabled},
    {ProjectKeys::sources, &PcbProjectState::sources},
    {ProjectKeys::topFace, &PcbProjectState::topFace},
    {ProjectKeys::bottomFace, &PcbProjectState::bottomFace},
    {ProjectKeys::registrationPins, &PcbProjectState::registrationPins},
    {ProjectKeys::outlineFallbacks, &PcbProjectState::outlineFallbacks},
    {ProjectKeys::layerStrategies, &PcbProjectState::layerStrategies},
    {ProjectKeys::drillGroups, &PcbProjectState::drillGroups},
    {ProjectKeys::currentWizardPageId, &PcbProjectState::currentWizardPageId},
};

void PcbProjectState::fromJson(const QJsonObject &obj)
{
    *this = PcbProjectState();

    // Compared as a number, so a fractional or huge version also counts as
    // newer and is kept rather than misread.
    const double version = obj.value(ProjectKeys::schemaVersion).toDouble(kCurrentSchemaVersion);
    if (version > kCurrentSchemaVersion) {
        schemaVersion = version < std::numeric_limits<int>::max() ? static_cast<int>(version)
                                                                  : std::numeric_limits<int>::max();
        bNewerVersion = true;
        objNewerVersion = obj;
        return;
    }

    for (const Field &field : kFields)
        this->*field.value = obj.value(field.key);
}

QJsonObject PcbProjectState::toJson() const
{
    if (bNewerVersion)
        return objNewerVersion;

    QJsonObject obj;
    obj.insert(ProjectKeys::schemaVersion, schemaVersion);
    for (const Field &field : kFields) {
        const QJsonValue &value = this->*field.value;
        if (!value.isUndefined())
            obj.insert(field.key, value);
    }
    return obj;
}

int PcbProjectState::getSchemaVersion() const
{
    return schemaVersion;
}

bool PcbProjectState::isNewerVersion() const
{
    return bNewerVersion;
}

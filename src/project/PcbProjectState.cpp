#include "PcbProjectState.h"

#include <limits>

namespace {

const QString kKeySchemaVersion = QStringLiteral("schemaVersion");
constexpr int kCurrentSchemaVersion = 1;

} // namespace

const PcbProjectState::Field PcbProjectState::kFields[] = {
    {"boardMode", &PcbProjectState::boardMode},
    {"outlineSourceSide", &PcbProjectState::outlineSourceSide},
    {"outlineSupportEnabled", &PcbProjectState::outlineSupportEnabled},
    {"sources", &PcbProjectState::sources},
    {"topFace", &PcbProjectState::topFace},
    {"bottomFace", &PcbProjectState::bottomFace},
    {"registrationPins", &PcbProjectState::registrationPins},
    {"outlineFallbacks", &PcbProjectState::outlineFallbacks},
    {"layerStrategies", &PcbProjectState::layerStrategies},
    {"drillGroups", &PcbProjectState::drillGroups},
    {"currentWizardPageId", &PcbProjectState::currentWizardPageId},
};

void PcbProjectState::fromJson(const QJsonObject &obj)
{
    *this = PcbProjectState();

    // Compared as a number, so a fractional or huge version also counts as
    // newer and is kept rather than misread.
    const double version = obj.value(kKeySchemaVersion).toDouble(kCurrentSchemaVersion);
    if (version > kCurrentSchemaVersion) {
        schemaVersion = version < std::numeric_limits<int>::max() ? static_cast<int>(version)
                                                                  : std::numeric_limits<int>::max();
        bNewerVersion = true;
        objNewerVersion = obj;
        return;
    }

    for (const Field &field : kFields)
        this->*field.value = obj.value(QLatin1String(field.key));
}

QJsonObject PcbProjectState::toJson() const
{
    if (bNewerVersion)
        return objNewerVersion;

    QJsonObject obj;
    obj.insert(kKeySchemaVersion, schemaVersion);
    for (const Field &field : kFields) {
        const QJsonValue &value = this->*field.value;
        if (!value.isUndefined())
            obj.insert(QLatin1String(field.key), value);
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

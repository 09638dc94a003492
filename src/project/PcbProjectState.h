#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

// The PCB document of a project (its "SchemeInfoPCB" object). A value type.
//
// This program does not edit PCB projects yet: the document keeps the values
// of its keys as read and writes them back unchanged. A document of a newer
// schema version is kept whole and written back exactly as it was read.
class PcbProjectState
{
public:
    // Empty document of schema version 1.
    PcbProjectState() = default;

    // Resets to the defaults, then reads "schemaVersion" (default 1, below 1
    // counts as 1) and, for version 1, the document's keys.
    void fromJson(const QJsonObject &obj);
    // "schemaVersion" and the keys that were read, or the preserved object of a
    // newer version.
    QJsonObject toJson() const;

    int getSchemaVersion() const;
    // True when fromJson() met a newer schema and kept the object unread.
    bool isNewerVersion() const;

private:
    int schemaVersion = 1;
    bool bNewerVersion = false;
    QJsonObject objNewerVersion;
    // Undefined values mean the key was absent and is not written.
    QJsonValue boardMode{QJsonValue::Undefined};
    QJsonValue outlineSourceSide{QJsonValue::Undefined};
    QJsonValue outlineSupportEnabled{QJsonValue::Undefined};
    QJsonValue sources{QJsonValue::Undefined};
    QJsonValue topFace{QJsonValue::Undefined};
    QJsonValue bottomFace{QJsonValue::Undefined};
    QJsonValue registrationPins{QJsonValue::Undefined};
    QJsonValue outlineFallbacks{QJsonValue::Undefined};
    QJsonValue layerStrategies{QJsonValue::Undefined};
    QJsonValue drillGroups{QJsonValue::Undefined};
    QJsonValue currentWizardPageId{QJsonValue::Undefined};

    struct Field
    {
        QLatin1String key;
        QJsonValue PcbProjectState::*value;
    };
    static const Field kFields[];
};

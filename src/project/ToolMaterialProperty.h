#pragma once

#include <QMetaType>
#include <QString>

class QDataStream;

// Cutting values of a tool for one material: one row of the tool's
// per-material properties in the tool library. Rows loaded from the database
// start enabled.
struct ToolMaterialProperty
{
    QString propertiesId;
    QString materialId;
    QString materialSubcategoryName;
    int spindleSpeed = 0;         // rev/min
    int feedRate = 0;             // mm/min
    int plungeFeedRate = 0;       // mm/min
    double stepOverPercent = 0.0; // percent of the tool diameter
    double stepOver = 0.0;        // mm
    double stepDown = 0.0;        // mm per pass
    int coolant = 0;
    bool disabled = false;
    QString lastUpdateDate;

    bool operator==(const ToolMaterialProperty &other) const;
    bool operator!=(const ToolMaterialProperty &other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(ToolMaterialProperty)

// Exchange-file form used by the tool library. The caller chooses the stream
// version and byte order; the three step values are always written as 64-bit
// doubles, whatever floating-point precision the stream is set to.
QDataStream &operator<<(QDataStream &out, const ToolMaterialProperty &property);
// Reads into an existing element in the order operator<< writes.
QDataStream &operator>>(QDataStream &in, ToolMaterialProperty &property);

#pragma once

#include <QMetaType>

// Machine status record: everything known about the connected machine at one moment.
// Value type; copies are independent of the status model's current record.
struct CNCStatus
{
    bool antiStaticAuto = false;
};

Q_DECLARE_METATYPE(CNCStatus)

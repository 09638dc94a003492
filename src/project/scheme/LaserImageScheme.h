#pragma once

#include "BaseScheme.h"

// Scheme record of laser image work (operation type 3); lstTools stays empty.
struct LaserImageScheme : BaseScheme
{
    double speed = 0.0;
    double power = 0.0;

    QJsonObject toJson() const;
    void fromJson(const QJsonObject &obj);
};

#pragma once

#include <QString>

// Shortest form with at most 6 significant digits, as the set-up summaries show sizes.
inline QString summaryNumber(double value)
{
    return QString::number(value, 'g', 6);
}

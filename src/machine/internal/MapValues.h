#pragma once

#include <QList>

namespace Machine::Internal {

// The values of a keyed table, in key order, as the list the Qt side takes.
template <typename Map>
QList<typename Map::mapped_type> mapValues(const Map &map)
{
    QList<typename Map::mapped_type> values;
    for (const auto &entry : map)
        values.append(entry.second);
    return values;
}

} // namespace Machine::Internal

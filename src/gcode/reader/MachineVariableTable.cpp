/*
 * Keeps named machine variables as doubles in one map, guarded by one mutex that each method after
 * construction holds for its whole body. The six program bounds are therefore replaced together,
 * and a snapshot never mixes two programs.
 */
#include "MachineVariableTable.h"

namespace {

// Minimums first, then maximums in the same axis order: the maximum of an axis is found at its
// index plus 3.
const char *const kBoundKeys[6] = {"xmin", "ymin", "zmin", "xmax", "ymax", "zmax"};

} // namespace

MachineVariableTable::MachineVariableTable()
{
    for (const char *key : kBoundKeys)
        m_values[key] = 0.0;
}

// Reading an unknown name inserts it with 0, so it then appears in snapshots.
double MachineVariableTable::value(const std::string &name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values[name];
}

void MachineVariableTable::setValue(const std::string &name, double value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_values[name] = value;
}

std::map<std::string, double> MachineVariableTable::snapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_values;
}

void MachineVariableTable::publishProgramBounds(const BoundingBox &bounds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int axis = 0; axis < 3; ++axis) {
        m_values[kBoundKeys[axis]] = bounds.valid ? double(bounds.min[std::size_t(axis)]) : 0.0;
        m_values[kBoundKeys[axis + 3]] = bounds.valid ? double(bounds.max[std::size_t(axis)]) : 0.0;
    }
}

BoundingBox MachineVariableTable::programBounds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    BoundingBox box;
    bool any = false;
    for (int axis = 0; axis < 3; ++axis) {
        const auto lo = m_values.find(kBoundKeys[axis]);
        const auto hi = m_values.find(kBoundKeys[axis + 3]);
        box.min[std::size_t(axis)] = lo == m_values.end() ? 0.0f : float(lo->second);
        box.max[std::size_t(axis)] = hi == m_values.end() ? 0.0f : float(hi->second);
        any = any || box.min[std::size_t(axis)] != 0.0f || box.max[std::size_t(axis)] != 0.0f;
    }
    // Validity is not stored: six zeros, as after construction or an invalid box, read back as
    // invalid.
    box.valid = any;
    return box;
}

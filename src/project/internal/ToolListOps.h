#pragma once

#include "../Tool.h"

#include <QList>
#include <QString>

#include <memory>

// Small operations on tool records: the key name of each tool type, a copy of a tool's
// geometry alone, and a list with each name once.
namespace ToolListOps {

// "Ball_Nose", "FlatEnd", "V_bit", "Engraving", "Bull_Nose", "Drill", "Thread" for the codes 0
// to 6; empty for any other code.
QString toolTypeKey(int code);

// A default tool given the source's name, number, type, geometry (diameter, angles, tip,
// corner radius, thread size, pitch, drill diameter) and per-material cutting list; its own
// identifiers, feeds, speeds and steps stay at their defaults.
std::unique_ptr<Tool> copyToolGeometry(const Tool &tool);

// The tools in order, each name (exact text) kept at its first tool only.
QList<Tool> uniqueToolsByName(const QList<Tool> &tools);

} // namespace ToolListOps

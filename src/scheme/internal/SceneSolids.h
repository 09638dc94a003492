#pragma once

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

namespace scheme_internal {

// The solids of the scene's meshes: a model imported as a group keeps its face records on them.
QList<QByteArray> solidIds(const std::vector<std::string> &ids);

} // namespace scheme_internal

#pragma once

#include <toolrec/HoleFeatureAnalysis.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace schemeui_internal {

// The solids of the scene's meshes: a model imported as a group keeps its face records on them.
QList<QByteArray> solidIds(const std::vector<std::string> &ids);

// The digest under which a hole analysis of the meshes may be reused; empty when the scene
// cannot say (the analysis is then built every time).
QString holeSelectionDigest(const std::vector<std::string> &ids);

// The hole analysis of the work area's meshes, from the process cache when the scene and
// project are unchanged since it was built.
HoleFeatureAnalysis sceneHoleAnalysis(const std::vector<std::string> &ids);

} // namespace schemeui_internal

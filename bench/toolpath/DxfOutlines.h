#pragma once

// A small DXF reader for the benchmark: closed LWPOLYLINE outlines (with bulges) and closed
// chains of LINE entities from the ENTITIES section of ASCII DXF files.

#include <toolpath/core/Polyline.h>

#include <string>
#include <vector>

namespace toolpathbench {

// Closed outlines of one file with at least minVertices vertices. Files above 32 MB and
// outlines above 1e6 vertices are skipped before memory is spent on them.
std::vector<cavc::Path3d> readDxfOutlines(const std::string &path, std::size_t minVertices);

// Every *.dxf below folder, recursively; empty when the folder does not exist.
std::vector<std::string> findDxfFiles(const std::string &folder);

} // namespace toolpathbench

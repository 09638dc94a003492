#pragma once

// Blend faces (fillet cylinders, planes bridging two faces at an angle, inward tori) and the
// groups of faces on one analytic surface, with their widths.

#include "EdgeFaceTable.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>

#include <cstdint>
#include <functional>
#include <vector>

// Whether face id is a partial cylinder whose straight axial edges border two planes that
// are not parallel: a fillet along their edge.
bool isFilletCylinder(std::int32_t id, const TopTools_IndexedMapOfShape &faces,
                      const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                      const std::vector<FaceRecord> &records);

// Joins edge-neighbours on one plane, cone, cylinder or torus (same inward sense) into groups
// whose id is their smallest face id, measures each group's width, then joins fillet groups
// through spherical corners. checkpoint, when set, is called before each group is measured.
void groupFacesAndMeasureWidths(const TopTools_IndexedMapOfShape &faces,
                                const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                                std::vector<FaceRecord> &records,
                                const std::function<void()> &checkpoint = {});

// Marks blend faces (blendMark, blendSize), then groups the faces.
void analyseBlendsAndGroups(const TopTools_IndexedMapOfShape &faces,
                            const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                            std::vector<FaceRecord> &records,
                            const std::function<void()> &checkpoint = {});

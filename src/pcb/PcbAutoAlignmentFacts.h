#pragma once

// The datum pair the automatic Top/Bottom alignment works from, decided over what the scene
// shows of each side: with a mapped Outline layer the two sides' outline loops are matched;
// without one the Bottom board is the Top board moved as the Bottom layers' shared placement
// differs from the Top layers' one. The view gathers the facts; this decides. Plain values
// in world millimetres; any thread.

#include "PcbOutlineDatums.h"

#include <QList>

#include <vector>

// One side's layers as the placement road sees them.
struct PcbSideLayerFacts
{
    // Some top-level mesh of the side's layers is in the scene.
    bool hasLayers = false;
    // The box of the side's layers (the Top side's is the board); empty when invalid.
    bool boxValid = false;
    double minX = 0.0, minY = 0.0, minZ = 0.0;
    double maxX = 0.0, maxY = 0.0, maxZ = 0.0;
    // Every top-level mesh is an import group as read from its file.
    bool fromOriginal = true;
    // The drawn meshes' world matrix: found on one, and whether another one differs.
    bool placementFound = false;
    bool placementsDiffer = false;
    PcbPlacementMatrix placement{};
};

struct PcbAutoAlignmentFacts
{
    bool sceneAvailable = false;
    // Filled for the outline road only.
    std::vector<PcbDatumCandidate> topCandidates;
    std::vector<PcbDatumCandidate> bottomCandidates;
    // Filled for the placement road only.
    PcbSideLayerFacts topLayers;
    PcbSideLayerFacts bottomLayers;
};

// A Ready Outline layer with a valid object reference: the outline road is taken.
bool pcbHasMappedOutline(const QList<PcbSource> &sources);

// The placement road over both sides: refused with the user's message for a side without
// layers, with layers not as imported or with differing placements; without a message for an
// empty Top box.
PcbAutoAlignmentResult pcbAlignmentFromSideLayers(const PcbSideLayerFacts &top,
                                                  const PcbSideLayerFacts &bottom);

// The datum pair of the board: the outline road when an Outline is mapped, else the placement
// road (usedPlacement tells which, when given). Without a scene the outline road refuses with
// its message and the placement road without one.
PcbAutoAlignmentResult computePcbAutoAlignment(const QList<PcbSource> &sources,
                                               const PcbAutoAlignmentFacts &facts,
                                               bool *usedPlacement);

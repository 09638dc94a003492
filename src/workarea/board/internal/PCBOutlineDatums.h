#pragma once

// The outline datums of a board's mapped layers found in the scene: each side's closed loops,
// the Top/Bottom pair that agrees, and the one outline of a list of sources. Reads world
// geometry only (its matrices refreshed). GUI thread only.

#include <pcb/PcbOutlineDatums.h>

#include <QList>

#include <vector>

class Scene;

// The loops of the reference's meshes and everything below them, largest box first: each
// mesh walked end to end, and the loops rebuilt from all their segments together.
std::vector<PcbContourDatum> referenceContourDatums(Scene *scene,
                                                    const PcbGraphicsReference &reference);
// How many times a reference's loops were walked rather than taken as they were last walked
// from the same meshes, placed the same.
int pcbReferenceLoopWalks();
// Lets the loops kept for referenceContourDatums go; how many it keeps.
void forgetReferenceLoops();
std::size_t pcbReferenceLoopsKept();

// The side's candidates over the usable sources (a shared mechanical outline serves both
// sides through the reference the board's mode gives each), at most 12 loops a source, best
// first.
std::vector<PcbDatumCandidate> outlineDatumCandidates(Scene *scene, const QList<PcbSource> &sources,
                                                      PcbSide side,
                                                      PcbBoardMode mode = PcbBoardMode::Unknown);

// matchDatumCandidates over both sides' candidates; refused without a scene.
PcbAutoAlignmentResult matchOutlineDatums(Scene *scene, const QList<PcbSource> &sources);

// The largest loop of the mapped outline sources, else of any usable source (inferred).
PcbOutlineDatum findPcbOutline(Scene *scene, const QList<PcbSource> &sources);

#pragma once

// Closed loops in a side's layer lines as boxes with areas, and the Top/Bottom pair of them
// whose dimensions agree: the outline datum the Bottom data is aligned by. Loops are found two
// ways: a line object stored end to end, and loops rebuilt from loose segments. Plain values
// in world millimetres; any thread.

#include "PcbAutoAlignment.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

struct PcbWorldSegment
{
    double x1 = 0.0, y1 = 0.0, z1 = 0.0;
    double x2 = 0.0, y2 = 0.0, z2 = 0.0;
};

// One closed loop: its box, absolute area and highest Z. meshUuids names the one mesh a walked
// polyline came from; a loop rebuilt from segments names none.
struct PcbContourDatum
{
    bool valid = false;
    QStringList meshUuids;
    double area = 0.0;
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    double maxZ = 0.0;
};

struct PcbDatumCandidate
{
    PcbOutlineDatum datum;
    double boxArea = 0.0;
    bool fromMappedOutline = false;
};

// The world segments of one line object in stored order, and its id, as one end-to-end
// closed polyline; not valid when a segment does not start where the last ended, the end
// misses the start or the loop encloses nothing.
PcbContourDatum closedPolylineDatum(const std::vector<PcbWorldSegment> &segments,
                                    const QString &meshUuid);

// Every simple loop of the segments' graph (ends welded within 0.001): components whose nodes
// all have two edges. A figure eight or a branch gives none.
std::vector<PcbContourDatum> segmentSoupDatums(const std::vector<PcbWorldSegment> &segments);

// Valid datums in arrival order, each kept only when its box is not within 0.001 of a kept
// one. A copper layer has thousands of pad loops, so kept boxes are looked up in a grid on
// their low corner instead of scanned.
class PcbDistinctDatums
{
public:
    // True when the datum was kept.
    bool append(const PcbContourDatum &datum);
    const std::vector<PcbContourDatum> &list() const { return m_list; }
    std::vector<PcbContourDatum> take();

private:
    struct CellHash
    {
        std::size_t operator()(const std::pair<std::int64_t, std::int64_t> &c) const;
    };
    std::vector<PcbContourDatum> m_list;
    std::unordered_map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>, CellHash>
        m_cells;
};

// Largest box first.
void sortContourDatums(std::vector<PcbContourDatum> &list);

// max(0.5, 2 % of the largest side of either box).
double allowedDatumDifference(double widthTop, double heightTop, double widthBottom,
                              double heightBottom);

// The datum of a loop of the source, reached through reference (its mesh ids replaced by the
// loop's when it has some); the message names the file.
PcbOutlineDatum outlineDatumFromContour(const PcbSource &source,
                                        const PcbGraphicsReference &reference,
                                        const PcbContourDatum &contour, bool inferred);

// Larger box first, a mapped outline first among equal boxes; the first 64.
void sortDatumCandidates(std::vector<PcbDatumCandidate> &candidates);

// The compatible Top/Bottom pair with the largest smaller box (then more mapped outlines,
// then the smaller difference), or the closest pair and the refusal.
PcbAutoAlignmentResult matchDatumCandidates(const std::vector<PcbDatumCandidate> &top,
                                            const std::vector<PcbDatumCandidate> &bottom);

// How many loops a source offers and candidates a side keeps.
inline constexpr int kPcbLoopsPerSource = 12;
inline constexpr int kPcbCandidatesPerSide = 64;

QString pcbDatumNoSceneText();

#pragma once

// The copper analyses of a board side against the work-area scene: the side's copper read
// from its sources' line meshes (board-outline segments taken out), its board outline, and
// the clearance, suitability, coverage and tool recommendation over them. GUI thread only,
// but for buildPcbSideCopperGeometry; the analyses themselves are plain values in the pcb area.

#include <pcb/PcbAutoAlignment.h>
#include <pcb/PcbCopperToolRecommendation.h>
#include <pcb/PcbOutlineContour.h>

#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

class ProjectData;
class ProjectManager;
class Scene;

struct PcbSideCopperGeometry
{
    // Each source's contours even-odd, the sources united, with what the merge found of them;
    // the memo's own region, shared (never null once built).
    PcbSharedCopper copper;
    Clip::PathsD outline;
    std::int32_t copperContourCount = 0;
    std::int32_t outlineContourCount = 0;
};

// A side's copper as read from the scene, before its contours are made: the line objects of
// each source in world coordinates, the outline contours to take out of them (the outline is
// cut by its own operation) and the board outline. A plain value a job may take.
struct PcbSideCopperSnapshot
{
    struct Object
    {
        std::vector<float> xyz;
        PcbPlacementMatrix world{};

        bool operator==(const Object &other) const;
    };
    std::vector<std::vector<Object>> drawings;
    std::vector<PcbOutlineContour> filtered;
    Clip::PathsD outline;
};

// The line-mesh ids of a copper source's basic geometry: its graphics without the "--pad"
// ones, and only the "--basic" ones when it has any; each id once.
std::vector<std::string> copperSourceMeshIds(const ProjectData &project, const QString &sourceId,
                                             Scene *scene);

// What readPcbSideCopperGeometry reads of the scene, on the window thread; cheap next to the
// contours made of it (a large board's take most of a second), and to taking the outline out
// of its segments.
bool readPcbSideCopperSnapshot(ProjectManager &project, int side, const QStringList &sourceIds,
                               Scene *scene, PcbSideCopperSnapshot &snapshot, QString *message);
// The contours of a snapshot, the outline taken out first, united per side; any thread. The
// last sides made are kept, so the same drawings are made once.
bool buildPcbSideCopperGeometry(PcbSideCopperSnapshot snapshot, PcbSideCopperGeometry &geometry,
                                QString *message);
// Copper of the given sources (the copper strategy's, so the analysis sees what will be
// machined; every ready copper source of the side when empty) and the side's outline.
// False with the user's text in message.
bool readPcbSideCopperGeometry(ProjectManager &project, int side, const QStringList &sourceIds,
                               Scene *scene, PcbSideCopperGeometry &geometry, QString *message);
// How many times a side's copper was made on the calling thread from its line objects rather
// than taken as it was last made from the same ones.
int pcbCopperGeometryBuilds();
// Lets the board memos go: the sides' copper with its nesting, their reference loops and the
// suitability answers, all held by copies of the scene's segments (tens of MB on a large
// board). Called when the scene is reset, as a project closes or another one starts.
void forgetPcbBoardMemos();
// How many results the board memos hold between them.
std::size_t pcbBoardMemoEntries();

PcbClearanceResult analyzeCopperClearance(ProjectManager &project, int side,
                                          double maximumRelevantWidth, double triggerWidth,
                                          Scene *scene);
PcbToolSuitabilityResult analyzeCopperToolSuitability(ProjectManager &project, int side,
                                                      const std::vector<double> &widths,
                                                      double coverageToolDiameter, Scene *scene,
                                                      const PcbPercentProgress &progress = {});
PcbCoverageResult analyzeCopperCoverage(ProjectManager &project, int side, double toolDiameter,
                                        Scene *scene);
// The side's copper read once; outlineConfirmed as the outline card reports it.
PcbCopperToolRecommendation recommendCopperToolsForSide(ProjectManager &project, int side,
                                                        const QList<ToolGroup> &libraryGroups,
                                                        bool outlineConfirmed, Scene *scene,
                                                        const PcbPercentProgress &progress = {});

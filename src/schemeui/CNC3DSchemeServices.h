#pragma once

#include <project/FaceSelection.h>
#include <project/Paths.h>

#include <QString>

#include <memory>
#include <string>
#include <vector>

class ProjectData;
class Tool;
struct Pocket3DScheme;
struct TopClearancePlan;
struct TopClearanceToolResult;

// A face of the top-clearance search: the faces of one step mesh of a mesh.
struct TopClearanceFace
{
    std::string meshId;
    std::string stepMeshId;
    std::vector<int> faces;
};

struct TopClearanceRegion
{
    bool valid = false;
    std::vector<TopClearanceFace> faces;
    double height = 0.0;
};

// The hole classification of some meshes, as the 3D CNC strategy sees it:
// whether large holes were found, and the recogniser's own data.
struct HoleClassificationView
{
    bool hasLargeHoles = false;
    std::shared_ptr<const void> detail;
};

struct SmallHolePaths
{
    std::unique_ptr<Paths> pocket;
    std::unique_ptr<Paths> contour;
};

// The feature recognition, hole analysis and tool library that 3D CNC
// generation needs. The default answers "no holes, no library tool"; the
// program installs the real ones, tests install fakes.
class CNC3DSchemeServices
{
public:
    virtual ~CNC3DSchemeServices();

    static CNC3DSchemeServices &instance();
    // Installs `services` (null: the default); returns the previous ones.
    static std::shared_ptr<CNC3DSchemeServices>
    install(std::shared_ptr<CNC3DSchemeServices> services);

    virtual void clearHoleAnalysisCache() {}
    virtual std::vector<TopClearanceRegion> topClearanceRegions(const std::vector<std::string> &)
    {
        return {};
    }
    // How deep the stock above the bodies' tops is cleared and which outlines that follows:
    // every feature of the bodies, or only those of the faces when any are given. Not ok
    // when the stock bounds are unknown; no bodies when there is no room above them.
    virtual TopClearancePlan planTopClearance(const std::vector<std::string> &bodies,
                                              const FaceSelectionMap &faces);
    // Hidden outline meshes of the plan at its clearance height, one per outline (owned by
    // the caller); none when the tops differ.
    virtual std::vector<std::string> buildTopClearanceContours(const TopClearancePlan &plan);
    // The library's tool for clearing `depth` mm over the bodies, for the operation `name`.
    virtual TopClearanceToolResult recommendTopClearanceTool(const QString &name,
                                                             const std::vector<std::string> &bodies,
                                                             double depth);
    // The models the meshes belong to, each once; ids of no mesh are passed over. False when
    // a mesh belongs to none or no id names a mesh.
    virtual bool bodyIdsOfMeshes(const std::vector<std::string> &ids,
                                 std::vector<std::string> &bodies);
    // How deep below the work origin the meshes' models reach, no deeper than the stock's
    // bottom; false when no id names a model or the stock is unknown.
    virtual bool bodiesBottomDepth(const std::vector<std::string> &, double &) { return false; }
    virtual HoleClassificationView classifyHoles(const std::vector<std::string> &, bool)
    {
        return {};
    }
    virtual SmallHolePaths buildSmallHolePaths(const Pocket3DScheme &,
                                               const HoleClassificationView &, const QString &,
                                               const QString &)
    {
        return {};
    }
    // Faces of holes of a category (0, 1, 2) of the meshes.
    virtual FaceSelectionMap holeFacesByAxis(const std::vector<std::string> &, int, bool)
    {
        return {};
    }
    virtual FaceSelectionMap filterHoleFaces(const FaceSelectionMap &faces, int,
                                             const HoleClassificationView &)
    {
        return faces;
    }
    virtual FaceSelectionMap excludeClassifiedHoleFaces(const FaceSelectionMap &faces,
                                                        const HoleClassificationView &)
    {
        return faces;
    }
    // Hidden contour meshes of the meshes' small through holes, at their bottoms; none when
    // not every small through hole gives one.
    virtual std::vector<std::string> smallHoleContours(const std::vector<std::string> &)
    {
        return {};
    }
    virtual int recognizeHolesOnly(const FaceSelectionMap &) { return 0; }
    virtual int recognizeFeatures(const FaceSelectionMap &, bool) { return 0; }
    virtual bool hasHoleFeatures(const std::vector<std::string> &) { return false; }
    // Common bottom level of the meshes; -99999 or 123456789 when there is none.
    virtual double commonMeshLevel(const std::vector<std::string> &) { return -99999.0; }
    // Fills `tool` from the library row of the id with the cutting data for
    // the project material; false when the library has no such tool.
    virtual bool loadLibraryTool(const QString &, Tool &) { return false; }
};

// Installs the holes of the scene's solids and the program's tool library as the services.
void installProgramCNC3DSchemeServices();

// Longest tool id looked up in the library; ids come from project files.
inline constexpr int kMaxLibraryToolIdLength = 128;

// The library tool of an id, or false; overlong ids are not looked up.
bool findLibraryTool(const QString &id, Tool &tool);
// True when a non-empty mesh id maps to at least one face.
bool hasFaces(const FaceSelectionMap &faces);

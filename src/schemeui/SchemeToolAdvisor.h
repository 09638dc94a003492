#pragma once

#include <project/FaceSelection.h>
#include <project/Tool.h>
#include <toolrec/RecommendationTypes.h>
#include <toolrec/ThreadToolChoice.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
struct ChamferToolRequest;

// One proposed tool and the tools that may replace it.
struct ProposedTool
{
    Tool tool;
    QList<Tool> alternatives;
};

// The answer of the tool recommendation to a scheme item: status 0 success,
// 1 no suitable tool, others for missing library or project data.
struct ToolAdvice
{
    int status = 0;
    QList<ProposedTool> entries;
    QString reason;
    QStringList reasons;
};

// What the 2D drilling item asks for.
struct DrillToolQuery
{
    QString operationName;
    QString materialId;
    QList<double> colletDiameters;
    int method = 0; // 0 drill, 1 milling
    double diameter = 0.0;
    double depth = 0.0;
};

// One size of hole among chosen hole faces: diameter and depth in mm, and how many holes.
struct ChosenHoleGroup
{
    double diameter = 0.0;
    double depth = 0.0;
    bool blind = false;
    int count = 0;
};

// One recognised hole: the mesh it is on and its hole group there.
struct ChosenHoleKey
{
    std::string meshName;
    int group = -1;
    bool operator<(const ChosenHoleKey &o) const
    {
        return meshName != o.meshName ? meshName < o.meshName : group < o.group;
    }
    bool operator==(const ChosenHoleKey &o) const
    {
        return meshName == o.meshName && group == o.group;
    }
};

// The tool recommendation and the work-area queries the scheme items need.
// The default recommends nothing and measures nothing; the program installs
// the recommender, tests install fakes. GUI thread only.
class SchemeToolAdvisor
{
public:
    virtual ~SchemeToolAdvisor();

    static SchemeToolAdvisor &instance();
    // Installs `advisor` (null: the default); returns the previous one.
    static std::shared_ptr<SchemeToolAdvisor> install(std::shared_ptr<SchemeToolAdvisor> advisor);

    // How a recommendation tells the user about its answer: at once, or not at all (a restore).
    static constexpr int kNotifyInteractive = 0;
    static constexpr int kNotifySilent = 2;

    virtual ToolAdvice recommendDrillTool(const DrillToolQuery &query);
    // Tells the user about a failed or partial answer unless the mode is silent (2, 3).
    virtual void reportRecommendation(QWidget *parent, const ToolAdvice &advice, int notifyMode);
    // Uuids of the meshes selected in the scene, in selection order: what the work area's
    // queries and the scene's lookups take (a mesh's name is another text).
    virtual std::vector<std::string> selectedMeshIds() { return {}; }
    // Hole diameter of the circle group holding the meshes; 0 for none.
    virtual double circleGroupDiameter(const std::vector<std::string> &) { return 0.0; }
    // The item's own warnings ("Please select objects").
    virtual void warn(QWidget *parent, const QString &title, const QString &text);

    // The roughing and clean-up tools of a 2D pocket through the 2D rules.
    virtual RecommendationResult recommendPocket2DTools(const Recommendation2DRequest &request);
    // The one tool of a 2D contour through the 2D rules.
    virtual RecommendationResult recommendContour2DTools(const Recommendation2DRequest &request);
    // The thread tool, the pilot drill and the milling tool that opens the pilot hole.
    virtual RecommendationResult recommendThreadTool(const ThreadToolRequest &request);
    virtual RecommendationResult recommendPilotDrill(const ThreadToolRequest &request);
    virtual RecommendationResult recommendMillingOpener(const Recommendation2DRequest &pocket,
                                                        const ThreadToolRequest &request);
    // The rules' tools for one toolpath of the open project at a stage ("roughing",
    // "finishing").
    virtual RecommendationResult recommendForToolpath(const QString &name, const QString &stage);
    // The relief finishing tools of the open project: one choice, two for metal stock.
    virtual QList<RecommendedTool> reliefFinishingChoices();
    // Tells the user about a failed or partial result unless the mode is silent (2, 3).
    virtual void reportResult(QWidget *parent, const RecommendationResult &result, int notifyMode);
    // Smallest corner radius and line spacing of the outlines; false when the work
    // area cannot measure them (both then keep their values).
    // `outside` measures the corners and gaps a tool meets from outside the outlines.
    virtual bool measureOutlines(const std::vector<std::string> &, bool /*outside*/, float *,
                                 float *)
    {
        return false;
    }
    // The distinct circle diameters among the meshes and whether some are no circle.
    virtual std::vector<double> circleGroupDiameters(const std::vector<std::string> &) { return {}; }
    virtual bool hasNonCircleObjects(const std::vector<std::string> &) { return false; }

    // The main tool of a 3D pocket through the 3D rules; the rules write back the corner
    // radius they used.
    virtual RecommendationResult recommendPocket3DMainTool(RecommendationRequest &request);
    // The tool of the holes too small for the main tool; nothing by default.
    virtual RecommendationResult recommendPocket3DSmallHoleTool(const RecommendationRequest &)
    {
        return {};
    }
    // Whether the objects carry unselected holes under 3.2 mm, and a digest of the objects
    // under which that answer may be reused (empty: ask again).
    virtual bool hasSmallHoles(const std::vector<std::string> &) { return false; }
    virtual std::string selectionDigest(const std::vector<std::string> &) { return {}; }
    // The roughing recommendation's hole analysis: the small-hole answer, and whether the
    // analysis ran and told the holes apart reliably enough to reuse that answer.
    struct SmallHoleAnalysis
    {
        bool smallHoles = false;
        bool reusable = false;
    };
    virtual SmallHoleAnalysis analyseSmallHoles(const std::vector<std::string> &ids)
    {
        return {hasSmallHoles(ids), true};
    }

    // The tool of a 3D contour through the 3D rules; the rules write back the depth they used.
    virtual RecommendationResult recommendContour3DTool(RecommendationRequest &request);
    // The chamfer tool of a 2D chamfer: the first library chamfer tool longer than the depth.
    virtual RecommendationResult recommendChamfer2DTool(const ChamferToolRequest &request);
    // Every library tool of a type, group by group in library order.
    virtual QList<Tool> libraryToolsOfType(int toolType);
    // A 3D chamfer's choice of faces: the model meshes brought back for picking, the face
    // choice started with the stored faces, the holes of those faces made pickable after the
    // choice has started (ended by endFacePicking).
    virtual void markModelMeshes(const std::vector<std::string> &) {}
    virtual void startFaceChoice(const FaceSelectionMap &, int) {}
    virtual void collectSelectableHoles(const FaceSelectionMap &) {}
    // Every id names a mesh of the scene; false for an empty list or without a scene.
    virtual bool allMeshesInScene(const std::vector<std::string> &) { return false; }
    // The diameters (mm) that fit every mesh of every object when sliced; false when an object
    // is missing or has no usable mesh (edge objects are passed over).
    virtual bool commonFitDiameters(const std::vector<std::string> &, QList<float> &)
    {
        return false;
    }
    // The progress box of a long recommendation on the owner's window: shown at the first
    // step, closed by progressDone. The default is the program's modal box.
    virtual void progressStep(QWidget *owner, int value);
    virtual void progressDone(QWidget *owner);

    // Face choice in the 3D view for an item without an operation record: starting it with
    // the faces chosen before, reading the view's chosen faces, whether face choice is on,
    // and ending it (countChosenFeatures counts what was chosen).
    virtual void beginFacePicking(const FaceSelectionMap &, int) {}
    virtual void beginObjectPicking() {}
    virtual FaceSelectionMap sceneFaceSelection() { return {}; }
    virtual bool facePickingEnabled() { return false; }
    virtual void endFacePicking() {}

    // Holes chosen as faces of the scene's solids (the 3D drilling and thread items).
    // The distinct hole sizes of the faces, by diameter, then depth, blind first.
    virtual std::vector<ChosenHoleGroup> holeGroups(const FaceSelectionMap &) { return {}; }
    // The holes the faces belong to, sorted, once each.
    virtual std::vector<ChosenHoleKey> holeKeys(const FaceSelectionMap &) { return {}; }
    // The faces without those of the holes; faces of no hole stay.
    virtual FaceSelectionMap withoutHoles(const FaceSelectionMap &faces,
                                          const std::vector<ChosenHoleKey> &)
    {
        return faces;
    }
    // The number of distinct chosen features: a hole once, every other face once.
    virtual int countChosenFeatures(const FaceSelectionMap &faces);
    // A hole choice starts in the view: the faces show as selected, the holes of `excluded`
    // are not offered; it ends with endFacePicking.
    virtual void startHoleChoice(const FaceSelectionMap &, int /*count*/, bool /*sameDiameter*/,
                                 bool /*sameDepth*/, const std::vector<ChosenHoleKey> &)
    {
    }
    virtual void setHoleMatch(bool /*sameDiameter*/, bool /*sameDepth*/) {}
    // A milling tool for holes through the 3D rules ("hole_milling").
    virtual RecommendationResult recommendHoleMillingTool(RecommendationRequest &request);
};

// Marks a recommendation running for its lifetime. A long one shows progress and lets pending
// events run, so an item's timers must not start a second one meanwhile, whichever item owns
// them. GUI thread.
class SchemeRecommendationGuard
{
public:
    SchemeRecommendationGuard() { ++depth(); }
    ~SchemeRecommendationGuard() { --depth(); }
    SchemeRecommendationGuard(const SchemeRecommendationGuard &) = delete;
    SchemeRecommendationGuard &operator=(const SchemeRecommendationGuard &) = delete;
    static bool active() { return depth() > 0; }

private:
    static int &depth()
    {
        static int running = 0;
        return running;
    }
};

// The program's advisor: the rule-based recommendation and the work area's measures.
// Installed once by the main window.
void installProgramToolAdvisor();

// A tool that names nothing (no id, no name).
Tool emptyTool();
bool isNamedTool(const Tool &tool);

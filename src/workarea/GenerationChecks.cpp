// What the page checks of an operation before its job runs, and the depths it takes from the
// chosen faces of solid models.
#include "GenerationChecks.h"

#include "DesignAreaController.h"
#include "internal/ToolReach.h"

#include <operations/BasePathWgt.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/RotationReliefPath.h>
#include <render/primitives/Mesh.h>
#include <sections/SectionModals.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <utility>

namespace {

// Decides whether an operation may run, and fills in depths measured on its chosen faces or
// objects. Checks by operation type look at the kind of objects, the depths, the tools and the
// clearance heights, and may adjust the record, such as its tool order or relief boundary. Face
// depths come from boxes in the work-origin frame, reduced to one shared value or refused as
// mixed. The tool reach check relies on the record's depths, so it belongs after they are set.
// Refusals reach the user through m_tell or a question, and the caller as kRefused.
constexpr double kFaceDepthTolerance = 0.001; // mm: faces closer than this share a depth

constexpr const char *kMixedDepths = QT_TRANSLATE_NOOP(
    "CutterPathDesignArea",
    "The selected objects lie at different depths. Choose objects of one depth for this "
    "operation, or make one operation per depth.");

constexpr int kFlatEndTool = 1;
constexpr int kVBitTool = 2;

// The one depth of the values within kFaceDepthTolerance of the first; Mixed otherwise.
GenerationChecks::FaceDepthOutcome commonFaceValue(const std::vector<double> &values, double &value)
{
    if (values.empty())
        return GenerationChecks::FaceDepthOutcome::NoFaces;
    for (const double v : values)
        if (std::abs(v - values.front()) > kFaceDepthTolerance)
            return GenerationChecks::FaceDepthOutcome::Mixed;
    value = values.front();
    return GenerationChecks::FaceDepthOutcome::Found;
}

// Mixed outranks NoFaces, and NoFaces outranks Found, so a combined result is Found only when both
// parts are.
GenerationChecks::FaceDepthOutcome worseOutcome(GenerationChecks::FaceDepthOutcome a,
                                                GenerationChecks::FaceDepthOutcome b)
{
    using O = GenerationChecks::FaceDepthOutcome;
    if (a == O::Mixed || b == O::Mixed)
        return O::Mixed;
    return a == O::NoFaces || b == O::NoFaces ? O::NoFaces : O::Found;
}

} // namespace

GenerationChecks::GenerationChecks(ProjectManager &project, DesignAreaController &controller,
                                   QWidget *dialogParent, Tell tell)
    : m_project(project), m_controller(controller), m_dialogParent(dialogParent),
      m_tell(std::move(tell))
{
}

// Z points up while depths count downwards, hence the sign change: a box whose lowest point is at
// z = -12 gives a depth of 12. Empty boxes are skipped, as their corners describe no face.
GenerationChecks::FaceDepthOutcome
GenerationChecks::commonFaceBottomDepth(const std::vector<Box3> &boxes, double &depth)
{
    std::vector<double> bottoms;
    for (const Box3 &box : boxes)
        if (!box.isEmpty())
            bottoms.push_back(-double(box.min.z));
    return commonFaceValue(bottoms, depth);
}

// Tops and bottoms must each agree by themselves. Boxes from z = -12 to z = -2 give start 2 and
// end 12; adding one from -12 to -4 makes the tops differ, and the result is Mixed although the
// bottoms match.
GenerationChecks::FaceDepthOutcome
GenerationChecks::applyThreadFaceDepths(const std::vector<Box3> &boxes, PathDepth &depth)
{
    std::vector<double> tops, bottoms;
    for (const Box3 &box : boxes)
        if (!box.isEmpty()) {
            tops.push_back(-double(box.max.z));
            bottoms.push_back(-double(box.min.z));
        }
    double start = 0.0, end = 0.0;
    const FaceDepthOutcome outcome =
        worseOutcome(commonFaceValue(tops, start), commonFaceValue(bottoms, end));
    // All or nothing: a thread whose start came from one face and end from none is no thread.
    if (outcome == FaceDepthOutcome::Found) {
        depth.setStartDepth(start);
        depth.setEndDepth(end);
    }
    return outcome;
}

// With alreadyChamfer the end depth receives the height of the faces, not a position: a face from
// z = -5 to z = -3 gives start 5 and end 2. Without it the heights are not compared and the end
// depth stays as it was, so faces of different heights are accepted if their bottoms agree.
GenerationChecks::FaceDepthOutcome
GenerationChecks::applyChamferFaceDepths(const std::vector<Box3> &boxes, PathDepth &depth,
                                         bool alreadyChamfer)
{
    std::vector<double> starts, heights;
    for (const Box3 &box : boxes)
        if (!box.isEmpty()) {
            starts.push_back(-double(box.min.z));
            heights.push_back(double(box.max.z - box.min.z));
        }
    double start = 0.0, height = 0.0;
    FaceDepthOutcome outcome = commonFaceValue(starts, start);
    if (alreadyChamfer)
        outcome = worseOutcome(outcome, commonFaceValue(heights, height));
    if (outcome == FaceDepthOutcome::Found) {
        depth.setStartDepth(start);
        if (alreadyChamfer)
            depth.setEndDepth(height);
    }
    return outcome;
}

// Gathers one box list over all selected meshes, so the callers compare faces across models as
// well as within one. Meshes without chosen faces add nothing, and if none has any the list is
// empty and ends as NoFaces.
std::vector<Box3> GenerationChecks::selectedFaceBoxes(const Paths &record) const
{
    // The faces this operation chose, in the current work-origin frame.
    const glm::mat4 toOrigin = glm::inverse(m_controller.userOriginMatrix());
    const FaceSelectionMap faces = record.getStepMeshFaceSelectionMap();
    std::vector<Box3> all;
    for (const Mesh *mesh : m_controller.findMeshesByUuid(record.getSelectedMeshes())) {
        const auto found = faces.find(mesh->id);
        if (found == faces.end() || found->second.empty())
            continue;
        std::vector<std::vector<glm::vec3>> points;
        std::vector<Box3> boxes;
        // The matrix product applies from the right: mesh coordinates go to world first, then into
        // the work-origin frame. Swapping the factors would measure depths from the wrong zero.
        DesignAreaController::faceVertexSets(mesh, found->second, toOrigin * mesh->worldMatrix,
                                             points, boxes);
        all.insert(all.end(), boxes.begin(), boxes.end());
    }
    return all;
}

// Types other than the four handled here return 0 with the record untouched. Finding no faces is
// no refusal either: the operation then runs with the depths it already has.
std::int32_t GenerationChecks::prepareFaceDepths(Paths &record)
{
    const int type = record.getType();
    if (type == PathType::kContour3D) {
        // The contours run down to the chosen objects' common bottom, which must show.
        const std::vector<std::string> selected = record.getSelectedMeshes();
        for (const std::string &uuid : selected)
            m_controller.setMeshDisplayMode(uuid, true, 0);
        const StockFit::BottomDepth bottom = m_controller.stock().commonBottomDepth(selected);
        if (bottom.state == StockFit::BottomDepth::Mixed) {
            m_tell(tr("Tips"), tr(kMixedDepths));
            return kRefused;
        }
        // Without a common bottom the record keeps the end depth it had.
        if (bottom.state == StockFit::BottomDepth::Common)
            record.depth().setEndDepth(bottom.depth);
        return 0;
    }
    if (type != PathType::kDrill3D && type != PathType::kThread3D && type != PathType::kChamfer3D)
        return 0;
    const std::vector<Box3> boxes = selectedFaceBoxes(record);
    // The work is done on a copy, which is written back only after the Mixed case has been ruled
    // out.
    PathDepth depth = record.depth();
    FaceDepthOutcome outcome = FaceDepthOutcome::NoFaces;
    if (type == PathType::kDrill3D) {
        double bottom = 0.0;
        outcome = commonFaceBottomDepth(boxes, bottom);
        if (outcome == FaceDepthOutcome::Found)
            depth.setEndDepth(bottom);
    } else if (type == PathType::kThread3D) {
        outcome = applyThreadFaceDepths(boxes, depth);
    } else {
        // The cast holds because the earlier type test and the two branches above leave only the
        // 3D chamfer.
        outcome = applyChamferFaceDepths(boxes, depth,
                                         static_cast<Chamfer3DPath &>(record).alreadyChamfer);
    }
    if (outcome == FaceDepthOutcome::Mixed) {
        // No builder cuts several depths from one value: the record keeps its own depths.
        m_tell(tr("Tips"), tr(kMixedDepths));
        return kRefused;
    }
    record.setDepth(depth);
    return 0;
}

// Compares the record's tools with how deep the selected objects lie below the stock top. An empty
// text from ToolReach means no objection; otherwise the text itself is shown to the user.
std::int32_t GenerationChecks::checkToolReach(const Paths &record)
{
    const QString refused = ToolReach::refusal(
        record, m_controller.stock().depthBelowStockTop(record.getSelectedMeshes()));
    if (refused.isEmpty())
        return 0;
    m_tell(tr("Tips"), refused);
    return kRefused;
}

// An empty selection has to be tested first, since the loop would otherwise find nothing wrong and
// report true.
bool GenerationChecks::selectionIsVectorOnly(const Paths &record) const
{
    const std::vector<Mesh *> meshes = m_controller.findMeshesByUuid(record.getSelectedMeshes());
    if (meshes.empty())
        return false;
    for (const Mesh *mesh : meshes)
        if (mesh->kind != MeshKind::Shape)
            return false;
    return true;
}

// The record's type picks the checks and also justifies the casts to the derived records. Types
// that are not listed pass with 0; among them are 3D contour, drill, thread and chamfer, whose
// depths prepareFaceDepths handles. The record can be changed here: the relief boundary, the
// rotary stock shape flag and the order of V-tool tools.
std::int32_t GenerationChecks::checkBeforeGeneration(Paths &record, BasePathWgt *sender)
{
    const std::vector<std::string> selected = record.getSelectedMeshes();
    const auto vectorAndDepthChecks = [&]() -> std::int32_t {
        if (!selectionIsVectorOnly(record)) {
            m_tell(tr("error"), tr("No 2D vector graphics selected"));
            return kRefused;
        }
        // Equal depths pass: start 3 and end 3 is accepted, start 5 and end 3 is refused.
        if (record.depth().getStartDepth() > record.depth().getEndDepth()) {
            m_tell(tr("Tips"), tr("Data error, start depth is greater than end depth."));
            return kRefused;
        }
        return 0;
    };
    switch (record.getType()) {
    case PathType::kPocket2D:
    case PathType::kContour2D:
    case PathType::kDrill2D:
    case PathType::kLaserVector:
        return vectorAndDepthChecks();
    case PathType::kLaserImage:
        if (!m_controller.namedAreImages(selected)) {
            m_tell(tr("error"), tr("No image has been selected!"));
            return kRefused;
        }
        return 0;
    case PathType::kPocket3D:
        if (!m_controller.namedAreSolidFaces(selected)) {
            m_tell(tr("error"), tr("No 3D surfaces has been selected!"));
            return kRefused;
        }
        return 0;
    case PathType::kRelief3D: {
        auto &relief = static_cast<Relief3DPath &>(record);
        const QStringList buttons{tr("Continue"), tr("Cancel")};
        bool changed = false;
        // The boundary has to suit the selection: value 2 needs an outline beside the model, so it
        // falls back to 0 when there are no flat objects and is set when both are present. The
        // record changes only after the user picks the first button, Continue; Cancel leaves it as
        // it was.
        if (m_controller.namedHaveNoFlatObjects(selected)) {
            if (relief.getBounding() == 2) {
                if (SectionModals::choose(m_dialogParent, tr("Tips"),
                                          tr("No 2D vector graphics in the selected object, the "
                                             "boundary in the parameters will be adjusted to the "
                                             "model boundary when calculating the tool path."),
                                          buttons) != 0)
                    return kRefused;
                relief.setBounding(0);
                changed = true;
            }
        } else if (m_controller.namedHaveOutlineAndModel(selected)) {
            if (relief.getBounding() != 2) {
                if (SectionModals::choose(m_dialogParent, tr("Tips"),
                                          tr("The selected object contains 2D vector graphics, "
                                             "the boundary in the parameters will be adjusted to "
                                             "an appropriate graphic boundary when calculating "
                                             "the tool path."),
                                          buttons) != 0)
                    return kRefused;
                relief.setBounding(2);
                relief.setBoundOffset(0.0f);
                changed = true;
            }
        } else {
            m_tell(tr("error"), tr("The selected object does not match the rules of the tool "
                                   "path!"));
            return kRefused;
        }
        // The form is refreshed only after a real change, so it does not go on showing the old
        // boundary.
        if (changed && sender)
            sender->setPathInfo(&record);
        return 0;
    }
    case PathType::kRotationRelief: {
        auto &rotary = static_cast<RotationReliefPath &>(record);
        const StockInfo &stock = m_project.projectData().stStockInfo;
        rotary.setIsSquareStockShape(stock.StockShape == 1);
        if (!m_controller.namedAreModelsOrOutlines(selected)) {
            m_tell(tr("error"), tr("No 3D Model has been selected!"));
            return kRefused;
        }
        // This is the greatest distance of the stock surface from its axis, which a turning blank
        // sweeps through. A section of 60 by 80 gives half its diagonal, 50, just as a round blank
        // of diameter 100 does. Half the width or height alone would miss the corners.
        const float radius =
            stock.StockShape != 0
                ? float(0.5 * std::sqrt(stock.width * stock.width + stock.height * stock.height))
                : float(0.5 * stock.diameter);
        const PathSafePosition safe = record.getSafePosition();
        if (radius > float(safe.getSafeZ())) {
            m_tell(tr("error"), tr("To avoid tool collision, please ensure that the Clearance "
                                   "Height is higher than the surface height of the blank "
                                   "material."));
            return kRefused;
        }
        if (radius > float(safe.getStartZ())) {
            m_tell(tr("error"), tr("To avoid tool collision, please ensure that the Retract "
                                   "Height is higher than the surface height of the blank "
                                   "material."));
            return kRefused;
        }
        return 0;
    }
    case PathType::kVTool: {
        if (const std::int32_t refused = vectorAndDepthChecks())
            return refused;
        QList<Tool *> tools = record.getTools();
        const auto isVBit = [](const Tool *tool) {
            return tool && tool->getToolType() == kVBitTool;
        };
        bool fits = true;
        if (tools.size() == 1) {
            fits = isVBit(tools.front());
        } else if (tools.size() == 2) {
            // The V-bit may come in either position, as the order is put right next.
            fits = isVBit(tools.at(0)) || isVBit(tools.at(1));
            // The flat end mill clears first, the V-bit carves after it.
            if (fits && (!tools.at(0) || tools.at(0)->getToolType() != kFlatEndTool)) {
                // The swap touches only the local list, so setTools is needed to store it. A V-bit
                // followed by a flat end mill becomes flat end mill, then V-bit.
                tools.swapItemsAt(0, 1);
                record.setTools(tools);
            }
        }
        if (!fits) {
            m_tell(tr("Tips"), tr("VToolPath requires one VTool."));
            return kRefused;
        }
        return 0;
    }
    case PathType::kVCarve: {
        if (const std::int32_t refused = vectorAndDepthChecks())
            return refused;
        const QList<Tool *> tools = record.getTools();
        // Only the first tool is tested, and the empty and null cases come before its type is
        // read.
        if (tools.isEmpty() || !tools.front() || tools.front()->getToolType() != kVBitTool) {
            m_tell(tr("Tips"),
                   tr("The V-carve operation carves with a V-bit: choose one as its tool."));
            return kRefused;
        }
        return 0;
    }
    default:
        return 0;
    }
}

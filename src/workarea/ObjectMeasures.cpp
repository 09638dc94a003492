// What the scheme items measure of the chosen outlines and models before they recommend tools:
// forwards to the tool-fit analyses, which the controller only feeds and guards.
#include "ObjectMeasures.h"

#include "DesignAreaController.h"

#include "internal/Log.h"

#include <preview/ToolFitAnalyses.h>

#include <exception>

namespace {

// Nothing measured: the scheme items store this as "no value".
constexpr float kNoMeasure = -1.0f;

} // namespace

ObjectMeasures::ObjectMeasures(DesignAreaController &controller) : m_controller(controller) {}

const std::vector<float> &ObjectMeasures::fittingToolDiameterList()
{
    // The usual end mills, the inch sizes 1/4 and 1/8 among them.
    static const std::vector<float> list{6.35f, 6.0f, 4.0f, 3.175f, 2.5f, 2.0f, 1.5f, 1.0f};
    return list;
}

float ObjectMeasures::measureMinLineSpacing(const std::vector<Mesh *> &meshes, bool outside) const
{
    // A drawing the analysis cannot take (coordinates that are not finite) has no measure;
    // its error must not reach the dialog's slot.
    try {
        return preview::narrowestRegionGap(meshes, outside);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea) << "no line spacing measured:" << e.what();
        return kNoMeasure;
    }
}

float ObjectMeasures::measureMinCornerRadius(const std::vector<Mesh *> &meshes, bool outside) const
{
    try {
        return preview::minCornerRadiusOfRegions(meshes, outside ? 1 : 0);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea) << "no corner radius measured:" << e.what();
        return kNoMeasure;
    }
}

float ObjectMeasures::measureMeshes(const std::vector<Mesh *> &meshes) const
{
    try {
        return preview::verticalRoundCornerRadius(meshes);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea) << "no rounding radius measured:" << e.what();
        return kNoMeasure;
    }
}

std::vector<float> ObjectMeasures::fittingToolDiameters(Mesh *mesh, bool shrinkFirst) const
{
    try {
        return preview::suitableToolDiameters(m_controller.scene(), mesh, fittingToolDiameterList(),
                                              shrinkFirst);
    } catch (const std::exception &e) {
        qCWarning(lcWorkarea) << "no tool diameters fitted:" << e.what();
        return {};
    }
}

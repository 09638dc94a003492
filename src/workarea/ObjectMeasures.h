#pragma once

#include <vector>

class DesignAreaController;
class Mesh;

// What the scheme items measure of the chosen outlines and models of the work area's scene
// before they recommend tools. GUI thread.
class ObjectMeasures
{
public:
    // The controller outlives this; its scene is read at each call.
    explicit ObjectMeasures(DesignAreaController &controller);

    // The narrowest spacing (mm) between the chosen closed outlines (kind 2, three points or
    // more): within their regions, or with outside between them too. -1 when nothing is
    // measured, also for outlines the analysis cannot take.
    float measureMinLineSpacing(const std::vector<Mesh *> &meshes, bool outside) const;
    // The smallest corner radius (mm) of the same outlines' regions, the corners a tool meets
    // from outside or inside. -1 as above.
    float measureMinCornerRadius(const std::vector<Mesh *> &meshes, bool outside) const;
    // The smallest concave rounding radius (mm) of the chosen models, from the curvature at
    // their vertices: -1 when there is none below 20 or the analysis cannot take them.
    float measureMeshes(const std::vector<Mesh *> &meshes) const;
    // The diameters of fittingToolDiameterList, in its order, that fit every 1 mm slice of the
    // model's triangles, each slice offset by half the diameter and back (shrunk first with
    // shrinkFirst, else grown first); none for a mesh without them.
    std::vector<float> fittingToolDiameters(Mesh *mesh, bool shrinkFirst) const;
    static const std::vector<float> &fittingToolDiameterList();

private:
    DesignAreaController &m_controller;
};

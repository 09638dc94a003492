#pragma once

#include <geometry/Box3.h>

#include <optional>
#include <string>
#include <vector>

class DesignAreaController;
class Graphics;
class ProjectManager;

// The models of the work area's scene fitted to the project's stock (scaled, turned, placed and
// kept on it), the stock's grid and see-through volume in the scene, and depths measured
// against it. GUI thread.
class StockFit
{
public:
    // Both outlive this; the controller's scene, selection and view are read at each call.
    StockFit(ProjectManager &project, DesignAreaController &controller);

    // The selection scaled about its centre to fill 90 % of the usable stock in its tightest
    // direction (a round bar's usable section is the square inside it).
    void autoscaleToStock();
    // The selection placed at the design item's origin point and turned so that its longest
    // side lies along x.
    void alignLongestSideToX();
    // An imported model's meshes turned, scaled (never a STEP model's) and placed by the
    // project's automatic processing; autoProcess false: only put back onto the stock when it
    // lies beside it.
    void placeImportedModel(const Graphics *entry, bool autoProcess, bool step);
    // Every model moved back onto the stock where it stands out of it.
    void keepModelsInsideStock(bool checkXY, bool checkZ);
    // The grid becomes a box of that size about its origin (not undoable); a rotary job
    // (threeAxis false) shows the stock's end circles.
    void resizeGrid(float length, float width, float height, bool box, bool threeAxis);
    // The scene's see-through stock follows the project's stock.
    void updateStockVolume();
    // The stock box about the origin, its two corners taken into the work frame; empty
    // without a current node.
    Box3 stockBoxInOrigin(double length, double width, double height) const;
    // How far the lowest point of the meshes lies below the stock's top; none without meshes,
    // a node or a stock box.
    std::optional<double> depthBelowStockTop(const std::vector<std::string> &uuids) const;
    // The depth below the work frame's zero of the bottoms of the meshes' boxes (as the meshes
    // hold them): one depth when all agree, else mixed; none without a found mesh. (A depth
    // value standing for "none" or "mixed" would be taken for a depth by a caller that does
    // not test for it.)
    struct BottomDepth
    {
        enum State
        {
            None,
            Common,
            Mixed,
        } state = None;
        double depth = 0.0; // mm, positive below zero; 0 unless Common
    };
    BottomDepth commonBottomDepth(const std::vector<std::string> &uuids) const;

private:
    ProjectManager &m_project;
    DesignAreaController &m_controller;
};

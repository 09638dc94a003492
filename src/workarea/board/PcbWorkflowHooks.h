#pragma once

#include <glm/vec3.hpp>

class Mesh;
class QAction;
class QWidget;

// What the work area asks of a circuit-board workflow: the board side being machined, the
// picks of a centre alignment, and a re-check once objects have moved. A project without a
// board workflow has none of these. GUI thread only.
class PcbWorkflowHooks
{
public:
    virtual ~PcbWorkflowHooks() = default;
    // 1 the Top side, 2 the Bottom side, 0 neither (a face that is no board side).
    virtual void setExecutionSide(int side) = 0;
    // True when a centre alignment of the board takes the pick; the work area then does
    // nothing more with it.
    virtual bool handleCenterAlignmentPick(Mesh *mesh) = 0;
    // Where in the world the pick handed over next was made.
    virtual void setCenterAlignmentPickPoint(const glm::vec3 &) {}
    // Objects of a board project have moved: its alignment checks their placement again.
    virtual void onObjectsMoved() = 0;

    // The in-view alignment modes the work area's move tool serves.
    virtual bool isCenterAlignmentActive() const { return false; }
    // 2: the centre alignment waits for its Bottom reference again.
    virtual void prepareCenterAlignmentPick(int) {}
    virtual void endCenterAlignment() {}
    virtual void finishPinAlignmentMove() {}
    virtual void exitTopObjectsMoveMode() {}
    virtual bool isTopMoveActive() const { return false; }
    // The menu buttons and the move action for the side panel's page, -1 for none.
    virtual void updateMenuState(QWidget *, QAction *, int) {}
    // The board document may not be changed (written by a newer version): no move on an
    // alignment page.
    virtual bool isDocumentReadOnly() const { return false; }
    // What a user's move on an alignment page of that kind works on: 1 the Top side's
    // objects (the top-objects move), 2 the Bottom side's.
    virtual void startAlignmentMode(int) {}
    virtual void refreshTopMoveSelection() {}
    virtual void endPinPlacementMode() {}
    // The move tool opened for a registration pin placement: the pin to drag is taken.
    virtual void beginPinDrag() {}
};

#pragma once

// What a 3D milling run learns before it clears the stock above its models: how deep the
// clearance goes, which bodies it covers and which outlines it cuts along, and the tool the
// library offers for it. Plain values; the scene work lies with whoever fills them.

#include <project/Tool.h>

#include <QList>
#include <QString>

#include <string>
#include <vector>

// A body of the plan and the outer contours it should give.
struct TopClearanceBody
{
    std::string bodyId;
    int expectedContours = 1;
};

// One measured top of the plan: a feature's faces of a step mesh (meshName and faceIds), or
// the whole body when both are empty. topZ in work coordinates (mm).
struct TopClearanceOutline
{
    std::string bodyId;
    std::string meshName;
    std::vector<int> faceIds;
    double topZ = 0.0;
};

struct TopClearancePlan
{
    // False: the stock bounds are unknown, nothing was measured.
    bool ok = false;
    // Where the clearance ends, 0.1 above the highest top: mm below the work origin, from
    // which the jobs measure their depths (the stock top when the origin sits on it).
    double depth = 0.0;
    std::vector<TopClearanceBody> bodies;
    std::vector<TopClearanceOutline> outlines;
};

struct TopClearanceToolResult
{
    bool error = true;
    QList<Tool> tools;
    // Why no tool was found; may be empty.
    QString message;

    bool hasTool() const
    {
        if (error)
            return false;
        for (const Tool &tool : tools)
            if (!tool.getId().isEmpty())
                return true;
        return false;
    }
};

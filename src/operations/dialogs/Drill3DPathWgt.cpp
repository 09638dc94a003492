/*
 * Builds the 3D drilling parameter dialog and derives its end depth text from face boxes. On
 * loading, an installed source supplies the boxes for the record, and their lowest Z values become
 * the depths shown.
 */
#include "internal/Drill3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <sections/PathDepthWidget.h>
#include <project/Tool.h>
#include <project/operation/Drill3DPath.h>

#include <memory>

Drill3DPathWgt::Drill3DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kDrill3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addRetractSection();
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Drill3DPath>());
}

void Drill3DPathWgt::initTitle()
{
    setTitleText(tr("3D Drilling"));
}

void Drill3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Drill3DPath *>(record))
        loadPathInfo(record);
}

int Drill3DPathWgt::pathType() const
{
    return PathType::kDrill3D;
}

void Drill3DPathWgt::receiveMouseMoveMain(std::vector<DepthReadout::FaceBox> r_face_boxes)
{
    // Without boxes the end depth text already shown is kept.
    if (r_face_boxes.empty())
        return;
    std::vector<double> bottoms;
    // Depth counts downwards, so the sign is turned: a face with minZ at -12.5 gives 12.5.
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        bottoms.push_back(-double(box.minZ));
    depthSection()->setEndDepthText(DepthReadout::readoutText(bottoms));
}

void Drill3DPathWgt::loadOwnValues(Paths *record)
{
    // The source may be unset, so it is tested before the call; the record is tested because it is
    // dereferenced.
    if (record && DepthReadout::faceBoxSource())
        receiveMouseMoveMain(DepthReadout::faceBoxSource()(*record));
}

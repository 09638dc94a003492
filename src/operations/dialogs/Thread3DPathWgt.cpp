/*
 * Sets up the dialog for Thread3DPath records, with the same thread rows as the 2D one, and also
 * fills the start and end depth from the geometry. loadOwnValues asks DepthReadout's face box
 * source for the boxes of the record and passes them to receiveMouseMoveMain, which turns their
 * top and bottom Z into texts for the depth section. That needs the depth section, so the
 * constructor adds it before it loads the default record.
 */
#include "internal/Thread3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <sections/PathDepthWidget.h>
#include <project/Tool.h>
#include <project/operation/Thread3DPath.h>

#include <memory>

Thread3DPathWgt::Thread3DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kThread3D;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addThreadTypeSection();
    addSection(tr("Thread"),
               {numberField(QStringLiteral("doubleSpinBox_pitch"), tr("Thread Pitch"), QStringLiteral("mm"), 0, 100, 3,
                    OP_MEMBER(Thread3DPath, luoJu)),
                numberField(QStringLiteral("doubleSpinBox_stepover"), tr("Stepover"), QStringLiteral("mm"), 0, 100, 3,
                    OP_MEMBER(Thread3DPath, hangJu)),
                numberField(QStringLiteral("doubleSpinBox_threadAngle"), tr("Thread Angle"), QStringLiteral("°"), 0, 180, 2,
                    OP_MEMBER(Thread3DPath, jiaJiao)),
                numberField(QStringLiteral("doubleSpinBox_holeDiameter"), tr("Hole Diameter"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_MEMBER(Thread3DPath, holeScrew)),
                numberField(QStringLiteral("doubleSpinBox_threadDiameter"), tr("Thread Diameter"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_MEMBER(Thread3DPath, threadDiameter)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Thread3DPath, getDirection, setDirection)),
                switchField(QStringLiteral("checkBox_clear"), tr("Clear the Hole First"),
                    OP_MEMBER(Thread3DPath, enableclear))});
    addStrategySection();
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Thread3DPath>());
}

void Thread3DPathWgt::initTitle()
{
    setTitleText(tr("3D Thread"));
}

void Thread3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Thread3DPath *>(record))
        loadPathInfo(record);
}

int Thread3DPathWgt::pathType() const
{
    return PathType::kThread3D;
}

void Thread3DPathWgt::receiveMouseMoveMain(std::vector<DepthReadout::FaceBox> r_face_boxes)
{
    // No boxes means nothing to read out, and the depth texts stay as they are.
    if (r_face_boxes.empty())
        return;
    std::vector<double> tops;
    // Depth grows downward while Z grows upward, hence the sign change: a box from maxZ -2 to minZ
    // -12 gives start depth 2 and end depth 12. With several boxes, readoutText gets one value for
    // each.
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        tops.push_back(-double(box.maxZ));
    depthSection()->setStartDepthText(DepthReadout::readoutText(tops));
    std::vector<double> bottoms;
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        bottoms.push_back(-double(box.minZ));
    depthSection()->setEndDepthText(DepthReadout::readoutText(bottoms));
}

void Thread3DPathWgt::loadOwnValues(Paths *record)
{
    // Both a record and a face box source are needed; the source is tested before it's called.
    if (record && DepthReadout::faceBoxSource())
        receiveMouseMoveMain(DepthReadout::faceBoxSource()(*record));
}

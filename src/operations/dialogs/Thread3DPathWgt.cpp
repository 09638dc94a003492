#include "Thread3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Thread3DPath.h>

#include <memory>

Thread3DPathWgt::Thread3DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kThread3D;
    s.frameless = false;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addSection(tr("Thread Type"),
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
                switchField(QStringLiteral("checkBox_leftHand"), tr("Left-hand Thread"),
                    OP_MEMBER(Thread3DPath, zuoXuan)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection")},
                    OP_ACCESS(Thread3DPath, getPathOrder, setPathOrder)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Thread3DPath, getDirection, setDirection)),
                switchField(QStringLiteral("checkBox_clear"), tr("Clear the Hole First"),
                    OP_MEMBER(Thread3DPath, enableclear))});
    addSection(tr("Layers"),
               {numberField(QStringLiteral("doubleSpinBox_offsetXY"), tr("XY Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Thread3DPath, offsetXY)),
                switchField(QStringLiteral("checkBox_multilayer"), tr("Multilayer"),
                    OP_MEMBER(Thread3DPath, fenCengJiaGong)),
                integerField(QStringLiteral("spinBox_layers"), tr("Layers"), 1, 1000,
                     OP_MEMBER(Thread3DPath, fencengshu)),
                switchField(QStringLiteral("checkBox_repeat"), tr("Repeat the Last Layer"),
                    OP_MEMBER(Thread3DPath, ChongfuJiaGong)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_MEMBER(Thread3DPath, setStartXYZ))});
    addSection(tr("Depth Offset"),
               {numberField(QStringLiteral("doubleSpinBox_endOffset"), tr("End Depth Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Thread3DPath, offset))});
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
    if (r_face_boxes.empty())
        return;
    std::vector<double> tops;
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        tops.push_back(-double(box.maxZ));
    setFieldText(QStringLiteral("dspbStartDepth"), DepthReadout::readoutText(tops));
    std::vector<double> bottoms;
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        bottoms.push_back(-double(box.minZ));
    setFieldText(QStringLiteral("dspbEndDepth"), DepthReadout::readoutText(bottoms));
}

void Thread3DPathWgt::loadOwnValues(Paths *record)
{
    if (record && DepthReadout::faceBoxSource())
        receiveMouseMoveMain(DepthReadout::faceBoxSource()(*record));
}

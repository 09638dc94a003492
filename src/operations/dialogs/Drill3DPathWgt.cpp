#include "Drill3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Drill3DPath.h>

#include <memory>

Drill3DPathWgt::Drill3DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kDrill3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection(tr("Drill Tip Start Depth"), tr("Drill Tip End Depth"));
    addSection(tr("Retracting Strategy"),
               {choiceField(QStringLiteral("comboBox_retract"), tr("Retract"), {tr("None"), tr("Fixed Z Height"), tr("Relative Retract Distance")},
                    OP_ACCESS(Drill3DPath, getRetractPosition, setRetractPosition)),
                numberField(QStringLiteral("lineEdit_fixedZ"), tr("Fixed Z Height"), QStringLiteral("mm"), -10000, 10000, 3,
                    OP_ACCESS(Drill3DPath, getRetractZ, setRetractZ)),
                numberField(QStringLiteral("lineEdit_relativeZ"), tr("Relative Retract Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_ACCESS(Drill3DPath, getRetractDistance, setRetractDistance)),
                numberField(QStringLiteral("doubleSpinBox_endOffset"), tr("End Depth Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Drill3DPath, offset)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_MEMBER(Drill3DPath, enablestartposition))});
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
    if (r_face_boxes.empty())
        return;
    std::vector<double> bottoms;
    for (const DepthReadout::FaceBox &box : r_face_boxes)
        bottoms.push_back(-double(box.minZ));
    setFieldText(QStringLiteral("dspbEndDepth"), DepthReadout::readoutText(bottoms));
}

void Drill3DPathWgt::loadOwnValues(Paths *record)
{
    if (record && DepthReadout::faceBoxSource())
        receiveMouseMoveMain(DepthReadout::faceBoxSource()(*record));
}

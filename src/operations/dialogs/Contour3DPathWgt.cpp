#include "Contour3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>

#include <memory>

Contour3DPathWgt::Contour3DPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kContour3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addSection(tr("Strategy"),
               {choiceField(QStringLiteral("comboBox_position"), tr("Position"), {tr("Outside"), tr("Inside"), tr("On Vector")},
                    OP_ACCESS(Contour3DPath, getContourPosition, setContourPosition)),
                numberField(QStringLiteral("doubleSpinBox_positionOffset"), tr("Position Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(Contour3DPath, getPositionOffset, setPositionOffset)),
                numberField(QStringLiteral("doubleSpinBox_endOffset"), tr("End Depth Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(Contour3DPath, getEndOffset, setEndOffset)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(Contour3DPath, getWorkDirection, setWorkDirection)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Contour3DPath, getPathOrder, setPathOrder)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_MEMBER(Contour3DPath, bEnableStartPosition)),
                switchField(QStringLiteral("checkBox_outerOnly"), tr("Outer Contour Only"),
                    OP_MEMBER(Contour3DPath, outerContourOnly))});
    addSection(tr("Clearing"),
               {choiceField(QStringLiteral("comboBox_strategy"), tr("Clearing Strategy"), {tr("Offset"), tr("Parallel")},
                    OP_ACCESS(Contour3DPath, getPocketStrategy, setPocketStrategy)),
                choiceField(QStringLiteral("comboBox_passDirection"), tr("Pass Direction"), {tr("Front to Back"), tr("Back to Front"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(Contour3DPath, getDirection, setDirection)),
                numberField(QStringLiteral("doubleSpinBox_angle"), tr("Angle"), QStringLiteral("°"), -360, 360, 2,
                    OP_ACCESS(Contour3DPath, getParallelAngle, setParallelAngle))});
    addSection(tr("Ramping"),
               {switchField(QStringLiteral("checkBox_ramping"), tr("Ramping"),
                    OP_SUB(Contour3DPath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Type"), {tr("Line"), tr("Zigzag")},
                    OP_SUB(Contour3DPath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("doubleSpinBox_rampAngle"), tr("Ramping Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(Contour3DPath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("doubleSpinBox_rampZ"), tr("Ramping Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Contour3DPath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("doubleSpinBox_rampDistance"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Contour3DPath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSection(tr("Tabs"),
               {choiceField(QStringLiteral("comboBox_tabs"), tr("Tabs"), {tr("No Tabs"), tr("Auto Tabs"), tr("Custom Tabs")},
                    OP_SUB(Contour3DPath, getTabs, setTabs, getSupportTabs, setSupportTabs)),
                choiceField(QStringLiteral("comboBox_tabShape"), tr("Tab Shape"), {tr("Triangle"), tr("Rectangle")},
                    OP_SUB(Contour3DPath, getTabs, setTabs, getTabsShape, setTabsShape)),
                choiceField(QStringLiteral("comboBox_tabLayout"), tr("Tab Layout"), {tr("Distance"), tr("Number")},
                    OP_SUB(Contour3DPath, getTabs, setTabs, getTabsLayout, setTabsLayout)),
                integerField(QStringLiteral("spinBox_tabCount"), tr("Tab Count"), 0, 100,
                    [](const Paths &p) { return double(static_cast<const Contour3DPath &>(p).getTabs().tabsAutoNums); },
                    [](Paths &p, double v) {
                        auto &r = static_cast<Contour3DPath &>(p);
                        auto tabs = r.getTabs();
                        tabs.tabsAutoNums = int(v);
                        r.setTabs(tabs);
                    }),
                numberField(QStringLiteral("doubleSpinBox_tabDistance"), tr("Tab Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Contour3DPath, getTabs, setTabs, getTabsDistance, setTabsDistance)),
                numberField(QStringLiteral("doubleSpinBox_tabWidth"), tr("Tab Width"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Contour3DPath, getTabs, setTabs, getTabsWidth, setTabsWidth)),
                numberField(QStringLiteral("doubleSpinBox_tabHeight"), tr("Tab Thickness"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Contour3DPath, getTabs, setTabs, getTabsHeight, setTabsHeight))});
    addTabPlacement(
        [](const Paths &p) { return static_cast<const Contour3DPath &>(p).getSupportTabList(); },
        [](Paths &p, const std::vector<SupportTabInfo> &tabs) {
            static_cast<Contour3DPath &>(p).setSupportTabList(tabs);
        });
    addSection(tr("Helical Entry"),
               {switchField(QStringLiteral("checkBox_useHelix"), tr("Helical Entry"),
                    OP_MEMBER(Contour3DPath, useHelix)),
                numberField(QStringLiteral("doubleSpinBox_helixStartOffset"), tr("Helix Start Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(Contour3DPath, helixStartOffset)),
                switchField(QStringLiteral("checkBox_useHelixRetract"), tr("Helical Retract"),
                    OP_MEMBER(Contour3DPath, useHelixRetract)),
                numberField(QStringLiteral("doubleSpinBox_retractLayerDepth"), tr("Retract Layer Depth"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_MEMBER(Contour3DPath, retractLayerDepth))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Contour3DPath>());
}

void Contour3DPathWgt::initTitle()
{
    setTitleText(tr("3D Contour"));
}

void Contour3DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Contour3DPath *>(record))
        loadPathInfo(record);
}

int Contour3DPathWgt::pathType() const
{
    return PathType::kContour3D;
}

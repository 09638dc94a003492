#include "TangentialCutPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/TangentialCutPath.h>

#include <memory>

TangentialCutPathWgt::TangentialCutPathWgt(QWidget *parent) : BasePathWgt(parent)
{
    DialogSetup s;
    s.type = PathType::kTangentialCut;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addSection(tr("Strategy"),
               {choiceField(QStringLiteral("comboBox_position"), tr("Position"), {tr("Outside"), tr("Inside"), tr("On Vector")},
                    OP_ACCESS(TangentialCutPath, getContourPosition, setContourPosition)),
                numberField(QStringLiteral("doubleSpinBox_offset"), tr("Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_ACCESS(TangentialCutPath, getOffset, setOffset)),
                choiceField(QStringLiteral("comboBox_direction"), tr("Cutting Direction"), {tr("Conventional"), tr("Climb")},
                    OP_ACCESS(TangentialCutPath, getWorkDirection, setWorkDirection)),
                choiceField(QStringLiteral("comboBox_order"), tr("Cutting Order"), {tr("Automatic"), tr("Order of Selection"), tr("Inside Out"), tr("Outside In")},
                    OP_ACCESS(TangentialCutPath, getPathOrder, setPathOrder)),
                switchField(QStringLiteral("checkBox_startPosition"), tr("Start at the Start Position"),
                    OP_ACCESS(TangentialCutPath, getEnableStartPosition, setEnableStartPosition))});
    addSection(tr("Ramping"),
               {switchField(QStringLiteral("checkBox_ramping"), tr("Ramping"),
                    OP_SUB(TangentialCutPath, getRamping, setRamping, getUseRamping, setUseRamping)),
                choiceField(QStringLiteral("comboBox_rampingType"), tr("Ramping Type"), {tr("Line"), tr("Zigzag")},
                    OP_SUB(TangentialCutPath, getRamping, setRamping, getRampingType, setRampingType)),
                numberField(QStringLiteral("doubleSpinBox_rampAngle"), tr("Ramping Angle"), QStringLiteral("°"), 0, 90, 2,
                    OP_SUB(TangentialCutPath, getRamping, setRamping, getAngle, setAngle)),
                numberField(QStringLiteral("doubleSpinBox_rampZ"), tr("Ramping Height"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(TangentialCutPath, getRamping, setRamping, getRampingZ, setRampingZ)),
                numberField(QStringLiteral("doubleSpinBox_rampDistance"), tr("Ramping Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(TangentialCutPath, getRamping, setRamping, getRampingdistance, setRampingdistance))});
    addSection(tr("Tabs"),
               {choiceField(QStringLiteral("comboBox_tabs"), tr("Tabs"), {tr("No Tabs"), tr("Auto Tabs"), tr("Custom Tabs")},
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getSupportTabs, setSupportTabs)),
                choiceField(QStringLiteral("comboBox_tabShape"), tr("Tab Shape"), {tr("Triangle"), tr("Rectangle")},
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getTabsShape, setTabsShape)),
                choiceField(QStringLiteral("comboBox_tabLayout"), tr("Tab Layout"), {tr("Distance"), tr("Number")},
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getTabsLayout, setTabsLayout)),
                integerField(QStringLiteral("spinBox_tabCount"), tr("Tab Count"), 0, 100,
                    [](const Paths &p) { return double(static_cast<const TangentialCutPath &>(p).getTabs().tabsAutoNums); },
                    [](Paths &p, double v) {
                        auto &r = static_cast<TangentialCutPath &>(p);
                        auto tabs = r.getTabs();
                        tabs.tabsAutoNums = int(v);
                        r.setTabs(tabs);
                    }),
                numberField(QStringLiteral("doubleSpinBox_tabDistance"), tr("Tab Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getTabsDistance, setTabsDistance)),
                numberField(QStringLiteral("doubleSpinBox_tabWidth"), tr("Tab Width"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getTabsWidth, setTabsWidth)),
                numberField(QStringLiteral("doubleSpinBox_tabHeight"), tr("Tab Thickness"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(TangentialCutPath, getTabs, setTabs, getTabsHeight, setTabsHeight))});
    addTabPlacement(
        [](const Paths &p) { return static_cast<const TangentialCutPath &>(p).getSupportTabList(); },
        [](Paths &p, const std::vector<SupportTabInfo> &tabs) {
            static_cast<TangentialCutPath &>(p).setSupportTabList(tabs);
        });
    addSection(tr("Helical Entry"),
               {switchField(QStringLiteral("checkBox_useHelix"), tr("Helical Entry"),
                    OP_MEMBER(TangentialCutPath, useHelix)),
                numberField(QStringLiteral("doubleSpinBox_helixStartOffset"), tr("Helix Start Offset"), QStringLiteral("mm"), -1000, 1000, 3,
                    OP_MEMBER(TangentialCutPath, helixStartOffset)),
                switchField(QStringLiteral("checkBox_useHelixRetract"), tr("Helical Retract"),
                    OP_MEMBER(TangentialCutPath, useHelixRetract)),
                numberField(QStringLiteral("doubleSpinBox_retractLayerDepth"), tr("Retract Layer Depth"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_MEMBER(TangentialCutPath, retractLayerDepth))});
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<TangentialCutPath>());
}

void TangentialCutPathWgt::initTitle()
{
    setTitleText(tr("2D Contour"));
}

void TangentialCutPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<TangentialCutPath *>(record))
        loadPathInfo(record);
}

int TangentialCutPathWgt::pathType() const
{
    return PathType::kTangentialCut;
}

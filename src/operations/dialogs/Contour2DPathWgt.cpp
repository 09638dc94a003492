/*
 * Builds the 2D contour parameter dialog from shared sections plus a group of tab settings and a
 * list of placed tabs. The constructor adds the sections in order and then loads a
 * default-constructed record. Later records enter through setPathInfo, whose type check is what
 * the unchecked casts in the field accessors rely on.
 */
#include "internal/Contour2DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/Contour2DPath.h>

#include <memory>

Contour2DPathWgt::Contour2DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kContour2D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    addStrategySection();
    // The layer section is made first because the ramping section is linked to it through this
    // pointer.
    PathLayerStrategyWidget *layers = addLayerSection();
    linkRampingToLayers(addRampingSection(), layers);
    addSection(tr("Tabs"),
               {choiceField(QStringLiteral("comboBox_tabs"), tr("Tabs"), {tr("No Tabs"), tr("Auto Tabs"), tr("Custom Tabs")},
                    OP_SUB(Contour2DPath, getTabs, setTabs, getSupportTabs, setSupportTabs)),
                choiceField(QStringLiteral("comboBox_tabShape"), tr("Tab Shape"), {tr("Triangle"), tr("Rectangle")},
                    OP_SUB(Contour2DPath, getTabs, setTabs, getTabsShape, setTabsShape)),
                choiceField(QStringLiteral("comboBox_tabLayout"), tr("Tab Layout"), {tr("Distance"), tr("Number")},
                    OP_SUB(Contour2DPath, getTabs, setTabs, getTabsLayout, setTabsLayout)),
                integerField(QStringLiteral("spinBox_tabCount"), tr("Tab Count"), 0, 100,
                    [](const Paths &p) { return double(static_cast<const Contour2DPath &>(p).getTabs().tabsAutoNums); },
                    [](Paths &p, double v) {
                        auto &r = static_cast<Contour2DPath &>(p);
                        // This is a copy of the tab settings, so the new count reaches the record
                        // through setTabs alone. Starting from the current settings keeps the
                        // shape, layout and sizes that the neighbouring fields have stored.
                        auto tabs = r.getTabs();
                        // Field values travel as double, so a count of 4 arrives as 4.0 and is
                        // converted back here.
                        tabs.tabsAutoNums = int(v);
                        r.setTabs(tabs);
                    }),
                numberField(QStringLiteral("doubleSpinBox_tabDistance"), tr("Tab Distance"), QStringLiteral("mm"), 0, 10000, 3,
                    OP_SUB(Contour2DPath, getTabs, setTabs, getTabsDistance, setTabsDistance)),
                numberField(QStringLiteral("doubleSpinBox_tabWidth"), tr("Tab Width"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Contour2DPath, getTabs, setTabs, getTabsWidth, setTabsWidth)),
                numberField(QStringLiteral("doubleSpinBox_tabHeight"), tr("Tab Thickness"), QStringLiteral("mm"), 0, 1000, 3,
                    OP_SUB(Contour2DPath, getTabs, setTabs, getTabsHeight, setTabsHeight))});
    // The placed tabs are a list on the record itself, apart from the getTabs settings above, so
    // they need their own getter and setter.
    addTabPlacement(
        [](const Paths &p) { return static_cast<const Contour2DPath &>(p).getSupportTabList(); },
        [](Paths &p, const std::vector<SupportTabInfo> &tabs) {
            static_cast<Contour2DPath &>(p).setSupportTabList(tabs);
        });
    addSafeSection();
    initTitle();
    loadDefaults(std::make_unique<Contour2DPath>());
}

void Contour2DPathWgt::initTitle()
{
    setTitleText(tr("2D Contour"));
}

void Contour2DPathWgt::setPathInfo(Paths *record)
{
    if (dynamic_cast<Contour2DPath *>(record))
        loadPathInfo(record);
}

int Contour2DPathWgt::pathType() const
{
    return PathType::kContour2D;
}

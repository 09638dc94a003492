/*
 * Sets up the dialog for TangentialCutPath records, reusing the section rows of the 2D contour
 * type. The constructor adds the shared sections, then rows for the tab settings, which live
 * together in one object got through getTabs, and then the tab positions, which the record keeps
 * as a separate list. A default record is loaded last, once the rows it fills exist.
 */
#include "internal/TangentialCutPathWgt.h"

#include "../internal/FieldAccess.h"

#include <project/Tool.h>
#include <project/operation/TangentialCutPath.h>

#include <memory>

TangentialCutPathWgt::TangentialCutPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kTangentialCut;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    // The tangential record has the 2D contour's members and the sections its rows.
    s.sectionType = PathType::kContour2D;
    // setup takes the finished values, so sectionType has to be set before this call.
    setup(s);
    addDepthSection();
    addStrategySection();
    PathLayerStrategyWidget *layers = addLayerSection();
    // The layer section comes first since the link needs its pointer; the ramping section is
    // created within the call.
    linkRampingToLayers(addRampingSection(), layers);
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
                        // auto makes tabs a copy, so the new count reaches the record only through
                        // setTabs. Copying the whole object keeps the other tab settings as they
                        // were. The editor's double is cut to an int, 4.0 becoming 4.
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
    // The first function returns the list by value, so changes to it reach the record only through
    // the second.
    addTabPlacement(
        [](const Paths &p) { return static_cast<const TangentialCutPath &>(p).getSupportTabList(); },
        [](Paths &p, const std::vector<SupportTabInfo> &tabs) {
            static_cast<TangentialCutPath &>(p).setSupportTabList(tabs);
        });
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

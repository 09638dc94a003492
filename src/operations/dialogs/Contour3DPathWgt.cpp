/*
 * Builds the 3D contour parameter dialog, which holds two strategy sections and shows one of them
 * at a time. The pocket switch in the tool section decides which one is visible, and the choice is
 * kept in the record as isShowStrategy2. loadOwnValues brings the switch and the sections in line
 * with the record, and saveOwnValues writes the switch back. The tab fields and the tab list work
 * on the same record through casts that expect a Contour3DPath.
 */
#include "internal/Contour3DPathWgt.h"

#include "../internal/FieldAccess.h"

#include <sections/PathStrategyWidget.h>
#include <sections/PathToolWidget.h>
#include <project/Tool.h>
#include <project/operation/Contour3DPath.h>

#include <memory>

Contour3DPathWgt::Contour3DPathWgt(ProjectManager &project, QWidget *parent)
    : BasePathWgt(project, parent)
{
    DialogSetup s;
    s.type = PathType::kContour3D;
    s.frameless = true;
    s.prefix = NamePrefix::FirstTool;
    s.tools = ToolUse::One;
    s.loadDefaults = true;
    setup(s);
    addDepthSection();
    // Both pointers must be set before showPocketStrategy runs, since it uses them without a null
    // check.
    m_contourStrategy = addStrategySection(1);
    m_clearStrategy = addStrategySection(2);
    // Gives a defined starting state, with the contour strategy visible, before a click or a
    // loaded record changes it.
    showPocketStrategy(false);
    connect(toolSection(), &PathToolWidget::sigPocketClicked, this,
            &Contour3DPathWgt::showPocketStrategy);
    PathLayerStrategyWidget *layers = addLayerSection();
    linkRampingToLayers(addRampingSection(), layers);
    addSection(tr("Contour"),
               {switchField(QStringLiteral("checkBox_outerOnly"), tr("Outer Contour Only"),
                    OP_MEMBER(Contour3DPath, outerContourOnly))});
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
                        // The settings are copied, changed in one member and stored whole, so
                        // editing the count leaves the other tab settings alone.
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

// Exactly one section is left unhidden: true picks the clearing strategy, false the contour
// strategy. Hiding does not clear a section, so its values survive a switch back and forth.
void Contour3DPathWgt::showPocketStrategy(bool pocket)
{
    m_contourStrategy->setVisible(!pocket);
    m_clearStrategy->setVisible(pocket);
}

void Contour3DPathWgt::loadOwnValues(Paths *record)
{
    if (auto *contour = dynamic_cast<Contour3DPath *>(record)) {
        // The switch is set from the record, and the sections are then updated directly, so the
        // result does not depend on whether setPocketChecked emits a click signal.
        toolSection()->setPocketChecked(contour->isShowStrategy2);
        showPocketStrategy(contour->isShowStrategy2);
    }
}

// The state comes from the switch rather than from section visibility, which would also read as
// false while the whole dialog is hidden.
void Contour3DPathWgt::saveOwnValues(Paths *record)
{
    if (auto *contour = dynamic_cast<Contour3DPath *>(record))
        contour->isShowStrategy2 = toolSection()->isPocketChecked();
}

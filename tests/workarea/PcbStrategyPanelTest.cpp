// The board strategy panel offscreen: which cards a page shows for the mapped layers, what
// each card's controls show and write into the board document, the summary, the collapse
// of all cards, the generation marks, "Show current layer only" and a read-only board.

#include "ControllerFixture.h"

#include <support/BoardLayers.h>

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbProcessParameters.h>
#include <project/Graphics.h>
#include <pcb/PcbToolRules.h>
#include <toolrec/RecommendationServices.h>
#include <project/DesignItem.h>
#include <project/operation/Pocket2DPath.h>
#include <project/PcbProjectState.h>
#include <render/scene/AxisNodeMesh.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>
#include <widgets/WidgetResources.h>
#include <workarea/board/internal/PCBOutlineState.h>
#include <workarea/board/PCBStrategyWidget.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QJsonArray>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace controllertest {
namespace {

// Builds a PCB project in memory, opens PCBStrategyWidget pages over it and checks both
// directions: what the cards show for the stored board, and what a click or an edited value writes
// back. A test maps its layers first, then makes a page, then finds cards by their pcbLayerType
// property and controls by object name. Page and test work on the one PcbProjectState in the
// manager's project data, so a write from a card can be read straight back through strategy().
// Questions the page asks go to a stub that records the title and returns a preset answer, so no
// dialog stops a test.
class PcbStrategyPanel : public ControllerTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because manager and scene are used right after it.
        // Design item 0 then gets the id of the scene's current axis node as its uuid, so that the
        // project's item and the scene's node carry the same id.
        ControllerTest::SetUp();
        ProjectData &project = manager->projectData();
        project.emSchemeType = SchemePCB;
        project.designItems[0] = std::make_unique<DesignItem>();
        project.designItems[0]->setUuid(scene->currentAxisNode()->id);
        // The hook is global and this lambda holds the fixture's this pointer, so it must not
        // outlive the test; TearDown resets it.
        SectionModals::question() = [this](QWidget *, const QString &title, const QString &) {
            asked << title;
            return answer;
        };
    }
    void TearDown() override
    {
        // Reset before the base tear-down, so the stubs, which refer to the fixture or to locals
        // of a test, are gone before later tests run.
        SectionModals::reset();
        ControllerTest::TearDown();
    }
    // Returns a reference into the live project data. Writing through it changes what an open page
    // reads, and assigning to it replaces the whole board.
    PcbProjectState &board() { return manager->projectData().pcbProject; }
    // Adds a box mesh to the scene and maps it as one board layer source of the given side and
    // type. The mesh is returned for tests that check its picking; the others ignore it.
    Mesh *addLayer(PcbSourceSide side, PcbLayerType type, const QString &name = QString())
    {
        // Static, so ids keep rising over the tests of one process and no two layers made here
        // share an id. The box position reads the counter before it is raised: the first box sits
        // at x = 900 % 50 = 0, the second at x = 1.
        static int nextId = 900;
        Mesh *box = addBox({float(nextId % 50), 0, 0}, {4, 2, 1});
        fenrik::test::addBoardLayer(side, {box->id}, ++nextId, type);
        // Relies on the source just added being the last in the list. Without a name the source
        // keeps the display name that addBoardLayer gave it.
        if (!name.isEmpty())
            board().sources.last().displayName = name;
        // Must follow the change to the sources, as page() hands the resulting board mode to
        // configure(); a second copper layer on the other side, for example, makes the board
        // double-sided.
        board().refreshBoardMode();
        return box;
    }
    // A page of the side (0: the drill page) over the board, refreshed.
    std::unique_ptr<PCBStrategyWidget> page(int side)
    {
        // The caller owns the returned panel. The design area and the drill flag are set before
        // configure(), and the cards are made last by refreshStrategyCards().
        auto panel = std::make_unique<PCBStrategyWidget>(*ProjectManager::instance());
        panel->setDesignArea(controller);
        panel->setDrillPage(side == 0);
        // The drill page has no side number of its own: side 0 sets the drill flag above and
        // passes 2 here, while sides 1 (Top) and 2 (Bottom) go through unchanged.
        panel->configure(static_cast<int>(board().boardMode), side == 0 ? 2 : side);
        panel->refreshStrategyCards();
        return panel;
    }
    // Only direct children of the scroll area's content count, so frames nested inside a card are
    // left out. The result follows the parent's child order, which the tests compare with the
    // expected order of the cards.
    static QList<QFrame *> cards(QWidget *panel)
    {
        return panel->findChild<QWidget *>("scrollAreaWidgetContents")
            ->findChildren<QFrame *>("strategyCard", Qt::FindDirectChildrenOnly);
    }
    // The keys of the cards in page order: 0 is the outline setup, 1 copper, 2 solder mask, 3
    // silkscreen, 4 drill or dowel pins and 6 the outline.
    static QList<int> cardTypes(QWidget *panel)
    {
        QList<int> types;
        for (QFrame *card : cards(panel))
            types << card->property("pcbLayerType").toInt();
        return types;
    }
    // Gives nullptr when the page has no such card, which tests use to check that one is absent.
    // Look the card up again after refreshStrategyCards() or rebuildCards(), since an older
    // pointer may belong to a card that was replaced.
    static QFrame *card(QWidget *panel, int type)
    {
        for (QFrame *c : cards(panel))
            if (c->property("pcbLayerType").toInt() == type)
                return c;
        return nullptr;
    }
    // A card holds several check boxes, such as the collapse button and "Show current layer only",
    // so the one that switches the process is told apart by its cardEnable property and not by its
    // position.
    static QCheckBox *enableBox(QFrame *card)
    {
        for (QCheckBox *box : card->findChildren<QCheckBox *>())
            if (box->property("cardEnable").toBool())
                return box;
        return nullptr;
    }
    // Points into the board document, so a test can both read what a card stored and prepare
    // values through it. Values written this way bypass the panel, which shows them only after its
    // cards are rebuilt.
    PcbLayerStrategy *strategy(int side, PcbLayerType type)
    {
        return pcbFindLayerStrategy(board(), side, type);
    }
    // Registration pins on Top with one pin whose reference is trusted.
    void addPins()
    {
        // The values are tied to later checks: the 3.0 mm diameter appears as the card's hole text
        // and selects the matching drill, and "pin-mesh-1" is the mesh a toolpath must have
        // selected to count as made on this pin.
        PcbRegistrationPins &pins = board().registrationPins;
        pins.enabled = true;
        pins.executionSide = PcbSide::Top;
        pins.diameterMm = 3.0;
        PcbRegistrationPinPosition pin;
        pin.pointId = QStringLiteral("pin-1");
        pin.geometryReference.graphicsId = 4242;
        pin.geometryReference.meshUuids << QStringLiteral("pin-mesh-1");
        pin.geometryReference.referenceState = PcbReferenceState::Valid;
        pins.positions << pin;
    }

    // Titles of the questions asked, in order. A test that checks one later question clears the
    // list first.
    QStringList asked;
    // What the question stub returns: true stands for Yes, false for No.
    bool answer = true;
};

TEST_F(PcbStrategyPanel, ASideWithoutLayersShowsTheEmptyNote)
{
    // Copper on Top alone leaves page 2 with nothing to show, so the note takes the place of the
    // scroll area and both summary counts are zero.
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    auto bottom = page(2);
    EXPECT_TRUE(cards(bottom.get()).isEmpty());
    // The checks use isHidden() and not isVisible() because the page is never shown: isVisible()
    // is false for every child of an unshown window, while isHidden() tells whether the widget
    // itself was hidden.
    EXPECT_FALSE(bottom->findChild<QLabel *>("labelEmpty")->isHidden());
    EXPECT_TRUE(bottom->findChild<QScrollArea *>("scrollArea")->isHidden());
    EXPECT_EQ(bottom->findChild<QLabel *>("labelSummary")->text(),
              QString::fromUtf8("0 processes  ·  0 enabled"));
    EXPECT_EQ(bottom->pageId(), "strategy_bottom");
    EXPECT_EQ(bottom->findChild<QLabel *>("labelTitle")->text(), "Bottom Machining Strategy");
}

// The cards of a page, in order, for what is mapped on the board.
TEST_F(PcbStrategyPanel, EachPageShowsTheCardsOfItsMappedProcesses)
{
    // Each row maps its layers in a lambda, so nothing is added to the board until the loop has
    // reset it and reached that row.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        int side;
        QList<int> types;
    } cases[] = {
        {"copper, silkscreen and mask on Top, in process order",
         [&] {
             // Added in the reverse of the expected order, so 1, 3, 2 in the result can only come
             // from the process order and not from the order of mapping. No outline layer is
             // mapped, yet the outline setup (0) and the outline card (6) are there.
             addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
             addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
         },
         1,
         {0, 1, 3, 2, 6}},
        {"a Bottom page never shows dowel pins",
         [&] {
             // Compare with the next row: on the same two-sided board with the same pins, the
             // Bottom page has the outline card 6 but neither the setup card 0 nor the pins' card
             // 4, while Top has 0 and 4 and no 6.
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
             addPins();
         },
         2,
         {1, 6}},
        {"a Top page shows dowel pins with a trusted pin",
         [&] {
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
             addPins();
         },
         1,
         {0, 1, 4}},
        {"no dowel pins for a pin not trusted",
         [&] {
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
             addPins();
             // This is the only difference from the row above: one reference state takes card 4
             // away, although the pins stay enabled and keep their position and diameter.
             board().registrationPins.positions[0].geometryReference.referenceState =
                 PcbReferenceState::Unresolved;
         },
         1,
         {0, 1}},
        {"the drill page shows the drill card of the drill side",
         [&] {
             // Copper is on both sides and the drill layer's side is unknown, and still the drill
             // page shows a single card, with no copper or outline card beside it.
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Unknown, PcbLayerType::Drill);
         },
         0,
         {4}},
        {"a drill page without drill layers is empty",
         [&] {
             addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
             addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
         },
         0,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the layers and pins of the row before, which would otherwise add their cards to
        // this one. Only the board document is replaced; the boxes already in the scene stay.
        board() = PcbProjectState();
        c.arrange();
        auto panel = page(c.side);
        EXPECT_EQ(cardTypes(panel.get()), c.types);
        EXPECT_EQ(panel->cardCount(), c.types.size());
        // The note shows exactly when the list of cards is empty, on the drill page as on the side
        // pages.
        EXPECT_EQ(panel->findChild<QLabel *>("labelEmpty")->isHidden(), !c.types.isEmpty());
        // The drill page has no summary bar in either of its two rows, whether it has a card or
        // not.
        if (c.side == 0)
            EXPECT_TRUE(panel->findChild<QWidget *>("strategySummaryBar")->isHidden());
    }
}

// "Board Outline Setup" and "Solder Mask Opening" broke onto a second line that the card's
// header cut off, in a side panel with room for them on one.
TEST_F(PcbStrategyPanel, CardTitlesShowWholeOnOneLineInTheSidePanel)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    auto panel = page(1);
    panel->resize(360, 900);
    // Text widths and wrapped heights mean something only once the layout has run, so the panel is
    // shown at a side panel's width and its events are processed before anything is measured.
    panel->show();
    QCoreApplication::processEvents();
    int titles = 0;
    for (QFrame *c : cards(panel.get())) {
        QLabel *title = c->findChild<QLabel *>("strategyTitle");
        ASSERT_NE(title, nullptr);
        SCOPED_TRACE(title->text().toStdString());
        // A title that is not visible has no laid-out size to check. The count after the loop
        // keeps the test from passing by skipping every card.
        if (!title->isVisible())
            continue;
        ++titles;
        // The first check says the text fits on one line, the second that the label is as high as
        // its text needs at that width. Together they rule out both a wrapped title and a clipped
        // one.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
    }
    EXPECT_GE(titles, 3);
}

TEST_F(PcbStrategyPanel, ASwitchedOffProcessHidesItsSettingsAndAsksForNothing)
{
    // The display name holds markup on purpose: a label that guessed its format would show a bold
    // "top", while plain text shows the tags as they were typed.
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, QStringLiteral("<b>top</b>.gtl"));
    auto panel = page(1);
    QFrame *copper = card(panel.get(), 1);
    ASSERT_TRUE(copper);
    EXPECT_TRUE(copper->property("attention").toBool()) << "no copper tool yet";
    auto *names = copper->findChild<QLabel *>("strategySources");
    ASSERT_TRUE(names);
    EXPECT_EQ(names->textFormat(), Qt::PlainText) << "file names are never markup";
    EXPECT_EQ(names->text(), "<b>top</b>.gtl");
    // The copper board counts two processes with one enabled. Switching copper off brings the
    // second number to 0 and leaves the first alone.
    EXPECT_EQ(panel->findChild<QLabel *>("labelSummary")->text(),
              QString::fromUtf8("2 processes  ·  1 enabled"));
    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    enableBox(copper)->click();
    // One click must send one signal, although it writes in two places: the layer strategy and the
    // source mapped to it.
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(strategy(1, PcbLayerType::Copper)->machiningEnabled);
    EXPECT_FALSE(board().sources.first().machiningEnabled);
    // The summary follows the click at once, before any refresh. The card itself is looked up
    // again after the refresh below.
    EXPECT_EQ(panel->findChild<QLabel *>("labelSummary")->text(),
              QString::fromUtf8("2 processes  ·  0 enabled"));
    panel->refreshStrategyCards();
    copper = card(panel.get(), 1);
    // Copper still has no tool, but a process that is switched off needs none, so the mark that
    // was set at the start is gone.
    EXPECT_FALSE(copper->property("attention").toBool());
    EXPECT_FALSE(enableBox(copper)->isChecked());
    EXPECT_TRUE(copper->findChild<QLabel *>("strategySources")->parentWidget()->isHidden());
}

// The copper card's second tool slot and its add button.
TEST_F(PcbStrategyPanel, TheCopperSecondSlotFollowsItsSwitchAndItsStoredTool)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    // Copper tools are chosen around a confirmed outline.
    addLayer(PcbSourceSide::Top, PcbLayerType::Outline);
    const struct
    {
        const char *name;
        // The stored flag in its three forms: false, true or absent. A default-constructed
        // QJsonValue is null and stands here for an absent key, so the loop leaves the key out
        // instead of storing null.
        QJsonValue visible;
        QStringList ids;
        bool slotShown;
    } cases[] = {
        {"hidden and empty", false, {"T-1"}, false},
        {"hidden but holding a tool", false, {"T-1", "T-2"}, true},
        {"shown by default", QJsonValue(), {"T-1"}, true},
    };
    auto panel = page(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PcbLayerStrategy *s = strategy(1, PcbLayerType::Copper);
        // Removed first, so that the flag of the row before cannot reach the row that tests the
        // absent key.
        s->parameters.remove("copperSecondToolVisible");
        if (!c.visible.isUndefined() && !c.visible.isNull())
            s->parameters.insert("copperSecondToolVisible", c.visible);
        s->parameters.insert("copperToolIds", stringListToJsonArray(c.ids));
        // The parameters were written straight into the document, so the cards have to be made
        // again to show them.
        panel->rebuildCards();
        QFrame *copper = card(panel.get(), 1);
        auto *second = copper->findChild<CutterCmbWgt *>("strategyToolSlot1");
        auto *add = copper->findChild<QPushButton *>("btnAddCopperTool");
        ASSERT_TRUE(second && add);
        // The second slot and the button that adds it exclude each other. A stored second tool
        // wins over a false flag: with "T-1" and "T-2" the slot shows, so the tool in it is never
        // out of sight.
        EXPECT_EQ(!second->isHidden(), c.slotShown);
        EXPECT_EQ(!add->isHidden(), !c.slotShown);
    }
    // Adding the slot shows it and remembers so; deleting it asks first.
    PcbLayerStrategy *s = strategy(1, PcbLayerType::Copper);
    s->parameters.insert("copperSecondToolVisible", false);
    s->parameters.insert("copperToolIds", QJsonArray{"T-1"});
    panel->rebuildCards();
    QFrame *copper = card(panel.get(), 1);
    // The same card is used from here to the end without a new lookup, so adding and deleting the
    // slot are expected to show and hide it in place.
    copper->findChild<QPushButton *>("btnAddCopperTool")->click();
    EXPECT_TRUE(s->parameters.value("copperSecondToolVisible").toBool());
    EXPECT_FALSE(copper->findChild<CutterCmbWgt *>("strategyToolSlot1")->isHidden());
    answer = false;
    // Sends the slot's own delete signal, as its delete button would. The answer is No the first
    // time, so only the question is recorded and the flag stays true.
    emit copper->findChild<CutterCmbWgt *>("strategyToolSlot1")->sigDelete();
    EXPECT_EQ(asked, QStringList("Delete tool"));
    EXPECT_TRUE(s->parameters.value("copperSecondToolVisible").toBool()) << "No keeps it";
    answer = true;
    emit copper->findChild<CutterCmbWgt *>("strategyToolSlot1")->sigDelete();
    // The default of true matters: an absent flag means the slot is shown, so deleting has to
    // store an explicit false. Had the key merely been removed, toBool(true) would give true and
    // the check would fail.
    EXPECT_FALSE(s->parameters.value("copperSecondToolVisible").toBool(true));
    EXPECT_TRUE(copper->findChild<CutterCmbWgt *>("strategyToolSlot1")->isHidden());
}

// Copper tool slots: which signal a change sends and what is stored.
TEST_F(PcbStrategyPanel, CopperToolSlotsStoreTheirListAndTellAReplacementApart)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    auto panel = page(1);
    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    int replaced = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigCopperToolReplaced, [&] { ++replaced; });
    // The steps build on one another and must run in this order. The list is stored by position:
    // "T-2" in slot 1 with slot 0 empty gives {"", "T-2"}, and clearing slot 1 again leaves no
    // list of blanks but an empty one. The strategy's toolId follows slot 0 alone.
    const struct
    {
        const char *name;
        QString tool;
        int slot;
        QStringList stored;
        QString toolId;
        int changes;
        int replacements;
    } steps[] = {
        {"slot 1 while slot 0 is empty", "T-2", 1, {"", "T-2"}, "", 1, 0},
        {"slot 1 cleared again", "", 1, {}, "", 1, 0},
        {"slot 0 filled", "T-1", 0, {"T-1"}, "T-1", 1, 0},
        {"the same tool again", "T-1", 0, {"T-1"}, "T-1", 0, 0},
        {"slot 0 replaced", "T-3", 0, {"T-3"}, "T-3", 0, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        // Both counters start at zero for each step, as a step must send either the one signal or
        // the other: filling slot 0 is a strategy change, putting "T-3" in place of "T-1" is a
        // replacement, and setting the same tool again sends neither.
        changed = 0;
        replaced = 0;
        panel->setProcessTool(1, s.tool, s.slot);
        const PcbLayerStrategy *copper = strategy(1, PcbLayerType::Copper);
        EXPECT_EQ(jsonArrayToStringList(copper->parameters.value("copperToolIds")), s.stored);
        EXPECT_EQ(copper->toolId, s.toolId);
        EXPECT_EQ(changed, s.changes);
        EXPECT_EQ(replaced, s.replacements);
    }
}

TEST_F(PcbStrategyPanel, EndDepthsShowTheirDefaultsAndACopperDepthDropsItsTools)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
    auto panel = page(1);
    // Finds the card anew on each call, so the lambda stays good after rebuildCards() has replaced
    // the spin boxes.
    auto depthOf = [&](int type) {
        return card(panel.get(), type)->findChild<UnitDoubleSpinBox *>("strategyEndDepth");
    };
    ASSERT_TRUE(depthOf(1) && depthOf(2));
    EXPECT_DOUBLE_EQ(depthOf(1)->value(), 0.05);
    EXPECT_DOUBLE_EQ(depthOf(2)->value(), 0.20);

    PcbLayerStrategy *copper = strategy(1, PcbLayerType::Copper);
    // Gives copper two tools and a main tool, so that the depth change further down has something
    // to drop.
    copper->parameters.insert("copperToolIds", QJsonArray{"T-1", "T-2"});
    copper->toolId = "T-1";
    panel->rebuildCards();
    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    // setValue() alone does not emit editingFinished, which the copper depth waits for. Only at
    // that signal is 0.08 stored, and the tool list and toolId are emptied with it.
    depthOf(1)->setValue(0.08);
    EXPECT_EQ(changed, 0) << "taken when editing ends";
    emit depthOf(1)->editingFinished();
    copper = strategy(1, PcbLayerType::Copper);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(copper->parameters.value("endDepthMm").toDouble(), 0.08);
    EXPECT_TRUE(jsonArrayToStringList(copper->parameters.value("copperToolIds")).isEmpty());
    EXPECT_TRUE(copper->toolId.isEmpty());
    // Qt also emits editingFinished when a spin box merely loses focus, so an unchanged depth must
    // not count as an edit; it would drop the copper tools again without need.
    emit depthOf(1)->editingFinished();
    EXPECT_EQ(changed, 1) << "the same depth changes nothing";

    // The solder mask depth is stored as soon as the value changes, with no editingFinished,
    // unlike the copper depth above.
    depthOf(2)->setValue(0.3);
    EXPECT_DOUBLE_EQ(
        strategy(1, PcbLayerType::Soldermask)->parameters.value("endDepthMm").toDouble(), 0.3);
}

// The silkscreen card: its laser rows are built hidden from the stored values and store
// each change at once.
TEST_F(PcbStrategyPanel, TheLaserRowsShowTheStoredValuesAndStoreEachChange)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    auto panel = page(1);
    PcbLayerStrategy *silk = strategy(1, PcbLayerType::Silkscreen);
    ASSERT_TRUE(silk);
    // With no stored key at all, every row must show its default. The modified flag is cleared
    // before the rebuild, so that a write made while the card is built would be noticed.
    silk->parameters = QJsonObject();
    manager->setProjectModified(false);
    panel->rebuildCards();
    QFrame *silkCard = card(panel.get(), 3);
    auto *section = silkCard->findChild<QWidget *>("laserSection");
    ASSERT_TRUE(section);
    EXPECT_TRUE(section->isHidden());
    auto *speed = silkCard->findChild<UnitDoubleSpinBox *>("laserSpeed");
    auto *power = silkCard->findChild<UnitDoubleSpinBox *>("laserPower");
    auto *interval = silkCard->findChild<UnitDoubleSpinBox *>("laserLineInterval");
    auto *twoWay = silkCard->findChild<QCheckBox *>("laserBidirectional");
    auto *angle = silkCard->findChild<UnitSpinBox *>("laserScanAngle");
    auto *zOffset = silkCard->findChild<UnitDoubleSpinBox *>("laserZOffset");
    auto *passes = silkCard->findChild<UnitSpinBox *>("laserPasses");
    ASSERT_TRUE(speed && power && interval && twoWay && angle && zOffset && passes);
    EXPECT_DOUBLE_EQ(speed->value(), 1000.0);
    EXPECT_DOUBLE_EQ(power->value(), 30.0);
    EXPECT_DOUBLE_EQ(interval->value(), 0.15);
    EXPECT_EQ(interval->decimals(), 3);
    EXPECT_TRUE(twoWay->isChecked());
    EXPECT_EQ(angle->value(), 0);
    EXPECT_DOUBLE_EQ(zOffset->value(), 0.0);
    EXPECT_EQ(passes->value(), 1);
    // Filling the controls emits value signals as well. If those reached the store, merely opening
    // the page would mark the project modified and fix the defaults in the document.
    EXPECT_FALSE(manager->isProjectModified()) << "building stores nothing";
    EXPECT_TRUE(silk->parameters.isEmpty());

    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    speed->setValue(1001.0);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(manager->isProjectModified());
    // Three of the seven rows are changed, and just their three keys may appear. An absent key
    // keeps meaning the default, so storing power or angle along with them would freeze values
    // nobody chose.
    passes->setValue(2);
    twoWay->setChecked(false);
    EXPECT_EQ(silk->parameters,
              (QJsonObject{{"speedMmPerMin", 1001.0}, {"passes", 2}, {"bidirectional", false}}))
        << "the other absent keys stay absent";
    // Going back to the default stores true and does not remove the key again.
    twoWay->setChecked(true);
    EXPECT_EQ(silk->parameters.value("bidirectional"), QJsonValue(true));
    // The ranges of the rows are those the generation accepts.
    const struct
    {
        // One number is put into both spin boxes, which clamp it to their own range: -180 to 180
        // for the angle and 1 to 99 for the passes. So 100 stays 100 as an angle but becomes 99
        // passes, and 0 is a valid angle but becomes 1 pass.
        int asked;
        int angleShown;
        int passesShown;
    } limits[] = {{-181, -180, 1}, {181, 180, 99}, {0, 0, 1}, {100, 100, 99}};
    for (const auto &l : limits) {
        angle->setValue(l.asked);
        passes->setValue(l.asked);
        EXPECT_EQ(angle->value(), l.angleShown) << l.asked;
        EXPECT_EQ(passes->value(), l.passesShown) << l.asked;
    }
}

TEST_F(PcbStrategyPanel, TheDowelPinsCardStoresItsDepthAndSendsThePinPathsBack)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
    addPins();
    auto panel = page(1);
    QFrame *dowel = card(panel.get(), 4);
    ASSERT_TRUE(dowel);
    auto *depth = dowel->findChild<UnitDoubleSpinBox *>("dowelPinsEndDepth");
    ASSERT_TRUE(depth);
    // No tool library is set in this test, and the unset depth shows 8.0. With a 3 mm drill whose
    // flute is 6.0 long, a later test gets 6.0 from the same card.
    EXPECT_DOUBLE_EQ(depth->value(), 8.0);
    auto *holes = dowel->findChild<QLabel *>("strategyProcess");
    ASSERT_TRUE(holes);
    EXPECT_EQ(holes->text(), "Holes: <b>3&nbsp;mm</b>");
    // A toolpath made on a pin (generated, state 2) and one made elsewhere.
    auto *onPin = new Pocket2DPath;
    // Matches the mesh uuid that addPins() puts in the pin's reference. That match is what ties
    // the toolpath to the pins, as the two paths differ in nothing else.
    onPin->setSelectedMeshes({"pin-mesh-1"});
    onPin->setPathState(2);
    auto *elsewhere = new Pocket2DPath;
    elsewhere->setSelectedMeshes({"another-mesh"});
    elsewhere->setPathState(2);
    manager->currentDesignItem()->setPathList({onPin, elsewhere});
    depth->setValue(6.5);
    emit depth->editingFinished();
    // The depth is kept in the drill strategy of the Top side, under a key of its own, even though
    // no drill layer is mapped on this board.
    EXPECT_DOUBLE_EQ(
        strategy(1, PcbLayerType::Drill)->parameters.value("registrationPinEndDepthMm").toDouble(),
        6.5);
    EXPECT_EQ(onPin->getPathState(), 0) << "made for the old depth: to be made again";
    EXPECT_EQ(elsewhere->getPathState(), 2);
}

// A library of two corn bits and a drill, as the drill card offers them.
class DrillLibrary : public RecommendationLibrary
{
public:
    DrillLibrary()
    {
        // The id doubles as the tool's name, so the texts in a card's tool box can be compared
        // with ids directly. A drill diameter is set for drills only; the flat end tools get 0.
        const auto tool = [](const char *id, int type, double d) {
            Tool t;
            t.setId(id);
            t.setToolName(id);
            t.setToolType(type);
            t.setDiameter(d);
            t.setDrillDiameter(type == PcbToolType::Drill ? d : 0.0);
            return t;
        };
        corn.setName("Corn Bits");
        corn.setTools(
            {tool("c0.6", PcbToolType::FlatEnd, 0.6), tool("c1.0", PcbToolType::FlatEnd, 1.0)});
        drills.setName("Drills");
        drills.setTools({tool("d0.8", PcbToolType::Drill, 0.8)});
    }
    // Finds no tool by id and offers none for chucks, so what a card knows of tools in these tests
    // comes from officialGroups() alone.
    bool loadToolById(const QString &, Tool &) override { return false; }
    QList<Tool> toolsForChucks(const QList<double> &, const QString &) override { return {}; }
    // The groups are copied at each call, so a test may change the public members before it builds
    // a page and the page gets the changed tools.
    QList<ToolGroup> officialGroups() override { return {drills, corn}; }

    ToolGroup corn;
    ToolGroup drills;
};

// Unset, the dowel pins' depth is what their drill reaches: the starter library's drills have
// flutes three diameters long, shorter than the 8 mm the card used to offer.
TEST_F(PcbStrategyPanel, TheDowelPinsDepthDefaultsToWhatTheirDrillReaches)
{
    DrillLibrary library;
    Tool pinDrill;
    pinDrill.setId("d3.0");
    pinDrill.setToolName("d3.0");
    pinDrill.setToolType(PcbToolType::Drill);
    pinDrill.setDiameter(3.0);
    pinDrill.setDrillDiameter(3.0);
    pinDrill.setFluteLength(6.0);
    // Keeps the 0.8 mm drill beside the new 3.0 mm one, so the pin's own 3.0 mm diameter has to
    // decide between them.
    library.drills.setTools({library.drills.getTools().front(), pinDrill});
    RecommendationServices::setLibrary(&library);
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
    addPins();
    auto panel = page(1);
    QFrame *dowel = card(panel.get(), 4);
    ASSERT_TRUE(dowel);
    auto *depth = dowel->findChild<UnitDoubleSpinBox *>("dowelPinsEndDepth");
    ASSERT_TRUE(depth);
    EXPECT_DOUBLE_EQ(depth->value(), 6.0);
    // The 6.0 is only shown, not stored. The key stays absent, so the depth can still follow the
    // drill until the user sets one.
    EXPECT_TRUE(strategy(1, PcbLayerType::Drill)
                    ->parameters.value("registrationPinEndDepthMm")
                    .isUndefined());
    // The service holds a pointer to a local object, so it must let go of it before the test ends;
    // later tests would otherwise use a library that no longer exists.
    RecommendationServices::setLibrary(nullptr);
}

// The drill card lists the side's drill tool entries with the holes each machines; adding,
// changing and deleting an entry goes through the planner, and a refusal is told.
TEST_F(PcbStrategyPanel, TheDrillCardListsItsToolEntriesWithTheirHoles)
{
    DrillLibrary library;
    RecommendationServices::setLibrary(&library);
    QStringList told;
    // Catches the page's messages as "title: text" in a local list. TearDown resets the hook.
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &title,
                                   const QString &text) { told << title + ": " + text; };
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    // The kind and size of the holes are carried by the graphics' names, two round holes of 0.80
    // and 0.82 mm and a slot of 1.2 mm. They must be set before page(0), which works out its tool
    // entries from them.
    for (const char *name : {"drl--hole--0.80mm", "drl--hole--0.82mm", "drl--slot--1.2mm"}) {
        addLayer(PcbSourceSide::Top, PcbLayerType::Drill);
        const int id = board().sources.last().objectReference.graphicsId;
        for (Graphics *g : manager->currentDesignItem()->getGraphicsList())
            if (g->getId() == id)
                g->setName(name);
    }
    auto panel = page(0);
    // Looks the entries up again at each call, because adding, changing and deleting alter both
    // their number and their order.
    const auto rows = [&] { return panel->findChildren<QFrame *>("drillToolEntry"); };
    const auto rowTools = [&] {
        QStringList tools;
        for (QFrame *row : rows())
            tools << row->property("toolId").toString();
        return tools;
    };
    const auto holesOf = [&](QFrame *row) {
        auto *label = row->findChild<QLabel *>("strategyProcess");
        return label ? label->text() : QString();
    };
    // Each hole has gone to the largest corn bit that fits into it: the 0.6 into the 0.8 and 0.82
    // mm holes, for which the 1.0 is too wide, and the 1.0 into the 1.2 mm slot.
    ASSERT_EQ(rowTools(), QStringList({"c0.6", "c1.0"}));
    EXPECT_EQ(holesOf(rows()[0]), "Holes: <b>0.8&nbsp;mm</b>  \u00b7  <b>0.82&nbsp;mm</b>");
    EXPECT_EQ(holesOf(rows()[1]), "Slot holes: <b>1.2&nbsp;mm</b>");
    EXPECT_EQ(panel->findChild<QLabel *>("unassignedDrillHoles"), nullptr);

    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    panel->findChild<QPushButton *>("btnDrillToolTest")->click();
    EXPECT_EQ(changed, 1);
    // The new entry has no tool yet and comes last. It is named by its entry id from here on,
    // since an empty tool id identifies nothing.
    ASSERT_EQ(rowTools(), QStringList({"c0.6", "c1.0", ""}));
    QFrame *added = rows().last();
    EXPECT_TRUE(added->property("active").toBool()) << "the new entry is the active one";
    EXPECT_EQ(panel->activeDrillToolEntry(), added->property("entryId").toString());
    auto *choice = added->findChild<QComboBox *>("cmbCutter");
    ASSERT_TRUE(choice);
    QStringList offered;
    for (int i = 0; i < choice->count(); ++i)
        offered << choice->itemText(i);
    // The box lists the corn bits and "None". The 0.8 drill is not among its texts, and the test
    // hands it to the panel directly below.
    EXPECT_EQ(offered, QStringList({"None", "c0.6", "c1.0"}));

    // A tool another entry has is refused; the 0.8 drill takes the holes it drills exactly.
    const QString id = added->property("entryId").toString();
    // The 0.6 corn belongs to the first entry already. The refusal has to leave the list as it
    // was, with the new entry still there and still empty.
    panel->onDrillToolEntryToolChanged(id, library.corn.getTools()[0]);
    EXPECT_EQ(told, QStringList("Drill tools: This tool is already in the list."));
    EXPECT_EQ(rowTools(), QStringList({"c0.6", "c1.0", ""}));
    panel->onDrillToolEntryToolChanged(id, library.drills.getTools()[0]);
    // The entry moves from last place to the middle, between 0.6 and 1.0. It takes only the 0.8 mm
    // hole, which it matches exactly; the 0.82 mm hole stays with the 0.6 corn.
    ASSERT_EQ(rowTools(), QStringList({"c0.6", "d0.8", "c1.0"}));
    EXPECT_EQ(holesOf(rows()[0]), "Holes: <b>0.82&nbsp;mm</b>");
    EXPECT_EQ(holesOf(rows()[1]), "Holes: <b>0.8&nbsp;mm</b>");

    // The 1.0 corn goes (after the question): its slot is left to the 0.6 corn.
    asked.clear();
    // Index 2 is the 1.0 corn after the reordering above. The answer is still true, so the
    // question is followed by the deletion.
    panel->onDeleteDrillToolEntry(rows()[2]->property("entryId").toString());
    EXPECT_EQ(asked, QStringList("Delete drill tool"));
    ASSERT_EQ(rowTools(), QStringList({"c0.6", "d0.8"}));
    EXPECT_EQ(holesOf(rows()[0]), "Holes: <b>0.82&nbsp;mm</b><br/>Slot holes: <b>1.2&nbsp;mm</b>");
    // Without the 0.6 corn the 0.82 hole goes to the 0.8 drill (rounded to its size) and the
    // slot has no tool: it is reported.
    panel->onDeleteDrillToolEntry(rows()[0]->property("entryId").toString());
    ASSERT_EQ(rowTools(), QStringList({"d0.8"}));
    EXPECT_EQ(holesOf(rows()[0]), "Holes: <b>0.8&nbsp;mm</b>  \u00b7  <b>0.82&nbsp;mm</b>");
    auto *unassigned = panel->findChild<QLabel *>("unassignedDrillHoles");
    ASSERT_TRUE(unassigned);
    // The slot cannot go to the drill although 0.8 is narrower than 1.2, so it is listed as
    // unassigned, while both round holes have their tool.
    EXPECT_EQ(unassigned->text(),
              QString::fromUtf8("Unassigned holes — add or change tools before calculating.<br/>"
                                "Slot holes: <b>1.2&nbsp;mm</b>"))
        << unassigned->text().toStdString();
    // The last tool of ordinary holes cannot go; its delete button says so.
    auto *remove = rows()[0]->findChild<QPushButton *>("btnDeleteCutter");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->toolTip(), "Keep at least one tool while ordinary holes are present.");
    RecommendationServices::setLibrary(nullptr);
}

// A hole two drill layers both hold is machined once; the drill page tells so once per finding,
// and not when it was left before the notice came.
TEST_F(PcbStrategyPanel, TheDrillPageTellsOnceOfTheDuplicateHolesItDropped)
{
    DrillLibrary library;
    RecommendationServices::setLibrary(&library);
    QStringList told;
    SectionModals::message() = [&](SectionModals::Kind, QWidget *, const QString &title,
                                   const QString &text) { told << title + ": " + text; };
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    // The same 0.8 mm hole in two drill layers, as two drill files of one board may hold it.
    std::vector<glm::vec2> hole;
    // Eight points an eighth of a turn apart on a circle of radius 0.4 around (10, 5), so the
    // outline is 0.8 mm across. For k = 2 the angle is about 1.5708 and the point is (10, 5.4).
    for (int k = 0; k < 8; ++k)
        hole.emplace_back(10.0f + 0.4f * std::cos(0.785398f * k),
                          5.0f + 0.4f * std::sin(0.785398f * k));
    for (int id : {4711, 4712}) {
        // Both rounds use the same points, so the holes coincide and differ only in mesh and layer
        // id. addLayer() is not used, as it would map a box instead of this outline.
        Mesh *outline = addOutline(hole);
        ASSERT_NE(outline, nullptr);
        fenrik::test::addBoardLayer(PcbSourceSide::Top, {outline->id}, id, PcbLayerType::Drill);
        manager->currentDesignItem()->getGraphicsList().last()->setName(
            QStringLiteral("drl--hole--0.80mm"));
    }
    // Done by hand, because the two drill layers were added without addLayer(), which does this
    // itself.
    board().refreshBoardMode();

    auto panel = page(0);
    // The counts are there as soon as the page is refreshed, before it is shown. Two equal holes
    // make one duplicate, since the first of them is kept.
    EXPECT_EQ(panel->property("pcbDuplicateRoundHoles").toInt(), 1);
    EXPECT_EQ(panel->property("pcbDuplicateSlots").toInt(), 0);
    panel->show();
    // The notice comes from the event loop after the page is shown and not from show() itself, so
    // nothing is told until the events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(told, QStringList("Duplicate holes: Ignored 1 duplicate holes.\nRound holes: 1; "
                                "slots: 0.\nDuplicate holes will be machined only once. Original "
                                "files and layers are preserved."));

    // The same finding is not told again at the next showing.
    panel->hide();
    panel->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), 1);

    // A page left before its notice came tells nothing.
    told.clear();
    auto other = page(0);
    // Shown and hidden before any event is processed, so the pending notice finds its page already
    // hidden.
    other->show();
    other->hide();
    QCoreApplication::processEvents();
    EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
    RecommendationServices::setLibrary(nullptr);
}

TEST_F(PcbStrategyPanel, CollapsingAllCardsAndOneCardKeepTheExpandAllBoxTrue)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    auto panel = page(1);
    auto *all = panel->findChild<QCheckBox *>("strategyAllExpand");
    ASSERT_TRUE(all->isEnabled());
    // One click on the common box collapses every card. Each card records it in its collapsed
    // property and hides its body, while the card's frame stays.
    all->click();
    for (QFrame *c : cards(panel.get())) {
        EXPECT_TRUE(c->property("collapsed").toBool());
        EXPECT_TRUE(c->findChild<QWidget *>("strategyCardBody")->isHidden());
    }
    // Opens the copper card alone. The common box has to follow and lose its check, or it would
    // claim a state that one card no longer has.
    card(panel.get(), 1)->findChild<QCheckBox *>("strategyCardCollapseButton")->click();
    EXPECT_FALSE(all->isChecked()) << "one card open again";
    EXPECT_FALSE(card(panel.get(), 1)->property("collapsed").toBool());
    panel->rebuildCards();
    // Silkscreen was still collapsed before the rebuild, so this shows that the collapsed state
    // belongs to the card widget and does not carry over to the next one.
    EXPECT_FALSE(card(panel.get(), 3)->property("collapsed").toBool())
        << "a rebuild opens every card";
}

TEST_F(PcbStrategyPanel, AGenerationMarkStaysUntilItIsCleared)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    auto panel = page(1);
    panel->showGenerationError(3);
    // The first round checks the mark right after it was set, the second after a refresh. It has
    // to come back on the refreshed card, so the panel itself must remember it.
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(card(panel.get(), 3)->property("generationError").toBool()) << round;
        EXPECT_FALSE(card(panel.get(), 1)->property("generationError").toBool()) << round;
        panel->refreshStrategyCards();
    }
    // 0 is no process to mark, and the call does not clear the earlier mark either; only
    // clearGenerationErrors() does that.
    panel->showGenerationError(0);
    EXPECT_TRUE(card(panel.get(), 3)->property("generationError").toBool()) << "0 marks nothing";
    panel->clearGenerationErrors();
    EXPECT_FALSE(card(panel.get(), 3)->property("generationError").toBool());
    // The mark must be gone from the panel's memory too, or this rebuild would put it back on the
    // new card.
    panel->rebuildCards();
    EXPECT_FALSE(card(panel.get(), 3)->property("generationError").toBool());
}

// "Show current layer only": at most one box checked, the sources the workflow then shows,
// and whether the generated outline stays in view.
TEST_F(PcbStrategyPanel, ShowCurrentLayerOnlyNamesTheCardsSources)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
    auto panel = page(1);
    QList<QList<QVariant>> told;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigCurrentLayerOnlyVisibilityChanged,
                     [&](int side, bool on) {
                         told << QList<QVariant>{side, on};
                     });
    // The key is the card's type for a layer and -2 for the manual outline. isValid() comes first
    // because a check box without the property would read as 0 and could be taken for a box with
    // key 0.
    const auto box = [&](int key) -> QCheckBox * {
        for (QCheckBox *b : panel->findChildren<QCheckBox *>())
            if (b->property("currentLayerOnlyKey").isValid() &&
                b->property("currentLayerOnlyKey").toInt() == key)
                return b;
        return nullptr;
    };
    ASSERT_TRUE(box(1) && box(3) && box(-2));
    box(1)->click();
    box(3)->click();
    EXPECT_FALSE(box(1)->isChecked()) << "one box at a time";
    EXPECT_TRUE(panel->isCurrentLayerOnlyActive());
    EXPECT_EQ(panel->currentLayerOnlySourceIds(), strategy(1, PcbLayerType::Silkscreen)->sourceIds);
    EXPECT_FALSE(panel->outlineShownForCurrentLayer());
    // Two clicks give two signals. That the silkscreen box unchecked the copper box on the way is
    // not told separately, so a listener never sees an "off" between the two.
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.last(), (QList<QVariant>{1, true}));
    // The manual outline's box with no outline source chosen: on, with nothing to show.
    panel->setCurrentLayerOnly(-2, true);
    EXPECT_TRUE(panel->isCurrentLayerOnlyActive());
    EXPECT_TRUE(panel->outlineShownForCurrentLayer());
    // The first click moves the choice from the manual outline to the silkscreen, the second
    // switches it off, after which no source is named any more.
    box(3)->click();
    box(3)->click();
    EXPECT_FALSE(panel->isCurrentLayerOnlyActive());
    EXPECT_TRUE(panel->currentLayerOnlySourceIds().isEmpty());
    // The mask whose files went loses them: its box is let go at the next refresh. (A
    // silkscreen keeps its files, switched off, and so its box.)
    box(2)->click();
    // The mask was added last, so this unmaps the mask. The signals so far are cleared next, so
    // the one counted afterwards comes from the refresh alone.
    board().sources.last().layerType = PcbLayerType::Ignore;
    told.clear();
    panel->refreshStrategyCards();
    EXPECT_EQ(card(panel.get(), 2), nullptr);
    EXPECT_FALSE(panel->isCurrentLayerOnlyActive());
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.last(), (QList<QVariant>{1, false}));
}

// A board read with a newer schema: every card is shown, every control is disabled and no
// refresh changes the document.
TEST_F(PcbStrategyPanel, AReadOnlyBoardShowsEveryCardWithItsControlsDisabled)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
    // Builds a page once while the board can still be written, so that whatever a first refresh
    // stores is already in the copy taken below. The later comparison then shows only changes made
    // while the board is read-only.
    page(1);
    board().preservedNewerSchema = true;
    const QJsonObject before = board().toJson();
    manager->setProjectModified(false);
    auto panel = page(1);
    EXPECT_EQ(cardTypes(panel.get()), (QList<int>{0, 1, 3, 2, 6}));
    for (QFrame *c : cards(panel.get())) {
        SCOPED_TRACE(c->property("pcbLayerType").toInt());
        // The collapse button and the "Show current layer only" boxes are left out of the check,
        // as they steer the view. Every other check box in a card has to be disabled.
        for (QCheckBox *b : c->findChildren<QCheckBox *>())
            if (b->objectName() != "strategyCardCollapseButton" &&
                !b->property("currentLayerOnlyKey").isValid())
                EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
        for (UnitDoubleSpinBox *f : c->findChildren<UnitDoubleSpinBox *>())
            EXPECT_FALSE(f->isEnabled()) << f->objectName().toStdString();
        for (CutterCmbWgt *t : c->findChildren<CutterCmbWgt *>())
            EXPECT_FALSE(t->isEnabled());
    }
    // These calls go round the disabled controls, so the setters themselves must refuse to write.
    // Comparing the whole board as JSON catches a change in any field and not just in those named
    // here.
    panel->setProcessEnabled(1, false);
    panel->setProcessTool(1, "T-1", 0);
    panel->setProcessParameter(2, "endDepthMm", 0.5);
    panel->commitParameters();
    panel->refreshStrategyCards();
    EXPECT_FALSE(manager->isProjectModified());
    EXPECT_EQ(board().toJson(), before);
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// The squeezes a user sees in a card: a control given less height than it needs, a label cut
// short of its text, or two of the card's rows drawn over each other.
QStringList squeezedRows(QFrame *card)
{
    // Works only on a card that is shown and laid out: hidden widgets are skipped, so a card that
    // was never shown would give an empty list, which otherwise means that nothing is squeezed.
    QStringList faults;
    QList<QWidget *> shown;
    for (QWidget *w : card->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->width() <= 0 || w->height() <= 0)
            continue;
        const QString name = QStringLiteral("%1 %2").arg(
            QLatin1String(w->metaObject()->className()), w->objectName());
        // Catches a container that is lower than its layout's minimum, even where each control in
        // it would pass by itself.
        if (w->layout() && w->height() < w->layout()->minimumSize().height())
            faults << name + QStringLiteral(" is lower than its rows");
        // Only these kinds are measured one by one and compared for overlap. Plain containers
        // cover their children by nature and would report an overlap each time.
        const bool leaf = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                          qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w);
        if (!leaf)
            continue;
        shown << w;
        // A height the widget was given on purpose is its own.
        const int needed = std::min(w->hasHeightForWidth() ? w->heightForWidth(w->width())
                                                           : w->minimumSizeHint().height(),
                                    w->maximumHeight());
        auto *label = qobject_cast<QLabel *>(w);
        // The maximum height caps what is needed: a control fixed at 20 px whose hint asks for 24
        // needs min(24, 20) = 20 and is no fault.
        if (w->height() < needed)
            faults << QStringLiteral("%1 \"%2\" is %3 px high of %4")
                          .arg(name, label ? label->text() : QString())
                          .arg(w->height())
                          .arg(needed);
        // A label that wraps is left out, as it may use more lines; the height check above already
        // covers it through heightForWidth().
        if (label && !label->wordWrap() && !label->text().isEmpty() &&
            label->fontMetrics().horizontalAdvance(label->text()) > label->contentsRect().width())
            faults << name + QStringLiteral(" cuts \"") + label->text() + QLatin1Char('"');
    }
    // Starting the inner loop at i + 1 compares each pair once and never a widget with itself.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j) {
            QWidget *a = shown[i];
            QWidget *b = shown[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // Positions are relative to each widget's own parent, so both are mapped to the card
            // before they are compared. Rows that merely touch do not intersect: a row of 10 px at
            // y = 0 ends at 9 and the next begins at 10.
            const QRect ra(a->mapTo(card, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(card, QPoint(0, 0)), b->size());
            if (ra.intersects(rb))
                faults << QStringLiteral("%1 \"%2\" over %3 \"%4\"")
                              .arg(QLatin1String(a->metaObject()->className()), a->objectName(),
                                   QLatin1String(b->metaObject()->className()), b->objectName());
        }
    return faults;
}

// Shown at the size the board road's window gives it, with the program's style sheet, in
// English and in Chinese, every card gets the height its rows need, however many cards there
// are, from the first event turn on, and also when the cards are made again while the page is
// up (as the copper tools' analysis does): the scroll area scrolls instead of squeezing them.
TEST_F(PcbStrategyPanel, ShownCardsAreNeverSqueezed)
{
    registerWidgetResources();
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper, QStringLiteral("SE_SG_IF_V2.GTL"));
    addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    addLayer(PcbSourceSide::Top, PcbLayerType::Soldermask);
    addLayer(PcbSourceSide::Top, PcbLayerType::Outline, QStringLiteral("SE_SG_IF_V2.GM1"));
    // The empty string stands for the program's source texts, with no translator installed.
    for (const char *language : {"", "zh_CN"}) {
        SCOPED_TRACE(language);
        QTranslator translator;
        if (*language) {
            ASSERT_TRUE(translator.load(
                QStringLiteral(":/translations/FenrikStudio_%1.qm").arg(QLatin1String(language))));
            // Installed before the page is built, so the texts are already translated when the
            // cards are made and measured.
            QCoreApplication::installTranslator(&translator);
        }
        // As in the window: a page of the side panel's stack, made while another page is up.
        QStackedWidget stack;
        stack.setStyleSheet(programStyleSheet());
        stack.addWidget(new QWidget(&stack));
        // The stack takes ownership through addWidget(), so the unique_ptr has to release the
        // panel; otherwise both would delete it.
        PCBStrategyWidget *panel = page(1).release();
        stack.addWidget(panel);
        stack.resize(352, 760);
        stack.show();
        QCoreApplication::processEvents();
        // Makes the cards while the other page is still up, so they are built inside a hidden page
        // and get their first real size when it becomes the current one.
        panel->refreshStrategyCards();
        stack.setCurrentWidget(panel);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first shown" : "made again while shown");
            if (round == 1)
                panel->refreshStrategyCards();
            QCoreApplication::processEvents();
            // Keeps the loop below from passing on an empty page. The lookup runs in each round,
            // as the second one has refreshed the cards.
            ASSERT_GE(cards(panel).size(), 4);
            for (QFrame *c : cards(panel)) {
                SCOPED_TRACE(c->property("pcbLayerType").toInt());
                EXPECT_GE(c->height(), c->minimumSizeHint().height());
                const QStringList faults = squeezedRows(c);
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            }
        }
        // Takes the translation away again before the local translator ends, since other tests
        // compare English texts. In the first pass none was installed and the call does nothing.
        QCoreApplication::removeTranslator(&translator);
    }
}

} // namespace
} // namespace controllertest

namespace controllertest {
namespace {

// Finds a check box by its exact text, for boxes the tests know by no name or property. nullptr
// means that the card has no such box, which one test checks for.
QCheckBox *boxWithText(QWidget *within, const QString &text)
{
    for (QCheckBox *box : within->findChildren<QCheckBox *>())
        if (box->text() == text)
            return box;
    return nullptr;
}

// The outline setup card of a two-sided board: the Top page carries the outline side's
// switch; moved to the Bottom, the Bottom page sets the outline up and the Top card's
// settings go.
TEST_F(PcbStrategyPanel, TheOutlineSideMovesBetweenThePagesOfATwoSidedBoard)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Bottom, PcbLayerType::Copper);
    ASSERT_EQ(board().boardMode, PcbBoardMode::DoubleSided);
    auto top = page(1);
    auto bottom = page(2);
    EXPECT_EQ(card(bottom.get(), 0), nullptr) << "Top carries the outline";
    QFrame *setup = card(top.get(), 0);
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->property("attention").toBool()) << "no outline yet";
    QCheckBox *useThis = boxWithText(setup, "Use this outline");
    ASSERT_TRUE(useThis);
    EXPECT_TRUE(useThis->isChecked());
    auto *combo = setup->findChild<QComboBox *>("outlineSourceCombo");
    ASSERT_TRUE(combo);
    // Only Top's own copper is offered as the outline's source, not the copper on the Bottom. Each
    // item carries the source id as its data.
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentData().toString(), board().sources.first().sourceId);
    QList<int> moved;
    QObject::connect(top.get(), &PCBStrategyWidget::sigOutlineSourceSideChanged,
                     [&](int side) { moved << side; });
    // The click only asks for side 2 through the signal. The page does not move the outline
    // itself, so the test makes the change on the board below.
    useThis->click();
    EXPECT_EQ(moved, QList<int>{2});

    // The workflow's answer, then both pages again.
    PcbSceneOutlineServices services(*manager, scene);
    ASSERT_TRUE(pcbSetOutlineSourceSide(board(), 2, services));
    // Both pages show the outline's side, so both need a refresh after the change, and the setup
    // card is looked up again on each.
    top->refreshStrategyCards();
    bottom->refreshStrategyCards();
    QFrame *bottomSetup = card(bottom.get(), 0);
    ASSERT_TRUE(bottomSetup);
    EXPECT_EQ(boxWithText(bottomSetup, "Use this outline"), nullptr);
    setup = card(top.get(), 0);
    ASSERT_TRUE(setup);
    useThis = boxWithText(setup, "Use this outline");
    ASSERT_TRUE(useThis);
    EXPECT_FALSE(useThis->isChecked());
    // The row with the source choice is still built on the Top page but hidden, so it is found and
    // its parent is checked.
    EXPECT_TRUE(setup->findChild<QComboBox *>("outlineSourceCombo")->parentWidget()->isHidden());
}

// The select row: the select button enters selection mode (the count shown live), cancel
// leaves it, and a refresh ends it too.
TEST_F(PcbStrategyPanel, TheOutlineSelectionRowFollowsTheSelectionMode)
{
    Mesh *copper = addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    Mesh *silk = addLayer(PcbSourceSide::Top, PcbLayerType::Silkscreen);
    auto panel = page(1);
    QFrame *setup = card(panel.get(), 0);
    ASSERT_TRUE(setup);
    auto *select = setup->findChild<QPushButton *>("outlineSelectionButton");
    auto *confirm = setup->findChild<QPushButton *>("outlineSelectionConfirmButton");
    auto *cancel = setup->findChild<QPushButton *>("outlineSelectionCancelButton");
    ASSERT_TRUE(select && confirm && cancel);
    struct Row
    {
        QString text;
        bool draft;
        bool confirmShown;
        bool cancelShown;
    };
    const auto row = [&] {
        // The buttons' state comes from isHidden(), since the page is never shown here and
        // isVisible() would always be false.
        return Row{select->text(), select->property("outlineSelectionDraft").toBool(),
                   !confirm->isHidden(), !cancel->isHidden()};
    };
    const auto expectRow = [&](const Row &want, const char *when) {
        SCOPED_TRACE(when);
        const Row now = row();
        EXPECT_EQ(now.text, want.text);
        EXPECT_EQ(now.draft, want.draft);
        EXPECT_EQ(now.confirmShown, want.confirmShown);
        EXPECT_EQ(now.cancelShown, want.cancelShown);
    };
    expectRow({"Select", false, false, false}, "built");
    EXPECT_TRUE(select->isEnabled());
    EXPECT_FALSE(confirm->isEnabled()) << "nothing selected";
    // While the outline is picked only the outline source's objects can be picked.
    const QString source =
        setup->findChild<QComboBox *>("outlineSourceCombo")->currentData().toString();
    // The test does not assume which layer the box offers first: the chosen mesh is the one whose
    // source it names, and the other must become unpickable.
    Mesh *chosen = source == board().sources.first().sourceId ? copper : silk;
    Mesh *other = chosen == copper ? silk : copper;
    ASSERT_TRUE(chosen->pickable && other->pickable);
    select->click();
    EXPECT_TRUE(panel->isOutlineSelectionActive());
    expectRow({"Select", true, false, true}, "selecting");
    EXPECT_TRUE(chosen->pickable);
    EXPECT_FALSE(other->pickable);
    int used = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigOutlineUseCurrentSelectionRequested,
                     [&] { ++used; });
    confirm->click();
    EXPECT_EQ(used, 0) << "nothing selected to use";
    cancel->click();
    EXPECT_FALSE(panel->isOutlineSelectionActive());
    expectRow({"Select", false, false, false}, "cancelled");
    EXPECT_TRUE(other->pickable) << "picking is given back";
    int cleared = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigOutlineSelectionCleared,
                     [&] { ++cleared; });
    // Selection mode has ended and no outline exists, so a further click on cancel has nothing to
    // clear and must send no signal.
    cancel->click();
    EXPECT_EQ(cleared, 0) << "no outline to clear";
    select->click();
    ASSERT_TRUE(panel->isOutlineSelectionActive());
    EXPECT_FALSE(other->pickable);
    // The refresh comes in the middle of a selection. It has to give picking back as well as end
    // the mode, or the other layer would stay unpickable with no row left to cancel from.
    panel->refreshStrategyCards();
    EXPECT_FALSE(panel->isOutlineSelectionActive()) << "a rebuild ends the selection";
    EXPECT_TRUE(other->pickable);
    // The mode buttons tell the workflow.
    QList<int> modes;
    // Packs both arguments into one number: 12 is side 1 with mode 2, the double line.
    QObject::connect(panel.get(), &PCBStrategyWidget::sigOutlineModeChanged,
                     [&](int side, int mode) { modes << side * 10 + mode; });
    card(panel.get(), 0)->findChild<QRadioButton *>("outlineDoubleLine")->click();
    EXPECT_EQ(modes, QList<int>{12});
}

// A mapped outline layer is machined by its own card: the setup card then offers neither
// a source choice nor a selection in single-line mode, and no manual outline card is built.
TEST_F(PcbStrategyPanel, AMappedOutlineLayerTakesTheManualOutlinesPlace)
{
    addLayer(PcbSourceSide::Top, PcbLayerType::Copper);
    addLayer(PcbSourceSide::Top, PcbLayerType::Outline);
    auto panel = page(1);
    // The mapped outline layer uses the same key 6 as the manual outline card, so a single 6 in
    // the list shows that the one has replaced the other.
    EXPECT_EQ(cardTypes(panel.get()), (QList<int>{0, 1, 6}));
    QFrame *setup = card(panel.get(), 0);
    // The source choice is not built at all, while the selection row exists and is only hidden, so
    // the two are checked in different ways.
    EXPECT_EQ(setup->findChild<QComboBox *>("outlineSourceCombo"), nullptr);
    EXPECT_TRUE(
        setup->findChild<QPushButton *>("outlineSelectionButton")->parentWidget()->isHidden());
    QFrame *outline = card(panel.get(), 6);
    ASSERT_TRUE(outline->findChild<QLabel *>("strategySources"));
    EXPECT_EQ(outline->findChild<QLabel *>("strategySources")->text(),
              board().sources.last().displayName);
    QCheckBox *tab = boxWithText(outline, "Enable Tab");
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->isChecked());
    int changed = 0;
    QObject::connect(panel.get(), &PCBStrategyWidget::sigStrategyChanged, [&] { ++changed; });
    tab->click();
    // The tab switch is stored on the board itself and not among the parameters of the outline's
    // strategy.
    EXPECT_FALSE(board().outlineSupportEnabled);
    EXPECT_EQ(changed, 1);
}

} // namespace
} // namespace controllertest

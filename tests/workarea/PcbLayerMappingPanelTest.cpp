// The board's layer-mapping page on its own: the cards it builds from the files, their order,
// which ones wait for the user, the choices reported to the workflow, the selection, the
// Show switches, the cut-off file names, and the look the program's style sheet gives them.

#include <project/PcbProjectState.h>
#include <widgets/WidgetResources.h>
#include <workarea/board/MiddleElideLabel.h>
#include <workarea/board/PCBLayerMappingPanel.h>
#include <workarea/board/internal/PCBMappingComboBox.h>
#include <workarea/board/PCBSchemePages.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// MappingItem holds side and type as plain ints, hence the casts. Zero serves as "not assigned"
// for both of them.
constexpr int kUnknown = 0;
constexpr int kTop = int(PcbSourceSide::Top);
constexpr int kBottom = int(PcbSourceSide::Bottom);
constexpr int kShared = int(PcbSourceSide::SharedMechanical);
constexpr int kCopper = int(PcbLayerType::Copper);
constexpr int kMask = int(PcbLayerType::Soldermask);
constexpr int kSilk = int(PcbLayerType::Silkscreen);
constexpr int kDrill = int(PcbLayerType::Drill);
constexpr int kPaste = int(PcbLayerType::Solderpaste);
constexpr int kOutline = int(PcbLayerType::Outline);
constexpr int kIgnore = int(PcbLayerType::Ignore);

// The id doubles as the shown name, so texts that list files can be checked against ids. The
// review, pinned, problem and empty flags keep the struct's defaults; a test sets just those it is
// about.
MappingItem item(const char *id, int side, int type)
{
    MappingItem made;
    made.sourceId = QString::fromLatin1(id);
    made.displayName = made.sourceId;
    made.sourceSide = side;
    made.layerType = type;
    return made;
}

QList<QGroupBox *> cardsOf(const PCBLayerMappingPanel &panel)
{
    // In layout order, which findChildren does not promise.
    QList<QGroupBox *> found;
    // The cards are found through the layout of the scroll area's content widget. If the widget or
    // its layout is missing the list is empty, and layout entries that are not group boxes, such
    // as spacers, are skipped.
    auto *list = panel.findChild<QWidget *>(QStringLiteral("scrollAreaWidgetContents"));
    QLayout *layout = list ? list->layout() : nullptr;
    for (int i = 0; layout && i < layout->count(); ++i)
        if (auto *box = qobject_cast<QGroupBox *>(layout->itemAt(i)->widget()))
            found << box;
    return found;
}

// Returns null when no card carries the id. Look a card up again after giving the panel a new
// list, since an old pointer may belong to a card that is gone.
QGroupBox *cardOf(const PCBLayerMappingPanel &panel, const QString &id)
{
    for (QGroupBox *box : cardsOf(panel))
        if (box->property("sourceId").toString() == id)
            return box;
    return nullptr;
}

QString summaryOf(const PCBLayerMappingPanel &panel)
{
    return panel.findChild<QLabel *>(QStringLiteral("labelSummary"))->text();
}

// Stands in for a user's pick. Setting the index from code does not emit activated, so it is
// emitted by hand, also when the index stays the same, which the "same choice again" cases need.
// Setting it from code also reaches a disabled entry, so a refused outline can be tried. The
// assertion leaves only this helper, not the calling test.
void choose(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    ASSERT_GE(index, 0) << value;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Sends a press without a release, so a button or check box under it is not clicked. The event
// goes to the given widget first, and Qt passes it on to the parent if the widget ignores it,
// which is how a press on a child can reach its card.
void press(QWidget *widget, Qt::MouseButton button = Qt::LeftButton)
{
    const QPointF middle = QRectF(widget->rect()).center();
    QMouseEvent event(QEvent::MouseButtonPress, middle, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Applies the program's style sheet and takes it off again, so the other tests of this
// program keep running unstyled.
struct ProgramStyle
{
    // The resources must be registered before the file is opened, because the path lies inside
    // them. If opening fails, an empty sheet is set and loaded stays false, so a test has to check
    // loaded before it looks at colours.
    ProgramStyle()
    {
        registerWidgetResources();
        QFile file(QStringLiteral(":/whiteStyle.qss"));
        loaded = file.open(QIODevice::ReadOnly);
        qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    }
    ~ProgramStyle() { qApp->setStyleSheet(QString()); }
    bool loaded = false;
};

::testing::AssertionResult near(QColor actual, const char *expected)
{
    const QColor want(QString::fromLatin1(expected));
    // Allows 3 steps per channel for rounding while drawing. Against #dfe3e8, whose red is 223, a
    // red of 226 passes and 227 does not. Alpha is not compared.
    if (qAbs(actual.red() - want.red()) <= 3 && qAbs(actual.green() - want.green()) <= 3 &&
        qAbs(actual.blue() - want.blue()) <= 3)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name().toStdString() << ", expected " << expected;
}

} // namespace

// Checks how a PcbSource becomes a MappingItem and then a card. The name falls back in steps: the
// original file name, then the display name, then the source id.
TEST(PcbLayerMappingPanel, ACardShowsWhatTheDocumentSaysOfItsFile)
{
    // Side and layer type are the same for every case, so the loop can expect Bottom and
    // Silkscreen throughout. The path is built from the file name and is just the folder when that
    // name is empty.
    const auto source = [](const char *fileName, const char *display, const char *state,
                           PcbParserStatus status, bool keepPlace) {
        PcbSource made;
        made.sourceId = QStringLiteral("id-1");
        made.originalFileName = QString::fromLatin1(fileName);
        made.originalFilePath = QStringLiteral("/boards/a/") + made.originalFileName;
        made.displayName = QString::fromLatin1(display);
        made.mappingState = QString::fromLatin1(state);
        made.parserState.status = status;
        made.preserveImportMappingPosition = keepPlace;
        made.sourceSide = PcbSourceSide::Bottom;
        made.layerType = PcbLayerType::Silkscreen;
        return made;
    };
    // The four flags are review, pinned, problem and empty. NeedsReview and Conflict set review
    // and also pin the card, while the keep-position flag pins it without a review. Unsupported
    // and Error count as a problem; Empty does not, and has its own flag.
    const struct
    {
        PcbSource source;
        const char *name;
        bool review, pinned, problem, empty;
    } cases[] = {
        {source("b.gbo", "Back silk", "AutoClassified", PcbParserStatus::Ready, false), "b.gbo",
         false, false, false, false},
        {source("", "Back silk", "UserConfirmed", PcbParserStatus::Ready, false), "Back silk",
         false, false, false, false},
        {source("", "", "UserConfirmed", PcbParserStatus::Ready, false), "id-1", false, false,
         false, false},
        {source("b.gbo", "", "NeedsReview", PcbParserStatus::Ready, false), "b.gbo", true, true,
         false, false},
        {source("b.gbo", "", "Conflict", PcbParserStatus::Ready, false), "b.gbo", true, true, false,
         false},
        {source("b.gbo", "", "UserConfirmed", PcbParserStatus::Ready, true), "b.gbo", false, true,
         false, false},
        {source("b.gbo", "", "UserConfirmed", PcbParserStatus::Unsupported, false), "b.gbo", false,
         false, true, false},
        {source("b.gbo", "", "UserConfirmed", PcbParserStatus::Error, false), "b.gbo", false, false,
         true, false},
        {source("b.gbo", "", "UserConfirmed", PcbParserStatus::Empty, false), "b.gbo", false, false,
         false, true},
    };
    // One panel serves all cases, so each setSources call must replace the item before it. All the
    // cases share the id "id-1", and the size check would catch an item left behind.
    PCBLayerMappingPanel panel;
    for (const auto &c : cases) {
        panel.setSources({c.source});
        ASSERT_EQ(panel.mappingItems().size(), 1);
        const MappingItem &got = panel.mappingItems()[0];
        const std::string at = c.source.mappingState.toStdString() + " " + c.name;
        EXPECT_EQ(got.displayName, QString::fromLatin1(c.name)) << at;
        EXPECT_EQ(got.path, c.source.originalFilePath) << at;
        EXPECT_EQ(got.sourceSide, kBottom) << at;
        EXPECT_EQ(got.layerType, kSilk) << at;
        EXPECT_EQ(got.needsReview, c.review) << at;
        EXPECT_EQ(got.pinned, c.pinned) << at;
        EXPECT_EQ(got.parseProblem, c.problem) << at;
        EXPECT_EQ(got.empty, c.empty) << at;
        QGroupBox *card = cardOf(panel, QStringLiteral("id-1"));
        ASSERT_TRUE(card);
        auto *name = card->findChild<MiddleElideLabel *>(QStringLiteral("mappingFileName"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->fullText(), QString::fromLatin1(c.name)) << at;
        EXPECT_EQ(name->toolTip(), c.source.originalFilePath) << at;
    }
}

// The items are given in mixed order, each named after its place, so the joined ids read as the
// sorted result. Bottom drill stands among the bottom layers, while top and shared drill follow
// both sides, and an ignored file comes last.
TEST(PcbLayerMappingPanel, CardsStandPinnedFirstThenOutlineThenEachSideFromTheCopperOut)
{
    QList<MappingItem> items = {
        item("bottom silk", kBottom, kSilk),     item("top drill", kTop, kDrill),
        item("top mask", kTop, kMask),           item("outline", kShared, kOutline),
        item("bottom copper", kBottom, kCopper), item("unsure", kTop, kCopper),
        item("top copper", kTop, kCopper),       item("bottom drill", kBottom, kDrill),
        item("bottom paste", kBottom, kPaste),   item("shared drill", kShared, kDrill),
        item("top paste", kTop, kPaste),         item("kept", kBottom, kMask),
        item("ignored", kTop, kIgnore),          item("top silk", kTop, kSilk),
        item("bottom mask", kBottom, kMask),
    };
    // Index 5 is "unsure" and index 11 is "kept". Being pinned puts both ahead of the outline,
    // whatever their side and layer; "kept" shows that no review is needed for that.
    items[5].needsReview = true;
    items[5].pinned = true;
    items[11].pinned = true;
    PCBLayerMappingPanel panel;
    panel.setItems(items);
    QStringList order;
    for (const QGroupBox *card : cardsOf(panel))
        order << card->property("sourceId").toString();
    EXPECT_EQ(order.join(", ").toStdString(),
              "unsure, kept, outline, top copper, top mask, top silk, top paste, bottom copper, "
              "bottom mask, bottom silk, bottom drill, bottom paste, top drill, shared drill, "
              "ignored");
    // The page's own list keeps the document's order.
    EXPECT_EQ(panel.mappingItems()[0].sourceId, "bottom silk");
}

// Which files wait for the user: their cards are marked and titled, and the summary counts
// them.
TEST(PcbLayerMappingPanel, TheFilesToLookAtAreMarkedTitledAndCounted)
{
    // Works on a copy of the item, so the flags can be set inside the case table.
    const auto with = [](MappingItem made, bool review, bool problem, bool empty) {
        made.needsReview = review;
        made.parseProblem = problem;
        made.empty = empty;
        return made;
    };
    // Shared fits a drill or an outline but not copper, so in the second case "c" waits while a
    // shared drill in the first does not. An empty file does not wait even with review and problem
    // set. Only a double outline overrides that: there the empty "b" is marked and counted as
    // well.
    const struct
    {
        const char *name;
        QList<MappingItem> items;
        QStringList marked;
        QString summary;
    } cases[] = {
        {"all mapped",
         {item("a", kTop, kCopper), item("b", kBottom, kCopper), item("c", kShared, kDrill),
          item("d", kShared, kOutline)},
         {},
         "4 files"},
        {"unknown side or type, shared copper",
         {item("a", kUnknown, kCopper), item("b", kTop, kUnknown), item("c", kShared, kCopper),
          item("d", kTop, kDrill)},
         {"a", "b", "c"},
         "4 files  \u00b7  3 unmapped"},
        {"the import was unsure, or the file could not be read",
         {with(item("a", kTop, kCopper), true, false, false),
          with(item("b", kTop, kCopper), false, true, false)},
         {"a", "b"},
         "2 files  \u00b7  2 unmapped"},
        {"empty and ignored files never wait",
         {with(item("a", kUnknown, kUnknown), true, true, true), item("b", kUnknown, kIgnore),
          with(item("c", kShared, kSilk), false, false, true)},
         {},
         "3 files"},
        {"two outlines, one of them empty, both wait",
         {item("a", kShared, kOutline), with(item("b", kShared, kOutline), false, false, true),
          item("c", kTop, kCopper)},
         {"a", "b"},
         "3 files  \u00b7  2 unmapped\nOnly one file can be mapped as Outline. Change the layer "
         "type or remove the extra files: a, b"},
    };
    PCBLayerMappingPanel panel;
    for (const auto &c : cases) {
        panel.setItems(c.items);
        QStringList marked;
        for (const QGroupBox *card : cardsOf(panel)) {
            const bool review = card->property("review").toBool();
            if (review)
                marked << card->property("sourceId").toString();
            // The conflict is recognised by its tool tip, because the title is what is being
            // checked. A card in conflict is also a marked one, so the conflict title has to win
            // over "Unmapped".
            const bool conflict = card->toolTip().startsWith("Only one Outline source");
            EXPECT_EQ(card->title(), conflict ? "Outline conflict"
                                     : review ? "Unmapped"
                                              : "")
                << c.name;
            EXPECT_EQ(card->font().bold(), review) << c.name;
            // A marked card gets 24 pixels more at the top, 32 instead of 8, which keeps its
            // content below the title.
            EXPECT_EQ(card->layout()->contentsMargins(), QMargins(10, review ? 32 : 8, 10, 9))
                << c.name;
        }
        // The cards come in display order, but the table lists ids alphabetically, so only the set
        // of marked files is compared here.
        marked.sort();
        EXPECT_EQ(marked, c.marked) << c.name;
        EXPECT_EQ(summaryOf(panel), c.summary) << c.name;
        // The label carries the state as a property too. The cases go from none waiting to some,
        // back to none and to some again, so the property must also be taken off.
        EXPECT_EQ(panel.findChild<QLabel *>("labelSummary")->property("hasUnmapped").toBool(),
                  !c.marked.isEmpty())
            << c.name;
    }
}

// Goes from empty to one file and back, because the hint and the list must swap places both ways
// and not just at the start.
TEST(PcbLayerMappingPanel, AnEmptyPageSaysSoAndOffersNoSwitch)
{
    PCBLayerMappingPanel panel;
    EXPECT_EQ(summaryOf(panel), "0 files");
    auto *empty = panel.findChild<QLabel *>("labelEmpty");
    auto *scroll = panel.findChild<QScrollArea *>("scrollArea");
    auto *all = panel.findChild<QCheckBox *>("chkIsShowMappingAll");
    ASSERT_TRUE(empty && scroll && all);
    // The panel is not shown in this test, so isVisible would be false for everything. isVisibleTo
    // tells whether the part would appear if the panel did.
    EXPECT_TRUE(empty->isVisibleTo(&panel));
    EXPECT_FALSE(scroll->isVisibleTo(&panel));
    EXPECT_EQ(empty->text(), "No PCB files have been added.");
    // With no files nothing is shown, so the switch is off and its tool tip offers the opposite
    // action, to show all. It is disabled as there is nothing to act on.
    EXPECT_FALSE(all->isChecked());
    EXPECT_FALSE(all->isEnabled());
    EXPECT_EQ(all->toolTip(), "Show all files");

    panel.setItems({item("a", kTop, kCopper)});
    EXPECT_FALSE(empty->isVisibleTo(&panel));
    EXPECT_TRUE(scroll->isVisibleTo(&panel));
    EXPECT_TRUE(all->isChecked());
    EXPECT_TRUE(all->isEnabled());
    panel.setItems({});
    EXPECT_TRUE(empty->isVisibleTo(&panel));
    EXPECT_TRUE(cardsOf(panel).isEmpty());
}

// Feeds stored values in and reads both combo boxes. A value without an entry leaves the box at
// index -1 with no text.
TEST(PcbLayerMappingPanel, TheChoicesShowTheStoredMappingAndMarkWhatIsOpen)
{
    const struct
    {
        int side, type;
        const char *sideText, *typeText;
    } cases[] = {
        {kTop, kCopper, "Top", "Copper"},
        {kBottom, kMask, "Bottom", "Soldermask"},
        {kShared, kOutline, "Shared", "Outline"},
        {kTop, kPaste, "Top", "Solderpaste"},
        {kBottom, kDrill, "Bottom", "Drill"},
        {kUnknown, kUnknown, "", ""},
        {kTop, kIgnore, "Top", ""},
    };
    PCBLayerMappingPanel panel;
    for (const auto &c : cases) {
        panel.setItems({item("a", c.side, c.type)});
        QGroupBox *card = cardOf(panel, "a");
        ASSERT_TRUE(card);
        auto *side = card->findChild<PCBMappingComboBox *>("pcbSideCombo");
        auto *type = card->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
        ASSERT_TRUE(side && type);
        EXPECT_EQ(side->currentText(), c.sideText) << c.side << "/" << c.type;
        EXPECT_EQ(type->currentText(), c.typeText) << c.side << "/" << c.type;
        EXPECT_EQ(side->currentIndex() < 0, c.side == kUnknown);
        // Unknown and Ignore both leave the type box blank, but only Unknown is flagged as
        // unassigned on the next lines. Ignoring a file is a decision already made, so it must not
        // look open.
        EXPECT_EQ(type->currentIndex() < 0, c.type == kUnknown || c.type == kIgnore);
        EXPECT_EQ(side->property("unassigned").toBool(), c.side == kUnknown);
        EXPECT_EQ(type->property("unassigned").toBool(), c.type == kUnknown);
    }
    // The entries carry the document's values.
    QGroupBox *card = cardOf(panel, "a");
    auto *side = card->findChild<PCBMappingComboBox *>("pcbSideCombo");
    auto *type = card->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
    QList<int> values;
    for (int i = 0; i < side->count(); ++i)
        values << side->itemData(i).toInt();
    // These values are what findData searches for when a choice is made. Unknown is not on offer,
    // so a user cannot unassign a side; the type list below likewise has neither Unknown nor
    // Ignore.
    EXPECT_EQ(values, (QList<int>{kTop, kBottom, kShared}));
    values.clear();
    for (int i = 0; i < type->count(); ++i)
        values << type->itemData(i).toInt();
    EXPECT_EQ(values, (QList<int>{kCopper, kMask, kSilk, kDrill, kPaste, kOutline}));
}

// What a choice on a card reports: a change, or the same choice that confirms an unsure
// import; a second outline is put back in place.
TEST(PcbLayerMappingPanel, AChoiceIsReportedWhenItChangesOrConfirmsTheImport)
{
    // A report is written as id:side:type. "a:2:1" means that file a moved to side 2, Bottom, and
    // kept type 1, Copper; "a:1:3" means that it stayed on Top and became Silkscreen.
    const struct
    {
        const char *name;
        bool review;
        bool pickSide; // else the type combo
        int pick;
        QStringList reported;
    } cases[] = {
        {"a new side", false, true, kBottom, {"a:2:1"}},
        {"a new type", false, false, kSilk, {"a:1:3"}},
        {"the same choice again", false, false, kCopper, {}},
        {"the same choice on an unsure import", true, false, kCopper, {"a:1:1"}},
        {"a second outline", false, false, kOutline, {}},
    };
    for (const auto &c : cases) {
        // A choice alters the stored items, so each case starts from a fresh panel.
        PCBLayerMappingPanel panel;
        // The second file already holds the outline. That is what makes the last case a refusal:
        // nothing is reported and the first file stays copper.
        QList<MappingItem> items = {item("a", kTop, kCopper), item("edge", kShared, kOutline)};
        items[0].needsReview = c.review;
        items[0].pinned = c.review;
        panel.setItems(items);
        QStringList reported;
        QStringList order;
        // Both signals write to one list, which pins down their order: the mapping is reported
        // first, then the change of items. A choice that is not reported must raise neither.
        QObject::connect(&panel, &PCBLayerMappingPanel::sigMappingChanged,
                         [&](const QString &id, int side, int type) {
                             reported << QStringLiteral("%1:%2:%3").arg(id).arg(side).arg(type);
                             order << "mapping";
                         });
        QObject::connect(&panel, &PCBLayerMappingPanel::sigItemsChanged, [&] { order << "items"; });
        QGroupBox *card = cardOf(panel, "a");
        auto *side = card->findChild<PCBMappingComboBox *>("pcbSideCombo");
        auto *type = card->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
        choose(c.pickSide ? side : type, c.pick);
        EXPECT_EQ(reported, c.reported) << c.name;
        const QStringList both = {"mapping", "items"};
        EXPECT_EQ(order, reported.isEmpty() ? QStringList() : both) << c.name;
        const MappingItem &stored = panel.mappingItems()[0];
        // A reported choice must clear the review flag, including the case that picks the same
        // type again. Where nothing was reported, this check passes whatever the flag is.
        EXPECT_FALSE(stored.needsReview && !reported.isEmpty()) << c.name;
        // The card shows what the page holds now, a refused outline included.
        EXPECT_EQ(side->currentData().toInt(), stored.sourceSide) << c.name;
        // For the refused outline this proves the combo was set back: choose had moved it to
        // Outline, and it must read Copper again.
        EXPECT_EQ(type->currentData().toInt(), stored.layerType) << c.name;
        EXPECT_NE(stored.layerType, kOutline) << c.name;
    }
}

// Follows the single-outline rule through its states: one holder, the holder giving it up, two
// holders from an import, and one of those moving away.
TEST(PcbLayerMappingPanel, TheOutlineEntryWaitsWhileAnotherFileHoldsIt)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("top.gtl", kTop, kCopper), item("edge.gko", kShared, kOutline)});
    // Finds the card, the box and the entry anew on each call, so it can be used after the list
    // has been replaced. It returns null if the box does not use a standard item model, and the
    // assertion below covers that.
    const auto outlineEntry = [&panel](const char *id) {
        auto *type = cardOf(panel, id)->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
        auto *model = qobject_cast<QStandardItemModel *>(type->model());
        return model ? model->item(type->findData(kOutline)) : nullptr;
    };
    ASSERT_TRUE(outlineEntry("top.gtl") && outlineEntry("edge.gko"));
    EXPECT_FALSE(outlineEntry("top.gtl")->isEnabled());
    const QString why = "Outline is already assigned to: edge.gko. Change that mapping or "
                        "remove the file first.";
    EXPECT_EQ(outlineEntry("top.gtl")->toolTip(), why);
    EXPECT_EQ(
        cardOf(panel, "top.gtl")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo")->toolTip(),
        why);
    // Shown and laid out, the box keeps the reason (its base clears tool tips then).
    panel.show();
    QCoreApplication::processEvents();
    auto *held = cardOf(panel, "top.gtl")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
    held->resize(held->width() + 10, held->height());
    QCoreApplication::processEvents();
    EXPECT_EQ(held->toolTip(), why);
    // The holder has to keep its entry enabled, or its card could not show its own mapping as a
    // valid choice.
    EXPECT_TRUE(outlineEntry("edge.gko")->isEnabled()) << "the outline's own card keeps it";
    EXPECT_TRUE(outlineEntry("edge.gko")->toolTip().isEmpty());

    // The outline moved to another type on its card: every card takes the entry back at once.
    choose(cardOf(panel, "edge.gko")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo"), kDrill);
    // Only the edge.gko card was touched, yet the entry and the tool tips on the other card must
    // change, so one choice refreshes every card.
    EXPECT_TRUE(outlineEntry("top.gtl")->isEnabled());
    EXPECT_TRUE(cardOf(panel, "top.gtl")
                    ->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo")
                    ->toolTip()
                    .isEmpty());

    // Two outlines from the import: each card names the other.
    panel.setItems({item("top.gtl", kShared, kOutline), item("edge.gko", kShared, kOutline)});
    EXPECT_EQ(cardOf(panel, "top.gtl")->title(), "Outline conflict");
    EXPECT_EQ(cardOf(panel, "top.gtl")->toolTip(),
              "Only one Outline source is allowed. Also mapped as Outline: edge.gko");
    EXPECT_EQ(cardOf(panel, "edge.gko")->toolTip(),
              "Only one Outline source is allowed. Also mapped as Outline: top.gtl");
    // Moving one off the outline ends the conflict on both cards and in the summary.
    choose(cardOf(panel, "top.gtl")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo"), kDrill);
    // The title and tool tip disappear from a card that was not itself changed. The summary drops
    // the unmapped count as well, because top.gtl is now a shared drill, which is a complete
    // mapping.
    EXPECT_EQ(cardOf(panel, "edge.gko")->title(), "");
    EXPECT_EQ(cardOf(panel, "edge.gko")->toolTip(), "");
    EXPECT_EQ(summaryOf(panel), "2 files");
}

// The cases run in order on one panel, and each starts from the selection the last one left. The
// fourth chooses b; the last three press inside card a and must leave b chosen.
TEST(PcbLayerMappingPanel, APressOnACardPointsItsFileOutButNotOnItsSwitches)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("a", kTop, kCopper), item("b", kBottom, kCopper)});
    QSignalSpy selected(&panel, &PCBLayerMappingPanel::sigSourceSelected);
    const auto in = [&panel](const char *id, const char *name) {
        return cardOf(panel, id)->findChild<QWidget *>(name);
    };
    const struct
    {
        const char *card;
        const char *widget; // empty: the card itself
        Qt::MouseButton button;
        const char *chosen;
    } cases[] = {
        {"a", "mappingFileName", Qt::LeftButton, "a"},
        {"b", "", Qt::LeftButton, "b"},
        {"a", "pcbSideCombo", Qt::LeftButton, "a"},
        {"b", "pcbLayerTypeCombo", Qt::LeftButton, "b"},
        {"a", "chkIsShowMappingSource", Qt::LeftButton, "b"},
        {"a", "mappingDeleteButton", Qt::LeftButton, "b"},
        {"a", "mappingFileName", Qt::RightButton, "b"},
    };
    for (const auto &c : cases) {
        // An empty widget name means the card itself; the first character of the string is then
        // zero.
        QWidget *target = *c.widget ? in(c.card, c.widget) : cardOf(panel, c.card);
        ASSERT_TRUE(target) << c.widget;
        selected.clear();
        const QString before = panel.selectedSourceId();
        press(target, c.button);
        EXPECT_EQ(panel.selectedSourceId(), c.chosen) << c.card << " " << c.widget;
        // The signal goes out only when the selection changes. The first press takes it from
        // nothing to "a" and counts 1; the press on the Show box leaves it at "b" and counts 0.
        EXPECT_EQ(selected.size(), before == c.chosen ? 0 : 1) << c.card << " " << c.widget;
        for (QGroupBox *card : cardsOf(panel))
            EXPECT_EQ(card->property("selected").toBool(),
                      card->property("sourceId").toString() == c.chosen);
    }
    // From the workflow: quietly, and an unknown id clears the choice.
    selected.clear();
    // The second argument says whether to signal. With false the selection changes without a
    // report, which is why the spy stays empty.
    panel.selectSource("a", false);
    EXPECT_EQ(panel.selectedSourceId(), "a");
    EXPECT_EQ(selected.size(), 0);
    panel.selectSource("gone", true);
    EXPECT_TRUE(panel.selectedSourceId().isEmpty());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), "");
    // A new list without the chosen file drops the choice; one with it keeps it.
    panel.selectSource("b", false);
    // The selection is kept by id, not by position: "b" moves from second to first in the list and
    // stays chosen, and its card must be highlighted again.
    panel.setItems({item("b", kBottom, kCopper), item("c", kTop, kCopper)});
    EXPECT_EQ(panel.selectedSourceId(), "b");
    EXPECT_TRUE(cardOf(panel, "b")->property("selected").toBool());
    panel.setItems({item("c", kTop, kCopper)});
    EXPECT_TRUE(panel.selectedSourceId().isEmpty());
}

// One sequence in which each step relies on the last, with two spies on it. The visibility spy
// runs on to its total further down, while the selection spy is cleared on the way.
TEST(PcbLayerMappingPanel, TheShowSwitchesHideFilesAndTheChosenOneIsLetGo)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("a", kTop, kCopper), item("b", kBottom, kCopper)});
    auto *all = panel.findChild<QCheckBox *>("chkIsShowMappingAll");
    // Looks the box up by id each time, so it also works after the new list near the end.
    const auto shownBox = [&panel](const char *id) {
        return cardOf(panel, id)->findChild<QCheckBox *>("chkIsShowMappingSource");
    };
    QSignalSpy visibility(&panel, &PCBLayerMappingPanel::sigSourceVisibilityChanged);
    QSignalSpy selected(&panel, &PCBLayerMappingPanel::sigSourceSelected);
    EXPECT_EQ(shownBox("a")->toolTip(), "Hide this file");
    EXPECT_EQ(shownBox("a")->accessibleName(), "Hide this file");
    EXPECT_EQ(all->accessibleName(), "Hide all files");

    panel.selectSource("a", false);
    shownBox("a")->click();
    EXPECT_EQ(panel.hiddenSourceIds(), QSet<QString>{"a"});
    EXPECT_FALSE(shownBox("a")->isChecked());
    EXPECT_EQ(shownBox("a")->toolTip(), "Show this file");
    // The common switch is on as long as at least one file is shown, and goes off only when the
    // last is hidden.
    EXPECT_TRUE(all->isChecked()) << "b is still shown";
    EXPECT_EQ(visibility.size(), 1);
    EXPECT_TRUE(panel.selectedSourceId().isEmpty());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), "") << "a hidden file is no longer pointed out";

    // Hiding one that is not chosen leaves the choice alone.
    panel.selectSource("a", false);
    selected.clear();
    shownBox("b")->click();
    EXPECT_EQ(panel.hiddenSourceIds(), (QSet<QString>{"a", "b"}));
    EXPECT_EQ(panel.selectedSourceId(), "a");
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_FALSE(all->isChecked());
    EXPECT_EQ(all->toolTip(), "Show all files");

    // The switch is off, so this click shows all files. The one after it finds the switch on and
    // hides them all, which also drops the selection of a.
    all->click();
    EXPECT_TRUE(panel.hiddenSourceIds().isEmpty());
    EXPECT_TRUE(shownBox("a")->isChecked() && shownBox("b")->isChecked());
    all->click();
    EXPECT_EQ(panel.hiddenSourceIds(), (QSet<QString>{"a", "b"}));
    EXPECT_TRUE(panel.selectedSourceId().isEmpty()) << "nothing shown is pointed out";
    // Two clicks on single files and two on the common switch make four signals, so hiding two
    // files at once is reported once, not once per file.
    EXPECT_EQ(visibility.size(), 4);

    // A new list keeps the hidden files it still has, and says the set may have changed.
    visibility.clear();
    // "a" has left the list, so it leaves the hidden set too, while "b" stays hidden. "c" is new
    // and starts out shown.
    panel.setItems({item("b", kBottom, kCopper), item("c", kTop, kCopper)});
    EXPECT_EQ(panel.hiddenSourceIds(), QSet<QString>{"b"});
    EXPECT_FALSE(shownBox("b")->isChecked());
    EXPECT_TRUE(shownBox("c")->isChecked());
    EXPECT_EQ(visibility.size(), 1);
    // Unknown files are ignored.
    panel.toggleSourceVisible("gone");
    EXPECT_EQ(panel.hiddenSourceIds(), QSet<QString>{"b"});
}

// The button only asks. The signal carries the id, and the list stays as it is until someone hands
// the panel a new one.
TEST(PcbLayerMappingPanel, TheDeleteButtonAsksForItsFile)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("a", kTop, kCopper), item("b", kBottom, kCopper)});
    QSignalSpy asked(&panel, &PCBLayerMappingPanel::sigDeleteSourceRequested);
    auto *remove = cardOf(panel, "b")->findChild<QToolButton *>("mappingDeleteButton");
    ASSERT_TRUE(remove);
    EXPECT_EQ(remove->toolTip(), "Delete this PCB file");
    EXPECT_EQ(remove->iconSize(), QSize(16, 16));
    // click sends the button's own signal at once, unlike the press helper, which would stop
    // before the release.
    remove->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toString(), "b");
    EXPECT_TRUE(panel.selectedSourceId().isEmpty()) << "the button does not choose the card";
    EXPECT_EQ(panel.rowCount(), 2) << "the workflow removes it, not the page";
}

TEST(PcbLayerMappingPanel, AWheelOverAClosedChoiceScrollsTheListInstead)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("a", kTop, kCopper)});
    auto *type = cardOf(panel, "a")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
    QSignalSpy remapped(&panel, &PCBLayerMappingPanel::sigMappingChanged);
    type->setFocus();
    // An angle of -120 is one wheel notch downwards. A plain combo box would take it as a step to
    // the next entry, from Copper to Soldermask, and so remap the file while the user meant to
    // scroll.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // An event left unaccepted is what Qt offers to the parent widgets, so the list around the box
    // can scroll.
    QCoreApplication::sendEvent(type, &wheel);
    EXPECT_FALSE(wheel.isAccepted()) << "left to the list";
    EXPECT_EQ(type->currentData().toInt(), kCopper);
    EXPECT_TRUE(remapped.isEmpty());
}

// A file name is shown as it is written, never read as markup.
TEST(MiddleElideLabel, AFileNameWithMarkupIsShownAsWritten)
{
    MiddleElideLabel label;
    label.setFullText(QStringLiteral("<b>top</b>.gtl"));
    // A QLabel left at its default guesses the format from the text and would draw this name in
    // bold without its tags.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

TEST(MiddleElideLabel, ALongNameKeepsItsStartAndItsEnd)
{
    MiddleElideLabel label;
    // Qt holds back resize events for a hidden widget. Shown, the label gets each resize below at
    // once and can cut its text anew.
    label.show();
    const QString name = QStringLiteral("very-long-board-name-with-many-parts-F_Cu.gbr");
    label.setFullText(name);
    // The widths are measured in the label's own font, so the cases hold on any platform: the full
    // name with 20 pixels to spare, half of it, and room for about ten characters.
    const QFontMetrics metrics(label.font());
    const struct
    {
        int width;
        bool whole;
    } cases[] = {{metrics.horizontalAdvance(name) + 20, true},
                 {metrics.horizontalAdvance(name) / 2, false},
                 {metrics.horizontalAdvance(QStringLiteral("veF_Cu.gbr")), false}};
    for (const auto &c : cases) {
        label.resize(c.width, 20);
        // Cutting changes only the text on show. The full name has to survive, or a wider label
        // could not bring it back.
        EXPECT_EQ(label.fullText(), name);
        if (c.whole) {
            EXPECT_EQ(label.text(), name) << c.width;
            continue;
        }
        const QString shown = label.text();
        // 0x2026 is the ellipsis character. What stands before it must be the start of the name
        // and what stands after it the end; a position above 0 means that at least one character
        // of the start is left.
        const int cut = shown.indexOf(QChar(0x2026));
        ASSERT_GT(cut, 0) << shown.toStdString();
        EXPECT_TRUE(name.startsWith(shown.left(cut))) << shown.toStdString();
        EXPECT_TRUE(name.endsWith(shown.mid(cut + 1))) << shown.toStdString();
        EXPECT_FALSE(shown.mid(cut + 1).isEmpty()) << "the suffix stays";
        EXPECT_LE(metrics.horizontalAdvance(shown), label.contentsRect().width());
    }
    // A new text is cut to the width the label has.
    label.setFullText(QStringLiteral("x.gbr"));
    // The label still has the narrowest width, sized for ten characters, so these five fit without
    // an ellipsis.
    EXPECT_EQ(label.text(), "x.gbr");
}

// The program's style sheet reaches the page's parts by their names and properties.
TEST(PcbLayerMappingPanel, TheStyleSheetDrawsTheCardsAndChoicesByTheirState)
{
    // Declared before the panel and so destroyed after it. The sheet is therefore in force for the
    // panel's whole life.
    const ProgramStyle style;
    ASSERT_TRUE(style.loaded);
    PCBLayerMappingPanel panel;
    // One card lacks its type and one is complete, so each colour can be checked against its
    // opposite under the same sheet.
    panel.setItems({item("waiting", kTop, kUnknown), item("mapped", kTop, kCopper)});
    panel.show();
    // Lets the pending layout and styling run. Grabbed earlier, the cards might not have their
    // final size.
    QCoreApplication::processEvents();
    QGroupBox *waiting = cardOf(panel, "waiting");
    QGroupBox *mapped = cardOf(panel, "mapped");
    ASSERT_TRUE(waiting && mapped);
    const QImage waitingImage = waiting->grab().toImage();
    const QImage mappedImage = mapped->grab().toImage();
    const int middle = mappedImage.height() / 2;
    EXPECT_TRUE(near(mappedImage.pixelColor(0, middle), "#dfe3e8"));
    EXPECT_TRUE(near(mappedImage.pixelColor(mappedImage.width() / 2, middle - 4), "#ffffff"));
    EXPECT_TRUE(near(waitingImage.pixelColor(0, waitingImage.height() / 2), "#efb100"));
    EXPECT_TRUE(near(waitingImage.pixelColor(1, waitingImage.height() / 2), "#efb100"))
        << "two pixels wide";
    // The tab over the border that says why.
    EXPECT_TRUE(near(waitingImage.pixelColor(6, 16), "#efb100"));
    // The same pixel on the complete card is plain background, because that card has no title and
    // so no tab.
    EXPECT_TRUE(near(mappedImage.pixelColor(6, 16), "#ffffff"));

    auto *openType = waiting->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
    auto *setType = mapped->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo");
    EXPECT_GE(openType->height(), 28);
    const QImage open = openType->grab().toImage();
    const QImage set = setType->grab().toImage();
    // The left edge is border and the pixel at 3 is the fill, so an open choice is tinted inside
    // as well as outlined.
    EXPECT_TRUE(near(open.pixelColor(0, open.height() / 2), "#efb100"));
    EXPECT_TRUE(near(open.pixelColor(3, open.height() / 2), "#fdf6e0"));
    EXPECT_TRUE(near(set.pixelColor(0, set.height() / 2), "#bcc3ca"));
    EXPECT_TRUE(near(set.pixelColor(2, set.height() / 2), "#ffffff"));

    // The summary's colour follows the count of files that wait.
    auto *summary = panel.findChild<QLabel *>("labelSummary");
    // The text colour is read from the palette, where the sheet's colour ends up, since pixels of
    // smoothed letters would blend with the background.
    EXPECT_TRUE(near(summary->palette().color(QPalette::WindowText), "#efb100"));
    choose(openType, kSilk);
    EXPECT_TRUE(near(summary->palette().color(QPalette::WindowText), "#3e454c"));
    // Qt does not apply property selectors again when a property changes; the widget has to be
    // polished anew. This check fails if that step is lost. It also relies on the box outliving
    // the choice made in it.
    EXPECT_TRUE(near(openType->grab().toImage().pixelColor(0, open.height() / 2), "#bcc3ca"))
        << "the choice made, the mark goes at once";
    EXPECT_TRUE(near(panel.grab().toImage().pixelColor(2, 2), "#ffffff"));
}

// Two outlines are used because they bring out the most translated texts at once: a card title, an
// entry and a summary with both numbers.
TEST(PcbLayerMappingPanel, ItsTextsFollowTheLanguage)
{
    PCBLayerMappingPanel panel;
    panel.setItems({item("a", kShared, kOutline), item("b", kShared, kOutline)});
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    // Installing a translator only posts the language change to the widgets. Sending the posted
    // events delivers it now, without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // Translations are looked up by context and exact source text, so these strings must match
    // those in the panel letter for letter.
    const auto zh = [](const char *text) {
        return QCoreApplication::translate("PCBLayerMappingPanel", text);
    };
    const QStringList wanted = {zh("PCB Layer Mapping"), zh("Outline conflict"), zh("Outline"),
                                zh("Hide all files"), zh("%1 files  ·  %2 unmapped").arg(2).arg(2)};
    // Both lists are filled while the translator is installed; after its removal the panel would
    // be back in English. The summary has a second line that names the outlines, so only its first
    // line is taken.
    const QStringList shown = {
        panel.findChild<QLabel *>("labelTitle")->text(), cardOf(panel, "a")->title(),
        cardOf(panel, "a")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo")->currentText(),
        panel.findChild<QCheckBox *>("chkIsShowMappingAll")->toolTip(),
        summaryOf(panel).section(QLatin1Char('\n'), 0, 0)};
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    // With no entry for a text, translate returns the text itself, and both lists would then agree
    // in English. This check rules that out.
    EXPECT_NE(wanted[0], "PCB Layer Mapping") << "no Chinese table";
    EXPECT_EQ(shown, wanted);
    // And back.
    EXPECT_EQ(panel.findChild<QLabel *>("labelTitle")->text(), "PCB Layer Mapping");
    // The entries of the combo must be translated back in place, with the same one still chosen.
    EXPECT_EQ(
        cardOf(panel, "a")->findChild<PCBMappingComboBox *>("pcbLayerTypeCombo")->currentText(),
        "Outline");
}

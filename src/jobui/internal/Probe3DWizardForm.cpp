/*
 * Builds the widget tree of the 3D probing wizard: a stack of five step pages above a strip of
 * buttons. The constructor first makes the empty pages and all 22 cards, then moves the cards into
 * the page bodies by id range and adds the inputs. It ends with retranslate(), which fills in the
 * texts and can be called again later. Card ids tie the parts together: they index the name table,
 * the cards array and the ranges of the groups. Switching steps and showing a group are left to
 * the owner of the form.
 */
#include "Probe3DWizardForm.h"

#include "ProbeResources.h"

#include <widgets/CustomClickedLabels.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace jobui::probe3d {

namespace {

// One row of kCards; the row's position is the card id, so rows must not be reordered.
struct CardName
{
    // Starts with "wgt": for ids from 3 up, the code skips these three characters to derive
    // picture and label names.
    const char *object;
    const char *caption;
};

// Card object names and captions by id; ids 0..2 name their labels their own way.
const CardName kCards[kCardCount] = {
    {"wgt0Probe3D", QT_TRANSLATE_NOOP("Probe3DTaskManager", "3D Probe")},
    {"wgt0Probe3DRod", QT_TRANSLATE_NOOP("Probe3DTaskManager", "3D Probe Rod")},
    {"wgt0ManualToolSetting", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Manual Tool Setting")},
    {"wgtFindBossCorner", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Find Boss Corner")},
    {"wgtFindPocketCorner", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Find Pocket Corner")},
    {"wgtFindBossCenter", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Find Boss Center")},
    {"wgtFindPocketCenter", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Find Pocket Center")},
    {"wgtFindBossCornerTopLeft", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Left")},
    {"wgtFindBossCornerTopRight", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Right")},
    {"wgtFindBossCornerBottomLeft", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Left")},
    {"wgtFindBossCornerBottomRight", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Right")},
    {"wgtFindPocketCornerTopLeft", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Left")},
    {"wgtFindPocketCornerTopRight", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Top-Right")},
    {"wgtFindPocketCornerBottomLeft", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Left")},
    {"wgtFindPocketCornerBottomRight", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Bottom-Right")},
    {"wgtFindBossCenterXAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "X Axis")},
    {"wgtFindBossCenterYAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Y Axis")},
    {"wgtFindBossCenterXYAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "X&Y Axis")},
    {"wgtFindPocketCenterXAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "X Axis")},
    {"wgtFindPocketCenterYAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "Y Axis")},
    {"wgtFindPocketCenterXYAxis", QT_TRANSLATE_NOOP("Probe3DTaskManager", "X&Y Axis")},
    {"wgt3Picture", ""},
};

// Ids 0 to 2 take their picture and caption label names from here, because these do not follow the
// pattern derived from the card's object name.
const char *const kStep0Labels[3][2] = {{"page0_Probe3D_image", "page0_Probe3D_text"},
                                        {"page0_Probe3DRod_image", "page0_Probe3DRod_text"},
                                        {"page0_ManualToolSetting", "page0_ManualToolSetting_text"}};

const char *const kGroupNames[4] = {"wgt2FindBossCorner", "wgt2FindPocketCorner", "wgt2FindBossCenter",
                                    "wgt2FindPocketCenter"};

// The context must match the one in QT_TRANSLATE_NOOP, or the lookup misses; Qt then returns the
// source text unchanged.
QString translated(const char *text)
{
    return QCoreApplication::translate("Probe3DTaskManager", text);
}

// Object name of the card's picture label. Id 7 skips "wgt" in wgtFindBossCornerTopLeft and gives
// FindBossCornerTopLeft_image; the first three cards and the preparation card have fixed names.
QString pictureName(int id)
{
    if (id < 3)
        return QLatin1String(kStep0Labels[id][0]);
    if (id == kPreparationCard)
        return QStringLiteral("wgt3FindBossCenter_image");
    return QLatin1String(kCards[id].object + 3) + QStringLiteral("_image");
}

// Counterpart of pictureName for the caption label: id 7 gives FindBossCornerTopLeft_text. The
// constructor also searches by this name, so both uses must keep getting the same result.
QString captionName(int id)
{
    if (id < 3)
        return QLatin1String(kStep0Labels[id][1]);
    if (id == kPreparationCard)
        return QStringLiteral("_wg3Find");
    return QLatin1String(kCards[id].object + 3) + QStringLiteral("_text");
}

UnitDoubleSpinBox *offsetBox(QWidget *parent, const char *name, int decimals, double min, double value)
{
    auto *box = new UnitDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setUnitText(QStringLiteral("mm"));
    // Precision is set before range and value because a QDoubleSpinBox rounds both to the decimals
    // in force: with its default of two, the diameter's minimum of 0.001 would become 0.
    box->setDecimals(decimals);
    box->setRange(min, 999);
    box->setValue(value);
    return box;
}

} // namespace

// The widgets get a parent below root, so Qt deletes them with it. The form itself holds plain
// pointers and must not be used after root is gone.
WizardForm::WizardForm(QWidget *root)
{
    root->setObjectName(QStringLiteral("Probe3DTaskManager"));
    root->resize(400, 480);
    root->setMinimumSize(200, 160);
    root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(root);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    stackedWidget = new QStackedWidget(root);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(stackedWidget, 1);
    wgtBtn = new QWidget(root);
    wgtBtn->setObjectName(QStringLiteral("wgtBtn"));
    wgtBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *buttons = new QHBoxLayout(wgtBtn);
    btnTxtBack = new QPushButton(wgtBtn);
    btnTxtBack->setObjectName(QStringLiteral("btnTxtBack"));
    btnMainNext = new QPushButton(wgtBtn);
    btnMainNext->setObjectName(QStringLiteral("btnMainNext"));
    buttons->addWidget(btnTxtBack);
    btnTxtRecognizeWorkpiece = new QPushButton(wgtBtn);
    btnTxtRecognizeWorkpiece->setObjectName(QStringLiteral("btnTxtRecognizeWorkpiece"));
    // Hidden explicitly, so showing the parent does not reveal it; it appears once someone calls
    // show() on it.
    btnTxtRecognizeWorkpiece->hide();
    buttons->addWidget(btnTxtRecognizeWorkpiece);
    buttons->addStretch();
    buttons->addWidget(btnMainNext);
    layout->addWidget(wgtBtn, 0);

    const char *const titleLabelNames[5] = {"lbl0SelectSetupTool", "lbl1SelectProbeType", "lbl2ProbingPosition",
                                            "lbl3Preparation", "lbl4ProbingSequence"};
    // Kept beyond the loop because the bodies are filled afterwards, step by step.
    QVBoxLayout *bodyLayouts[5] = {};
    // Each page nests page_N, then wgtN, then a title and a body. Pages enter an empty stack in
    // step order, so the stack index equals the step number.
    for (int step = 0; step < 5; ++step) {
        auto *page = new QWidget(stackedWidget);
        page->setObjectName(QStringLiteral("page_%1").arg(step));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *wgt = new QWidget(page);
        wgt->setObjectName(QStringLiteral("wgt%1").arg(step));
        pageLayout->addWidget(wgt);
        auto *wgtLayout = new QVBoxLayout(wgt);
        wgtLayout->setAlignment(Qt::AlignTop);
        titles[step] = new QWidget(wgt);
        titles[step]->setObjectName(QStringLiteral("wgt%1title").arg(step));
        auto *titleLayout = new QHBoxLayout(titles[step]);
        titleLabels[step] = new QLabel(titles[step]);
        titleLabels[step]->setObjectName(QLatin1String(titleLabelNames[step]));
        titleLabels[step]->setWordWrap(true);
        titleLayout->addWidget(titleLabels[step]);
        wgtLayout->addWidget(titles[step]);
        bodies[step] = new QWidget(wgt);
        bodies[step]->setObjectName(QStringLiteral("wgt%1body").arg(step));
        bodyLayouts[step] = new QVBoxLayout(bodies[step]);
        bodyLayouts[step]->setAlignment(Qt::AlignTop);
        // Stretch 1 gives the body the height that the title leaves over.
        wgtLayout->addWidget(bodies[step], 1);
        stackedWidget->addWidget(page);
    }

    const char *const toolPictures[3] = {"Probe3D", "Probe3DRod", "ManualToolSetting"};
    // Root is a temporary parent. The code below moves every card into a body: 0 to 2 into step 0,
    // 3 to 6 into step 1, 7 to 20 into step 2 and 21 into step 3. A new id needs a place there
    // too, or it stays loose on root.
    for (int id = 0; id < kCardCount; ++id) {
        cards[id] = new CustomClickedLabels(root);
        cards[id]->setObjectName(QLatin1String(kCards[id].object));
        // Card 1 asks for the picture "Probe3DRod" and card 3 for "FindBossCorner", its object
        // name without "wgt". The preparation card is left out and gets no picture sheet here.
        if (id < kPreparationCard)
            cards[id]->setPictureStyleSheet(
                pictureSheet(QLatin1String(id < 3 ? toolPictures[id] : kCards[id].object + 3)));
    }
    // Step 0: three cards in a row.
    auto *row0 = new QHBoxLayout;
    for (int id = 0; id < 3; ++id) {
        cards[id]->setParent(bodies[0]);
        cards[id]->setPictureBaseSize(118, 118);
        cards[id]->setCaptionAlignment(Qt::AlignCenter);
        // Narrow cards: the longer captions take a second line instead of being cut.
        cards[id]->setCaptionSize(0, 40);
        row0->addWidget(cards[id], 1, Qt::AlignTop);
    }
    bodyLayouts[0]->addLayout(row0);

    // Places the cards first to last, both included, in two columns of equal width. The capture
    // reaches the cards member, so the cards must exist before the first call.
    const auto cardGrid = [&](QWidget *parent, int first, int last) {
        auto *grid = new QGridLayout(parent);
        grid->setAlignment(Qt::AlignTop);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
        for (int id = first; id <= last; ++id) {
            cards[id]->setParent(parent);
            // For the group 15 to 17, card 17 has offset 2 and lands in row 1, column 0.
            grid->addWidget(cards[id], (id - first) / 2, (id - first) % 2, Qt::AlignTop);
        }
    };
    auto *wgt1cards = new QWidget(bodies[1]);
    wgt1cards->setObjectName(QStringLiteral("wgt1cards"));
    cardGrid(wgt1cards, 3, 6);
    bodyLayouts[1]->addWidget(wgt1cards);
    wgtProbeDiameter = new QWidget(bodies[1]);
    // The object name differs from the member's name; style sheets and findChild have to use
    // "widget".
    wgtProbeDiameter->setObjectName(QStringLiteral("widget"));
    auto *diameterRow = new QHBoxLayout(wgtProbeDiameter);
    lbl1ProbeDiameter = new QLabel(wgtProbeDiameter);
    lbl1ProbeDiameter->setObjectName(QStringLiteral("lbl1ProbeDiameter"));
    // A probe has a size: zero or negative diameters are not offered.
    double1ProbeDiameter = offsetBox(wgtProbeDiameter, "double1ProbeDiameter", 3, 0.001, 2.0);
    diameterRow->addWidget(lbl1ProbeDiameter);
    diameterRow->addWidget(double1ProbeDiameter);
    diameterRow->addStretch();
    bodyLayouts[1]->addWidget(wgtProbeDiameter);

    // Same order as kGroupNames. The ranges join up to cover cards 7 to 20, the span that
    // caseForCard accepts, so both places must change together.
    const int groupRanges[4][2] = {{7, 10}, {11, 14}, {15, 17}, {18, 20}};
    for (int g = 0; g < 4; ++g) {
        groups[g] = new QWidget(bodies[2]);
        groups[g]->setObjectName(QLatin1String(kGroupNames[g]));
        cardGrid(groups[g], groupRanges[g][0], groupRanges[g][1]);
        bodyLayouts[2]->addWidget(groups[g]);
        // All four groups start hidden, and showing the page does not bring them back; the one
        // that fits the chosen probe type has to be shown explicitly.
        groups[g]->hide();
    }

    cards[kPreparationCard]->setParent(bodies[3]);
    cards[kPreparationCard]->setPictureBaseSize(386, 216);
    // Set once with an empty caption to hand over the label names. retranslate() stops before this
    // card, so a later language change does not wipe the text put in by the wizard.
    cards[kPreparationCard]->setContent(kPreparationCard, QString(), pictureName(kPreparationCard),
                                        captionName(kPreparationCard));
    bodyLayouts[3]->addWidget(cards[kPreparationCard]);

    lbl4Picture = new QLabel(bodies[4]);
    lbl4Picture->setObjectName(QStringLiteral("lbl4Picture"));
    bodyLayouts[4]->addWidget(lbl4Picture);
    wgt4Datas = new QWidget(bodies[4]);
    wgt4Datas->setObjectName(QStringLiteral("wgt4Datas"));
    // One row per input: three columns would cut the longer captions.
    auto *datas = new QVBoxLayout(wgt4Datas);
    // Builds one input row and returns its container. label and box are references to the member
    // pointers, so the call also fills those members.
    const auto column = [&](const char *name, QLabel *&label, const char *labelName, UnitDoubleSpinBox *&box,
                            const char *boxName, double value) {
        auto *w = new QWidget(wgt4Datas);
        w->setObjectName(QLatin1String(name));
        auto *col = new QHBoxLayout(w);
        col->setContentsMargins(0, 0, 0, 0);
        label = new QLabel(w);
        label->setObjectName(QLatin1String(labelName));
        // The cycle takes distances: a sign would be dropped, so none is offered.
        box = offsetBox(w, boxName, 2, 0, value);
        col->addWidget(label);
        col->addStretch();
        col->addWidget(box);
        datas->addWidget(w);
        return w;
    };
    wgtXStartOffset = column("wgtXStartOffset", lbl4XStartOffset, "lbl4XStartOffset", edit4XStartOffset,
                             "edit4XStartOffset", 20.0);
    wgtYStartOffset = column("wgtYStartOffset", lbl4YStartOffset, "lbl4YStartOffset", edit4YStartOffset,
                             "edit4YStartOffset", 20.0);
    wgtSideProbingDepth = column("wgtSideProbingDepth", lbl4SideProbingDepth, "lbl4SideProbingDepth",
                                 edit4SideProbingDepth, "edit4SideProbingDepth", 2.0);
    bodyLayouts[4]->addWidget(wgt4Datas);
    // Has to come after all labels exist, since it dereferences them, and before the search below,
    // since it passes on the caption names that findChild looks for.
    retranslate();
    for (int id = 0; id < 3; ++id) {
        if (auto *caption = cards[id]->findChild<QLabel *>(captionName(id)))
            caption->setWordWrap(true);
    }
}

// Works on existing widgets and creates none itself, so it can run again after a language change.
// Cards 0 to 20 receive their id and label names again along with the new caption.
void WizardForm::retranslate()
{
    // The preparation card's caption is the case's text, set by the wizard.
    for (int id = 0; id < kPreparationCard; ++id)
        cards[id]->setContent(id, translated(kCards[id].caption), pictureName(id), captionName(id));
    // Only step 0 has a fixed title. The titles of steps 1 to 4 and the texts of the Back and Next
    // buttons are not set in this form.
    titleLabels[0]->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Select a Setup Tool")));
    lbl1ProbeDiameter->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Probe Diameter:")));
    lbl4XStartOffset->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "X Start Offset:")));
    lbl4YStartOffset->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Y Start Offset:")));
    lbl4SideProbingDepth->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Side Probing Depth:")));
    btnTxtRecognizeWorkpiece->setText(translated(QT_TRANSLATE_NOOP("Probe3DTaskManager", "Recognize Workpiece")));
}

} // namespace jobui::probe3d

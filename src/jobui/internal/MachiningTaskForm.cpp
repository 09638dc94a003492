/*
 * Builds the widget tree of the machining task page and fills in its fixed texts. setupUi() stacks
 * three parts from top to bottom: a bar of five step buttons, a stacked widget with one page per
 * step in the same order, and a row of command buttons. It creates widgets without text and calls
 * retranslateUi() near the end, which can be called again whenever the language changes. The
 * members are plain pointers into a tree that the page owns through Qt's parent links, so they are
 * valid only after setupUi() and only while the page lives.
 */
#include "MachiningTaskForm.h"

#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace jobui {

namespace {

// The parent owns the new widget, so nothing here is deleted by hand. The object name is what
// style sheet selectors, findChild() and connectSlotsByName() go by, so changing a name can break
// a lookup without a compile error. T has to be given explicitly, as no argument reveals it.
template <typename T>
T *make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QPushButton *button(QWidget *parent, const char *name, int minWidth = 100)
{
    auto *b = make<QPushButton>(parent, name);
    // A minimum, not a fixed size, so a longer translated text can widen the button.
    b->setMinimumSize(minWidth, 32);
    return b;
}

QLabel *note(QWidget *parent, const char *name)
{
    auto *l = make<QLabel>(parent, name);
    // Without wrapping, a long note would force the whole page to be as wide as its text on one
    // line.
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

UnitDoubleSpinBox *offsetBox(QWidget *parent, const char *name, int width)
{
    auto *d = make<UnitDoubleSpinBox>(parent, name);
    // Fixed, so neither the length of the value nor spare room in the layout changes the width of
    // the box.
    d->setFixedSize(width, 32);
    return d;
}

// An empty item list is allowed and leaves the box without entries. Items whose text is translated
// later still need a placeholder here, because setItemText() ignores an index that does not exist.
CusComboBox *combo(QWidget *parent, const char *name, const QStringList &items, int width)
{
    auto *c = make<CusComboBox>(parent, name);
    c->addItems(items);
    c->setMinimumSize(width, 32);
    return c;
}

// Object names of one assist row: container, title, note, switch. The row index is shared with
// assistTitles and assistNotes in retranslateUi(), so a row that is inserted or moved here has to
// be changed there as well, or a switch ends up beside the wrong text.
constexpr const char *kAssistNames[MachiningTaskForm::kAssistRows][4] = {
    {"container_vacuum", "label_vacuum", "lblSec_1", "chkSwitch_AutoVacuum"},
    {"container_extout", "label_extout", "lblSec_2", "chkSwitch_AutoExtOut"},
    {"container_blow", "label_blow", "lblSec_3", "chkSwitch_AutoBlow"},
    {"container_bedclean", "label_bedclean", "lblSec_4", "chkSwitch_AutoBedClean"},
    {"container_staticElecRemoval", "label_staticElecRemoval", "lblSec_5", "chkSwitch_AutoStaticElecRemoval"},
    {"container_delayRecord", "label_AutoDelayRecord", "lblSec_6", "chkSwitch_AutoDelayRecord"},
    {"container_MQL", "label_AutoMQL", "lblSec_7", "chkSwitch_AutoMQL"},
};

// Object names of one row on the Run page: container, title, value. The six rows follow the first
// six of kAssistNames, so index 2 is blow in both tables; MQL, the seventh assist row, has no row
// here. The numbers in the title names follow no order and cannot be derived from the index.
constexpr const char *kRunNames[6][3] = {
    {"container_vacuum_2", "label_15", "lblVacuum"},
    {"container_extout_2", "label_12", "lblExtout"},
    {"container_blow_2", "label_11", "lblBlow"},
    {"container_bedclean_2", "label_13", "lblBedClean"},
    {"container_staticElecRemoval_2", "label_16", "lblAntiStatic"},
    {"container_DelayRecord", "label_14", "lblRecord"},
};

// Icon and title names of the summary rows. The order origin, margin, level, Z probe is repeated
// by the values array in setupUi() and by the summaryTitle lines in retranslateUi().
constexpr const char *kSummaryNames[4][2] = {
    {"lblIcon_origin", "label_origin"},
    {"lblIcon_margin", "label_margin"},
    {"lblIcon_level", "label_level"},
    {"lblIcon_zprobe", "label_zprobe"},
};

} // namespace

// Meant for a page without a layout, and for one call per page: a second call would build a second
// set of widgets and point the members at it. The order at the end matters too: all widgets first,
// then texts, then the current page, then the automatic connections.
void MachiningTaskForm::setupUi(QWidget *page)
{
    page->setObjectName(QStringLiteral("MachiningTaskManager"));
    // Only a starting size; the layouts follow any later resize.
    page->resize(884, 512);
    auto *verticalLayout = new QVBoxLayout(page);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(10);
    verticalLayout->setContentsMargins(16, 10, 16, 10);

    widget_MachineStep = make<QWidget>(page, "widget_MachineStep");
    auto *steps = new QHBoxLayout(widget_MachineStep);
    steps->setSpacing(8);
    steps->setContentsMargins(0, 0, 0, 0);
    // Holds the addresses of the members, so the loop below can assign each named pointer. The
    // three arrays run in parallel, and their order is the order of the steps on screen.
    QPushButton **stepButtons[5] = {&btnTxt_StepSetStock, &btnTxt_StepSetOrigin, &btnTxt_StepAutoProbe,
                                    &btnTxt_StepAssist, &btnTxt_StepRun};
    const char *stepNames[5] = {"btnTxt_StepSetStock", "btnTxt_StepSetOrigin", "btnTxt_StepAutoProbe",
                                "btnTxt_StepAssist", "btnTxt_StepRun"};
    const char *arrowNames[4] = {"lblStepArrow1", "lblStepArrow2", "lblStepArrow3", "lblStepArrow4"};
    for (int i = 0; i < 5; ++i) {
        *stepButtons[i] = make<QPushButton>(widget_MachineStep, stepNames[i]);
        (*stepButtons[i])->setMinimumHeight(32);
        steps->addWidget(*stepButtons[i]);
        // Each button but the last is followed by an arrow: five buttons and four arrows make nine
        // items in the row.
        if (i < 4) {
            lblStepArrow[i] = make<QLabel>(widget_MachineStep, arrowNames[i]);
            lblStepArrow[i]->setFixedSize(12, 7);
            steps->addWidget(lblStepArrow[i]);
        }
    }
    verticalLayout->addWidget(widget_MachineStep);

    stackedWidget = make<QStackedWidget>(page, "stackedWidget");
    // The stretch of 1 gives the spare height to the pages; the step bar and the command row have
    // none and keep their own height.
    verticalLayout->addWidget(stackedWidget, 1);

    // Set Stock.
    page_mountPos = make<QWidget>(stackedWidget, "page_mountPos");
    auto *mountLayout = new QVBoxLayout(page_mountPos);
    // The three-axis and four-axis controls are both built, each in a container of its own, so
    // that one setVisible() call on a container shows or hides the whole group.
    widget_3axis = make<QWidget>(page_mountPos, "widget_3axis");
    auto *mountRow = new QHBoxLayout(widget_3axis);
    // Radio buttons with the same parent exclude each other by default. These three share
    // widget_3axis, so no button group is needed; giving one of them another parent would let two
    // be checked at once.
    rbMountAnchor1 = make<QRadioButton>(widget_3axis, "rbMountAnchor1");
    rbMountAnchor2 = make<QRadioButton>(widget_3axis, "rbMountAnchor2");
    rbMountCustom = make<QRadioButton>(widget_3axis, "rbMountCustom");
    mountRow->addWidget(rbMountAnchor1);
    mountRow->addWidget(rbMountAnchor2);
    mountRow->addWidget(rbMountCustom);
    mountRow->addStretch();
    mountLayout->addWidget(widget_3axis);
    widget_4axis = make<QWidget>(page_mountPos, "widget_4axis");
    auto *fourLayout = new QVBoxLayout(widget_4axis);
    fourLayout->setContentsMargins(0, 0, 0, 0);
    fourLayout->setSpacing(8);
    auto *jawRow = new QHBoxLayout;
    // Exclusive as a pair through their parent widget_4axis, and independent of the three mount
    // buttons above.
    rbJawStandard = make<QRadioButton>(widget_4axis, "rbJawStandard");
    rbJawReverse = make<QRadioButton>(widget_4axis, "rbJawReverse");
    jawRow->addWidget(rbJawStandard);
    jawRow->addWidget(rbJawReverse);
    jawRow->addStretch();
    fourLayout->addLayout(jawRow);
    wgtChild_4axisSetup = make<QWidget>(widget_4axis, "wgtChild_4axisSetup");
    // A member, unlike the other layouts, so it can be reached after setupUi(). The label and the
    // depth box below become children of the container but are not added to this layout, which is
    // still empty when setupUi() returns.
    setupLayout = new QVBoxLayout(wgtChild_4axisSetup);
    setupLayout->setContentsMargins(12, 12, 12, 12);
    setupLayout->setSpacing(8);
    label_standard = make<QLabel>(wgtChild_4axisSetup, "label_standard");
    dStockDepth = offsetBox(wgtChild_4axisSetup, "dStockDepth", 110);
    fourLayout->addWidget(wgtChild_4axisSetup);
    mountLayout->addWidget(widget_4axis);
    lblNote_mountInfo = note(page_mountPos, "lblNote_mountInfo");
    mountLayout->addWidget(lblNote_mountInfo);
    // Takes the spare height at the bottom, so the controls stay together at the top of the page.
    // The other pages end in the same way.
    mountLayout->addStretch();
    // Being a child of the stacked widget does not make a widget a page; this call does, and the
    // order of these calls sets the page indexes: stock 0, origin 1, probe 2, assist 3, run 4.
    stackedWidget->addWidget(page_mountPos);

    // Set Origin.
    page_setWorkOrigin = make<QWidget>(stackedWidget, "page_setWorkOrigin");
    auto *originLayout = new QVBoxLayout(page_setWorkOrigin);
    lbltitle_setOrigin = make<QLabel>(page_setWorkOrigin, "lbltitle_setOrigin");
    originLayout->addWidget(lbltitle_setOrigin);
    wgtChild_origin = make<QWidget>(page_setWorkOrigin, "wgtChild_origin");
    auto *originGrid = new QGridLayout(wgtChild_origin);
    label = make<QLabel>(wgtChild_origin, "label");
    // Starts without entries, and retranslateUi() adds none, so its current index is -1 until it
    // is filled.
    comboBox_origin = combo(wgtChild_origin, "comboBox_origin", {}, 100);
    label_OriginOffsetX = make<QLabel>(wgtChild_origin, "label_OriginOffsetX");
    dWorkOriginXOffset = offsetBox(wgtChild_origin, "dWorkOriginXOffset", 130);
    label_OriginOffsetY = make<QLabel>(wgtChild_origin, "label_OriginOffsetY");
    dWorkOriginYOffset = offsetBox(wgtChild_origin, "dWorkOriginYOffset", 130);
    // Created here but laid out further down. The default tab order follows creation, so Tab
    // reaches this button after the Y offset and before btn3DProbe.
    btnTxt_AutoSetOffset = button(wgtChild_origin, "btnTxt_AutoSetOffset");
    originGrid->addWidget(label, 0, 0);
    originGrid->addWidget(comboBox_origin, 0, 1);
    originGrid->addWidget(label_OriginOffsetX, 0, 2);
    originGrid->addWidget(dWorkOriginXOffset, 0, 3);
    originGrid->addWidget(label_OriginOffsetY, 0, 4);
    originGrid->addWidget(dWorkOriginYOffset, 0, 5);
    // The fields fill columns 0 to 5. Column 7 is empty and takes the spare width, which keeps the
    // fields packed to the left.
    originGrid->setColumnStretch(7, 1);
    hline_separator = make<QFrame>(wgtChild_origin, "hline_separator");
    hline_separator->setFrameShape(QFrame::HLine);
    hline_separator->setFixedHeight(1);
    // Spans columns 0 to 7, the stretched one included, so the line runs across the full width and
    // not just under the fields.
    originGrid->addWidget(hline_separator, 1, 0, 1, 8);
    btn3DProbe = button(wgtChild_origin, "btn3DProbe", 160);
    btnTxt_setOrigin = button(wgtChild_origin, "btnTxt_setOrigin");
    auto *applyRow = new QHBoxLayout;
    applyRow->addWidget(btn3DProbe);
    // Pushes the two buttons that follow to the right edge, while the 3D probe button stays at the
    // left.
    applyRow->addStretch();
    // Beside Apply rather than after the offsets: the offset row has no room left for it.
    applyRow->addWidget(btnTxt_AutoSetOffset);
    applyRow->addWidget(btnTxt_setOrigin);
    originGrid->addLayout(applyRow, 2, 0, 1, 8);
    originLayout->addWidget(wgtChild_origin);
    wgtChild_margin = make<QWidget>(page_setWorkOrigin, "wgtChild_margin");
    auto *marginRow = new QHBoxLayout(wgtChild_margin);
    chkSwitch_scanMargin = make<QCheckBox>(wgtChild_margin, "chkSwitch_scanMargin");
    btnTxt_ScanMargin = button(wgtChild_margin, "btnTxt_ScanMargin");
    marginRow->addWidget(chkSwitch_scanMargin);
    marginRow->addStretch();
    marginRow->addWidget(btnTxt_ScanMargin);
    originLayout->addWidget(wgtChild_margin);
    lblNote_setOriginInfo = note(page_setWorkOrigin, "lblNote_setOriginInfo");
    lblWarn_Origin = note(page_setWorkOrigin, "lblWarn_Origin");
    originLayout->addWidget(lblNote_setOriginInfo);
    originLayout->addWidget(lblWarn_Origin);
    originLayout->addStretch();
    stackedWidget->addWidget(page_setWorkOrigin);

    // Auto Probe.
    page_autoLevel = make<QWidget>(stackedWidget, "page_autoLevel");
    auto *probeLayout = new QVBoxLayout(page_autoLevel);
    lbltitle_probe = make<QLabel>(page_autoLevel, "lbltitle_probe");
    probeLayout->addWidget(lbltitle_probe);
    widget_autoLevelConfig = make<QWidget>(page_autoLevel, "widget_autoLevelConfig");
    auto *levelGrid = new QGridLayout(widget_autoLevelConfig);
    chkSwitch_autoLevel = make<QCheckBox>(widget_autoLevelConfig, "chkSwitch_autoLevel");
    btnTxt_AutoLevel = button(widget_autoLevelConfig, "btnTxt_AutoLevel");
    // Shared by the X and Y boxes. The entries are plain digits that need no translation, so
    // retranslateUi() leaves them alone; a point count is read from the item's text, not from its
    // index: index 2 is 9 points.
    const QStringList counts{QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("15")};
    label_ClearanceHeight = make<QLabel>(widget_autoLevelConfig, "label_ClearanceHeight");
    comboBox_ClearanceHeight = combo(widget_autoLevelConfig, "comboBox_ClearanceHeight",
                                     {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("30")}, 90);
    label_levelx = make<QLabel>(widget_autoLevelConfig, "label_levelx");
    comboBox_Ponints_X = combo(widget_autoLevelConfig, "comboBox_Ponints_X", counts, 100);
    label_levely = make<QLabel>(widget_autoLevelConfig, "label_levely");
    comboBox_Ponints_Y = combo(widget_autoLevelConfig, "comboBox_Ponints_Y", counts, 100);
    btnTxt_recSetLevel = button(widget_autoLevelConfig, "btnTxt_recSetLevel");
    lblNote_Level = note(widget_autoLevelConfig, "lblNote_Level");
    // The switch covers columns 0 to 5, the width of the three label and box pairs in the next
    // row. That puts the two buttons one above the other in column 6, and column 7 takes the spare
    // width.
    levelGrid->addWidget(chkSwitch_autoLevel, 0, 0, 1, 6);
    levelGrid->addWidget(btnTxt_AutoLevel, 0, 6);
    levelGrid->addWidget(label_ClearanceHeight, 1, 0);
    levelGrid->addWidget(comboBox_ClearanceHeight, 1, 1);
    levelGrid->addWidget(label_levelx, 1, 2);
    levelGrid->addWidget(comboBox_Ponints_X, 1, 3);
    levelGrid->addWidget(label_levely, 1, 4);
    levelGrid->addWidget(comboBox_Ponints_Y, 1, 5);
    levelGrid->addWidget(btnTxt_recSetLevel, 1, 6);
    levelGrid->addWidget(lblNote_Level, 2, 0, 1, 7);
    levelGrid->setColumnStretch(7, 1);
    probeLayout->addWidget(widget_autoLevelConfig);
    wgtChild_ZProbe = make<QWidget>(page_autoLevel, "wgtChild_ZProbe");
    auto *zGrid = new QGridLayout(wgtChild_ZProbe);
    chkSwitch_autoZProbe = make<QCheckBox>(wgtChild_ZProbe, "chkSwitch_autoZProbe");
    btnTxt_ZProbe = button(wgtChild_ZProbe, "btnTxt_ZProbe");
    // Wraps the probe settings in one widget, so they can be shown, hidden or disabled together,
    // apart from the switch and the button above them.
    widget_ZProbe = make<QWidget>(wgtChild_ZProbe, "widget_ZProbe");
    auto *zRow = new QHBoxLayout(widget_ZProbe);
    // Without this the wrapper would add its own margins and the fields would sit indented against
    // the switch above.
    zRow->setContentsMargins(0, 0, 0, 0);
    label_2 = make<QLabel>(widget_ZProbe, "label_2");
    // The two empty items are placeholders: retranslateUi() sets the texts of index 0 and 1 and
    // would have no effect on an empty box.
    comboBox_probe = combo(widget_ZProbe, "comboBox_probe", {QString(), QString()}, 120);
    label_zProbeX1_2 = make<QLabel>(widget_ZProbe, "label_zProbeX1_2");
    dZProbeXOffset = offsetBox(widget_ZProbe, "dZProbeXOffset", 120);
    label_zProbeY1_2 = make<QLabel>(widget_ZProbe, "label_zProbeY1_2");
    dZProbeYOffset = offsetBox(widget_ZProbe, "dZProbeYOffset", 120);
    btnTxt_recSetZProbe = button(widget_ZProbe, "btnTxt_recSetZProbe");
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which the compiler could not deduce a common type. The order in the list is the order
    // from left to right.
    for (QWidget *w : std::initializer_list<QWidget *>{label_2, comboBox_probe, label_zProbeX1_2, dZProbeXOffset,
                                                       label_zProbeY1_2, dZProbeYOffset, btnTxt_recSetZProbe})
        zRow->addWidget(w);
    zRow->addStretch();
    lblNote_Probe = note(wgtChild_ZProbe, "lblNote_Probe");
    zGrid->addWidget(chkSwitch_autoZProbe, 0, 0);
    // With an alignment the button keeps its preferred size at the right edge; without one it
    // could be stretched to fill its cell.
    zGrid->addWidget(btnTxt_ZProbe, 0, 1, Qt::AlignRight);
    zGrid->addWidget(widget_ZProbe, 1, 0, 1, 2);
    zGrid->addWidget(lblNote_Probe, 2, 0, 1, 2);
    probeLayout->addWidget(wgtChild_ZProbe);
    probeLayout->addStretch();
    stackedWidget->addWidget(page_autoLevel);

    // Assist Options.
    page_onOffCofig = make<QWidget>(stackedWidget, "page_onOffCofig");
    auto *assistLayout = new QVBoxLayout(page_onOffCofig);
    // One container per assist option, with the names from kAssistNames and the texts added later
    // by the same index.
    for (int i = 0; i < kAssistRows; ++i) {
        assistContainer[i] = make<QWidget>(page_onOffCofig, kAssistNames[i][0]);
        // Has the style paint the background of this plain container, so a style sheet background
        // can appear behind the whole row.
        assistContainer[i]->setAttribute(Qt::WA_StyledBackground);
        // Makes Qt repaint the container when the mouse enters or leaves it, which a hover rule in
        // a style sheet depends on.
        assistContainer[i]->setAttribute(Qt::WA_Hover);
        auto *row = new QGridLayout(assistContainer[i]);
        row->setContentsMargins(8, 4, 8, 4);
        assistTitle[i] = make<QLabel>(assistContainer[i], kAssistNames[i][1]);
        assistNote[i] = make<QLabel>(assistContainer[i], kAssistNames[i][2]);
        assistSwitch[i] = make<QCheckBox>(assistContainer[i], kAssistNames[i][3]);
        row->addWidget(assistTitle[i], 0, 0);
        row->addWidget(assistNote[i], 1, 0);
        // Spans both text rows in column 1, so the switch is centred beside the title and the note
        // together rather than beside the title alone.
        row->addWidget(assistSwitch[i], 0, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
        row->setColumnStretch(0, 1);
        assistLayout->addWidget(assistContainer[i]);
    }
    assistLayout->addStretch();
    stackedWidget->addWidget(page_onOffCofig);

    // Run.
    page_run = make<QWidget>(stackedWidget, "page_run");
    auto *runLayout = new QVBoxLayout(page_run);
    auto *columns = new QHBoxLayout;
    auto *left = new QGridLayout;
    // The value labels are separate named members, while icons and titles are arrays. The
    // addresses let one loop fill all three; index 0 is the origin row throughout.
    QLabel **values[4] = {&lblOriginInfo, &lblScanMarginInfo, &lblLevelingInfo, &lblZProbeInfo};
    const char *valueNames[4] = {"lblOriginInfo", "lblScanMarginInfo", "lblLevelingInfo", "lblZProbeInfo"};
    for (int i = 0; i < 4; ++i) {
        summaryIcon[i] = make<QLabel>(page_run, kSummaryNames[i][0]);
        // The fixed size keeps the titles aligned whether or not an icon has been set.
        summaryIcon[i]->setFixedSize(14, 14);
        summaryTitle[i] = make<QLabel>(page_run, kSummaryNames[i][1]);
        summaryTitle[i]->setMinimumHeight(16);
        *values[i] = make<QLabel>(page_run, valueNames[i]);
        left->addWidget(summaryIcon[i], i, 0);
        left->addWidget(summaryTitle[i], i, 1);
        left->addWidget(*values[i], i, 2);
    }
    // Only the value column grows, so icons and titles stay close together at the left.
    left->setColumnStretch(2, 1);
    // The same stretch of 1 is given to the right column below, so the two share the spare width
    // equally on either side of the separator.
    columns->addLayout(left, 1);
    vline_separator = make<QFrame>(page_run, "vline_separator");
    vline_separator->setFrameShape(QFrame::VLine);
    columns->addWidget(vline_separator);
    auto *right = new QVBoxLayout;
    for (int i = 0; i < 6; ++i) {
        runContainer[i] = make<QWidget>(page_run, kRunNames[i][0]);
        // Rows 0 and 1, vacuum and external output, get at least 16 pixels; the other four get 14.
        runContainer[i]->setMinimumHeight(i < 2 ? 16 : 14);
        auto *row = new QHBoxLayout(runContainer[i]);
        row->setContentsMargins(0, 0, 0, 0);
        runTitle[i] = make<QLabel>(runContainer[i], kRunNames[i][1]);
        runValue[i] = make<QLabel>(runContainer[i], kRunNames[i][2]);
        // The title takes the spare width, which pushes the value to the right edge of the column.
        row->addWidget(runTitle[i], 1);
        row->addWidget(runValue[i]);
        right->addWidget(runContainer[i]);
    }
    right->addStretch();
    columns->addLayout(right, 1);
    runLayout->addLayout(columns);
    lblNote_Run = note(page_run, "lblNote_Run");
    runLayout->addWidget(lblNote_Run);
    runLayout->addStretch();
    stackedWidget->addWidget(page_run);

    // Added to the page's own layout and not to a stacked page, so these buttons stay in view
    // whichever step is shown.
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    btnImgStop = make<QPushButton>(page, "btnImgStop");
    btnImgStop->setMinimumSize(32, 32);
    // Taken from the page's style, so the icon needs no image file and follows the style in use at
    // this moment.
    btnImgStop->setIcon(page->style()->standardIcon(QStyle::SP_MediaStop));
    btnTxt_cancel = button(page, "btnTxt_cancel");
    btnTxt_back = button(page, "btnTxt_back");
    // This button and the next get no text here or in retranslateUi(). They are blank until a text
    // is set from outside, and a language change does not refresh that text.
    btnMain_ConfirmOrExec = button(page, "btnMain_ConfirmOrExec");
    btnMain_nextOrRun = button(page, "btnMain_nextOrRun");
    horizontalLayout->addWidget(btnImgStop);
    horizontalLayout->addStretch();
    horizontalLayout->addWidget(btnTxt_cancel);
    horizontalLayout->addWidget(btnTxt_back);
    horizontalLayout->addWidget(btnMain_ConfirmOrExec);
    horizontalLayout->addWidget(btnMain_nextOrRun);
    verticalLayout->addLayout(horizontalLayout);

    // Has to follow the creation of every widget above, because it uses the member pointers
    // without checking them.
    retranslateUi(page);
    // Counted from 0, so the form opens on Assist Options. The pages must have been added by now,
    // since an index beyond the count is ignored. Done before the connections below, it does not
    // trigger a slot of the page that is connected by name.
    stackedWidget->setCurrentIndex(3);
    // Connects slots of the page named on_<object name>_<signal> to the matching children. It
    // needs the object names set by make(), and it only finds widgets that exist at this point.
    QMetaObject::connectSlotsByName(page);
}

// Safe to repeat after a language change as far as user input goes: it replaces fixed texts and
// leaves switches, selections, offsets and the value labels on the Run page as they are. The
// context string has to stay the same in each call, because translations are looked up by context
// and source text together.
void MachiningTaskForm::retranslateUi(QWidget *page)
{
    page->setWindowTitle(QCoreApplication::translate("MachiningTaskManager", "Form"));
    btnTxt_StepSetStock->setText(QCoreApplication::translate("MachiningTaskManager", "Set Stock"));
    btnTxt_StepSetOrigin->setText(QCoreApplication::translate("MachiningTaskManager", "Set Origin"));
    btnTxt_StepAutoProbe->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Probe"));
    btnTxt_StepAssist->setText(QCoreApplication::translate("MachiningTaskManager", "Assist Options"));
    btnTxt_StepRun->setText(QCoreApplication::translate("MachiningTaskManager", "Run"));
    rbMountAnchor1->setText(QCoreApplication::translate("MachiningTaskManager", "Anchor1"));
    rbMountAnchor2->setText(QCoreApplication::translate("MachiningTaskManager", "Anchor2"));
    rbMountCustom->setText(QCoreApplication::translate("MachiningTaskManager", "Custom"));
    rbJawStandard->setText(QCoreApplication::translate("MachiningTaskManager", "Standard Jaw Setup"));
    rbJawReverse->setText(QCoreApplication::translate("MachiningTaskManager", "Reverse Jaw Setup"));
    label_standard->setText(QCoreApplication::translate("MachiningTaskManager", "Stock Insertion Depth:"));
    lbltitle_setOrigin->setText(QCoreApplication::translate("MachiningTaskManager", "Set Origin"));
    label->setText(QCoreApplication::translate("MachiningTaskManager", "Relative to:"));
    label_OriginOffsetX->setText(QCoreApplication::translate("MachiningTaskManager", "X Offset:"));
    label_OriginOffsetY->setText(QCoreApplication::translate("MachiningTaskManager", "Y Offset:"));
    btnTxt_AutoSetOffset->setText(QCoreApplication::translate("MachiningTaskManager", "Same As CAM"));
    btn3DProbe->setText(QCoreApplication::translate("MachiningTaskManager", "Set Origin with 3D Probe"));
    btnTxt_setOrigin->setText(QCoreApplication::translate("MachiningTaskManager", "Apply Settings"));
    chkSwitch_scanMargin->setText(QCoreApplication::translate("MachiningTaskManager", "Auto-Scan Machining Area (Before Machining)"));
    btnTxt_ScanMargin->setText(QCoreApplication::translate("MachiningTaskManager", "Scan Now"));
    // The compiler joins the adjacent literals into one source text. That joined text is the
    // lookup key, so a changed word or a lost space at a seam makes the translation fall back to
    // English.
    lblNote_setOriginInfo->setText(QCoreApplication::translate("MachiningTaskManager", "Set the work origin when starting a new job, changing the workpiece, or "
                                      "re-fixturing to align the toolpath correctly."));
    lblWarn_Origin->setText(QCoreApplication::translate("MachiningTaskManager", "Confirming will immediately overwrite the current work origin. In 4-axis mode, the "
                               "Y-axis offset will automatically reset to 0. Before continuing, ensure sufficient "
                               "clearance between the tool, stock, and chuck jaws throughout all movement and "
                               "rotation to prevent collisions."));
    lbltitle_probe->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Probe"));
    chkSwitch_autoLevel->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Workpiece Leveling (Before Machining)"));
    btnTxt_AutoLevel->setText(QCoreApplication::translate("MachiningTaskManager", "Level Now"));
    label_ClearanceHeight->setText(QCoreApplication::translate("MachiningTaskManager", "Clearance Height:"));
    label_levelx->setText(QCoreApplication::translate("MachiningTaskManager", "X Points:"));
    label_levely->setText(QCoreApplication::translate("MachiningTaskManager", "Y Points:"));
    btnTxt_recSetLevel->setText(QCoreApplication::translate("MachiningTaskManager", "Recommended"));
    lblNote_Level->setText(QCoreApplication::translate("MachiningTaskManager", "Enable Auto Leveling for uneven surfaces or shallow cuts (<0.5 mm), especially for "
                              "fine machining such as PCB and engraving bi-color sheet."));
    chkSwitch_autoZProbe->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Z-Height Probing (Before Machining)"));
    btnTxt_ZProbe->setText(QCoreApplication::translate("MachiningTaskManager", "Probe Now"));
    label_2->setText(QCoreApplication::translate("MachiningTaskManager", "Relative to:"));
    // Replacing the text in place keeps the user's selection, which clearing and refilling the box
    // would lose.
    comboBox_probe->setItemText(0, QCoreApplication::translate("MachiningTaskManager", "Path Origin"));
    comboBox_probe->setItemText(1, QCoreApplication::translate("MachiningTaskManager", "Work Origin"));
    label_zProbeX1_2->setText(QCoreApplication::translate("MachiningTaskManager", "X Offset:"));
    label_zProbeY1_2->setText(QCoreApplication::translate("MachiningTaskManager", "Y Offset:"));
    btnTxt_recSetZProbe->setText(QCoreApplication::translate("MachiningTaskManager", "Recommended"));
    lblNote_Probe->setText(QCoreApplication::translate("MachiningTaskManager", "Run Z Height Probe when starting a new job or re-fixturing a workpiece to ensure "
                              "accurate Z zero setting."));
    // QT_TRANSLATE_NOOP only marks the literals for the translation tools and returns them
    // unchanged. The lookup happens in the loop below, where the tools would see just a variable
    // and could not extract the text.
    const char *assistTitles[kAssistRows] = {
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Vacuum"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto ExtOut"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Blow"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Bed Clean"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Anti-Static "),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Time-Lapse"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto MQL"),
    };
    // Same row order as assistTitles and kAssistNames.
    const char *assistNotes[kAssistRows] = {
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Automatically removes dust during machining."),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Automatically enable external devices."),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Clears chips from the cutting area."),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Cleans the work bed after machining."),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Reduces static dust buildup on non-metal materials."),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Automatically records the machining process."),
        QT_TRANSLATE_NOOP("MachiningTaskManager",
                          "Automatically supplies Minimum Quantity Lubrication oil mist during machining."),
    };
    for (int i = 0; i < kAssistRows; ++i) {
        assistTitle[i]->setText(QCoreApplication::translate("MachiningTaskManager", assistTitles[i]));
        assistNote[i]->setText(QCoreApplication::translate("MachiningTaskManager", assistNotes[i]));
    }
    // The indexes follow the rows of kSummaryNames. These titles name the settings; the labels
    // beside them hold the values and are not touched here.
    summaryTitle[0]->setText(QCoreApplication::translate("MachiningTaskManager", "Work Origin"));
    summaryTitle[1]->setText(QCoreApplication::translate("MachiningTaskManager", "Scan Margin"));
    summaryTitle[2]->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Leveling"));
    summaryTitle[3]->setText(QCoreApplication::translate("MachiningTaskManager", "Auto Z Probe"));
    // Six titles in the order of kRunNames. They repeat the assist titles but need their own
    // array, as one text differs and MQL is absent.
    const char *runTitles[6] = {
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Vacuum"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto ExtOut"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Blow"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Bed Clean"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Anti-Static"),
        QT_TRANSLATE_NOOP("MachiningTaskManager", "Auto Time-Lapse"),
    };
    for (int i = 0; i < 6; ++i)
        runTitle[i]->setText(QCoreApplication::translate("MachiningTaskManager", runTitles[i]));
    lblNote_Run->setText(QCoreApplication::translate("MachiningTaskManager", "Confirm all settings before starting machining. You can stop the job at any time, "
                            "adjust parameters, and restart if needed."));
    btnTxt_cancel->setText(QCoreApplication::translate("MachiningTaskManager", "Cancel"));
    btnTxt_back->setText(QCoreApplication::translate("MachiningTaskManager", "< Back"));
}

} // namespace jobui

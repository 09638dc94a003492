/*
 * Gathers the controls of a five-step job page as bare pointers, so that the page's code can reach
 * any of them without searching the widget tree. One call fills the form and a second one sets its
 * texts; between steps the stacked widget changes what is shown. Repeated rows are kept as
 * parallel arrays in which one index addresses the container, title and value or switch of the
 * same row. That index is shared with the command table in the task helpers, so the order of the
 * rows is part of the contract.
 */
#pragma once

#include <QWidget>

// Forward declarations are enough for pointer members; code that calls into a control has to
// include its class header itself.
class CusComboBox;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;
class UnitDoubleSpinBox;

namespace jobui {

// The controls of the job page by their object names; built into the page, owned by it
// through the widget tree. Texts in the context "MachiningTaskManager".
struct MachiningTaskForm
{
    // Also sizes task::kAssistCommands. Raising it without adding an entry there still compiles
    // and leaves the new row with null commands.
    static constexpr int kAssistRows = 7;

    // Has to run before any member is used, since they all start out null. The form has no
    // destructor and deletes nothing, so its pointers dangle once the page is destroyed.
    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);

    QWidget *widget_MachineStep = nullptr;
    QPushButton *btnTxt_StepSetStock = nullptr;
    QPushButton *btnTxt_StepSetOrigin = nullptr;
    QPushButton *btnTxt_StepAutoProbe = nullptr;
    QPushButton *btnTxt_StepAssist = nullptr;
    QPushButton *btnTxt_StepRun = nullptr;
    // Five step buttons leave four gaps, hence one arrow fewer than buttons.
    QLabel *lblStepArrow[4] = {};
    QStackedWidget *stackedWidget = nullptr;

    // Set Stock.
    QWidget *page_mountPos = nullptr;
    QWidget *widget_3axis = nullptr;
    QRadioButton *rbMountAnchor1 = nullptr;
    QRadioButton *rbMountAnchor2 = nullptr;
    QRadioButton *rbMountCustom = nullptr;
    QWidget *widget_4axis = nullptr;
    QRadioButton *rbJawStandard = nullptr;
    QRadioButton *rbJawReverse = nullptr;
    QWidget *wgtChild_4axisSetup = nullptr;
    QVBoxLayout *setupLayout = nullptr;
    QLabel *label_standard = nullptr;
    UnitDoubleSpinBox *dStockDepth = nullptr;
    QLabel *lblNote_mountInfo = nullptr;

    // Set Origin.
    QWidget *page_setWorkOrigin = nullptr;
    QLabel *lbltitle_setOrigin = nullptr;
    QWidget *wgtChild_origin = nullptr;
    QLabel *label = nullptr;
    CusComboBox *comboBox_origin = nullptr;
    QLabel *label_OriginOffsetX = nullptr;
    UnitDoubleSpinBox *dWorkOriginXOffset = nullptr;
    QLabel *label_OriginOffsetY = nullptr;
    UnitDoubleSpinBox *dWorkOriginYOffset = nullptr;
    QPushButton *btnTxt_AutoSetOffset = nullptr;
    QFrame *hline_separator = nullptr;
    QPushButton *btn3DProbe = nullptr;
    QPushButton *btnTxt_setOrigin = nullptr;
    QWidget *wgtChild_margin = nullptr;
    QCheckBox *chkSwitch_scanMargin = nullptr;
    QPushButton *btnTxt_ScanMargin = nullptr;
    QLabel *lblNote_setOriginInfo = nullptr;
    QLabel *lblWarn_Origin = nullptr;

    // Auto Probe.
    QWidget *page_autoLevel = nullptr;
    QLabel *lbltitle_probe = nullptr;
    QWidget *widget_autoLevelConfig = nullptr;
    QCheckBox *chkSwitch_autoLevel = nullptr;
    QPushButton *btnTxt_AutoLevel = nullptr;
    QLabel *label_ClearanceHeight = nullptr;
    CusComboBox *comboBox_ClearanceHeight = nullptr;
    QLabel *label_levelx = nullptr;
    CusComboBox *comboBox_Ponints_X = nullptr;
    QLabel *label_levely = nullptr;
    CusComboBox *comboBox_Ponints_Y = nullptr;
    QPushButton *btnTxt_recSetLevel = nullptr;
    QLabel *lblNote_Level = nullptr;
    QWidget *wgtChild_ZProbe = nullptr;
    QCheckBox *chkSwitch_autoZProbe = nullptr;
    QPushButton *btnTxt_ZProbe = nullptr;
    QWidget *widget_ZProbe = nullptr;
    QLabel *label_2 = nullptr;
    CusComboBox *comboBox_probe = nullptr;
    QLabel *label_zProbeX1_2 = nullptr;
    UnitDoubleSpinBox *dZProbeXOffset = nullptr;
    QLabel *label_zProbeY1_2 = nullptr;
    UnitDoubleSpinBox *dZProbeYOffset = nullptr;
    QPushButton *btnTxt_recSetZProbe = nullptr;
    QLabel *lblNote_Probe = nullptr;

    // Assist Options, in the order vacuum, extout, blow, bedclean, anti-static, time-lapse, MQL.
    QWidget *page_onOffCofig = nullptr;
    // Row i of these four arrays belongs to kAssistCommands[i]. The command suffixes do not follow
    // the row number: row 1 (ExtOut) sends M331.3 and row 3 (BedClean) M331.2.
    QWidget *assistContainer[kAssistRows] = {};
    QLabel *assistTitle[kAssistRows] = {};
    QLabel *assistNote[kAssistRows] = {};
    // The switch at index 6 (Mql) has null on and off strings in the table, so look-ups by row
    // must test for null.
    QCheckBox *assistSwitch[kAssistRows] = {};

    // Run.
    QWidget *page_run = nullptr;
    QLabel *summaryIcon[4] = {};
    QLabel *summaryTitle[4] = {};
    QLabel *lblOriginInfo = nullptr;
    QLabel *lblScanMarginInfo = nullptr;
    QLabel *lblLevelingInfo = nullptr;
    QLabel *lblZProbeInfo = nullptr;
    QFrame *vline_separator = nullptr;
    // In the order vacuum, extout, blow, bedclean, anti-static, time-lapse.
    QWidget *runContainer[6] = {};
    // Indices 0 to 5 match Vacuum to TimeLapse in AssistIndex. There is no MQL row here, so a loop
    // bounded by kAssistRows would run past the end.
    QLabel *runTitle[6] = {};
    QLabel *runValue[6] = {};
    QLabel *lblNote_Run = nullptr;

    QPushButton *btnImgStop = nullptr;
    QPushButton *btnTxt_cancel = nullptr;
    QPushButton *btnTxt_back = nullptr;
    QPushButton *btnMain_ConfirmOrExec = nullptr;
    QPushButton *btnMain_nextOrRun = nullptr;
};

} // namespace jobui

/*
 * Builds the machine control page and ties it to the machine session: a column with the device
 * card and one row per page on the left, a stack of pages on the right. buildForm makes the
 * widgets, then the constructor creates the MachineController and connects its signals, which
 * drive the page and its progress dialogs. Clicks on the rows come in through eventFilter, since
 * the rows are plain widgets. The notice and the load status are kept as keys and values and put
 * into words by retranslate, so a language change can redo them. The destructor cuts the signals
 * before it closes the session.
 */
#include "ControlWidget.h"

#include "internal/MachinePictures.h"

#include "internal/ControlPanelPreview.h"

#include "GCodeGLWidget.h"
#include "internal/ControlTexts.h"
#include "devices/DevicesConnectDlg.h"
#include "devices/internal/DeviceResources.h"

#include <gcode/reader/GcodeViewer.h>
#include <machine/CNCStatus.h>
#include <machine/ConnectionManager.h>
#include <machine/LinkClock.h>
#include <machine/TransState.h>
#include <machine/session/MachineController.h>
#include <platform/Job.h>
#include <widgets/MyMessageBox.h>
#include <widgets/TooltipLabel.h>
#include <widgets/WidgetResources.h>

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace ControlTexts;

namespace {

// This array and the three below are read with the page number as index in buildForm and
// retranslate, so entry i of each must belong to the same page and they must be reordered
// together.
const char *const kRowNames[ControlWidget::kPageCount] = {
    "widget_DeviceControl", "widget_FileStorage", "widget_EquipmentDiagonsis",
    "widget_FirmwareUpdate", "widget_ParameterSettings"};
const char *const kRowLabelNames[ControlWidget::kPageCount] = {"label_5", "label_7", "label_9",
                                                               "label_11", "label_13"};
const char *const kPageNames[ControlWidget::kPageCount] = {
    "wgtControlPanel", "wgtFileStorage", "page_3", "wgtFirmwareUpdate", "page_5"};
const char *const kRowTexts[ControlWidget::kPageCount] = {kDeviceControl, kFileStorage,
                                                          kEquipmentDiagnosis, kFirmwareUpdate,
                                                          kParameterSettings};

// The header's two buttons are their pictures alone.
const char kRenameLook[] = "QPushButton { border: none; background: transparent; "
                           "image: url(:/images/ControlImage/Control_DevRename.svg); }"
                           "QPushButton:hover { background: #E3EFFF; border-radius: 4px; }";
const char kDisconnectLook[] = "QPushButton { border: none; background: transparent; "
                               "image: url(:/images/ControlImage/Control_DisconnectDev.svg); }"
                               "QPushButton:hover { background: #FFF0F2; border-radius: 4px; }";

struct StateStyle
{
    const char *state;
    const char *style;
};
// Compared letter for letter, case included, with the reported state. States in a pair such as Run
// and Hold share a look.
const StateStyle kStateStyles[] = {
    {"Idle", "background:#E3EFFF; color: #1777FC;"}, {"Pause", "background:#E3EFFF; color: #1777FC;"},
    {"Run", "background:#E3F9EB; color: #18CB59;"},  {"Hold", "background:#E3F9EB; color: #18CB59;"},
    {"Home", "background:#FFF2E4; color: #FF9122;"}, {"Wait", "background:#FFF2E4; color: #FF9122;"},
    {"Alarm", "background:#FFF0F2; color: #FF4759;"}, {"Tool", "background:#E3F8F6; color: #12C3B4;"},
    {"Sleep", "background:#EAEBEE; color: #A4A7AB;"},
};

using MachinePictures::kNoDevicePicture;

} // namespace

ControlWidget::ControlWidget(QWidget *parent) : QWidget(parent)
{
    // Signals that carry these types across threads are queued, and Qt can queue an argument only
    // when its type is registered.
    qRegisterMetaType<CNCStatus>("CNCStatus");
    qRegisterMetaType<CNCState>("CNCState");
    qRegisterMetaType<TransState>("TransState");
    qRegisterMetaType<ConnectionState>("ConnectionState");
    registerWidgetResources();
    registerDeviceResources();
    buildForm();
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // gives it.
    setAttribute(Qt::WA_StyledBackground);
    for (QWidget *row : m_pNavRows) {
        // Makes Qt repaint the row when the mouse enters or leaves, which a hover style on a plain
        // widget needs.
        row->setAttribute(Qt::WA_Hover);
        row->installEventFilter(this);
    }
    m_pInfoCard->installEventFilter(this);
    // Marks the row of the page that buildForm has put in front. selectNavRow does not need the
    // controller, which is made next.
    selectNavRow(m_pNavRows[PageDeviceControl]);

    m_pMachineControl = new MachineController(this);
    connectController();
    connectMonitorPanel();
    createDevConnectDlg();
    createFileStoragePage();
    createParameterPage();
    createDiagnosisPage();
    createFirmwarePage();

    m_pProgressDialog = new QProgressDialog(this);
    m_pProgressDialog->setObjectName(QStringLiteral("transferProgress"));
    m_pProgressDialog->setWindowModality(Qt::WindowModal);
    m_pProgressDialog->setMinimumDuration(0);
    // One dialog serves checking, compressing and uploading, so reaching 100 at the end of one
    // step must not close or reset it.
    m_pProgressDialog->setAutoClose(false);
    m_pProgressDialog->setAutoReset(false);
    m_pProgressDialog->setRange(0, 100);
    // A new QProgressDialog starts a timer that would show it by itself; reset stops that timer.
    m_pProgressDialog->reset();
    m_pProgressDialog->hide();
    connect(m_pProgressDialog, &QProgressDialog::canceled, this,
            &ControlWidget::onProgressDialogCanceled);

    m_pDecompressDialog = new QProgressDialog(this);
    m_pDecompressDialog->setObjectName(QStringLiteral("decompressProgress"));
    // Removes the cancel button, so the user cannot stop this step from the dialog.
    m_pDecompressDialog->setCancelButton(nullptr);
    m_pDecompressDialog->setMinimumDuration(0);
    m_pDecompressDialog->setAutoClose(false);
    m_pDecompressDialog->setAutoReset(false);
    m_pDecompressDialog->setRange(0, 100);
    m_pDecompressDialog->reset();
    m_pDecompressDialog->hide();

    retranslate();
    // Any text other than Idle makes idle false, so the file storage page starts disabled.
    updateStateDependentControls(QStringLiteral("N/A"));
    sweepLeftoverCopies();
}

ControlWidget::~ControlWidget()
{
    // The popup shares the session's discovery service: it goes first.
    delete m_pDevConnectDlg;
    m_pDevConnectDlg = nullptr;
    if (m_pMachineControl) {
        // Nothing queued by the session may reach a page being destroyed.
        disconnect(m_pMachineControl, nullptr, this, nullptr);
        // The link is a sender of its own, so its connections to this page must be cut separately.
        if (ConnectionManager *link = m_pMachineControl->connectionManager())
            disconnect(link, nullptr, this, nullptr);
        // By now the signals are cut, so whatever close emits does not reach this page.
        m_pMachineControl->close(true);
        delete m_pMachineControl;
        m_pMachineControl = nullptr;
    }
    // The base class deletes the child widgets after this body has run, so they still exist here.
    releaseMonitorPanel();
}

// Builds the card, the rows with their pages, and then the device control page. Most texts are
// left blank for retranslate, which the constructor calls near its end.
void ControlWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ControlWidget"));
    resize(1322, 630);
    auto *root = new QHBoxLayout(this);
    root->setSpacing(12);
    root->setContentsMargins(12, 12, 12, 12);

    m_pNavigation = new QWidget(this);
    m_pNavigation->setObjectName(QStringLiteral("widget_Containers_Navigation"));
    m_pNavigation->setMinimumWidth(220);
    // A starting limit; retranslate raises it when a row's text needs more room.
    m_pNavigation->setMaximumWidth(320);
    auto *nav = new QVBoxLayout(m_pNavigation);
    nav->setSpacing(12);
    nav->setContentsMargins(16, 16, 16, 16);

    m_pInfoCard = new QWidget(m_pNavigation);
    m_pInfoCard->setObjectName(QStringLiteral("widget_Containers_Info"));
    m_pInfoCard->setAttribute(Qt::WA_StyledBackground);
    auto *card = new QGridLayout(m_pInfoCard);
    m_pDevicePic = new QLabel(m_pInfoCard);
    m_pDevicePic->setObjectName(QStringLiteral("lblDevicePic"));
    m_pDevicePic->setFixedSize(54, 54);
    m_pDevicePic->setStyleSheet(QString::fromLatin1(kNoDevicePicture));
    m_pConnTypeIcon = new QLabel(m_pInfoCard);
    m_pConnTypeIcon->setObjectName(QStringLiteral("lblDevConnTypeIcon"));
    m_pConnTypeIcon->setFixedSize(20, 20);
    m_pDeviceName = new TooltipLabel(m_pInfoCard);
    m_pDeviceName->setObjectName(QStringLiteral("lblDeviceName"));
    // Room for a short name beside the buttons; longer ones elide with a tooltip.
    m_pDeviceName->setMinimumWidth(110);
    m_pRename = new QPushButton(m_pInfoCard);
    m_pRename->setObjectName(QStringLiteral("btnImgDevRename"));
    m_pRename->setFixedSize(25, 25);
    m_pRename->setStyleSheet(QLatin1String(kRenameLook));
    m_pDeviceState = new QLabel(m_pInfoCard);
    m_pDeviceState->setObjectName(QStringLiteral("lblDeviceState"));
    m_pDeviceState->setFixedSize(60, 20);
    m_pDeviceState->setAlignment(Qt::AlignCenter);
    m_pDeviceState->setWordWrap(true);
    m_pConnectState = new QLabel(m_pInfoCard);
    m_pConnectState->setObjectName(QStringLiteral("lblConnectState"));
    m_pConnectState->setFixedWidth(100);
    m_pDisconnect = new QPushButton(m_pInfoCard);
    m_pDisconnect->setObjectName(QStringLiteral("btnImgDisconnectDev"));
    m_pDisconnect->setFixedSize(24, 24);
    m_pDisconnect->setStyleSheet(QLatin1String(kDisconnectLook));
    auto *tip = new QLabel(m_pInfoCard);
    tip->setObjectName(QStringLiteral("lblConnTipIcon"));
    tip->setFixedSize(10, 10);
    card->addWidget(m_pDevicePic, 0, 0, 2, 1);
    card->addWidget(m_pConnTypeIcon, 0, 1);
    card->addWidget(m_pDeviceName, 0, 2);
    card->addWidget(m_pRename, 0, 3);
    card->addWidget(m_pDeviceState, 1, 1, 1, 2);
    card->addWidget(m_pConnectState, 1, 2);
    card->addWidget(m_pDisconnect, 0, 4);
    card->addWidget(tip, 1, 4);
    // Column 2 holds the device name, so it takes the spare width and the buttons keep their size.
    card->setColumnStretch(2, 1);
    nav->addWidget(m_pInfoCard);

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    for (int i = 0; i < kPageCount; ++i) {
        auto *row = new QWidget(m_pNavigation);
        row->setObjectName(QString::fromLatin1(kRowNames[i]));
        row->setMinimumHeight(40);
        row->setAttribute(Qt::WA_StyledBackground);
        auto *rowLayout = new QHBoxLayout(row);
        m_pNavLabels[i] = new QLabel(row);
        m_pNavLabels[i]->setObjectName(QString::fromLatin1(kRowLabelNames[i]));
        rowLayout->addWidget(m_pNavLabels[i], 1);
        if (i == PageFirmwareUpdate) {
            m_pUpdateIcon = new QLabel(row);
            m_pUpdateIcon->setObjectName(QStringLiteral("label_Update_Icon"));
            m_pUpdateIcon->setFixedSize(6, 6);
            rowLayout->addWidget(m_pUpdateIcon);
        }
        auto *arrow = new QLabel(row);
        // The first arrow has no number and the others count from 2, so i = 1 gives
        // label_dropRight_2.
        arrow->setObjectName(i == 0 ? QStringLiteral("label_dropRight")
                                    : QStringLiteral("label_dropRight_%1").arg(i + 1));
        arrow->setFixedSize(12, 12);
        rowLayout->addWidget(arrow);
        nav->addWidget(row);
        m_pNavRows[i] = row;

        // The sub-pages other than the device control page come with their own pages; until
        // then each is an empty page of its name.
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(kPageNames[i]));
        m_pStack->addWidget(page);
        m_pPages[i] = page;
    }
    nav->addStretch(1);
    root->addWidget(m_pNavigation);
    root->addWidget(m_pStack, 1);

    // Device control: the program preview with its load progress and the page's notices.
    auto *layout = new QVBoxLayout(m_pPages[PageDeviceControl]);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMonitorPanel(layout);
    m_pNotice = new QLabel(m_pPages[PageDeviceControl]);
    m_pNotice->setObjectName(QStringLiteral("controlNotice"));
    m_pNotice->setWordWrap(true);
    layout->addWidget(m_pNotice);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    m_pStatus = new QLabel(m_pPages[PageDeviceControl]);
    m_pStatus->setObjectName(QStringLiteral("gcodeStatus"));
    m_pProgress = new QProgressBar(m_pPages[PageDeviceControl]);
    m_pProgress->setObjectName(QStringLiteral("gcodeProgress"));
    m_pProgress->setRange(0, 1000);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumWidth(240);
    m_pProgress->hide();
    m_pCancel = new QPushButton(m_pPages[PageDeviceControl]);
    m_pCancel->setObjectName(QStringLiteral("gcodeCancel"));
    m_pCancel->hide();
    m_pShowRapid = new QCheckBox(m_pPages[PageDeviceControl]);
    m_pShowRapid->setObjectName(QStringLiteral("gcodeShowRapid"));
    m_pShowRapid->setChecked(true);
    // The status wraps and the rapid-move switch has a row of its own, so the page stays
    // narrow enough beside the navigation column at large scales.
    m_pStatus->setWordWrap(true);
    bar->addWidget(m_pStatus, 1);
    bar->addWidget(m_pProgress);
    bar->addWidget(m_pCancel);
    auto *options = new QHBoxLayout;
    options->setContentsMargins(8, 0, 8, 4);
    options->addStretch(1);
    options->addWidget(m_pShowRapid);
    layout->addLayout(bar);
    layout->addLayout(options);
    m_pStack->setCurrentIndex(PageDeviceControl);

    // The card starts without a device, so what belongs to a connected one is hidden. retranslate
    // goes by the visibility of m_pDisconnect.
    m_pRename->hide();
    m_pDisconnect->hide();
    m_pDeviceState->hide();

    connect(m_pDisconnect, &QPushButton::clicked, this,
            &ControlWidget::on_btnImgDisconnectDev_clicked);
    connect(m_pRename, &QPushButton::clicked, this, &ControlWidget::on_btnImgDevRename_clicked);
    connect(m_pCancel, &QPushButton::clicked, m_pGcodeView, &GCodeGLWidget::cancelLoad);
    connect(m_pShowRapid, &QCheckBox::toggled, m_pGcodeView, &GCodeGLWidget::setShowRapidMoves);
    connect(m_pGcodeView, &GCodeGLWidget::loadProgress, this, [this](double fraction) {
        // The view reports a fraction and the bar runs to 1000, so 0.256 becomes 256. lround keeps
        // a product such as 255.99 from being cut down to 255.
        m_pProgress->setValue(int(std::lround(fraction * 1000.0)));
    });
    connect(m_pGcodeView, &GCodeGLWidget::loadFinished, this, &ControlWidget::onLoadFinished);
}

// Each connection names this page as receiver or context, lambdas included, so one disconnect call
// in the destructor cuts them all.
void ControlWidget::connectController()
{
    MachineController *control = m_pMachineControl;
    connect(control, &MachineController::sigConnectionState, this,
            &ControlWidget::sltConnectionState);
    connect(control, &MachineController::connected, this, &ControlWidget::sltConnectMachine);
    connect(control, &MachineController::initSequenceProgress, this,
            &ControlWidget::onInitProgress);
    connect(control, &MachineController::initSequenceFinished, this,
            &ControlWidget::onInitFinished);
    connect(control, &MachineController::sigStatusDataReceived, this,
            [this](const CNCStatus &status) { onStatusUpdated(status); });
    connect(control, &MachineController::sigAlarmInfo, this, &ControlWidget::sltAlarmInfoReceived);
    connect(control, &MachineController::sigModelInfo, this, &ControlWidget::sltModelInfo);
    connect(control, &MachineController::sigTransferFinished, this,
            &ControlWidget::sltTransferFinished);
    connect(control, &MachineController::sigTransferProgress, this,
            &ControlWidget::onTransferProgress);
    connect(control, &MachineController::sigUploadChecksumStarting, this, [this] {
        // A signal that arrives after the user cancelled would open the dialog again. The next two
        // handlers make the same check.
        if (m_bTransferCanceled)
            return;
        m_pProgressDialog->setLabelText(tr(kCheckingFile));
        // A range of 0 to 0 shows a busy bar, as no percentage is passed for this step.
        m_pProgressDialog->setRange(0, 0);
        m_pProgressDialog->show();
    });
    connect(control, &MachineController::sigUploadCompressionProgress, this, [this](int percent) {
        if (m_bTransferCanceled)
            return;
        m_pProgressDialog->setLabelText(tr(kCompressingFile));
        m_pProgressDialog->setRange(0, 100);
        m_pProgressDialog->setValue(percent);
        m_pProgressDialog->show();
    });
    connect(control, &MachineController::sigUploadTransferStarting, this, [this] {
        if (m_bTransferCanceled)
            return;
        m_pProgressDialog->setLabelText(tr(kUploadingFile));
        m_pProgressDialog->setRange(0, 100);
        m_pProgressDialog->setValue(0);
        m_pProgressDialog->show();
    });
    connect(control, &MachineController::sigCompressFileFinished, this,
            &ControlWidget::sltHandleCompressFinished);
    connect(control, &MachineController::sigResponseGCodesUpLoadFileInfo, this,
            &ControlWidget::sltHandleUpLoadFileInfo);
    connect(control, &MachineController::sigQueryInfo, this, &ControlWidget::sltQueryInfoReceived);
}

// Moves the mark to one row and remembers it. With a null row no row stays marked and
// m_pCurNavWidget keeps its former value.
void ControlWidget::selectNavRow(QWidget *row)
{
    for (QWidget *each : m_pNavRows) {
        each->setProperty("selected", false);
        // Qt does not look at property selectors again when a property changes, so the style must
        // be taken off and put on to show the new state.
        each->style()->unpolish(each);
        each->style()->polish(each);
    }
    if (!row)
        return;
    row->setProperty("selected", true);
    row->style()->unpolish(row);
    row->style()->polish(row);
    m_pCurNavWidget = row;
}

// Marks the row, then finds its page by position, since row i belongs to page i.
void ControlWidget::onNavigationClicked(QWidget *row)
{
    selectNavRow(row);
    for (int i = 0; i < kPageCount; ++i) {
        if (m_pNavRows[i] == row)
            m_pStack->setCurrentIndex(i);
    }
    // Sent on each row click, so a click that leaves the diagnosis page switches the mode off
    // again.
    if (m_pMachineControl)
        m_pMachineControl->setDiagnoseMode(m_pStack->currentIndex() == PageEquipmentDiagnosis);
}

void ControlWidget::setCurrentPage(int index)
{
    // An index out of range is ignored and the current page stays.
    if (index < 0 || index >= kPageCount)
        return;
    m_pStack->setCurrentIndex(index);
    selectNavRow(m_pNavRows[index]);
}

int ControlWidget::currentPage() const
{
    return m_pStack->currentIndex();
}

// The device popup gets the first look at an event. After that a left press on a row is taken
// here, unless a modal window is open, and the rest goes on to QWidget.
bool ControlWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (handleDevicePopupPress(watched, event))
        return true;
    if (event->type() == QEvent::MouseButtonPress) {
        QWidget *modal = QApplication::activeModalWidget();
        auto *press = static_cast<QMouseEvent *>(event);
        if (!modal && press->button() == Qt::LeftButton) {
            for (QWidget *row : m_pNavRows) {
                if (watched == row) {
                    onNavigationClicked(row);
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Shows the state on the card and styles it from kStateStyles: "Run" gets the text colour #18CB59.
// A state missing from the table shows its text in the style of the last one found.
void ControlWidget::applyStateStyle(const QString &state)
{
    m_pDeviceState->setText(state);
    if (state.isEmpty())
        return;
    for (const StateStyle &style : kStateStyles) {
        if (state == QLatin1String(style.state)) {
            m_pDeviceState->setStyleSheet(QString::fromLatin1(style.style));
            return;
        }
    }
}

// File storage and Wi-Fi set-up need both a connection and an idle machine: a connected machine in
// "Run" disables them, and so does "Idle" without a connection.
void ControlWidget::updateStateDependentControls(const QString &state)
{
    const bool connected = m_pMachineControl && m_pMachineControl->isConnected();
    const bool idle = state == QLatin1String("Idle");
    m_pPages[PageFileStorage]->setEnabled(connected && idle);
    if (m_pDevConnectDlg)
        m_pDevConnectDlg->setWifiConfigEnabled(connected && idle);
    applyFirmwarePageState(connected, idle);
    if (!connected)
        return;
    // This method shows the label but does not hide it, so it stays up when the state goes from
    // Idle to Run.
    if (idle)
        m_pDeviceState->show();
}

// Keeps the key and its argument instead of the finished text, so retranslate can show the notice
// in a new language. A null key clears the label and sends no signal.
void ControlWidget::notice(const char *key, const QString &arg, const char *argKey)
{
    m_pNoticeKey = key;
    m_strNoticeArg = arg;
    m_pNoticeArgKey = argKey;
    showNotice();
    if (key)
        emit sigTransferNotice(m_pNotice->text());
}

void ControlWidget::showNotice()
{
    if (!m_pNoticeKey) {
        m_pNotice->clear();
        return;
    }
    QString text = tr(m_pNoticeKey);
    // An argument key wins and is translated itself; otherwise the plain text is used as it is. An
    // empty string still fills the placeholder, while a null one leaves the text alone.
    if (m_pNoticeArgKey)
        text = text.arg(tr(m_pNoticeArgKey));
    else if (!m_strNoticeArg.isNull())
        text = text.arg(m_strNoticeArg);
    m_pNotice->setText(text);
}

void ControlWidget::showWarning(const char *title, const char *text)
{
    MyMessageBox::warning(this, tr(title), tr(text), QMessageBox::Ok);
}

void ControlWidget::changeEvent(QEvent *event)
{
    // A font change matters too, because retranslate measures the row labels to set the column
    // width.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ControlWidget::retranslate()
{
    // A change event can come in while the form is still being built, before the widgets used here
    // exist.
    if (!m_pCancel)
        return;
    setWindowTitle(tr(kFormTitle));
    int widest = 0;
    for (int i = 0; i < kPageCount; ++i) {
        m_pNavLabels[i]->setText(tr(kRowTexts[i]));
        widest = qMax(widest, m_pNavLabels[i]->sizeHint().width());
    }
    // The column widens for long translations and large scales rather than cut a row's text.
    const QMargins margins = m_pNavigation->layout()->contentsMargins();
    // The 12 and the 6 are the arrow and icon widths set in buildForm. With row margins of 9 and a
    // spacing of 6 this is 18 + 12 + 18 + 6 = 54. A widest text of 260 then gives 260 + 54 + 32 =
    // 346 as the new limit, while 200 gives 286 and the limit stays at 320.
    const int rowChrome = 2 * m_pNavRows[0]->layout()->contentsMargins().left() + 12
                          + 3 * m_pNavRows[0]->layout()->spacing() + 6;
    m_pNavigation->setMaximumWidth(
        qMax(320, widest + rowChrome + margins.left() + margins.right()));
    // With a device the label holds its name, which a change of language must not replace.
    if (m_strDeviceName.isEmpty() && !m_pDisconnect->isVisible())
        m_pDeviceName->setTooltipText(tr(kNoDevice));
    m_pRename->setToolTip(tr(kRenameDevice));
    m_pDisconnect->setToolTip(tr(kDisconnectDevice));
    showNotice();
    m_pCancel->setText(tr(kCancel));
    m_pShowRapid->setText(tr(kShowRapid));
    // The dialogs are made after the form, so an early change event can find them null.
    if (m_pProgressDialog)
        m_pProgressDialog->setWindowTitle(tr(kProgressing));
    if (m_pDecompressDialog) {
        m_pDecompressDialog->setWindowTitle(tr(kRemoteDecompressing));
        m_pDecompressDialog->setLabelText(tr(kDecompressingOnDevice));
    }
    // The line is rebuilt from the stored status, file name and error, so it can appear in the new
    // language without loading the program again.
    switch (m_emStatus) {
    case Status::Empty:
        m_pStatus->setText(tr(kNoFile));
        break;
    case Status::Loading:
        m_pStatus->setText(tr(kLoading).arg(m_strStatusFile));
        break;
    case Status::Loaded: {
        const GcodeViewer *viewer = m_pGcodeView->viewer();
        // Without a viewer both numbers fall back to 0. Seconds become minutes with one decimal,
        // so 90 seconds show as 1.5, or as 1,5 where the locale writes a comma.
        const int lines = viewer ? viewer->totalLines() : 0;
        const double minutes = viewer ? viewer->estimatedSeconds / 60.0 : 0.0;
        QString text = tr(kLoaded)
                           .arg(m_strStatusFile)
                           .arg(QLocale().toString(lines))
                           .arg(QLocale().toString(minutes, 'f', 1));
        // A program drawn as nothing, or otherwise than it runs, says so under its name.
        if (viewer)
            for (const std::string &notice : viewer->notices())
                text += QLatin1Char('\n') + QString::fromStdString(notice);
        m_pStatus->setText(text);
        break;
    }
    case Status::Cancelled:
        m_pStatus->setText(tr(kCancelled).arg(m_strStatusFile));
        break;
    case Status::Failed:
        m_pStatus->setText(tr(kFailed).arg(m_strStatusFile, m_strStatusError));
        break;
    }
}

void ControlWidget::setSoftwareVersion(const QString &version)
{
    strSoftwareVersion = version;
}

void ControlWidget::setViewPaused(bool paused)
{
    Q_UNUSED(paused)
}

/*
 * Walks the user through a five-page probing setup and ends by emitting the chosen values as
 * signals. Card clicks store the setup tool and probe type, then load a probe case whose texts,
 * animations and caption times feed the last two pages. A tool confirmation stands between the
 * position and the preparation page, and a start confirmation before the run. Page changes go
 * mainly through showStep, which also resizes the pictures and updates the recognition button. The
 * manual flow, read from the stored setup tool, skips the probe type page and changes titles,
 * pictures, checks and the final signal.
 */
#include "Probe3DTaskManager.h"

#include "ConfirmWidget.h"
#include "internal/Probe3DCases.h"
#include "internal/ProbeResources.h"
#include "internal/Probe3DWizardForm.h"

#include <machine/CNCStateManager.h>
#include <widgets/CustomClickedLabels.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMovie>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcProbe3D, "fenrik.job.probe3d")

namespace {

using namespace jobui::probe3d;

// Id of the setup tool card that selects the manual flow; manualFlow compares the stored choice
// with it.
constexpr int kManualToolSetting = 2;
constexpr int kCarbideRodDone = 16;
constexpr double kManualHeight = 9.0;
constexpr double kManualDiameter = 3.175;
constexpr int kShortFrameMs = 20;
constexpr int kDefaultFrameMs = 100;

// Indexed by position card, counted from kFirstPositionCard. Both tables need the same corner
// order, because showStep swaps one picture for the other on the same card.
const char *const kBossCornerPictures[4] = {"FindBossCornerTopLeft", "FindBossCornerTopRight",
                                            "FindBossCornerBottomLeft", "FindBossCornerBottomRight"};
const char *const kManualPictures[4] = {"ManualTooSetting_TopLeft", "ManualTooSetting_TopRight",
                                        "ManualTooSetting_BottomLeft", "ManualTooSetting_BottomRight"};
constexpr int kManualCornerCard = 9;

QString svgSheet(const char *name)
{
    return pictureSheet(QLatin1String(name));
}

} // namespace

Probe3DTaskManager::Probe3DTaskManager(QWidget *parent, StatusSource source)
    : QWidget(parent)
    , form(std::make_unique<WizardForm>(this))
    , status(source ? std::move(source) : StatusSource([] { return CNCStateManager::instance().machineStatus(); }))
    , confirmRunner([](ConfirmWidget &dialog) { return dialog.exec(); })
{
    // Qt needs the type registered to carry it as an argument through a queued connection.
    qRegisterMetaType<MachineRecognitionPoint>();
    // Without this attribute a QWidget subclass does not paint a background set by a style sheet.
    setAttribute(Qt::WA_StyledBackground);
    for (int id = 0; id < 3; ++id)
        connect(form->cards[id], &CustomClickedLabels::sigClicked, this, &Probe3DTaskManager::sltWgt0Clicked);
    for (int id = 3; id <= 6; ++id)
        connect(form->cards[id], &CustomClickedLabels::sigClicked, this, &Probe3DTaskManager::sltWgt1Clicked);
    for (int id = kFirstPositionCard; id <= kLastPositionCard; ++id)
        connect(form->cards[id], &CustomClickedLabels::sigClicked, this, &Probe3DTaskManager::sltWgt2Clicked);
    connect(form->btnTxtBack, &QPushButton::clicked, this, &Probe3DTaskManager::sltBtnBack);
    connect(form->btnMainNext, &QPushButton::clicked, this, &Probe3DTaskManager::sltBtnNext);
    connect(form->btnTxtRecognizeWorkpiece, &QPushButton::clicked, this,
            &Probe3DTaskManager::startMachineRecognition);
    // runToolCheck uses this dialog without a null test, so it is created here, unlike the other
    // two, which are created on first use.
    m_pToolConfirm = new ConfirmWidget(this, QString());
    retranslate();
    resizeCards();
    form->stackedWidget->setCurrentIndex(0);
    form->btnTxtBack->hide();
    form->btnMainNext->hide();
}

// Defined here because the header only forward-declares WizardForm, and the unique_ptr needs the
// complete type to delete it.
Probe3DTaskManager::~Probe3DTaskManager() = default;

void Probe3DTaskManager::setConfirmRunner(ConfirmRunner runner)
{
    // An empty runner restores the modal exec, so runConfirm can call confirmRunner without
    // testing it.
    confirmRunner = runner ? std::move(runner) : ConfirmRunner([](ConfirmWidget &d) { return d.exec(); });
}

int Probe3DTaskManager::runConfirm(ConfirmWidget &dialog)
{
    return confirmRunner(dialog);
}

bool Probe3DTaskManager::manualFlow() const
{
    // Before a setup tool is chosen the lookup gives -1, so the flow counts as not manual.
    return m_mapToolSelection.value(0, -1) == kManualToolSetting;
}

int Probe3DTaskManager::currentStep() const
{
    return form->stackedWidget->currentIndex();
}

void Probe3DTaskManager::retranslate()
{
    setWindowTitle(tr("Form"));
    form->retranslate();
    form->btnTxtBack->setText(tr("<   Back"));
    if (currentStep() == 4)
        form->btnMainNext->setText(tr("Run"));
    else
        form->btnMainNext->setText(tr("Next   >"));
    setStepTitles();
    // m_strPreparation and the captions are kept as source text, not as translations, so a
    // language change can translate them afresh.
    if (!m_strPreparation.isEmpty())
        form->cards[kPreparationCard]->setContent(kPreparationCard, tr(m_strPreparation.toUtf8().constData()),
                                                  QStringLiteral("wgt3FindBossCenter_image"),
                                                  QStringLiteral("_wg3Find"));
    if (m_pStepCaption && m_nShownCaption >= 0)
        m_pStepCaption->setText(tr(m_lstStepCaptions.at(m_nShownCaption)));
}

void Probe3DTaskManager::setStepTitles()
{
    // The title of page 1 is left alone in the manual flow, which goes from page 0 straight to
    // page 2 and so counts three steps instead of four.
    if (manualFlow()) {
        form->titleLabels[2]->setText(tr("1/3 Probing Position"));
        form->titleLabels[3]->setText(tr("2/3 Preparation"));
        form->titleLabels[4]->setText(tr("3/3 Probing sequence"));
    } else {
        form->titleLabels[1]->setText(tr("1/4 Select Probe Type"));
        form->titleLabels[2]->setText(tr("2/4 Probing Position"));
        form->titleLabels[3]->setText(tr("3/4 Preparation"));
        form->titleLabels[4]->setText(tr("4/4 Probing sequence"));
    }
}

void Probe3DTaskManager::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void Probe3DTaskManager::showStep(int step)
{
    if (step < 0 || step > 4)
        return;
    setUpdatesEnabled(false);
    // The new step is passed in because currentStep() still gives the old page here. The call is
    // repeated after the switch, when the new page is the current one.
    resizeCards(step);
    switch (step) {
    case 0:
        form->stackedWidget->setCurrentIndex(0);
        form->btnMainNext->hide();
        form->btnTxtBack->hide();
        break;
    case 1:
        form->stackedWidget->setCurrentIndex(1);
        form->btnTxtBack->show();
        form->btnMainNext->hide();
        break;
    // Both flows share these four cards, so pictures and clickability are set again on each entry;
    // otherwise the manual look would remain after a change of setup tool.
    case 2: {
        const bool manual = manualFlow();
        for (int i = 0; i < 4; ++i) {
            CustomClickedLabels *card = form->cards[kFirstPositionCard + i];
            card->setPictureStyleSheet(svgSheet(manual ? kManualPictures[i] : kBossCornerPictures[i]));
            const bool offered = !manual || kFirstPositionCard + i == kManualCornerCard;
            card->setClickable(offered);
            card->setPictureActive(offered);
        }
        form->stackedWidget->setCurrentIndex(2);
        form->btnTxtBack->show();
        form->btnMainNext->hide();
        break;
    }
    case 3:
        form->stackedWidget->setCurrentIndex(3);
        form->btnMainNext->setText(tr("Next   >"));
        form->btnTxtBack->show();
        form->btnMainNext->show();
        // The same button serves as Run on page 4, where updateRunButton may have disabled it, so
        // it must be enabled again here.
        form->btnMainNext->setEnabled(true);
        break;
    case 4:
        // This switches to page 4 first; updateRunButton does nothing on another page.
        sltWgt3ToWgt4();
        updateRunButton();
        // Runs once control is back in the event loop, when pending layout work has had a chance
        // to give the page its real size.
        QTimer::singleShot(0, this, [this] { fitSequencePicture(); });
        break;
    }
    resizeCards(step);
    updateRecognitionButton();
    setUpdatesEnabled(true);
}

void Probe3DTaskManager::updateRunButton()
{
    if (currentStep() != 4)
        return;
    if (manualFlow()) {
        form->btnMainNext->setEnabled(true);
        return;
    }
    const CNCStatus now = status();
    // The tool number is compared within one status snapshot, so the current tool and the expected
    // probe belong to the same moment.
    form->btnMainNext->setEnabled(now.tool.toolNumber == probeToolFor(now).number);
}

void Probe3DTaskManager::setProbing(bool probing)
{
    m_bProbing = probing;
}

void Probe3DTaskManager::sltWgt0Clicked(int id)
{
    // The choice must be stored before any step is shown, since showStep and setStepTitles read it
    // through manualFlow.
    m_mapToolSelection.clear();
    m_mapToolSelection.insert(0, id);
    // A new setup tool starts the choice of the probe type again.
    m_selectedProbeType = -1;
    if (id == 0) {
        showStep(1);
        setStepTitles();
    } else if (id == 1) {
        setStepTitles();
        if (!m_pRodConfirm) {
            m_pRodConfirm = new ConfirmWidget(this, QString());
            // The step follows from the dialog's signal and not from the result of runConfirm.
            // Connecting only on creation keeps one confirmation from advancing the wizard several
            // times.
            connect(m_pRodConfirm, &ConfirmWidget::sigConfirm, this, [this] { showStep(1); });
        }
        m_pRodConfirm->setWindowTitle(tr("Tool Confirmation"));
        m_pRodConfirm->setConfirmText(tr("Confirm"));
        m_pRodConfirm->setMessage(
            tr("When probing with the 3D Probe Rod, the base plate must be made of a conductive material."));
        runConfirm(*m_pRodConfirm);
    } else if (id == kManualToolSetting) {
        // The manual flow has no probe type page, so card 3 is chosen on the user's behalf, which
        // leads directly to page 2.
        sltWgt1Clicked(3);
        setStepTitles();
    }
}

void Probe3DTaskManager::sltWgt1Clicked(int id)
{
    if (id < 3 || id > 6)
        return;
    m_mapProbeSelection.clear();
    // Key 1 holds the tab number sent by sltRunClicked: card 3 gives 0, card 4 gives 1, and cards
    // 5 and 6 both give 2. The clear before it also drops the mode of an earlier position.
    m_mapProbeSelection.insert(1, id == 3 ? 0 : id == 4 ? 1 : 2);
    m_selectedProbeType = id;
    // The chosen group is shown first, so the step lays out its cards and not an empty page.
    for (int g = 0; g < 4; ++g)
        form->groups[g]->setVisible(g == id - 3);
    showStep(2);
}

void Probe3DTaskManager::applyCase(const ProbeCase &probeCase)
{
    // Key 2 holds the mode sent by sltRunClicked. A mode of 0 or less leaves the entry as it is.
    if (probeCase.mode > 0)
        m_mapProbeSelection.insert(2, probeCase.mode);
    m_strPositionAnimation = probeCase.positionAnimation;
    m_strPreparation = QString::fromUtf8(probeCase.preparation);
    m_strSequenceAnimation = probeCase.sequenceAnimation;
    m_lstStepCaptions = probeCase.captions;
    m_lstStepWindows = probeCase.windows;
}

void Probe3DTaskManager::sltWgt2Clicked(int id)
{
    // The manual flow has a single case, so the id of the clicked card plays no part.
    if (manualFlow()) {
        applyCase(manualToolSettingCase());
        if (runCarbideRodCheck())
            showPreparationStep();
        return;
    }
    const ProbeCase *probeCase = caseForCard(id);
    if (!probeCase)
        return;
    // The case is loaded before the tool check. Declining the check leaves its texts stored but
    // the page unchanged, and the next card clicked loads its own.
    applyCase(*probeCase);
    if (!runToolCheck())
        return;
    // A recognised point: the panel first brings the probe above it.
    if (m_recognitionDriven && m_pointChosen) {
        // Set before the emit because the panel may answer within it, and
        // machineRecognitionPointMoveFinished ignores an answer when no move is pending.
        m_movingToPoint = true;
        emit sigMoveToMachineRecognitionPoint(m_chosenPoint, probeToolFor(status()).number);
        return;
    }
    showPreparationStep();
}

bool Probe3DTaskManager::runToolCheck()
{
    const ToolCheck check = toolCheckFor(status());
    // The dialog is told which code its confirm button returns, and the result is compared with
    // that code below. The code must not be 0, or Escape would count as confirmed.
    m_pToolConfirm->setConfirmResult(check.doneCode);
    m_pToolConfirm->setWindowTitle(tr(check.title));
    m_pToolConfirm->setConfirmText(tr(check.button));
    m_pToolConfirm->setMessage(tr(check.text));
    const int result = runConfirm(*m_pToolConfirm);
    qCDebug(lcProbe3D) << "## doneid = " << result;
    // Only the confirm button goes on: Escape ends the dialog with 0, not the cancel code.
    if (result != check.doneCode)
        return false;
    // An empty string means that no tool change is needed; the pointer itself must not be null.
    // The wizard goes on without waiting for the change, and updateRunButton keeps Run disabled
    // until the status shows the probe.
    if (*check.changeTo)
        emit sigSetchangeTLO(std::string(check.changeTo));
    return true;
}

bool Probe3DTaskManager::runCarbideRodCheck()
{
    ConfirmWidget dialog(nullptr, QString());
    dialog.setConfirmText(tr("Confirmed"));
    dialog.setConfirmResult(kCarbideRodDone);
    dialog.setMessage(tr("Confirm that the current spindle tool is a 3.175 mm diameter carbide rod. Click the "
                         "button below only after verification. If not, install the carbide rod first."));
    dialog.setWindowTitle(tr("Tool Confirmation"));
    // Any other way of closing the dialog gives a different result and keeps the user on the
    // position page.
    return runConfirm(dialog) == kCarbideRodDone;
}

void Probe3DTaskManager::showPreparationStep()
{
    CustomClickedLabels *card = form->cards[kPreparationCard];
    card->setContent(kPreparationCard, tr(m_strPreparation.toUtf8().constData()),
                     QStringLiteral("wgt3FindBossCenter_image"), QStringLiteral("_wg3Find"));
    card->setCaptionSize(0, preparationCaptionHeight());
    card->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    showStep(3);
    card->setAnimation(m_strPositionAnimation, 386, 216);
}

int Probe3DTaskManager::preparationCaptionHeight() const
{
    // The longer instructions wrap to four lines on a narrow wizard; fewer would cut them.
    return std::max(50, 4 * fontMetrics().lineSpacing() + 4);
}

void Probe3DTaskManager::sltWgt3ToWgt4()
{
    const bool manual = manualFlow();
    // The manual run sends fixed values instead of these fields. They are hidden before
    // playSequence, because fitSequencePicture subtracts the size hint of the data area from the
    // free height.
    for (QWidget *w : {form->wgtXStartOffset, form->wgtYStartOffset, form->wgtSideProbingDepth})
        w->setVisible(!manual);
    // The page must be current before playSequence, since fitSequencePicture returns at once on
    // any other page.
    form->stackedWidget->setCurrentIndex(4);
    form->btnMainNext->setText(tr("Run"));
    form->btnTxtBack->show();
    form->btnMainNext->show();
    playSequence(m_strSequenceAnimation, 386, 216);
}

void Probe3DTaskManager::playSequence(const QString &path, int width, int height)
{
    if (!m_pMovie) {
        m_pMovie = new QMovie(this);
        m_pMovie->setCacheMode(QMovie::CacheNone);
    }
    // Disconnected until the new file is set up, so stopping the old movie cannot move the caption
    // clock. It also prevents a second connection, which would add each frame's delay twice.
    disconnect(m_pMovie, &QMovie::frameChanged, this, &Probe3DTaskManager::sltGifFrameChanged);
    m_sequencePictureSize = QSize(width, height);
    if (!m_pStepCaption) {
        m_pStepCaption = new QLabel(form->lbl4Picture);
        m_pStepCaption->setObjectName(QStringLiteral("Probe3DTaskManager_label"));
        m_pStepCaption->setAlignment(Qt::AlignCenter);
        m_pStepCaption->setWordWrap(true);
        m_pStepCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_pStepCaption->setFixedHeight(40);
    }
    if (m_pMovie->state() == QMovie::Running)
        m_pMovie->stop();
    QLabel *picture = form->lbl4Picture;
    picture->clear();
    // fitSequencePicture has fixed the height on an earlier run, so the limits are opened again
    // before the new picture is fitted.
    picture->setMinimumSize(0, 80);
    picture->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picture->setScaledContents(false);
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_pMovie->setFileName(path);
    // A file that cannot be played leaves the page usable, with an empty picture and no caption.
    if (!m_pMovie->isValid()) {
        stopSequence();
        return;
    }
    picture->setMovie(m_pMovie);
    fitSequencePicture();
    m_nWindowBase = 0;
    m_nNextBase = 0;
    m_nLastFrame = -1;
    m_nShownCaption = -1;
    connect(m_pMovie, &QMovie::frameChanged, this, &Probe3DTaskManager::sltGifFrameChanged);
    m_pStepCaption->raise();
    showCaptionAt(0);
    // The start is deferred until the page has been laid out. The user may have gone back by then,
    // hence the test of the step, and a movie already running is not started again.
    QTimer::singleShot(0, this, [this] {
        if (m_pMovie && currentStep() == 4) {
            fitSequencePicture();
            if (m_pMovie->state() != QMovie::Running)
                m_pMovie->start();
        }
    });
}

// Resets the caption clock and hides the caption but does not stop the movie; sltBtnBack does that
// afterwards, when frame signals no longer reach the wizard.
void Probe3DTaskManager::stopSequence()
{
    if (m_pMovie)
        disconnect(m_pMovie, &QMovie::frameChanged, this, &Probe3DTaskManager::sltGifFrameChanged);
    m_nWindowBase = 0;
    m_nNextBase = 0;
    m_nLastFrame = -1;
    m_nShownCaption = -1;
    if (m_pStepCaption) {
        m_pStepCaption->hide();
        m_pStepCaption->clear();
    }
}

// Keeps a clock by adding up frame delays, since the caption windows are in milliseconds. With 100
// ms frames, frame 0 starts at 0, frame 1 at 100 and frame 2 at 200.
void Probe3DTaskManager::sltGifFrameChanged(int frameNumber)
{
    if (!m_pMovie)
        return;
    // Frame 0, the first frame after a reset and a step backwards all mean that the animation
    // began again, so the clock returns to 0.
    if (frameNumber <= 0 || m_nLastFrame < 0 || frameNumber < m_nLastFrame)
        m_nWindowBase = 0;
    else
        m_nWindowBase = m_nNextBase;
    showCaptionAt(m_nWindowBase);
    m_nLastFrame = frameNumber;
    int delay = m_pMovie->nextFrameDelay();
    // Delays under 20 ms count as 100 ms, so a frame with a delay of 0 still moves the clock on.
    if (delay < kShortFrameMs)
        delay = kDefaultFrameMs;
    m_nNextBase = m_nWindowBase + delay;
}

void Probe3DTaskManager::showCaptionAt(int ms)
{
    if (!m_pStepCaption)
        return;
    // Captions and windows are paired by index, and the shorter list sets the limit, so a caption
    // without a window is not shown.
    const int count = std::min(m_lstStepCaptions.size(), m_lstStepWindows.size());
    for (int i = 0; i < count; ++i) {
        const QPair<int, int> &window = m_lstStepWindows.at(i);
        // The end of a window is exclusive: with windows 0 to 1000 and 1000 to 2000, the time 1000
        // shows the second caption. If windows overlap, the first match wins.
        if (window.first <= ms && ms < window.second) {
            if (i != m_nShownCaption) {
                m_nShownCaption = i;
                m_pStepCaption->setText(tr(m_lstStepCaptions.at(i)));
            }
            m_pStepCaption->show();
            m_pStepCaption->raise();
            return;
        }
    }
    // Between windows the index returns to -1, so the text is set again when a caption comes back.
    m_nShownCaption = -1;
    m_pStepCaption->hide();
}

void Probe3DTaskManager::fitSequencePicture()
{
    QLabel *picture = form->lbl4Picture;
    if (!picture || currentStep() != 4)
        return;
    QWidget *body = form->bodies[4];
    int width = body->width() > 0 ? body->width() : picture->width();
    if (width <= 0)
        return;
    int spare = 26;
    if (const QLayout *layout = body->layout()) {
        const QMargins m = layout->contentsMargins();
        spare = m.top() + m.bottom() + layout->spacing();
    }
    // What remains of the page after margins, spacing and the data fields, but at least 80 even
    // when the window is too small for it.
    const int freeHeight = std::max(body->height() - spare - form->wgt4Datas->sizeHint().height(), 80);
    const QSize aspect = m_sequencePictureSize.isValid() ? m_sequencePictureSize : QSize(386, 216);
    // The height follows the width by the picture's proportions, limited by the free space. A
    // width of 772 at 386 by 216 gives 432, cut to 300 if only 300 is free.
    const int height =
        std::max(std::min(int(std::lround(double(width) * aspect.height() / aspect.width())), freeHeight), 40);
    picture->setFixedHeight(height);
    if (m_pMovie)
        m_pMovie->setScaledSize(QSize(std::max(picture->width() > 0 ? picture->width() : width, 1), height));
    if (m_pStepCaption) {
        // 20 less than the picture, and moved 10 to the right, which leaves a margin of 10 on both
        // sides.
        m_pStepCaption->setFixedWidth(std::max(picture->width() - 20, 40));
        m_pStepCaption->move(10, 0);
        m_pStepCaption->raise();
    }
}

void Probe3DTaskManager::resizeCards(int step)
{
    const int target = step < 0 ? currentStep() : step;
    const int h = form->stackedWidget->height();
    // Before the first layout the height can be 0, and sizes derived from it would be useless.
    if (h < 1 || target < 0 || target > 4)
        return;
    const int titleHint = form->titles[target]->sizeHint().height();
    const int title = target <= 2 ? std::max(titleHint, 32) : 42;
    int extra = 0;
    if (target == 1) {
        const QLayout *layout = form->bodies[1]->layout();
        // Page 1 also carries the probe diameter field, whose height is not available to the
        // cards.
        extra = std::max(form->wgtProbeDiameter->sizeHint().height(), 32) + (layout ? layout->spacing() : 8);
    }
    const int caption = target == 3 ? preparationCaptionHeight() : 20;
    const int available = std::max(h - extra - title - 30, 60);
    if (target == 0) {
        for (int id = 0; id < 3; ++id)
            form->cards[id]->setMaxPictureHeight(std::max(available - caption - 6, 40));
    } else if (target == 1 || target == 2) {
        const int first = target == 1 ? 3 : kFirstPositionCard;
        const int last = target == 1 ? 6 : kLastPositionCard;
        // The space is halved after taking off 10, and each card gives up 26 more. With a height
        // of 500 and a title of 32 on page 2, 438 is available and each picture gets 428 / 2 - 26
        // = 188.
        for (int id = first; id <= last; ++id)
            form->cards[id]->setMaxPictureHeight(std::max((available - 10) / 2 - 26, 40));
    } else if (target == 3) {
        form->cards[kPreparationCard]->setMaxPictureHeight(std::max(available - caption - 6, 40));
    }
}

void Probe3DTaskManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Sizes may not be final while the show event is handled, so the fitting waits for the next
    // pass of the event loop.
    QTimer::singleShot(0, this, [this] {
        resizeCards();
        fitSequencePicture();
    });
}

void Probe3DTaskManager::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeCards();
    fitSequencePicture();
}

void Probe3DTaskManager::sltBtnBack()
{
    const int step = currentStep();
    if (step == 4) {
        // Frame signals are disconnected before the movie stops, so no late frame can bring the
        // caption back.
        stopSequence();
        if (m_pMovie && m_pMovie->state() == QMovie::Running)
            m_pMovie->stop();
    }
    if (step == 3 && m_recognitionDriven) {
        // Back from a recognised point: the choice of the point starts again at the probe type.
        m_recognitionDriven = false;
        // With the flags cleared, a position card clicked by hand afterwards opens the preparation
        // step instead of requesting a move to the old point.
        m_pointChosen = false;
        showStep(1);
    } else if (manualFlow() && step == 2)
        showStep(0);
    else if (step > 0)
        showStep(step - 1);
}

void Probe3DTaskManager::sltBtnNext()
{
    const int step = currentStep();
    if (step == 4)
        sltConfirmShow();
    else
        showStep(step + 1);
}

void Probe3DTaskManager::sltConfirmShow()
{
    if (!m_pStartConfirm) {
        m_pStartConfirm = new ConfirmWidget(this, QString());
        // The run starts from this signal, and the result of runConfirm is ignored. Connected once
        // on creation, so that one confirmation starts one run.
        connect(m_pStartConfirm, &ConfirmWidget::sigConfirm, this, &Probe3DTaskManager::sltRunClicked);
    }
    m_pStartConfirm->setWindowTitle(tr("Start probing"));
    // The dialog is reused, so the message is chosen on each call; the flow may have changed since
    // the last one.
    if (manualFlow())
        m_pStartConfirm->setMessage(
            tr("Make sure the current spindle tool is the Carbide Rod.The machine will start probing immediately, "
               "and the detected corner position will overwrite the current work origin."));
    else
        m_pStartConfirm->setMessage(
            tr("Make sure the current spindle tool is the 3D probe. The machine will start probing immediately, "
               "and the detected corner position will overwrite the current work origin."));
    // Qt shows the doubled ampersand on a button as a single one; a lone ampersand would mark a
    // shortcut key.
    m_pStartConfirm->setConfirmText(tr("Confirm && Start"));
    runConfirm(*m_pStartConfirm);
}

void Probe3DTaskManager::sltRunClicked()
{
    if (m_pStartConfirm)
        m_pStartConfirm->close();
    if (manualFlow()) {
        qCDebug(lcProbe3D) << "Manual Tool Setting!";
        emit sigXYZProbe(kManualHeight, kManualDiameter, false);
        return;
    }
    // Run is offered only with the probe in the spindle; check again, the status may have moved on.
    const CNCStatus now = status();
    if (now.tool.toolNumber != probeToolFor(now).number) {
        updateRunButton();
        return;
    }
    // A selection that was never stored is sent as 0, the default that QMap::value gives for an
    // int.
    emit sigSetDatas(m_mapProbeSelection.value(1), m_mapProbeSelection.value(2), form->edit4XStartOffset->value(),
                     form->edit4YStartOffset->value(), form->edit4SideProbingDepth->value(),
                     form->double1ProbeDiameter->value());
}

void Probe3DTaskManager::recordWorkOriginOffset(bool rotary)
{
    m_bRotary = rotary;
    const CNCStatus now = status();
    // The work origin in machine coordinates, relative to the anchor. With machine x = -100, work
    // x = -30 and the anchor at -90, the result is -100 + 30 + 90 = 20.
    const double dx = now.machinePos.x - now.workPos.x - now.geometry.anchor1X;
    if (rotary) {
        // The rotary setup measures x from the rotation offset as well: 20 from above with an
        // offset of 5 becomes 15. Y is set to 0, so no value from an earlier cycle remains.
        m_workOriginOffsetX = dx - now.geometry.rotationOffsetX;
        m_workOriginOffsetY = 0;
        return;
    }
    m_workOriginOffsetX = dx;
    m_workOriginOffsetY = now.machinePos.y - now.workPos.y - now.geometry.anchor1Y;
    qCDebug(lcProbe3D) << "# record : m_workOriginOffsetX : " << m_workOriginOffsetX;
    qCDebug(lcProbe3D) << "# record : m_workOriginOffsetY : " << m_workOriginOffsetY;
}

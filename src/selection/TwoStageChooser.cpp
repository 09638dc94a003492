/*
 * Runs a choice in two stages: bodies or faces are picked first, then contours generated from
 * them. Each stage has its own inner button, whose signals lead to the start, end and clear
 * methods here; these relay them outward and write the results into the shared record. Ending the
 * object stage requests the contours and queues the contour stage, which ends by storing the pick
 * and closing. m_contourStage tells which button receives picked lists, and m_contoursGenerated
 * whether contours must be dropped before the objects change. buildForm has to run before a record
 * is set, because it creates the buttons.
 */
#include "internal/TwoStageChooser.h"

#include "ChooseObjBtnWgt.h"
#include "internal/RecordFields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace selection {

TwoStageChooser::TwoStageChooser(const ChooserFlags &flags, QWidget *parent)
    : SelectObjectPopupBase(parent), m_flags(flags)
{
}

TwoStageChooser::~TwoStageChooser() = default;

void TwoStageChooser::buildForm(const QString &title, const QString &solidText,
                                const QString &faceText, const QString &objectIdle,
                                const QString &contourIdle)
{
    setWindowTitle(QStringLiteral("Choose Object"));
    // A QWidget subclass does not paint a style sheet background by itself; this attribute makes
    // it do so.
    setAttribute(Qt::WA_StyledBackground, true);
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget"));
    grid->addWidget(panel, 0, 0);
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(12);
    column->setContentsMargins(16, 9, 16, 9);

    auto *titleRow = new QWidget(panel);
    titleRow->setObjectName(QStringLiteral("widgetTitle"));
    titleRow->setMaximumHeight(30);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 2);
    m_title = new QLabel(title, titleRow);
    m_title->setObjectName(QStringLiteral("label"));
    m_btnClose = new QPushButton(QStringLiteral("\u00d7"), titleRow);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setMinimumSize(28, 28);
    m_btnClose->setMaximumWidth(28);
    m_btnClose->setStyleSheet(QStringLiteral("QPushButton { min-width: 0px; padding: 0px; }"));
    titleLayout->addWidget(m_title);
    titleLayout->addWidget(m_btnClose);
    column->addWidget(titleRow);

    m_rbnSolid = new QRadioButton(solidText, panel);
    m_rbnSolid->setObjectName(QStringLiteral("rbnChooseSolid"));
    m_rbnSolid->setMinimumHeight(32);
    m_rbnFace = new QRadioButton(faceText, panel);
    m_rbnFace->setObjectName(QStringLiteral("rbnChooseFace"));
    m_rbnFace->setMinimumHeight(32);
    column->addWidget(m_rbnSolid);
    column->addWidget(m_rbnFace);
    // The radio buttons exist even when hidden, because startObjectStage reads them: with the face
    // button checked, a chooser without visible radios asks for faces.
    if (m_flags.radiosVisible) {
        m_rbnSolid->setChecked(true);
    } else {
        m_rbnFace->setChecked(true);
        m_rbnSolid->hide();
        m_rbnFace->hide();
    }

    m_objectButton = new ChooseObjBtnWgt(panel);
    m_objectButton->setObjectName(QStringLiteral("wgtChooseObjBtn"));
    m_contourButton = new ChooseObjBtnWgt(panel);
    m_contourButton->setObjectName(QStringLiteral("wgtChooseContourBtn"));
    m_contourButton->setInnerMode(true);
    m_objectButton->setInnerMode(true);
    // An empty text leaves the object button's own idle text in place.
    if (!objectIdle.isEmpty())
        m_objectButton->setIdleText(objectIdle);
    m_contourButton->setIdleText(contourIdle);
    if (m_flags.ownsInnerButtons) {
        m_objectButton->setPopupOwner(this);
        m_contourButton->setPopupOwner(this);
    }
    column->addWidget(m_objectButton);
    column->addWidget(m_contourButton);

    connect(m_btnClose, &QPushButton::clicked, this, [this] {
        // Closed first, so the visibility test at the end of cancelChoose finds nothing left to
        // close.
        close();
        cancelChoose();
    });
    // The two radios exclude each other, so a switch in either direction toggles the solid one and
    // a single connection is enough.
    connect(m_rbnSolid, &QRadioButton::toggled, this, [this] {
        if (m_flags.radiosWriteMode && m_record)
            writeMode();
    });
    connect(m_objectButton, &ChooseObjBtnWgt::sigStartChooseObj, this,
            [this](std::vector<std::string> ids) { startObjectStage(ids); });
    connect(m_objectButton, &ChooseObjBtnWgt::sigEndChooseObj, this, [this] { endObjectStage(); });
    connect(m_objectButton, &ChooseObjBtnWgt::sigClearChooseObjs, this,
            [this] { clearObjects(); });
    connect(m_contourButton, &ChooseObjBtnWgt::sigStartChooseObj, this,
            [this](std::vector<std::string> ids) { startContourStage(ids); });
    connect(m_contourButton, &ChooseObjBtnWgt::sigEndChooseObj, this,
            [this] { endContourStage(); });
    connect(m_contourButton, &ChooseObjBtnWgt::sigClearChooseObjs, this,
            [this] { clearContours(); });
    m_contourButton->setEnabled(false);
}

// Returns 0 for bodies and 1 for faces, the same numbers writeMode stores as the choose type.
int TwoStageChooser::modeFromRecord() const
{
    ContourRecordFields fields(m_record);
    if (m_flags.modeFromAlreadyChamfer)
        return fields.alreadyChamfer() ? 0 : 1;
    return fields.selectModel() ? 0 : 1;
}

void TwoStageChooser::setPathInfo(Paths *pPathInfo)
{
    m_record = pPathInfo;
    m_objectButton->setPathInfo(pPathInfo);
    m_contourButton->setPathInfo(pPathInfo);
    ContourRecordFields fields(m_record);
    // Taken from the record, so contours stored earlier are dropped like fresh ones when the
    // object stage starts again.
    m_contoursGenerated = !fields.contourIds().empty();
    int mode = modeFromRecord();
    // With this flag a record that holds nothing starts with faces, even where alreadyChamfer
    // alone would give 0.
    if (m_flags.modeFromAlreadyChamfer && fields.selectedIds().empty() &&
        fields.modelIds().empty() && fields.contourIds().empty())
        mode = 1;
    fields.setChooseType(mode);
    if (m_flags.radiosVisible) {
        // Without the blockers, checking a radio would fire toggled and let writeMode overwrite
        // the mode flags just read from the record.
        QSignalBlocker a(m_rbnSolid), b(m_rbnFace);
        (mode == 0 ? m_rbnSolid : m_rbnFace)->setChecked(true);
    }
    m_objectButton->setChooseObjList(fields.modelIds(), fields.modelCount(), true);
    m_contourButton->setChooseObjList(fields.selectedIds(), fields.selectedCount(), true);
    m_objectButton->setEnabled(true);
    // A stored choice locks the radios, since its ids belong to one mode, and opens the contour
    // button. Generated contour ids alone do not count as a choice.
    const bool stored = !fields.modelIds().empty() || fields.selectedCount() > 0 ||
                        !fields.selectedIds().empty();
    setRadiosEnabled(!stored);
    m_contourButton->setEnabled(stored);
}

// The stage flag has to be right before a list arrives: it goes to the contour button while the
// flag is set, otherwise to the object button.
void TwoStageChooser::setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd)
{
    (m_contourStage ? m_contourButton : m_objectButton)
        ->setChooseObjList(std::move(lstObjID), nCount, bEnd);
}

void TwoStageChooser::showPopup(bool)
{
    // Placement may change the parent, and QWidget::setParent hides the widget, so show() must
    // follow it.
    placeInMainWindow(60);
    show();
    if (m_flags.raiseOnShow)
        raise();
}

void TwoStageChooser::setRadiosEnabled(bool on)
{
    m_rbnSolid->setEnabled(on);
    m_rbnFace->setEnabled(on);
}

// Keeps three fields in step, so modeFromRecord gives the same answer whichever flag it reads:
// bodies store true, true and 0, faces false, false and 1. Callers check m_record first.
void TwoStageChooser::writeMode()
{
    ContourRecordFields fields(m_record);
    const bool solid = m_rbnSolid->isChecked();
    fields.setSelectModel(solid);
    fields.setAlreadyChamfer(solid);
    fields.setChooseType(solid ? 0 : 1);
}

void TwoStageChooser::dropContours()
{
    ContourRecordFields fields(m_record);
    // Emitted while the record still holds the contour ids; they are erased below.
    emit sigClearContour();
    m_contoursGenerated = false;
    m_contourButton->setChooseObjList({}, 0, false);
    fields.setContourIds({});
    fields.setSelected({}, 0);
}

void TwoStageChooser::startObjectStage(const std::vector<std::string> &ids)
{
    m_contourStage = false;
    setRadiosEnabled(false);
    m_contourButton->setEnabled(false);
    // Contours belong to the objects they were generated from, so a new object stage discards
    // them.
    if (m_contoursGenerated)
        dropContours();
    // Faces extend the earlier face choice; bodies always start from nothing.
    if (m_rbnFace->isChecked())
        emit sigStartChooseObj(ids, m_objectButton, 1);
    else
        emit sigStartChooseObj({}, m_objectButton, 0);
}

void TwoStageChooser::endObjectStage()
{
    setRadiosEnabled(false);
    if (!m_record)
        return;
    // The work area's final report reaches the object button while it handles the end, so
    // the list is read after it.
    emit sigEndChooseObj(false);
    ContourRecordFields(m_record).setModelIds(m_objectButton->selectedObjectIds(),
                                              m_objectButton->chosenCount());
    // Needs the model ids stored above, because the contours are requested inside this call.
    generateOrClear();
    ContourRecordFields fields(m_record);
    m_objectButton->setChooseObjList(fields.modelIds(), fields.modelCount(), true);
    // With this flag an empty result stops here; otherwise the queued call makes the same test
    // later.
    if (m_flags.queueOnlyWhenGenerated && fields.contourIds().empty()) {
        m_contourButton->setEnabled(false);
        return;
    }
    Paths *record = m_record;
    // The zero timer lets the object button finish handling its end before the other button
    // starts. The record is captured so that a swap in between can be noticed, and passing this as
    // context drops the call if the chooser is destroyed.
    QTimer::singleShot(0, this, [this, record] { beginContourChoose(record); });
}

void TwoStageChooser::beginContourChoose(Paths *record)
{
    // The chooser may have been given another record (or none) meanwhile.
    if (record != m_record || !m_record)
        return;
    if (ContourRecordFields(m_record).contourIds().empty()) {
        m_contourButton->setEnabled(false);
        return;
    }
    m_contourButton->setEnabled(true);
    // Set before startChoose(), so a list reported during that call already reaches the contour
    // button.
    m_contourStage = true;
    setRadiosEnabled(false);
    m_objectButton->setEnabled(false);
    m_contourButton->setChooseObjList({}, 0, false);
    m_contourButton->startChoose();
}

void TwoStageChooser::generateOrClear()
{
    ContourRecordFields fields(m_record);
    // Contours still present here mean that the object stage ended without startObjectStage
    // dropping them. They are removed and none are requested, so the contour stage does not
    // follow.
    if (m_contoursGenerated) {
        dropContours();
        m_contourButton->setEnabled(false);
        return;
    }
    m_contourButton->setChooseObjList({}, 0, true);
    fields.setSelected({}, 0);
    // Emptied before the request, so ids found afterwards come from this generation and not from
    // an earlier one.
    fields.setContourIds({});
    emit sigGenerateContour();
    // Set even if no contour came out; whether there are any is read from the record's contour
    // ids.
    m_contoursGenerated = true;
    m_contourButton->setEnabled(true);
}

void TwoStageChooser::clearObjects()
{
    // Unlocks the mode again, which the stages themselves never do; otherwise only setPathInfo
    // does so, for a record without a stored choice.
    setRadiosEnabled(true);
    m_contourButton->setEnabled(false);
    m_contourButton->setChooseObjList({}, 0, false);
    if (m_contoursGenerated)
        dropContours();
    ContourRecordFields(m_record).setModelIds({}, 0);
    emit sigClearChooseObj();
}

void TwoStageChooser::startContourStage(const std::vector<std::string> &ids)
{
    m_contourStage = true;
    setRadiosEnabled(false);
    // Disabled until the contour stage ends or is cleared, so the object stage cannot be started
    // from its button meanwhile.
    m_objectButton->setEnabled(false);
    emit sigStartChooseObj(ids, m_contourButton, 2);
}

void TwoStageChooser::endContourStage()
{
    setRadiosEnabled(false);
    m_objectButton->setEnabled(true);
    // Comes before the button is read, so that a last list reported during the signal is included;
    // m_contourStage is still set then and routes it to the contour button.
    emit sigEndChooseObj(true);
    const std::vector<std::string> ids = m_contourButton->selectedObjectIds();
    const int count = m_contourButton->chosenCount();
    // Stored before sigChooseFinished, so its receivers find the record up to date.
    ContourRecordFields(m_record).setSelected(ids, count);
    m_contourStage = false;
    close();
    emit sigChooseFinished(ids, count);
    emit sigCloseChooseDlg();
}

void TwoStageChooser::clearContours()
{
    if (!m_record)
        return;
    ContourRecordFields fields(m_record);
    // Puts the choose type back to the object mode. The generated contour ids stay in the record,
    // so contours can be picked again without a new generation.
    fields.setChooseType(modeFromRecord());
    fields.setSelected({}, 0);
    // The quiet variant stays in the contour stage and sends no signal, so the running choice goes
    // on.
    if (!m_flags.quietContourClear) {
        m_contourStage = false;
        emit sigClearChooseObj();
    }
    m_contourButton->setEnabled(true);
    m_objectButton->setEnabled(true);
}

// Generating is not enough: with four contours in the record and none picked, chosenCount() is 0
// and the result is false.
bool TwoStageChooser::canCommitContourSelection() const
{
    return m_record && !ContourRecordFields(m_record).contourIds().empty() &&
           m_contourButton->chosenCount() >= 1 &&
           !m_contourButton->selectedObjectIds().empty();
}

void TwoStageChooser::finishChoose()
{
    if (!m_record)
        return;
    if (canCommitContourSelection()) {
        endContourStage();
        return;
    }
    emit sigCloseChooseDlg();
    m_contourStage = false;
    // Nothing usable was picked, so both buttons and the radios are reloaded from the record,
    // whose stored selection is then reported. Unlike cancelChoose, this leaves the stored ids in
    // place.
    setPathInfo(m_record);
    if (isVisible())
        close();
    ContourRecordFields fields(m_record);
    emit sigChooseFinished(fields.selectedIds(), fields.selectedCount());
}

void TwoStageChooser::cancelChoose()
{
    if (!m_record)
        return;
    // Cancelling with a usable contour pick commits it just as finishChoose does; only without one
    // is the record emptied.
    if (canCommitContourSelection()) {
        endContourStage();
        return;
    }
    ContourRecordFields fields(m_record);
    // Sent before the ids are erased below, and only if there are contours to remove.
    if (!fields.contourIds().empty())
        emit sigClearContour();
    emit sigCloseChooseDlg();
    fields.setModelIds({}, 0);
    fields.setContourIds({});
    fields.setSelected({}, 0);
    if (m_flags.cancelSetsAlreadyChamfer)
        fields.setAlreadyChamfer(true);
    m_contourStage = false;
    // Runs after the fields are emptied, so the form returns to its starting state with the radios
    // unlocked and the contour button disabled.
    setPathInfo(m_record);
    if (isVisible())
        close();
    // The empty list and zero count tell receivers that the choice ended without a result.
    emit sigChooseFinished({}, 0);
}

} // namespace selection

/*
 * Runs one choice of objects from a button row, from the click to the stored result. A click on an
 * outer button builds or reuses a pop-up; when that is a card, the card's inner button starts the
 * choice and receives the picks. The pop-up's finish signal brings the result back to the outer
 * button, which stores it in the record, unless that is a contour or chamfer, and announces it. An
 * inner button has no pop-up and reports by signals. m_chooseEnded tells whether a choice is
 * running, so endChoose() on a finished one does nothing.
 */
#include "ChooseObjBtnWgt.h"

#include "internal/SelectObject3DCard.h"
#include "SelectObjectPopupBase.h"
#include "internal/RecordFields.h"

#include <project/PathType.h>
#include <project/Paths.h>

#include <QHBoxLayout>
#include <QPushButton>

namespace {

const char *const kStyleIdleChoosing =
    "QPushButton#btnChooseObj{background-color: #F7FAFB;qproperty-icon: "
    "url(:/images/ToolPath/btnChoose0Obj.svg);border-radius: 6px;border: 1px solid "
    "#A4A7AB;color: #17B855;}";
// The tick says that objects are chosen: an idle button with none shows the pointer.
const char *const kStyleIdle =
    "QPushButton#btnChooseObj{background-color: #FFFFFF;qproperty-icon: "
    "url(:/images/ToolPath/btnChoose0Obj.svg);border-radius: 6px;border: 1px solid "
    "#DEE4E9;color: #17B855;}";
const char *const kStyleCountChoosing =
    "QPushButton#btnChooseObj{background-color: #F7FAFB;qproperty-icon: "
    "url(:/images/ToolPath/btnChooseHaveObj.svg);border-radius: 6px;border: 1px solid "
    "#DEE4E9;color: #1B1B1B;}";
const char *const kStyleCount =
    "QPushButton#btnChooseObj{qproperty-icon: "
    "url(:/images/ToolPath/btnChooseHaveObjSucc.svg);border: 1px solid #DEE4E9;color: "
    "#17B855;}";

// 1 3D contour, 2 3D chamfer, 3 3D pocket, 0 any other.
int chooserFamily(const Paths *record)
{
    switch (selection::recordType(record)) {
    case PathType::kContour3D:
        return 1;
    case PathType::kChamfer3D:
        return 2;
    case PathType::kPocket3D:
        return 3;
    default:
        return 0;
    }
}

bool isContourOrChamfer(const Paths *record)
{
    const int type = selection::recordType(record);
    return type == PathType::kContour3D || type == PathType::kChamfer3D;
}

} // namespace

ChooseObjBtnWgt::ChooseObjBtnWgt(QWidget *parent) : QWidget(parent), m_idleText(tr("Select"))
{
    setObjectName(QStringLiteral("ChooseObjBtnWgt"));
    setWindowTitle(QStringLiteral("Choose Object"));
    resize(400, 32);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_btnChoose = new QPushButton(tr("Select"), this);
    m_btnChoose->setObjectName(QStringLiteral("btnChooseObj"));
    m_btnChoose->setCheckable(true);
    m_btnChoose->setMinimumSize(100, 32);
    m_btnChoose->setMaximumSize(16777215, 32);
    m_btnOk = new QPushButton(this);
    m_btnOk->setObjectName(QStringLiteral("btnImgOkObj"));
    m_btnOk->setFixedSize(32, 32);
    m_btnDel = new QPushButton(this);
    m_btnDel->setObjectName(QStringLiteral("btnImgDelObj"));
    m_btnDel->setFixedSize(32, 32);
    layout->addWidget(m_btnChoose);
    layout->addWidget(m_btnOk);
    layout->addWidget(m_btnDel);
    // Connects by name, so the three buttons must already be children with their object names set;
    // on_btnChooseObj_clicked, for one, is found through btnChooseObj.
    QMetaObject::connectSlotsByName(this);
    m_btnOk->hide();
    m_btnDel->hide();
    m_btnChoose->setChecked(false);
    updateButtonStyle(0, false, true);
}

ChooseObjBtnWgt::~ChooseObjBtnWgt()
{
    // The main window may have become the pop-up's parent: it goes with its button.
    delete m_popup.data();
}

void ChooseObjBtnWgt::setPathInfo(Paths *pPathInfo)
{
    // A mode already set wins over the record's own. The default is not 0, so the first record
    // fixes the mode: a 3D pocket gives 9, which stays for later records until setChooseMode()
    // changes it.
    const int mode =
        m_chooseMode != 0 ? m_chooseMode : SelectObject3DCard::chooseModeForPath(pPathInfo, 0);
    const int oldFamily = chooserFamily(m_record);
    const int newFamily = chooserFamily(pPathInfo);
    const bool modeChanged = mode != m_chooseMode;
    m_chooseMode = mode;
    m_record = pPathInfo;
    if (m_innerMode)
        return;
    // The family decides which chooser class fits, so a change of family needs a new pop-up.
    // Within one family a card can switch its mode in place, while another chooser is rebuilt.
    if (oldFamily == newFamily) {
        if (modeChanged) {
            if (SelectObject3DCard *c = card())
                c->setChooseMode(mode);
            else
                dropPopup();
        }
    } else {
        dropPopup();
    }
    if (m_popup)
        m_popup->setPathInfo(m_record);
    ensurePopup();
}

void ChooseObjBtnWgt::setChooseMode(int mode)
{
    if (mode == m_chooseMode)
        return;
    m_chooseMode = mode;
    // A card switches in place. Other choosers are dropped, because the mode helps to choose the
    // class: a chamfer record gets the scheme chooser for 11 and the plain one for 6.
    if (SelectObject3DCard *c = card()) {
        c->setChooseMode(mode);
        return;
    }
    dropPopup();
    if (!m_innerMode)
        ensurePopup();
}

void ChooseObjBtnWgt::setMatchFamily(int family)
{
    m_matchFamily = family;
    if (SelectObject3DCard *c = card())
        c->innerButton()->setMatchFamily(family);
}

void ChooseObjBtnWgt::setInnerMode(bool inner)
{
    m_innerMode = inner ? 1 : 0;
    if (inner)
        dropPopup();
}

void ChooseObjBtnWgt::setPopupOwner(QWidget *owner) { m_popupOwner = owner; }

void ChooseObjBtnWgt::setIdleText(const QString &text)
{
    m_idleText = text;
    updateButtonStyle(m_nCount, m_btnChoose->isChecked(), m_chooseEnded);
}

void ChooseObjBtnWgt::setSameDiameter(bool on)
{
    m_sameDiameter = on;
    if (SelectObject3DCard *c = card())
        c->setSameDiameter(on);
}

void ChooseObjBtnWgt::setSameDepth(bool on)
{
    m_sameDepth = on;
    if (SelectObject3DCard *c = card())
        c->setSameDepth(on);
}

bool ChooseObjBtnWgt::sameDiameterChecked() const
{
    if (SelectObject3DCard *c = card(); c && c->isPopupShown())
        return c->sameDiameterChecked();
    return m_sameDiameter;
}

// With an owner set, its visibility alone decides. After that come the button's own pop-up and,
// for an inner button or one without a pop-up, the pop-up found among its parents.
bool ChooseObjBtnWgt::isChooseActive() const
{
    if (m_popupOwner)
        return m_popupOwner->isVisible();
    if (!m_innerMode && m_popup)
        return m_popup->isPopupShown();
    SelectObjectPopupBase *p = ancestorPopup();
    return p && p->isPopupShown();
}

// Pop-ups are asked separately, because ensurePopup() creates them without a parent and the walk
// up from a widget in one need not reach this button.
bool ChooseObjBtnWgt::ownsWidget(QWidget *w) const
{
    if (!w)
        return false;
    for (const QWidget *x = w; x; x = x->parentWidget())
        if (x == this)
            return true;
    if (m_popupOwner && m_popupOwner->isVisible())
        for (const QWidget *x = w; x; x = x->parentWidget())
            if (x == m_popupOwner)
                return true;
    if (m_popup && m_popup->containsWidget(w))
        return true;
    SelectObjectPopupBase *p = ancestorPopup();
    return p && p->containsWidget(w);
}

bool ChooseObjBtnWgt::isCardShown() const
{
    SelectObject3DCard *c = card();
    if (!c)
        c = ancestorCard();
    return c && c->isPopupShown();
}

void ChooseObjBtnWgt::startChoose()
{
    m_btnChoose->setChecked(true);
    on_btnChooseObj_clicked(true);
}

void ChooseObjBtnWgt::startChooseAs(int emChooseType)
{
    m_btnChoose->setChecked(true);
    m_chooseEnded = false;
    emit sigEnableMenuList(false);
    updateButtonStyle(m_nCount, true, false);
    emit sigStartChooseObj(m_lstObjID, this, emChooseType);
}

void ChooseObjBtnWgt::on_btnChooseObj_clicked(bool checked)
{
    // A click on a checked button unchecks it; it is set back, as the button stays checked until
    // the choice ends.
    if (!checked)
        m_btnChoose->setChecked(true);
    m_chooseEnded = false;
    emit sigEnableMenuList(false);
    updateButtonStyle(m_nCount, true, false);
    if (m_innerMode) {
        emit sigStartChooseObj(m_lstObjID, this, 0);
        return;
    }
    // A button with match family 1 or 2 starts a face choice (type 1) directly, without a pop-up.
    if (m_matchFamily == 1 || m_matchFamily == 2) {
        emit sigStartChooseObj(m_lstObjID, this, 1);
        return;
    }
    ensurePopup();
    if (!m_popup) {
        emit sigStartChooseObj(m_lstObjID, this, 0);
        return;
    }
    // A card starts the choice through its inner button once shown. For another chooser this
    // button emits the start itself, with -1, and calls showPopup() with false.
    SelectObject3DCard *c = card();
    if (!c)
        emit sigStartChooseObj(m_lstObjID, this, -1);
    else
        armCard(c);
    m_popup->setPathInfo(m_record);
    // The earlier picks are handed over as a finished list when the record has no path chooser or
    // the mode is 9, the default for a 3D pocket.
    if (!usesPathChooser() || m_chooseMode == 9)
        m_popup->setChooseObjList(m_lstObjID, m_nCount, true);
    m_popup->showPopup(c != nullptr);
}

void ChooseObjBtnWgt::on_btnImgOkObj_clicked() { commitChoose(true); }

void ChooseObjBtnWgt::on_btnImgDelObj_clicked()
{
    // Set first, so that an endChoose() reached from the signals below returns at once.
    m_chooseEnded = true;
    hidePopup();
    emit sigEnableMenuList(true);
    m_btnChoose->setChecked(false);
    emit sigClearChooseObjs();
    // An outer button empties its record too, contour and model ids included; an inner one resets
    // itself and leaves the record alone.
    if (!m_innerMode && m_record) {
        if (isContourOrChamfer(m_record))
            emit sigClearContour();
        m_record->setSelectedMeshes({});
        m_record->setSelectObjCount(0);
        selection::ContourRecordFields fields(m_record);
        fields.setContourIds({});
        fields.setModelIds({}, 0);
    }
    m_lstObjID.clear();
    m_nCount = 0;
    updateButtonStyle(0, false, true);
}

void ChooseObjBtnWgt::setChooseObjList(std::vector<std::string> lstObjID, int nCount, bool bEnd)
{
    // While a pop-up that takes the picks is open, running lists go to it and this button's count
    // and text stay as they were; the result arrives through sltChooseDlgFinished().
    if (!m_innerMode && !bEnd && popupShown() && popupTakesList()) {
        m_popup->setChooseObjList(lstObjID, nCount, false);
        return;
    }
    // Normalised first, so the record never holds ids with a count of 0.
    selection::normaliseChoice(lstObjID, nCount);
    // A final list ends the choice without a signal. The record is written before the ids are
    // moved out of lstObjID below.
    if (bEnd) {
        if (!m_innerMode && !isContourOrChamfer(m_record))
            writeRecord(lstObjID, nCount);
        m_chooseEnded = true;
        m_btnChoose->setChecked(false);
    }
    m_lstObjID = std::move(lstObjID);
    m_nCount = nCount;
    updateButtonStyle(m_nCount, m_btnChoose->isChecked(), bEnd);
}

// Ends a choice with the ids already held, without writing the record itself. In a card,
// sigEndChooseObj makes the card emit sigChooseFinished, so the outer button has taken the result
// before sigSelectionExplicitlyConfirmed follows. The confirm button passes true, endChoose()
// false.
void ChooseObjBtnWgt::commitChoose(bool bExplicit)
{
    m_chooseEnded = true;
    hidePopup();
    emit sigEnableMenuList(true);
    emit sigEndChooseObj(false);
    m_btnChoose->setChecked(false);
    updateButtonStyle(m_nCount, false, true);
    if (bExplicit)
        emit sigSelectionExplicitlyConfirmed(m_lstObjID, m_nCount);
}

// Takes the result of the pop-up. sigChooseResultCommitted comes last, when the fields, the button
// and a written record already agree with it.
void ChooseObjBtnWgt::sltChooseDlgFinished(std::vector<std::string> lstObjID, int nCount)
{
    hidePopup();
    m_btnChoose->setChecked(false);
    m_chooseEnded = true;
    emit sigEnableMenuList(true);
    selection::normaliseChoice(lstObjID, nCount);
    if (!m_innerMode && !isContourOrChamfer(m_record))
        writeRecord(lstObjID, nCount);
    m_lstObjID = lstObjID;
    m_nCount = nCount;
    updateButtonStyle(nCount, false, true);
    emit sigChooseResultCommitted(lstObjID, nCount);
}

// Ends a running choice by its count: 3 picks are committed as not explicit; with 0 an outer
// button acts as if delete was pressed, which empties the record, and an inner one just reports
// the end.
void ChooseObjBtnWgt::endChoose()
{
    if (m_chooseEnded)
        return;
    if (m_nCount > 0) {
        commitChoose(false);
        return;
    }
    if (!m_innerMode) {
        on_btnImgDelObj_clicked();
        return;
    }
    m_chooseEnded = true;
    m_btnChoose->setChecked(false);
    emit sigEnableMenuList(true);
    updateButtonStyle(0, false, true);
    emit sigEndChooseObj(false);
}

// Lets a shown pop-up finish the choice, since the card's finishChoose() also hides it and sends
// the result; endChoose() is left for a choice that runs without one.
void ChooseObjBtnWgt::closeChoose()
{
    if (m_chooseEnded && !isChooseActive())
        return;
    if (SelectObject3DCard *c = ancestorCard()) {
        if (c->isPopupShown()) {
            c->finishChoose();
            return;
        }
    }
    if (SelectObjectPopupBase *p = ancestorPopup(); p && p->isPopupShown() && !ancestorCard()) {
        p->finishChoose();
        return;
    }
    if (!m_innerMode && popupShown()) {
        m_popup->finishChoose();
        if (usesPathChooser() && !card())
            emit sigCloseChooseDlg();
        m_btnChoose->setChecked(false);
        m_chooseEnded = true;
        emit sigEnableMenuList(true);
        return;
    }
    endChoose();
}

void ChooseObjBtnWgt::clickDelete() { m_btnDel->click(); }

// The card titles 12 as 2D pocket, 13 as 2D thread and 14 as 2D drill: 12 gives 2, the two hole
// modes give 1, other modes 0.
int ChooseObjBtnWgt::controllerSelectMode() const
{
    if (m_chooseMode == 12)
        return 2;
    return m_chooseMode == 13 || m_chooseMode == 14 ? 1 : 0;
}

bool ChooseObjBtnWgt::is2DFeatureMode() const
{
    return m_chooseMode >= 12 && m_chooseMode <= 14;
}

bool ChooseObjBtnWgt::matchesSameDiameter2D() const
{
    return is2DFeatureMode() && sameDiameterChecked();
}

// With 3 picks in a running inner choice the button reads "3 Objects" and shows both delete and
// confirm. With 0 it shows the idle text and offers delete during the choice, but not confirm.
void ChooseObjBtnWgt::updateButtonStyle(int nCount, bool checked, bool bEnd)
{
    const bool choosing = checked && !bEnd;
    const bool okAllowed =
        choosing && (m_innerMode || (popupShown() && !popupTakesList()));
    if (nCount <= 0) {
        m_btnChoose->setText(m_idleText);
        m_btnChoose->setStyleSheet(QLatin1String(choosing ? kStyleIdleChoosing : kStyleIdle));
        if (!choosing)
            m_btnChoose->setChecked(false);
        m_btnDel->setVisible(choosing);
        m_btnOk->setVisible(false);
        return;
    }
    m_btnChoose->setText(QString::number(nCount) + tr(" Objects"));
    m_btnChoose->setStyleSheet(QLatin1String(choosing ? kStyleCountChoosing : kStyleCount));
    m_btnDel->setVisible(true);
    m_btnOk->setVisible(okAllowed);
}

void ChooseObjBtnWgt::ensurePopup()
{
    if (m_innerMode || m_popup)
        return;
    // Made without a parent, so this button must delete it: in the destructor, or through
    // dropPopup().
    QWidget *made = SelectObject3DCard::createSelectObjectPopup(m_record, m_chooseMode, nullptr);
    m_popup = qobject_cast<SelectObjectPopupBase *>(made);
    if (!m_popup) {
        delete made;
        return;
    }
    // Mode and switches first, the record next and the connections last, so nothing emitted during
    // set-up is passed on.
    if (SelectObject3DCard *c = card())
        armCard(c);
    if (m_record)
        m_popup->setPathInfo(m_record);
    connectPopup();
    m_popup->hide();
}

void ChooseObjBtnWgt::connectPopup()
{
    SelectObjectPopupBase *p = m_popup.data();
    // Passed on unchanged: for a card the widget argument stays its inner button, so the picks go
    // there and not to this one.
    connect(p, &SelectObjectPopupBase::sigStartChooseObj, this,
            &ChooseObjBtnWgt::sigStartChooseObj);
    connect(p, &SelectObjectPopupBase::sigEndChooseObj, this, &ChooseObjBtnWgt::sigEndChooseObj);
    connect(p, &SelectObjectPopupBase::sigClearChooseObj, this,
            &ChooseObjBtnWgt::sigClearChooseObjs);
    connect(p, &SelectObjectPopupBase::sigChooseFinished, this,
            &ChooseObjBtnWgt::sltChooseDlgFinished);
    connect(p, &SelectObjectPopupBase::sigGenerateContour, this,
            &ChooseObjBtnWgt::sigGenerateContour);
    connect(p, &SelectObjectPopupBase::sigClearContour, this, &ChooseObjBtnWgt::sigClearContour);
    connect(p, &SelectObjectPopupBase::sigCloseChooseDlg, this,
            &ChooseObjBtnWgt::sigCloseChooseDlg);
    if (SelectObject3DCard *c = card()) {
        connect(c, &SelectObject3DCard::sig_chkSwitch_3DThread_SameDiameter, this,
                [this](bool checked) {
                    // Kept here too, so the setting outlives the card and armCard() can give it to
                    // the next one.
                    m_sameDiameter = checked;
                    emit sigSameDiameterChanged(checked);
                });
        connect(c, &SelectObject3DCard::sig_chkSwitch_3DThread_SameDepth, this,
                [this](bool checked) {
                    m_sameDepth = checked;
                    emit sigSameDepthChanged(checked);
                });
        connect(c, &SelectObject3DCard::sigEnableMenuList, this,
                &ChooseObjBtnWgt::sigEnableMenuList);
        connect(c, &SelectObject3DCard::sigSelectionExplicitlyConfirmed, this,
                &ChooseObjBtnWgt::sigSelectionExplicitlyConfirmed);
    }
}

void ChooseObjBtnWgt::dropPopup()
{
    if (!m_popup)
        return;
    m_popup->hide();
    // Disconnecting stops reports until the event loop deletes the pop-up; deleteLater() keeps it
    // alive when the call comes from one of its own signals.
    m_popup->disconnect(this);
    m_popup->deleteLater();
    m_popup = nullptr;
}

void ChooseObjBtnWgt::armCard(SelectObject3DCard *c)
{
    // setChooseMode() gives the inner button the family of the mode, so a family set on this
    // button has to follow it to win.
    c->setChooseMode(m_chooseMode);
    c->setSameDiameter(m_sameDiameter);
    c->setSameDepth(m_sameDepth);
    if (m_matchFamily != 0)
        c->innerButton()->setMatchFamily(m_matchFamily);
}

SelectObject3DCard *ChooseObjBtnWgt::card() const
{
    return qobject_cast<SelectObject3DCard *>(m_popup.data());
}

// True for 3D pocket and chamfer records, and for 3D contours except in mode 1. A pocket counts
// although its pop-up is a card.
bool ChooseObjBtnWgt::usesPathChooser() const
{
    const int type = selection::recordType(m_record);
    if (type == PathType::kContour3D)
        return m_chooseMode != 1;
    return type == PathType::kPocket3D || type == PathType::kChamfer3D;
}

bool ChooseObjBtnWgt::popupTakesList() const
{
    return card() != nullptr || isContourOrChamfer(m_record);
}

bool ChooseObjBtnWgt::popupShown() const { return m_popup && m_popup->isPopupShown(); }

void ChooseObjBtnWgt::hidePopup()
{
    if (popupShown())
        m_popup->hide();
}

void ChooseObjBtnWgt::writeRecord(const std::vector<std::string> &ids, int count)
{
    if (!m_record)
        return;
    m_record->setSelectedMeshes(ids);
    m_record->setSelectObjCount(count);
}

SelectObjectPopupBase *ChooseObjBtnWgt::ancestorPopup() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *p = qobject_cast<SelectObjectPopupBase *>(w))
            return p;
    return nullptr;
}

SelectObject3DCard *ChooseObjBtnWgt::ancestorCard() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *c = qobject_cast<SelectObject3DCard *>(w))
            return c;
    return nullptr;
}

SelectObjectPopupBase *ChooseObjBtnWgt::popup() const
{
    return m_popup.data();
}

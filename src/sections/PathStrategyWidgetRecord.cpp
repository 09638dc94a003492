// The strategy section and the operation records: each kind's contour position, cutting,
// offset and parallel directions and tool containment loaded into the section and saved back.

#include "PathStrategyWidget.h"

#include <project/PathType.h>
#include <project/Paths.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/Pocket3DPath.h>
#include <project/operation/Relief3DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <project/operation/Thread2DPath.h>
#include <project/operation/Thread3DPath.h>
#include <project/operation/VToolPath.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QRadioButton>

namespace {
// One stored direction number serves both strategies: 0 and 1 belong to parallel passes, 2 and 3
// to offset rings. The list indexes are worked out from these values, so each pair must stay
// consecutive.
constexpr int kFrontToBack = 0, kBackToFront = 1, kInsideOut = 2, kOutsideIn = 3;

// Formats with six significant digits, not six decimals: 12.3456789 becomes "12.3457", and 1234567
// becomes "1.23457e+06".
QString general6(double v)
{
    return QString::number(v, 'g', 6);
}

// Rounds through float and widens again, so the record gets the nearest single-precision value:
// 0.1 is stored as about 0.100000001.
double single(double v)
{
    return double(float(v));
}
} // namespace

// Codes are 1 inside, 0 outside and 2 on the vector. Any other code leaves the buttons and the
// offset field as they were.
void PathStrategyWidget::loadContourPosition(int position)
{
    if (position == 1 || position == 0) {
        (position == 1 ? m_inside : m_outside)->setChecked(true);
        // A previously loaded on-vector record may have disabled the field, so the inside and
        // outside cases have to enable it again.
        m_offset->setEnabled(true);
    } else if (position == 2) {
        m_onVector->setChecked(true);
        // Only the field is disabled. Its text stays, and savePathParams still reads it.
        m_offset->setEnabled(false);
    }
}

// Code 0 is conventional and 1 is climb, the same pairing saveCuttingDirection writes. An unknown
// code changes neither button.
void PathStrategyWidget::loadCuttingDirection(int code)
{
    if (code == 0 || code == 1) {
        m_conventional->setChecked(code == 0);
        m_climb->setChecked(code == 1);
    }
}

void PathStrategyWidget::loadOffsetDirection(int direction)
{
    // Shifts the stored value to a list index: 2 gives index 0 and 3 gives index 1. A value of 0
    // or 1 belongs to the parallel list and is ignored here.
    if (direction == kInsideOut || direction == kOutsideIn)
        m_offsetDirection->setCurrentIndex(direction - kInsideOut);
}

void PathStrategyWidget::loadParallelDirection(int direction)
{
    // Parallel directions equal their list index, so no shift is needed. The ring values 2 and 3
    // are ignored.
    if (direction == kFrontToBack || direction == kBackToFront)
        m_parallelDirection->setCurrentIndex(direction);
}

// Codes are 0 inside, 1 outside and 2 on the line, and the Relief3D and Pocket3D save branch must
// write the same ones. Any other code keeps the current choice.
void PathStrategyWidget::loadToolContainment(int code)
{
    if (code == 0)
        m_containInside->setChecked(true);
    else if (code == 1)
        m_containOutside->setChecked(true);
    else if (code == 2)
        m_containOnLine->setChecked(true);
}

// The parameter goes in and out: callers fill it with the record's present value first, so when
// neither button is checked the record keeps what it had.
void PathStrategyWidget::saveCuttingDirection(int &code) const
{
    if (m_conventional->isChecked())
        code = 0;
    else if (m_climb->isChecked())
        code = 1;
}

// Both parameters must arrive holding the record's values, because whatever the buttons and lists
// do not decide is passed back unchanged. Strategy 1 is parallel and 0 is offset.
void PathStrategyWidget::saveStrategy(int &strategy, int &direction) const
{
    if (m_parallel->isChecked()) {
        strategy = 1;
        // With no entry selected the index is -1, and the direction passed in is kept instead of
        // an invalid number being stored.
        if (m_parallelDirection->currentIndex() == 0 || m_parallelDirection->currentIndex() == 1)
            direction = m_parallelDirection->currentIndex();
    }
    if (m_offsetStrategy->isChecked()) {
        strategy = 0;
        // Reverses loadOffsetDirection: index 0 is saved as 2 and index 1 as 3.
        if (m_offsetDirection->currentIndex() == 0 || m_offsetDirection->currentIndex() == 1)
            direction = kInsideOut + m_offsetDirection->currentIndex();
    }
}

namespace {
// A stored order the list cannot show is kept rather than saved as -1.
template <class R> void saveOrder(R &r, const CusComboBox *combo)
{
    if (combo->currentIndex() >= 0)
        r.setPathOrder(combo->currentIndex());
}

// Writes the codes loadContourPosition reads. With all three flags false the record's position is
// not touched.
template <class R> void saveContourPosition(R &r, bool in, bool out, bool onVector)
{
    if (in)
        r.setContourPosition(1);
    else if (out)
        r.setContourPosition(0);
    else if (onVector)
        r.setContourPosition(2);
}
} // namespace

// Picks the branch by the record's type, then checks the class with dynamic_cast, so a record
// whose type and class disagree loads nothing. A null record is remembered as null and the widgets
// keep their last values.
void PathStrategyWidget::loadPathParams(Paths *record)
{
    m_record = record;
    if (!record)
        return;
    switch (record->getType()) {
    case PathType::kPocket2D: {
        auto *r = dynamic_cast<Pocket2DPath *>(record);
        if (!r)
            return;
        if (r->getPocketStrategy() == 1) {
            setParallelMode(true);
            loadParallelDirection(r->getDirection());
        }
        m_angle->setValueText(general6(r->getParallelAngle()));
        m_offset->setValueText(general6(r->getPositionOffset()));
        if (r->getPocketStrategy() == 0) {
            setParallelMode(false);
            // The spiral flag is loaded only for the offset strategy, where the choice between
            // direct and spiral applies.
            m_directly->setChecked(!r->spiral);
            m_spiral->setChecked(r->spiral);
            if (r->spiral)
                m_offsetDirection->setCurrentIndex(0);
            // The ring direction can be chosen only without the spiral, so the list is enabled or
            // disabled on each load to undo the previous record's state.
            m_offsetDirection->setComboEnabled(!r->spiral);
            loadOffsetDirection(r->getDirection());
        }
        loadCuttingDirection(r->getPathDirection());
        m_cuttingOrder->setCurrentIndex(r->getPathOrder());
        break;
    }
    case PathType::kContour2D:
    case PathType::kTangentialCut: {
        // The two kinds share a branch but are separate casts with the same getters. If neither
        // cast succeeds, the section stays as it is.
        if (auto *r = dynamic_cast<Contour2DPath *>(record)) {
            loadContourPosition(r->getContourPosition());
            m_offset->setValueText(sectionNumberText(r->getOffset(), 3));
            loadCuttingDirection(r->getWorkDirection());
            m_cuttingOrder->setCurrentIndex(r->getPathOrder());
        } else if (auto *t = dynamic_cast<TangentialCutPath *>(record)) {
            loadContourPosition(t->getContourPosition());
            m_offset->setValueText(sectionNumberText(t->getOffset(), 3));
            loadCuttingDirection(t->getWorkDirection());
            m_cuttingOrder->setCurrentIndex(t->getPathOrder());
        }
        break;
    }
    case PathType::kRelief3D:
    case PathType::kPocket3D: {
        // At most one of these needs to be non-null. The conditional reads below test relief
        // first, so pocket is used only when relief is null.
        auto *relief = dynamic_cast<Relief3DPath *>(record);
        auto *pocket = dynamic_cast<Pocket3DPath *>(record);
        if (!relief && !pocket)
            return;
        if (relief) {
            const int b = relief->getBounding();
            // 0 is the model boundary, 1 the material and 2 a vector. The range check keeps an
            // unknown value from falling through to the vector button.
            if (b >= 0 && b <= 2) {
                (b == 0   ? m_modelBound
                 : b == 1 ? m_materialBound
                          : m_vectorBound)
                    ->setChecked(true);
                // A vector boundary takes no offset entry, so for value 2 the field is disabled.
                // It is still filled below, because saving writes it back for every boundary.
                m_boundaryOffset->setEnabled(b != 2);
            }
            m_boundaryOffset->setValueText(sectionNumberText(relief->getBoundOffset(), 3));
        }
        const int strategy = relief ? relief->getPocketStrategy() : pocket->getPocketStrategy();
        const int direction = relief ? relief->getDirection() : pocket->getDirection();
        // The angle is saved whatever the strategy, so it is loaded whatever the strategy.
        m_angle->setValueText(
            general6(relief ? relief->getParallelAngle() : pocket->getParallelAngle()));
        if (strategy == 1) {
            // Read before setParallelMode is called, so spiralBeforeParallel() reports the button
            // as it stood before the switch.
            m_spiralBeforeParallel = m_spiral->isChecked();
            setParallelMode(true);
            // The mode is set from code here, not by a click, so the signal is sent explicitly to
            // tell listeners which strategy the record uses.
            emit sigBtnParallelClicked(true);
            loadParallelDirection(direction);
        }
        if (pocket)
            m_offset->setValueText(general6(pocket->getPositionOffset()));
        if (strategy == 0) {
            setParallelMode(false);
            emit sigBtnParallelClicked(false);
            loadOffsetDirection(direction);
        }
        loadCuttingDirection(relief ? relief->getPathDirection() : pocket->getPathDirection());
        if (pocket)
            m_cuttingOrder->setCurrentIndex(pocket->getPathOrder());
        loadToolContainment(relief ? relief->getToolContainment() : pocket->getToolContainment());
        break;
    }
    case PathType::kContour3D: {
        auto *r = dynamic_cast<Contour3DPath *>(record);
        // m_section must already be set when a 3D contour is loaded or saved. Any number but 1 or
        // 2 leaves both the widgets and the record alone.
        if (!r || (m_section != 1 && m_section != 2))
            return;
        // The second section shows strategy, direction and angle, and the first shows the contour
        // position. Offset, cutting direction and order are loaded in both.
        if (m_section == 2) {
            m_angle->setValueText(general6(r->getParallelAngle()));
            if (r->getPocketStrategy() == 1) {
                setParallelMode(true);
                loadParallelDirection(r->getDirection());
            } else if (r->getPocketStrategy() == 0) {
                setParallelMode(false);
                loadOffsetDirection(r->getDirection());
            }
        }
        if (m_section == 1)
            loadContourPosition(r->getContourPosition());
        m_offset->setValueText(sectionNumberText(r->getPositionOffset(), 3));
        loadCuttingDirection(r->getWorkDirection());
        m_cuttingOrder->setCurrentIndex(r->getPathOrder());
        break;
    }
    case PathType::kThread2D:
    case PathType::kThread3D: {
        auto *t2 = dynamic_cast<Thread2DPath *>(record);
        auto *t3 = dynamic_cast<Thread3DPath *>(record);
        if (!t2 && !t3)
            return;
        m_offset->setValueText(sectionNumberText(t2 ? t2->offsetXY : t3->offsetXY, 3));
        const bool layers = t2 ? t2->fenCengJiaGong : t3->fenCengJiaGong;
        m_multilayer->setChecked(layers);
        // setChecked emits toggled but not clicked, so clicked is emitted by hand to run the slots
        // connected to it, even when the state did not change.
        emit m_multilayer->clicked(layers);
        m_layers->setValueText(QString::number(t2 ? t2->fencengshu : t3->fencengshu));
        m_repeat->setChecked(t2 ? t2->ChongfuJiaGong : t3->ChongfuJiaGong);
        break;
    }
    case PathType::kChamfer2D:
    case PathType::kChamfer3D: {
        auto *c2 = dynamic_cast<Chamfer2DPath *>(record);
        auto *c3 = dynamic_cast<Chamfer3DPath *>(record);
        if (!c2 && !c3)
            return;
        // Chamfers use their own pair of buttons, with the usual codes 1 for inside and 0 for
        // outside. There is no on-vector choice, so a value of 2 leaves the pair unchanged.
        const int position = c2 ? c2->getContourPosition() : c3->getContourPosition();
        if (position == 1)
            m_inNoVector->setChecked(true);
        else if (position == 0)
            m_outNoVector->setChecked(true);
        loadCuttingDirection(c2 ? c2->getWorkDirection() : c3->getWorkDirection());
        break;
    }
    case PathType::kVTool: {
        auto *r = dynamic_cast<VToolPath *>(record);
        if (!r)
            return;
        m_offset->setValueText(general6(r->getPositionOffset()));
        loadCuttingDirection(r->getPathDirection());
        break;
    }
    default:
        break;
    }
}

// Mirrors loadPathParams branch by branch, so a code or field changed in one must be changed in
// the other. Values the widgets leave undecided are first read from the record and then written
// back.
void PathStrategyWidget::savePathParams(Paths *record)
{
    m_record = record;
    if (!record)
        return;
    // Both numbers are read once for all kinds, whether or not their fields are enabled. Branches
    // that have no use for them ignore them.
    const double offset = sectionTextNumber(m_offset->valueText());
    const double angle = sectionTextNumber(m_angle->valueText());
    switch (record->getType()) {
    case PathType::kPocket2D: {
        auto *r = dynamic_cast<Pocket2DPath *>(record);
        if (!r)
            return;
        int strategy = r->getPocketStrategy(), direction = r->getDirection(),
            cutting = r->getPathDirection();
        saveStrategy(strategy, direction);
        r->setPocketStrategy(strategy);
        r->setDirection(direction);
        r->spiral = m_spiral->isChecked();
        r->setParallelAngle(angle);
        r->setPositionOffset(offset);
        saveCuttingDirection(cutting);
        r->setPathDirection(cutting);
        saveOrder(*r, m_cuttingOrder);
        break;
    }
    case PathType::kContour2D:
    case PathType::kTangentialCut: {
        // A generic lambda, compiled once per record class, so both classes must keep the same
        // method names.
        auto save = [&](auto &r) {
            saveContourPosition(r, m_inside->isChecked(), m_outside->isChecked(),
                                m_onVector->isChecked());
            r.setOffset(single(offset));
            int cutting = r.getWorkDirection();
            saveCuttingDirection(cutting);
            r.setWorkDirection(cutting);
            saveOrder(r, m_cuttingOrder);
        };
        if (auto *r = dynamic_cast<Contour2DPath *>(record))
            save(*r);
        else if (auto *t = dynamic_cast<TangentialCutPath *>(record))
            save(*t);
        break;
    }
    case PathType::kRelief3D:
    case PathType::kPocket3D: {
        // Covers what relief and pocket have in common. The boundary is written only for relief,
        // and the position offset and order only for pocket.
        auto save = [&](auto &r) {
            int strategy = r.getPocketStrategy(), direction = r.getDirection(),
                cutting = r.getPathDirection(), contain = r.getToolContainment();
            saveStrategy(strategy, direction);
            r.setPocketStrategy(strategy);
            r.setDirection(direction);
            r.setParallelAngle(angle);
            saveCuttingDirection(cutting);
            r.setPathDirection(cutting);
            if (m_containInside->isChecked())
                contain = 0;
            else if (m_containOutside->isChecked())
                contain = 1;
            else if (m_containOnLine->isChecked())
                contain = 2;
            r.setToolContainment(contain);
        };
        if (auto *relief = dynamic_cast<Relief3DPath *>(record)) {
            if (m_modelBound->isChecked())
                relief->setBounding(0);
            else if (m_materialBound->isChecked())
                relief->setBounding(1);
            else if (m_vectorBound->isChecked())
                relief->setBounding(2);
            relief->setBoundOffset(float(sectionTextNumber(m_boundaryOffset->valueText())));
            save(*relief);
        } else if (auto *pocket = dynamic_cast<Pocket3DPath *>(record)) {
            save(*pocket);
            pocket->setPositionOffset(offset);
            saveOrder(*pocket, m_cuttingOrder);
        }
        break;
    }
    case PathType::kContour3D: {
        auto *r = dynamic_cast<Contour3DPath *>(record);
        if (!r || (m_section != 1 && m_section != 2))
            return;
        // Each section writes its own part, but both also write offset, cutting direction and
        // order to the same record. When both are saved, the one saved last decides those values.
        if (m_section == 1) {
            saveContourPosition(*r, m_inside->isChecked(), m_outside->isChecked(),
                                m_onVector->isChecked());
            r->setPositionOffset(single(offset));
        } else {
            int strategy = r->getPocketStrategy(), direction = r->getDirection();
            saveStrategy(strategy, direction);
            r->setPocketStrategy(strategy);
            r->setDirection(direction);
            r->setParallelAngle(angle);
            r->setPositionOffset(offset);
        }
        int cutting = r->getWorkDirection();
        saveCuttingDirection(cutting);
        r->setWorkDirection(cutting);
        saveOrder(*r, m_cuttingOrder);
        break;
    }
    case PathType::kThread2D:
    case PathType::kThread3D: {
        auto save = [&](auto &t) {
            t.offsetXY = offset;
            t.fenCengJiaGong = m_multilayer->isChecked();
            // The cast drops any fraction, so 3.9 layers is stored as 3.
            t.fencengshu = int(sectionTextNumber(m_layers->valueText()));
            t.ChongfuJiaGong = m_repeat->isChecked();
        };
        if (auto *t2 = dynamic_cast<Thread2DPath *>(record))
            save(*t2);
        else if (auto *t3 = dynamic_cast<Thread3DPath *>(record))
            save(*t3);
        break;
    }
    case PathType::kChamfer2D:
    case PathType::kChamfer3D: {
        // With neither button checked, the record keeps its contour position, including a value
        // this pair cannot show.
        auto save = [&](auto &c) {
            if (m_inNoVector->isChecked())
                c.setContourPosition(1);
            else if (m_outNoVector->isChecked())
                c.setContourPosition(0);
            int cutting = c.getWorkDirection();
            saveCuttingDirection(cutting);
            c.setWorkDirection(cutting);
        };
        if (auto *c2 = dynamic_cast<Chamfer2DPath *>(record))
            save(*c2);
        else if (auto *c3 = dynamic_cast<Chamfer3DPath *>(record))
            save(*c3);
        break;
    }
    case PathType::kVTool: {
        auto *r = dynamic_cast<VToolPath *>(record);
        if (!r)
            return;
        r->setPositionOffset(offset);
        int cutting = r->getPathDirection();
        saveCuttingDirection(cutting);
        r->setPathDirection(cutting);
        break;
    }
    // Other kinds have no strategy values stored here. Only m_record has changed by this point.
    default:
        break;
    }
}

/*
 * Edits how deep an operation cuts by moving numbers between a Paths record and a set of boxes.
 * The operation type decides, in parallel switches, which rows show, what is loaded and saved and
 * what the folded summary says, so a change for one type has to be followed through all of them.
 * Depths travel in a PathDepth copy, while some offsets sit in the record's own class and are
 * reached by dynamic_cast. A depth without a single value is a sentinel number in the record and a
 * dash in the box. Two process-wide hooks supply the selection's depth and the cap on the maximum
 * depth.
 */
#include "PathDepthWidget.h"

#include <project/Paths.h>
#include <project/PathType.h>
#include <project/operation/Chamfer2DPath.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/Drill3DPath.h>
#include <project/operation/Thread3DPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// An offset at or below its limit counts as not set, and loading then leaves the offset box as it
// is. Type 8 uses the first limit, types 10 and 12 the second.
constexpr double kUnsetEndOffset = -1e9;
constexpr double kUnsetOffset = -1e6;
constexpr double kLimit = 9999.0;

// The box reads back its last number while it shows the dash, so the dash is tracked here.
constexpr char kNoValueProperty[] = "_depthNoValue";

bool isDash(const UnitDoubleSpinBox *box)
{
    return box->property(kNoValueProperty).toBool();
}

// The flag is written after the text, because setting the text can emit valueChanged, whose
// handler in the constructor clears the flag. In the other order a freshly set dash could be taken
// for a number.
void setText(UnitDoubleSpinBox *box, const QString &text)
{
    box->setValueText(text);
    box->setProperty(kNoValueProperty, text == QLatin1String("-"));
}

// The exact comparison works because both sentinels are whole numbers that a double holds exactly.
// The caller picks the sentinel, since the end of type 14 uses a different one.
QString depthText(double value, double sentinel)
{
    return value == sentinel ? QStringLiteral("-") : sectionNumberText(value, 3);
}

// Where a box may show the dash, ask isDash first; the number alone does not tell that there is no
// value.
double boxValue(const UnitDoubleSpinBox *box)
{
    return sectionTextNumber(box->valueText());
}

QString summaryText(const UnitDoubleSpinBox *box)
{
    return isDash(box) ? QStringLiteral("-") : box->valueText();
}

// The 3D thread saves a negative offset into the end depth.
double threadOffsetShift(double offset)
{
    // The lower bound keeps the unset mark from being taken for a real offset: -2 gives -2, while
    // 3 and -1e6 both give 0.
    return offset > kUnsetOffset && offset < 0.0 ? offset : 0.0;
}
} // namespace

// The function-local static gives one hook for the whole process, shared by all widgets of this
// class. It is set by assigning through the reference, and it must be tested before a call, since
// calling an empty std::function throws.
PathDepthWidget::SelectionDepthFn &PathDepthWidget::selectionDepthHook()
{
    static SelectionDepthFn fn;
    return fn;
}

std::function<double()> &PathDepthWidget::gridHeightHook()
{
    static std::function<double()> fn;
    return fn;
}

PathDepthWidget::PathDepthWidget(QWidget *parent) : PathSectionWidget("PathDepthWidget", parent)
{
    resize(299, 335);
    auto setup = [](UnitDoubleSpinBox *box) {
        box->setUnitText(QStringLiteral("mm"));
        box->setDecimals(3);
        // Both sentinels lie far outside this range, so they have to reach the box as a dash and
        // not as a number.
        box->setRange(-kLimit, kLimit);
        box->setAllowNegative(true);
        setText(box, QStringLiteral("0.000"));
    };
    m_start = addBox(QStringLiteral("lblStartDepth"), QStringLiteral("lineEditStartDepth"), &m_startLabel);
    m_end = addBox(QStringLiteral("lblEndDepth"), QStringLiteral("lineEditEndDepth"), &m_endLabel);
    m_endTip = new QLabel(m_body);
    m_endTip->setObjectName(QStringLiteral("lblEndDepth_Select_tip"));
    m_endTip->setWordWrap(true);
    m_bodyLayout->addWidget(m_endTip);
    m_endOffset = addBox(QStringLiteral("lblEndDepthOffset"), QStringLiteral("lineEditEndDepthOffset"),
                         &m_endOffsetLabel);
    m_depthOffset = addBox(QStringLiteral("lblDepthOffset"), QStringLiteral("lineEditDepthOffset"),
                           &m_depthOffsetLabel);
    m_lastLayerCheck = new QCheckBox(m_body);
    m_lastLayerCheck->setObjectName(QStringLiteral("chkLastLayerDepth"));
    m_bodyLayout->addWidget(m_lastLayerCheck);
    m_lastLayer = new UnitDoubleSpinBox(m_body);
    m_lastLayer->setObjectName(QStringLiteral("lineEditLastLayerDepth"));
    m_bodyLayout->addWidget(m_lastLayer);
    m_maxDepthCheck = new QCheckBox(m_body);
    m_maxDepthCheck->setObjectName(QStringLiteral("chkMaxDepth"));
    m_bodyLayout->addWidget(m_maxDepthCheck);
    m_maxDepth = new UnitDoubleSpinBox(m_body);
    m_maxDepth->setObjectName(QStringLiteral("lineEditMaxDepth"));
    m_bodyLayout->addWidget(m_maxDepth);
    for (UnitDoubleSpinBox *box :
         {m_start, m_end, m_endOffset, m_depthOffset, m_lastLayer, m_maxDepth}) {
        // The first text is set before the handlers are connected, so it runs neither the one
        // below nor onMaxDepthChanged.
        setup(box);
        // A number typed over the dash is a value again.
        connect(box, QOverload<double>::of(&UnitDoubleSpinBox::valueChanged), this,
                [box] { box->setProperty(kNoValueProperty, false); });
    }
    // stateChanged follows setChecked as well as a click, but not when the state stays the same.
    // That is why loadPathParams sets the enabled state itself too.
    connect(m_lastLayerCheck, &QCheckBox::stateChanged, this,
            [this](int state) { m_lastLayer->setEnabled(state == Qt::Checked); });
    connect(m_maxDepthCheck, &QCheckBox::stateChanged, this,
            [this](int state) { m_maxDepth->setEnabled(state == Qt::Checked); });
    connect(m_maxDepth, &UnitDoubleSpinBox::textChanged, this, &PathDepthWidget::onMaxDepthChanged);
    retranslate();
}

// The wording depends on m_type as well as on the language, so this runs after a language change
// and again at the end of selectRows.
void PathDepthWidget::retranslate()
{
    retranslateTitle(tr("Cutting Depth"));
    const bool drill = m_type == PathType::kDrill2D || m_type == PathType::kDrill3D;
    const bool chamfer = m_type == PathType::kChamfer2D || m_type == PathType::kChamfer3D;
    m_startLabel->setText(drill ? tr("Drill Tip Start Depth") : tr("Start Depth"));
    m_endLabel->setText(drill ? tr("Drill Tip End Depth")
                              : chamfer ? tr("Chamfer Depth") : tr("End Depth"));
    m_endTip->setText(tr("End Depth:Select the lowest position of the object"));
    m_endOffsetLabel->setText(chamfer ? tr("Tip Depth Offset") : tr("End Depth Offset"));
    m_depthOffsetLabel->setText(tr("Depth Offset"));
    m_lastLayerCheck->setText(tr("Last Layer Depth"));
    m_maxDepthCheck->setText(tr("Max Depth"));
    // The folded summary is a finished string made of translated pieces, so it has to be built
    // again to change language.
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathDepthWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

// Hides the optional rows first and then shows those the type needs. The start and end rows are
// not reset here: the cases only hide or disable them, so they rely on both being visible and
// enabled beforehand.
void PathDepthWidget::selectRows(int type)
{
    m_endTip->hide();
    setRowVisible(m_endOffsetLabel, m_endOffset, false);
    setRowVisible(m_depthOffsetLabel, m_depthOffset, false);
    m_lastLayerCheck->hide();
    m_lastLayer->hide();
    m_maxDepthCheck->hide();
    m_maxDepth->hide();
    auto showLastLayer = [this] {
        m_lastLayerCheck->show();
        m_lastLayer->show();
    };
    auto showMaxDepth = [this] {
        m_maxDepthCheck->show();
        m_maxDepth->show();
    };
    switch (type) {
    case 0:
    case 1:
        showLastLayer();
        break;
    case 6:
    case 16:
        showMaxDepth();
        setRowVisible(m_endLabel, m_end, false);
        break;
    case 7:
        m_endTip->show();
        // The row is hidden, yet its box still carries the record's end depth from loading to
        // saving.
        setRowVisible(m_endLabel, m_end, false);
        break;
    case 8:
        setRowVisible(m_endOffsetLabel, m_endOffset, true);
        showLastLayer();
        // Loading fills this depth from the chosen meshes or the record, so it is shown but cannot
        // be typed. The offset row stays open for changes.
        m_end->setEnabled(false);
        break;
    case 10:
        setRowVisible(m_depthOffsetLabel, m_depthOffset, true);
        m_end->setEnabled(false);
        break;
    case 11:
        showMaxDepth();
        setRowVisible(m_startLabel, m_start, false);
        setRowVisible(m_endLabel, m_end, false);
        break;
    case 12:
        setRowVisible(m_endOffsetLabel, m_endOffset, true);
        m_start->setEnabled(false);
        m_end->setEnabled(false);
        break;
    case 13:
        setRowVisible(m_endOffsetLabel, m_endOffset, true);
        break;
    case 14:
        setRowVisible(m_endOffsetLabel, m_endOffset, true);
        m_start->setEnabled(false);
        break;
    default:
        break;
    }
    // The labels follow m_type and not the argument, so m_type must already hold the new type when
    // this method is called.
    retranslate();
}

// Passing "-" marks the box as having no single value. For types 12 and 14 savePathParams then
// stores the sentinel as the start depth.
void PathDepthWidget::setStartDepthText(const QString &text)
{
    setText(m_start, text);
}

void PathDepthWidget::setEndDepthText(const QString &text)
{
    setText(m_end, text);
}

void PathDepthWidget::loadPathParams(Paths *record)
{
    if (!record)
        return;
    const PathDepth &d = record->depth();
    auto loadLastLayer = [&] {
        m_lastLayerCheck->setChecked(d.getEnablelastlayer());
        m_lastLayer->setEnabled(d.getEnablelastlayer());
        setText(m_lastLayer, sectionNumberText(d.getFinishStepDown(), 3));
    };
    // Types 12 and 14 replace this text further down, because their start depth can be the
    // sentinel.
    setText(m_start, sectionNumberText(d.getStartDepth(), 3));
    switch (m_type) {
    case 0:
    case 1:
        setText(m_end, sectionNumberText(d.getEndDepth(), 3));
        loadLastLayer();
        break;
    case 2:
    case 7:
    case 9:
    case 13:
        setText(m_end, sectionNumberText(d.getEndDepth(), 3));
        break;
    case 6:
    case 11:
    case 16:
        // The maximum depth has no fields of its own: it shares the last-layer switch and the
        // finish step-down with types 0, 1 and 8, so the same stored pair means something else
        // depending on the type.
        m_maxDepthCheck->setChecked(d.getEnablelastlayer());
        m_maxDepth->setEnabled(d.getEnablelastlayer());
        setText(m_maxDepth, sectionNumberText(d.getFinishStepDown(), 3));
        break;
    case 8: {
        auto *c = dynamic_cast<Contour3DPath *>(record);
        if (c && c->getEndOffset() > kUnsetEndOffset)
            setText(m_endOffset, sectionNumberText(c->getEndOffset(), 3));
        // The state starts as None, so without a hook the code takes the same branch as for an
        // unknown selection.
        SelectionDepth sel;
        if (selectionDepthHook())
            sel = selectionDepthHook()(record->getSelectedMeshes());
        // Without a known selection the stored depth stays: an empty selection's depth is no
        // depth to save.
        if (sel.state == SelectionDepth::Common)
            setText(m_end, sectionNumberText(sel.depth, 3));
        else if (sel.state == SelectionDepth::Mixed)
            setText(m_end, QStringLiteral("-"));
        else
            setText(m_end, depthText(d.getEndDepth(), kNoSingleDepth));
        loadLastLayer();
        break;
    }
    case 10: {
        setText(m_end, depthText(d.getEndDepth(), kNoSingleDepth));
        auto *r = dynamic_cast<Drill3DPath *>(record);
        if (r && r->offset > kUnsetOffset)
            setText(m_depthOffset, sectionNumberText(r->offset, 3));
        break;
    }
    case 12: {
        auto *r = dynamic_cast<Thread3DPath *>(record);
        // A record of another class counts as offset 0, which leaves its end depth unshifted.
        const double offset = r ? r->offset : 0.0;
        setText(m_start, depthText(d.getStartDepth(), kNoSingleDepth));
        // Saving adds a negative offset; take it off again so a load and save keep the depth.
        setText(m_end, d.getEndDepth() == kNoSingleDepth
                                ? QStringLiteral("-")
                                : sectionNumberText(d.getEndDepth() - threadOffsetShift(offset), 3));
        if (offset > kUnsetOffset)
            setText(m_endOffset, sectionNumberText(offset, 3));
        break;
    }
    case 14: {
        setText(m_start, depthText(d.getStartDepth(), kNoSingleDepth));
        // The end has its own sentinel here. Tested against kNoSingleDepth, a missing chamfer
        // depth would appear as the number 987654321.
        setText(m_end, depthText(d.getEndDepth(), kNoChamferDepth));
        if (auto *r = dynamic_cast<Chamfer3DPath *>(record))
            setText(m_endOffset, sectionNumberText(r->chamferTipOffset, 3));
        break;
    }
    default:
        break;
    }
    // Type 13 shares its depth case with types 2, 7 and 9 above, so its tip offset is read
    // separately.
    if (m_type == 13)
        if (auto *r = dynamic_cast<Chamfer2DPath *>(record))
            setText(m_endOffset, sectionNumberText(r->chamferTipOffset, 3));
}

// Works on a copy of the record's depth, so a field that a case does not set keeps its stored
// value. The copy is written back at the end, while offsets go straight into the record's own
// class.
void PathDepthWidget::savePathParams(Paths *record)
{
    if (!record)
        return;
    PathDepth d = record->depth();
    const double start = boxValue(m_start);
    const double end = boxValue(m_end);
    switch (m_type) {
    case 0:
    case 1:
        d.setStartDepth(start);
        d.setEndDepth(end);
        d.setEnablelastlayer(m_lastLayerCheck->isChecked());
        d.setFinishStepDown(boxValue(m_lastLayer));
        break;
    case 2:
        d.setStartDepth(start);
        d.setEndDepth(end);
        d.setEnablelastlayer(false);
        d.setFinishStepDown(0.0);
        break;
    case 6:
    case 11:
    case 16:
        // The end depth is left out on purpose of the shared fields: loading does not fill the end
        // box for these types, so its number must not replace the stored one.
        d.setStartDepth(start);
        d.setEnablelastlayer(m_maxDepthCheck->isChecked());
        d.setFinishStepDown(boxValue(m_maxDepth));
        break;
    case 7:
    case 13:
        d.setStartDepth(start);
        d.setEndDepth(end);
        break;
    case 8:
        d.setStartDepth(start);
        // With meshes of different depths the box shows the dash, so 123456789 is stored, and the
        // next load turns that back into a dash if no selection is known.
        d.setEndDepth(isDash(m_end) ? kNoSingleDepth : end);
        d.setEnablelastlayer(m_lastLayerCheck->isChecked());
        d.setFinishStepDown(boxValue(m_lastLayer));
        if (auto *c = dynamic_cast<Contour3DPath *>(record))
            c->setEndOffset(boxValue(m_endOffset));
        break;
    case 9:
        d.setStartDepth(start);
        // For type 9 the one number in the end box goes into both fields, 5 giving an end depth of
        // 5 and a finish step-down of 5.
        d.setFinishStepDown(end);
        d.setEndDepth(end);
        break;
    case 10:
        d.setStartDepth(start);
        d.setEndDepth(isDash(m_end) ? kNoSingleDepth : end);
        d.setEnablelastlayer(false);
        d.setFinishStepDown(0.0);
        if (auto *r = dynamic_cast<Drill3DPath *>(record))
            r->offset = boxValue(m_depthOffset);
        break;
    case 12: {
        const double offset = boxValue(m_endOffset);
        if (auto *r = dynamic_cast<Thread3DPath *>(record))
            r->offset = offset;
        d.setStartDepth(isDash(m_start) ? kNoSingleDepth : start);
        // With -10 in the end box and an offset of -2 this stores -12, and loading computes -12 -
        // (-2) = -10 again. An offset of 2 stores -10 unchanged.
        d.setEndDepth(isDash(m_end) ? kNoSingleDepth : end + threadOffsetShift(offset));
        break;
    }
    case 14:
        d.setStartDepth(isDash(m_start) ? kNoSingleDepth : start);
        d.setEndDepth(isDash(m_end) ? kNoChamferDepth : end);
        if (auto *r = dynamic_cast<Chamfer3DPath *>(record))
            r->chamferTipOffset = boxValue(m_endOffset);
        break;
    default:
        // Returns before setDepth, so a type not handled here leaves the record untouched.
        return;
    }
    if (m_type == 13)
        if (auto *r = dynamic_cast<Chamfer2DPath *>(record))
            r->chamferTipOffset = boxValue(m_endOffset);
    record->setDepth(d);
}

// Caps the maximum depth at the grid height for the types that show this row. With a height of 50,
// a typed 60 becomes 50 and a 40 stays. Without a hook there is no cap.
void PathDepthWidget::onMaxDepthChanged()
{
    if (m_type != 6 && m_type != 11 && m_type != 16)
        return;
    if (!gridHeightHook())
        return;
    const float limit = float(gridHeightHook()());
    if (sectionTextNumber(m_maxDepth->valueText()) > double(limit))
        setText(m_maxDepth, sectionNumberText(double(limit), 3));
}

// Reads the boxes and not the record, so the summary also reflects input that has not been saved.
// A switched-off last layer or maximum depth adds an empty string and so drops out of the line.
QString PathDepthWidget::foldSummary(const QString &defaultSummary) const
{
    const QString s = tr("Start Depth:") + summaryText(m_start);
    const QString e = tr(" | End Depth:") + summaryText(m_end);
    const QString lastLayer = m_lastLayerCheck->isChecked()
                                  ? tr(" | Last Layer Depth:") + summaryText(m_lastLayer)
                                  : QString();
    const QString maxDepth =
        m_maxDepthCheck->isChecked() ? tr(" | Max Depth:") + summaryText(m_maxDepth) : QString();
    switch (m_type) {
    case 0:
    case 1:
        return s + e + lastLayer;
    case 2:
    case 9:
        return s + e;
    case 6:
    case 16:
        return s + maxDepth;
    case 7:
        return s;
    case 8:
        return s + e + tr(" | End Depth Offset:") + summaryText(m_endOffset) + lastLayer;
    case 10:
        return s + e + tr(" | Offset:") + summaryText(m_depthOffset);
    case 11:
        return s + e + maxDepth;
    case 12:
        return s + e + tr(" | Offset:") + summaryText(m_endOffset);
    case 13:
    case 14:
        return s + tr(" | Chamfer Depth:") + summaryText(m_end) + tr(" | Tip Depth Offset:") +
               summaryText(m_endOffset);
    default:
        return defaultSummary;
    }
}

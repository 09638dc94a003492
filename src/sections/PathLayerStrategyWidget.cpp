/*
 * Edits how a contour passes from layer to layer: at equal intervals or as a spiral with its own
 * start offset and retract. Loading and saving go through a small set of pointers into the record,
 * which hides that several unrelated record classes hold the same four settings. The chosen
 * strategy also decides which inputs are enabled, and because the radio buttons react to real
 * clicks, code that changes the selection must call the matching step method itself.
 */
#include "PathLayerStrategyWidget.h"

#include <project/Paths.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/TangentialCutPath.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Pointers into a record's own members, so they are valid only while that record lives. They are
// set all together or not at all, so testing helix is enough.
struct Layers
{
    bool *helix = nullptr;
    double *startOffset = nullptr;
    bool *helixRetract = nullptr;
    double *retractDepth = nullptr;
};

// A template because the record classes are used through equally named members. A null record
// gives empty pointers, which lets callers pass a dynamic_cast result unchecked.
template <class R> Layers layersOf(R *r)
{
    return r ? Layers{&r->useHelix, &r->helixStartOffset, &r->useHelixRetract, &r->retractLayerDepth}
             : Layers{};
}

// Type 1 can be either of two classes, so the second cast is tried when the first fails. Other
// types than 1 and 8 have no layers here.
Layers layersOf(Paths *record, int type)
{
    if (type == 1) {
        if (auto *c = dynamic_cast<Contour2DPath *>(record))
            return layersOf(c);
        return layersOf(dynamic_cast<TangentialCutPath *>(record));
    }
    if (type == 8)
        return layersOf(dynamic_cast<Contour3DPath *>(record));
    return {};
}
} // namespace

PathLayerStrategyWidget::PathLayerStrategyWidget(QWidget *parent)
    : PathSectionWidget("PathLayerStrategyWidget", parent)
{
    resize(329, 229);
    // Each pair gets its own parent widget because Qt makes radio buttons exclusive among
    // siblings. Under one parent all four would form a single group, and choosing a retract would
    // clear the strategy.
    auto pair = [this](const char *widget, const char *a, const char *b, QRadioButton **ra,
                       QRadioButton **rb) {
        auto *w = new QWidget(m_body);
        w->setObjectName(QString::fromLatin1(widget));
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        *ra = new QRadioButton(w);
        (*ra)->setObjectName(QString::fromLatin1(a));
        *rb = new QRadioButton(w);
        (*rb)->setObjectName(QString::fromLatin1(b));
        row->addWidget(*ra);
        row->addWidget(*rb);
        m_bodyLayout->addWidget(w);
        (*ra)->setChecked(true);
    };
    pair("widget_1", "radioButton_equal_interval", "radioButton_spiral", &m_equal, &m_spiral);
    m_offset = addBox(QStringLiteral("label_ssho"), QStringLiteral("lineEditSsho"), &m_offsetLabel);
    m_offset->setRange(-9999, 9999);
    m_retractLabel = new QLabel(m_body);
    m_retractLabel->setObjectName(QStringLiteral("label_RetractingStrategy"));
    m_bodyLayout->addWidget(m_retractLabel);
    pair("widget_2", "radioButton_Directly", "radioButton_Spirally", &m_directly, &m_spirally);
    m_depth = addBox(QStringLiteral("label_RetractLayerDepth"),
                     QStringLiteral("lineEditRetractLayerDepth"), &m_depthLabel);
    m_depth->setAllowNegative(false);
    for (UnitDoubleSpinBox *b : {m_offset, m_depth}) {
        b->setUnitText(QStringLiteral("mm"));
        b->setDecimals(3);
    }
    // clicked is not emitted by setChecked, so loading and locking do not come through these
    // connections.
    connect(m_equal, &QRadioButton::clicked, this, &PathLayerStrategyWidget::equalIntervalStep);
    connect(m_spiral, &QRadioButton::clicked, this, &PathLayerStrategyWidget::spiralStep);
    connect(m_directly, &QRadioButton::clicked, this, [this] { m_depth->setEnabled(false); });
    connect(m_spirally, &QRadioButton::clicked, this, [this] { m_depth->setEnabled(true); });
    retranslate();
}

void PathLayerStrategyWidget::retranslate()
{
    retranslateTitle(tr("Layer Strategy"));
    m_equal->setText(tr("Equal-Interval"));
    m_spiral->setText(tr("Spiral"));
    m_offsetLabel->setText(tr("Spiral Start Height Offset"));
    m_retractLabel->setText(tr("Retracting Strategy"));
    m_directly->setText(tr("Directly"));
    m_spirally->setText(tr("Spirally"));
    m_depthLabel->setText(tr("Retract Layer Depth"));
    if (m_folded)
        m_summary->setText(foldSummary(m_defaultSummary));
}

void PathLayerStrategyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    PathSectionWidget::changeEvent(event);
}

// Only disables the inputs. Their values stay, and savePathParams still writes them.
void PathLayerStrategyWidget::equalIntervalStep()
{
    for (QWidget *w : {static_cast<QWidget *>(m_offset), static_cast<QWidget *>(m_directly),
                       static_cast<QWidget *>(m_spirally), static_cast<QWidget *>(m_depth)})
        w->setEnabled(false);
}

void PathLayerStrategyWidget::spiralStep()
{
    m_offset->setEnabled(true);
    m_directly->setEnabled(true);
    m_spirally->setEnabled(true);
    // Picking the spiral also preselects the spiral retract, so a caller that wants a direct one
    // must select it after this step.
    m_spirally->setChecked(true);
    m_depth->setEnabled(true);
}

bool PathLayerStrategyWidget::isSpiral() const
{
    return m_spiral->isChecked();
}

// Unlocking does not bring back the earlier selection: it chooses the spiral with a spiral
// retract, whatever was set before the lock.
void PathLayerStrategyWidget::lockToEqualInterval(bool lock)
{
    if (lock) {
        m_equal->setChecked(true);
        equalIntervalStep();
        m_spiral->setEnabled(false);
    } else {
        m_spiral->setChecked(true);
        spiralStep();
        m_spiral->setEnabled(true);
    }
}

// Affects just the button; unlike lockToEqualInterval it leaves the current selection as it is.
void PathLayerStrategyWidget::setSpiralEnabled(bool enabled)
{
    m_spiral->setEnabled(enabled);
}

void PathLayerStrategyWidget::loadPathParams(Paths *record)
{
    const Layers l = record ? layersOf(record, m_type) : Layers{};
    if (!l.helix)
        return;
    if (*l.helix) {
        m_spiral->setChecked(true);
        // Must come before the retract button is set below, since spiralStep checks the spiral
        // retract. For a stored spiral with direct retract, that button is checked here first and
        // then replaced by the direct one.
        spiralStep();
    } else {
        m_equal->setChecked(true);
        equalIntervalStep();
    }
    m_offset->setValueText(sectionNumberText(*l.startOffset, 3));
    (*l.helixRetract ? m_spirally : m_directly)->setChecked(true);
    m_depth->setEnabled(*l.helixRetract);
    m_depth->setValueText(sectionNumberText(*l.retractDepth, 3));
}

void PathLayerStrategyWidget::savePathParams(Paths *record)
{
    // Without a record, or for one that has no layers, helix is null and nothing is written.
    const Layers l = record ? layersOf(record, m_type) : Layers{};
    if (!l.helix)
        return;
    *l.helix = m_spiral->isChecked();
    *l.startOffset = sectionTextNumber(m_offset->valueText());
    *l.helixRetract = m_spirally->isChecked();
    *l.retractDepth = sectionTextNumber(m_depth->valueText());
}

// Equal interval reports a direct retract whichever retract button is checked, because that choice
// is disabled then.
QString PathLayerStrategyWidget::foldSummary(const QString &) const
{
    if (m_equal->isChecked())
        return tr("Equal-Interval") + QStringLiteral(" | ") + tr("Directly");
    QString text = tr("Spiral") + QStringLiteral(" | ") + tr("Offset:") + m_offset->valueText();
    if (m_directly->isChecked())
        return text + QStringLiteral(" | ") + tr("Directly");
    return text + QStringLiteral(" | ") + tr("Spirally") + QStringLiteral(" : ") + m_depth->valueText();
}

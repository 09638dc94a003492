/*
 * Judges whether a layer mapping still needs correcting, and runs the row with the Previous and
 * Next buttons. setNextState stores the reason and the flags, then retranslateUi builds the
 * visible texts from them, so a language change goes through the same path without losing state.
 * Clicks and the link leave as signals; the row itself decides nothing about navigation.
 */
#include "PCBSchemePages.h"

#include <project/PcbProjectState.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Ignore is settled first, so an ignored layer passes even with an unknown side. A shared
// mechanical source passes with Drill or Outline; with any other known type it needs review, as
// does a Drill on an unknown side.
bool pcbMappingNeedsReview(int sourceSide, int layerType)
{
    const auto side = static_cast<PcbSourceSide>(sourceSide);
    const auto type = static_cast<PcbLayerType>(layerType);
    if (type == PcbLayerType::Ignore)
        return false;
    return side == PcbSourceSide::Unknown || type == PcbLayerType::Unknown ||
           (side == PcbSourceSide::SharedMechanical && type != PcbLayerType::Drill &&
            type != PcbLayerType::Outline);
}

// -- the Previous / Next row --

PcbPageButtons::PcbPageButtons(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    labelHeld = new QLabel(this);
    labelHeld->setObjectName(QStringLiteral("labelPcbPageNextHeld"));
    labelHeld->setWordWrap(true);
    labelHeld->setTextFormat(Qt::RichText);
    labelHeld->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The width hint is ignored so that a long reason wraps instead of widening the page.
    labelHeld->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    labelHeld->hide();
    column->addWidget(labelHeld);
    connect(labelHeld, &QLabel::linkActivated, this, &PcbPageButtons::sigHeldCardRequested);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    btnPrevious = new QPushButton(this);
    btnPrevious->setObjectName(QStringLiteral("btnPcbPagePrevious"));
    btnPrevious->setMinimumHeight(32);
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnPcbPageNext"));
    btnNext->setMinimumHeight(32);
    row->addWidget(btnPrevious);
    row->addWidget(btnNext);
    connect(btnPrevious, &QPushButton::clicked, this, &PcbPageButtons::sigPreviousRequested);
    connect(btnNext, &QPushButton::clicked, this, &PcbPageButtons::sigNextRequested);
    retranslateUi();
}

// An enabled Next discards heldBecause, so no old reason stays in the tooltip or the line above.
void PcbPageButtons::setNextState(bool enabled, bool generate, const QString &heldBecause,
                                  bool showable)
{
    btnNext->setEnabled(enabled);
    btnNext->setToolTip(enabled ? QString() : heldBecause);
    m_held = enabled ? QString() : heldBecause;
    m_showable = showable;
    m_generate = generate;
    retranslateUi();
}

// isHidden reports the label's own state, so the reason can be read even while the page around it
// is not on screen.
QString PcbPageButtons::heldText() const
{
    return labelHeld->isHidden() ? QString() : m_held;
}

QString PcbPageButtons::nextToolTip() const
{
    return btnNext->toolTip();
}

bool PcbPageButtons::isNextEnabled() const
{
    return btnNext->isEnabled();
}

QString PcbPageButtons::nextText() const
{
    return btnNext->text();
}

void PcbPageButtons::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PcbPageButtons::retranslateUi()
{
    btnPrevious->setText(tr("Previous"));
    btnNext->setText(m_generate ? tr("Generate Path") : tr("Next"));
    // Check texts name a file or tool at times: shown as text, never as markup.
    QString text = m_held.toHtmlEscaped();
    // The link is added to the label alone and heldText stays plain. With no reason the whole
    // label is hidden, link included.
    if (m_showable)
        text += QStringLiteral(" <a href=\"card\">%1</a>").arg(tr("Show").toHtmlEscaped());
    labelHeld->setText(text);
    labelHeld->setVisible(!m_held.isEmpty());
}

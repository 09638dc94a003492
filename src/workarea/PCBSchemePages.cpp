/*
 * Decides which layer mappings the user still has to correct, and runs the Previous and Next row
 * of the board pages. The row only reports clicks through its signals; its owner sets the state of
 * Next, and the stored generate flag lets a language change restore the right label.
 */
#include "PCBSchemePages.h"

#include <project/PcbProjectState.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

bool pcbMappingNeedsReview(int sourceSide, int layerType)
{
    const auto side = static_cast<PcbSourceSide>(sourceSide);
    const auto type = static_cast<PcbLayerType>(layerType);
    // Tested first, so an ignored file needs no side. Shared mechanical with Drill passes below,
    // while shared mechanical with Copper returns true.
    if (type == PcbLayerType::Ignore)
        return false;
    return side == PcbSourceSide::Unknown || type == PcbLayerType::Unknown ||
           (side == PcbSourceSide::SharedMechanical && type != PcbLayerType::Drill &&
            type != PcbLayerType::Outline);
}

// -- the Previous / Next row --

PcbPageButtons::PcbPageButtons(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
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
    // The buttons have no text until this call.
    retranslateUi();
}

void PcbPageButtons::setNextState(bool enabled, bool generate, const QString &heldBecause)
{
    btnNext->setEnabled(enabled);
    // The reason shows only while Next is held; enabling it clears the old one.
    btnNext->setToolTip(enabled ? QString() : heldBecause);
    m_generate = generate;
    retranslateUi();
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
}

/*
 * Pulses a ring around a target widget and a tinted fill over it, once per call, to draw the eye
 * there. highlight() ends a running pulse, then creates, places and animates the two overlays in
 * that order, as each step needs the one before. One animation drives the ring, and the fill
 * copies its opacity. Hidden overlays are reused while target and host stay the same.
 */
#include "internal/ImagePulseHighlighter.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

constexpr char kRingSheet[] =
    "background: transparent;border: 3px solid rgba(23, 119, 252, 255);border-radius: 10px;";
constexpr char kFillSheet[] =
    "background: rgba(23, 119, 252, 16);border: 4px solid rgba(23, 119, 252, 210);"
    "border-radius: 8px;";
constexpr int kPulseMs = 1600;
constexpr int kRingMargin = 4;

QGraphicsOpacityEffect *ensureOpacityEffect(QWidget *widget)
{
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect()))
        return effect;
    auto *effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

QWidget *makeOverlay(QWidget *parent, const char *sheet)
{
    auto *overlay = new QWidget(parent);
    // Without this the overlay, lying on top of the target, would take its clicks.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    overlay->setAttribute(Qt::WA_StyledBackground, true);
    overlay->setStyleSheet(QLatin1String(sheet));
    ensureOpacityEffect(overlay);
    overlay->hide();
    return overlay;
}

} // namespace

ImagePulseHighlighter::ImagePulseHighlighter(QObject *parent) : QObject(parent) {}

ImagePulseHighlighter::~ImagePulseHighlighter()
{
    stop();
}

void ImagePulseHighlighter::highlight(QWidget *target, QWidget *host)
{
    if (!target || !host)
        return;
    stop();
    m_target = target;
    m_host = host;
    ensureOverlays();
    placeOverlays();
    startPulse();
}

void ImagePulseHighlighter::stop()
{
    // An animation stopped midway does not emit finished, so the cleanup of that handler has to be
    // done here as well.
    if (m_animation) {
        m_animation->stop();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    if (m_ring)
        m_ring->hide();
    if (m_fill)
        m_fill->hide();
}

void ImagePulseHighlighter::ensureOverlays()
{
    if (!m_target || !m_host)
        return;
    // An overlay left on an earlier target or host would pulse in the wrong place.
    if (m_ring && m_ring->parentWidget() != m_host)
        delete m_ring.data();
    if (m_fill && m_fill->parentWidget() != m_target)
        delete m_fill.data();
    if (!m_ring)
        m_ring = makeOverlay(m_host, kRingSheet);
    if (!m_fill)
        m_fill = makeOverlay(m_target, kFillSheet);
}

void ImagePulseHighlighter::placeOverlays()
{
    if (!m_target || !m_host || !m_ring || !m_fill)
        return;
    m_fill->setGeometry(0, 0, m_target->width(), m_target->height());
    m_fill->raise();
    m_fill->show();
    // mapTo needs the host to be an ancestor of the target. A 100 x 50 target at (20, 30) gets a
    // 108 x 58 ring at (16, 26); as a child of the target, the ring would be clipped at its edge.
    const QPoint corner = m_target->mapTo(m_host, QPoint(0, 0));
    const QRect ring = QRect(corner, m_target->size())
                           .adjusted(-kRingMargin, -kRingMargin, kRingMargin, kRingMargin);
    m_ring->setGeometry(ring);
    m_ring->raise();
    m_ring->show();
}

void ImagePulseHighlighter::startPulse()
{
    if (!m_ring || !m_fill)
        return;
    QGraphicsOpacityEffect *ringEffect = ensureOpacityEffect(m_ring);
    // The fill belongs to the target and may be destroyed with it while the ring still animates,
    // so the lambda below holds a guarded pointer.
    QPointer<QGraphicsOpacityEffect> fillEffect = ensureOpacityEffect(m_fill);
    ringEffect->setOpacity(0.0);
    fillEffect->setOpacity(0.0);
    auto *animation = new QPropertyAnimation(ringEffect, "opacity", this);
    m_animation = animation;
    animation->setDuration(kPulseMs);
    animation->setEasingCurve(QEasingCurve::InOutSine);
    animation->setLoopCount(1);
    // Steps count eased progress, not time: the peak at 0.4 comes at about 0.436 of the duration,
    // near 700 ms of 1600.
    const std::pair<double, double> keys[] = {{0.0, 0.0},   {0.25, 0.85}, {0.4, 1.0}, {0.52, 0.95},
                                              {0.68, 0.85}, {0.84, 0.35}, {1.0, 0.0}};
    for (const auto &key : keys)
        animation->setKeyValueAt(key.first, key.second);
    connect(animation, &QPropertyAnimation::valueChanged, this,
            [fillEffect](const QVariant &value) {
                if (fillEffect)
                    fillEffect->setOpacity(value.toDouble());
            });
    connect(animation, &QPropertyAnimation::finished, this, [this, animation] {
        if (m_ring)
            m_ring->hide();
        if (m_fill)
            m_fill->hide();
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
    });
    animation->start();
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>


// Draws the eye to one widget by a single blue pulse: a rounded ring around
// it (on a host that contains it) and a faint tinted fill over it fade in and
// out over 1.6 s. The overlays never take mouse input. GUI thread only.
class ImagePulseHighlighter : public QObject
{
public:
    explicit ImagePulseHighlighter(QObject *parent = nullptr);
    ~ImagePulseHighlighter() override;

    // Starts a pulse on `target`, the ring drawn on `host`, an ancestor of it;
    // a pulse under way starts over. Nothing happens when either is null.
    void highlight(QWidget *target, QWidget *host);
    // Ends a pulse at once; the overlays are hidden.
    void stop();

    // The pulse under way, or null.
    QPropertyAnimation *animation() const { return m_animation; }
    QWidget *ringOverlay() const { return m_ring; }
    QWidget *fillOverlay() const { return m_fill; }

private:
    void ensureOverlays();
    void placeOverlays();
    void startPulse();

    QPointer<QWidget> m_target;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_ring;
    QPointer<QWidget> m_fill;
    QPointer<QPropertyAnimation> m_animation;
};

#pragma once

#include "../QWindowWrapper.h"

#include <QPointer>
#include <QWindow>

namespace QtImGui {

// A QWindow seen as the overlay's window; the window is not owned and may go
// first (then it is empty and inactive).
class QWindowWindowWrapper : public QWindowWrapper
{
public:
    QWindowWindowWrapper(QWindow *window, ImGuiRenderer *renderer);

    void installEventFilter(QObject *object) override;
    QSize size() const override;
    qreal devicePixelRatio() const override;
    bool isActive() const override;
    QPoint mapFromGlobal(const QPoint &point) const override;
    QObject *object() override;
    void setCursorShape(Qt::CursorShape shape) override;
    void setCursorPos(const QPoint &point) override;

private:
    QPointer<QWindow> window;
};

} // namespace QtImGui

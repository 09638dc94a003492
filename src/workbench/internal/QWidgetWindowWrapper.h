#pragma once

#include "../QWindowWrapper.h"

#include <QPointer>
#include <QWidget>

namespace QtImGui {

// A QWidget seen as the overlay's window; the widget is not owned and may go
// first (then the window is empty and inactive).
class QWidgetWindowWrapper : public QWindowWrapper
{
public:
    QWidgetWindowWrapper(QWidget *widget, ImGuiRenderer *renderer);

    void installEventFilter(QObject *object) override;
    QSize size() const override;
    qreal devicePixelRatio() const override;
    bool isActive() const override;
    QPoint mapFromGlobal(const QPoint &point) const override;
    QObject *object() override;
    void setCursorShape(Qt::CursorShape shape) override;
    void setCursorPos(const QPoint &point) override;

private:
    QPointer<QWidget> widget;
};

} // namespace QtImGui

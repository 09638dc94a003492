#pragma once

class QMouseEvent;
class QPoint;
class QWidget;

namespace job::internal {

// The white rounded panel the frameless set-up dialogs paint under their children.
void paintRoundedPanel(QWidget *dialog);

// Moving a frameless dialog with the left button held anywhere on it: offset and dragging are
// the dialog's own members.
void dragPress(QWidget *window, QMouseEvent *event, QPoint &offset, bool &dragging);
void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset, bool dragging);
void dragRelease(QMouseEvent *event, bool &dragging);

} // namespace job::internal

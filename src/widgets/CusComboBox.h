#pragma once

#include <QComboBox>
#include <QPoint>
#include <QString>

class QListView;
class QTimer;

// The program's drop-down: a frameless pop-up list exactly as wide as the box, a delayed tool tip
// with the full text wherever a text is cut off (the standard tool tips are suppressed; the
// closed box ends such a text in an ellipsis), an
// optional click-to-toggle pop-up for editable boxes, and a mouse wheel that only steps a
// focused box so that scrolling a page over it scrolls the page. Items are added with the
// inherited QComboBox operations. GUI thread only.
class CusComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit CusComboBox(QWidget *parent = nullptr);
    ~CusComboBox() override;

    // Use in place of setEditable, so that the edit field gets the tool-tip handling.
    void setComboEditable(bool editable);
    // Use in place of setEnabled: re-enabling also forces the pop-up list to lay out again.
    void setComboEnabled(bool enabled);
    // For editable boxes: a left click into the edit field opens or closes the pop-up.
    void setClickPopupEnabled(bool enabled);
    bool isClickPopupEnabled() const;
    // Whether a hover has armed the width tool tip and its delay is still running; tests check
    // it instead of waiting to see that no tip appears.
    bool isToolTipPending() const;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // A text wider than the closed box ends in an ellipsis instead of being cut off.
    void paintEvent(QPaintEvent *event) override;

private slots:
    void updateToolTip();
    void updateAllItemsToolTip();
    void showDelayedToolTip();
    void hideToolTip();

private:
    QWidget *popupContainer() const;
    bool isPopupVisible() const;
    // Arms or cancels the delayed tool tip for `text` shown in `space` pixels with `font`.
    void trackHover(const QString &text, const QFont &font, int space, const QPoint &globalPos);
    void cancelToolTip();
    void highlightFirstEntryWithoutCurrent();
    bool handlePress(QMouseEvent *event);
    bool handleRelease(QMouseEvent *event);
    void watchLineEdit();

    bool bClickPopup = false;
    bool bPendingOpen = false;
    bool bJustHidden = false;
    QTimer *toolTipTimer = nullptr;
    QString strToolTipText;
    QPoint ptToolTipPos;
};

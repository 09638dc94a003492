#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

// Push button that can carry a notification badge at its top right corner: a plain dot, or a
// disc with a count ("99+" above 99). GUI thread only.
class TooltipButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TooltipButton(const QString &text, QWidget *parent = nullptr);
    explicit TooltipButton(QWidget *parent = nullptr);
    ~TooltipButton() override;

    void setBadgeVisible(bool visible);
    // A count above 0 shows the badge as a disc with the count; 0 or less hides it.
    void setBadgeCount(int count);
    void setBadgeColor(const QColor &color);

    bool isBadgeVisible() const;
    int badgeCount() const;
    QColor badgeColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintBadge(QPainter &painter);

    bool bBadgeVisible = false;
    int nBadgeCount = 0;
    QColor badgeColour = Qt::red;
    // Pixels; a count badge enlarges it for good (dot 3, count 8, "99+" 10).
    int nBadgeRadius = 3;
};

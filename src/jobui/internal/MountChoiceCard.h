#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace jobui {

// A picture card of a jaw set-up; selection is drawn by the style sheet from the dynamic
// property "selected".
class MountChoiceCard : public QWidget
{
public:
    MountChoiceCard(const QString &objectName, const QString &title, const QString &imagePath, QWidget *parent);

    // The picture rule of the cards and the standard jaw picture: a fixed 150 x 110 label.
    static QSize setPicture(QLabel *label, const QString &path);
    void setSelected(bool selected);
    bool isSelected() const;
    void setTitle(const QString &title);

    std::function<void()> onClicked;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *frame = nullptr;
    QLabel *titleLabel = nullptr;
};

} // namespace jobui

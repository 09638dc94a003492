#pragma once

#include <QPushButton>

class QLabel;
class QPixmap;
class QString;

/// Header button of a foldable section: an arrow icon (right while closed, up while open) and
/// two optional inner labels, an image on the left and a text on the right. The page decides
/// when the section opens and closes and tells the button through setFoldIcon(). GUI thread
/// only.
class LockerButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LockerButton(QWidget *parent = nullptr);
    ~LockerButton() override;

    /// true: the open-section arrow; false: the closed-section arrow.
    void setFoldIcon(const bool &bUnfolded);
    void setImagePixmap(const QPixmap &pixmap);
    void setLabelText(const QString &text);

    QLabel *imageLabelWidget() const { return m_pImageLabel; }
    QLabel *textLabelWidget() const { return m_pTextLabel; }

private:
    QLabel *m_pImageLabel = nullptr;
    QLabel *m_pTextLabel = nullptr;
};

#pragma once

#include <widgets/CusComboBox.h>

#include <QString>

class QWheelEvent;

// The side and layer-type choices on a mapping card. A turn of the wheel over a closed choice
// scrolls the list of cards instead: a user scrolling down the files would otherwise remap the
// one under the pointer. Its own tool tip (why an entry is held off) outlives the base's
// clearing of tool tips on show and resize, and is shown on hover. GUI thread only.
class PCBMappingComboBox : public CusComboBox
{
    Q_OBJECT

public:
    using CusComboBox::CusComboBox;

    // Use in place of setToolTip.
    void setChoiceToolTip(const QString &text);

protected:
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString strChoiceToolTip;
};

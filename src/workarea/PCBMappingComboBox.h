#pragma once

#include <widgets/CusComboBox.h>

class QWheelEvent;

// The side and layer-type choices on a mapping card. A turn of the wheel over a closed choice
// scrolls the list of cards instead: a user scrolling down the files would otherwise remap the
// one under the pointer. GUI thread only.
class PCBMappingComboBox : public CusComboBox
{
    Q_OBJECT

public:
    using CusComboBox::CusComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override;
};

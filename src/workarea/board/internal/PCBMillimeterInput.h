#pragma once

// A millimetre field of the board's alignment page that the mouse wheel never changes: the
// page scrolls under the pointer instead of a value changing by accident. GUI thread only.

#include <widgets/UnitDoubleSpinBox.h>

class PCBMillimeterInput : public UnitDoubleSpinBox
{
    Q_OBJECT

public:
    explicit PCBMillimeterInput(QWidget *parent = nullptr);

protected:
    // A wheel event is left unaccepted and reported handled, so Qt offers it to the parents.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

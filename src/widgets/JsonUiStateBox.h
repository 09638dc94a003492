#pragma once

#include "AbstractJsonWidget.h"

class QLabel;

// Diagnosis card with an indicator light: blue while the element's field reads as a non-zero
// number, grey otherwise. GUI thread only.
class JsonUiStateBox : public AbstractJsonWidget
{
    Q_OBJECT

public:
    explicit JsonUiStateBox(const InterfaceElement &source, QWidget *parent = nullptr);
    ~JsonUiStateBox() override;

    void updateFromStatus(const JsonStatusMap &status) override;

private:
    QLabel *indicator = nullptr;
};

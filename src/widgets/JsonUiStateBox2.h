#pragma once

#include "AbstractJsonWidget.h"

class QLabel;

// Diagnosis card with an indicator light and a text: the element's field, optionally put into
// the element's format with its unit; "Null" and a grey light when there is nothing to show.
// GUI thread only.
class JsonUiStateBox2 : public AbstractJsonWidget
{
    Q_OBJECT

public:
    explicit JsonUiStateBox2(const InterfaceElement &source, QWidget *parent = nullptr);
    ~JsonUiStateBox2() override;

    void updateFromStatus(const JsonStatusMap &status) override;

private:
    void showNull();

    QLabel *indicator = nullptr;
    QLabel *textLabel = nullptr;
};

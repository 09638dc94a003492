#pragma once

#include "../BasePathWgt.h"

// The parameter dialog of the 3D Thread operation (Thread3DPath records).
class Thread3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Thread3DPathWgt(QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

#pragma once

#include "../BasePathWgt.h"

// The parameter dialog of the 3D Contour operation (Contour3DPath records).
class Contour3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Contour3DPathWgt(QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the 2D Pocket operation (Pocket2DPath records).
class ProjectManager;
class Pocket2DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Pocket2DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

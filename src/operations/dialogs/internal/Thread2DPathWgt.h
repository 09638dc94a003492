#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the 2D Thread operation (Thread2DPath records).
class ProjectManager;
class Thread2DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Thread2DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

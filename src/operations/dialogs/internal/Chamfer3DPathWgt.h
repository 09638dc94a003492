#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the 3D Chamfer operation (Chamfer3DPath records).
class ProjectManager;
class Chamfer3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Chamfer3DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the V-tool operation (VToolPath records): a V-bit and at most one
// flat tool, the depth, safe position and cutting direction.
class ProjectManager;
class VToolPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit VToolPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;
};

#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the tangential cut operation (TangentialCutPath records).
class ProjectManager;
class TangentialCutPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit TangentialCutPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
};

#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the laser vector operation (LaserVectorPath records).
class ProjectManager;
class LaserVectorPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit LaserVectorPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    QString checkValues() const override;
};

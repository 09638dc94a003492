#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the four-axis job operation (RotationV4DPath records).
class ProjectManager;
class Relief4AxisPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Relief4AxisPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    QString checkValues() const override;
};

/*
 * Declares a dialog that reads the record pointer kept in its base class and overrides the base's
 * title, type, record-setting, load and save hooks with its own versions.
 */
#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the 3D Pocket operation (Pocket3DPath records).
class ProjectManager;
class Pocket3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Pocket3DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    void loadOwnValues(Paths *record) override;
    void saveOwnValues(Paths *record) override;
};

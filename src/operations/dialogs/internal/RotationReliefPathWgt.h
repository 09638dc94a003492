/*
 * Declares a dialog over the record pointer kept in its base class; loading and saving are both
 * overridden, so a value handled in one needs its counterpart in the other.
 */
#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the Rotary Carving operation (RotationReliefPath records).
class ProjectManager;
class RotationReliefPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit RotationReliefPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    void loadOwnValues(Paths *record) override;
    void saveOwnValues(Paths *record) override;
};

#pragma once

#include "../../BasePathWgt.h"

// The parameter dialog of the 3D Contour operation (Contour3DPath records).
class ProjectManager;
class Contour3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Contour3DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    // The pocket switch of the tool section picks which strategy section shows and saves.
    void loadOwnValues(Paths *record) override;
    void saveOwnValues(Paths *record) override;

private:
    void showPocketStrategy(bool pocket);

    PathStrategyWidget *m_contourStrategy = nullptr;
    PathStrategyWidget *m_clearStrategy = nullptr;
};

#pragma once

#include "../../BasePathWgt.h"
#include "../../internal/DepthReadout.h"

#include <vector>

// The parameter dialog of the 3D Thread operation (Thread3DPath records).
class ProjectManager;
class Thread3DPathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit Thread3DPathWgt(ProjectManager &project, QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

public slots:
    // Fills the depth edits from the chosen faces' boxes; an empty list changes nothing.
    void receiveMouseMoveMain(std::vector<DepthReadout::FaceBox> r_face_boxes);

protected:
    void loadOwnValues(Paths *record) override;
};

#pragma once

#include "../BasePathWgt.h"

// The parameter dialog of the V-carve operation (VCarvePath records): the V-bit of the
// carving pass, the depth it carves to and the strategy of the clearing pass.
class VCarvePathWgt : public BasePathWgt
{
    Q_OBJECT

public:
    explicit VCarvePathWgt(QWidget *parent = nullptr);

    void initTitle() override;
    Paths *pathInfo() const override { return m_record; }
    void setPathInfo(Paths *record) override;
    int pathType() const override;

protected:
    // Refuses Calculate without a design item to hold the record and for a V-bit whose
    // angle or width gives no finite carving depth.
    QString checkValues() const override;
    void saveOwnValues(Paths *record) override;
};

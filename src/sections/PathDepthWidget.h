#pragma once

#include "PathSectionWidget.h"

#include <functional>
#include <string>
#include <vector>

class QCheckBox;

// How deep an operation cuts: start and end depth of the record's depth, a last-layer or
// maximum depth, and the offset field some types keep in their own record. Lengths in mm.
class PathDepthWidget : public PathSectionWidget
{
    Q_OBJECT

public:
    // endDepth or startDepth without a single value ("-"); 987654321 for a 3D chamfer's end.
    static constexpr double kNoSingleDepth = 123456789.0;
    static constexpr double kNoChamferDepth = 987654321.0;

    // The common bottom of the chosen meshes, as the work area measures it.
    struct SelectionDepth
    {
        enum State { None, Common, Mixed } state = None;
        double depth = 0.0;
    };
    using SelectionDepthFn = std::function<SelectionDepth(const std::vector<std::string> &ids)>;
    // Empty: no selection is known, the stored end depth stays.
    static SelectionDepthFn &selectionDepthHook();
    // The height of the stock grid that caps a maximum depth; empty: no cap.
    static std::function<double()> &gridHeightHook();

    explicit PathDepthWidget(QWidget *parent = nullptr);

    void loadPathParams(Paths *record) override;
    void savePathParams(Paths *record) override;
    void setStartDepthText(const QString &text);
    void setEndDepthText(const QString &text);

protected:
    void selectRows(int type) override;
    QString foldSummary(const QString &defaultSummary) const override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void onMaxDepthChanged();

    QLabel *m_startLabel = nullptr;
    UnitDoubleSpinBox *m_start = nullptr;
    QLabel *m_endLabel = nullptr;
    UnitDoubleSpinBox *m_end = nullptr;
    QLabel *m_endTip = nullptr;
    QLabel *m_endOffsetLabel = nullptr;
    UnitDoubleSpinBox *m_endOffset = nullptr;
    QLabel *m_depthOffsetLabel = nullptr;
    UnitDoubleSpinBox *m_depthOffset = nullptr;
    QCheckBox *m_lastLayerCheck = nullptr;
    UnitDoubleSpinBox *m_lastLayer = nullptr;
    QCheckBox *m_maxDepthCheck = nullptr;
    UnitDoubleSpinBox *m_maxDepth = nullptr;
};

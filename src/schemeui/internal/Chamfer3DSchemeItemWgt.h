#pragma once

#include "../SchemeItemFrame.h"

#include <project/Tool.h>
#include <project/scheme/Chamfer3DScheme.h>

#include <memory>

class ProjectManager;
class Chamfer3DPath;
class CutterCmbWgt;
class QRadioButton;

// One 3D chamfer of a scheme step. The item owns the operation record its choice of solids or
// faces works on; the work area makes the chamfer's contours into it through
// sigGenerateContourForPath. The tool is one of the library's V-bits. GUI thread only.
class Chamfer3DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Chamfer3DSchemeItemWgt(ProjectManager &project, const QString &title, const int &count,
                           const std::vector<std::string> &ids, const QString &cutterId,
                           QWidget *parent = nullptr);
    ~Chamfer3DSchemeItemWgt() override;

    Chamfer3DScheme schemeInfo() const;
    // Restores a saved entry: its choice, record fields, direction and tool.
    void setSchemeInfo(const Chamfer3DScheme &info);
    void setSchemeValues(int count, const std::vector<std::string> &ids, const QString &cutterId,
                         bool inside);
    // Every library V-bit by name; the stored tool stays when the library still has it.
    void updateToolList();
    void updateHeight() override;

    Chamfer3DPath *pathInfo() const { return m_path.get(); }
    CutterCmbWgt *toolRow() const { return lwCutter; }
    QString cutterId() const { return m_cutterId; }

signals:
    void sigGenerateContourForPath(Paths *pPathInfo);
    void sigClearContourForPath(Paths *pPathInfo);
    void sigCloseChooseDlgForPath(Paths *pPathInfo);

public slots:
    void sltChangDisplayState(bool state);

private slots:
    void on_btn_RecommendTool_clicked();
    void sltCurCutterChanged(Tool cutterInfo);

private:
    void initConnect();
    void resetContourSelection();
    void startChoice(std::vector<std::string> ids, QWidget *widget, int emChooseType);
    void commitChoice(const std::vector<std::string> &ids, int count);
    void endChoice(bool contour);
    void clearChoice();

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QRadioButton *rbnInside = nullptr;
    QRadioButton *rbnOutside = nullptr;
    CutterCmbWgt *lwCutter = nullptr;

    std::unique_ptr<Chamfer3DPath> m_path;
    int m_objCount = 0;
    std::vector<std::string> m_objIds;
    QString m_cutterId;
    bool m_chamferInside = true;
};

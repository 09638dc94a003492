#pragma once

#include "SchemeItemFrame.h"

#include <project/Tool.h>
#include <project/scheme/Pocket3DScheme.h>
#include <toolrec/RecommendationTypes.h>

class ProjectManager;
class CutterCmbWgt;
class QLabel;
class QPushButton;

// One 3D pocket of a scheme step. A roughing item works on whole objects with
// a main tool and, when the objects carry holes too small for it, a second
// small-hole tool; a finishing item works on chosen faces with the main tool
// only. The mode text ("roughing", "finishing") is set right after
// construction. GUI thread only.
class Pocket3DSchemeItemWgt : public SchemeItemFrame
{
    Q_OBJECT

public:
    Pocket3DSchemeItemWgt(ProjectManager &project, const QString &name, const int &count,
                          const std::vector<std::string> &ids, const QString &cutterId,
                          QWidget *parent = nullptr);
    ~Pocket3DSchemeItemWgt() override;

    void setMode(const QString &mode);
    bool isFinishing() const;
    Pocket3DScheme schemeInfo() const;
    void setSchemeInfo(const Pocket3DScheme &info);
    void recommendTools();
    void refreshRecommendations();
    // False when a roughing item's objects have small holes and no small-hole
    // tool is chosen; `message` then says why. Never ignorable.
    bool checkSmallHoleTool(QString *message, bool *ignorable);
    // The objects or faces are chosen but the main tool is none, or one the library no
    // longer holds: generating would build the pocket without a tool.
    bool lacksLibraryMainTool() const;
    void updateHeight() override;

    bool smallHoleRowShown() const;
    CutterCmbWgt *mainToolRow() const { return lwCutter; }
    CutterCmbWgt *smallHoleToolRow() const { return lwSmallHoleCutter; }
    const FaceSelectionMap &faceMap() const { return m_faceMap; }
    float minCornerRadius() const { return m_minCornerRadius; }

    RecommendationRequest buildRecommendRequest() const;

signals:
    // Shared with the other 3D hole items, whose support changes with their method; a pocket
    // has no such method and never sends it.
    void sigUpdateSupport();

protected slots:
    // Collapsing remembers the expanded heights; expanding shows them again at once.
    void sltCollapsedToggled(bool isCollapsed) override;

private slots:
    void on_btn_RecommendTool_clicked();
    void sltCurCutterChanged(Tool cutterInfo);
    void sltCurSmallHoleCutterChanged(Tool cutterInfo);

private:
    void initialise(const int &count, const std::vector<std::string> &ids, const Tool &tool);
    void setupItemConnections();
    void onChooseEnded(bool contour);
    // The chooser handed over the result of a choice.
    void onChoiceCommitted(const std::vector<std::string> &ids, int count);
    // The small-hole row follows `chosen` on the next turn of the event loop, when the
    // chooser still holds them then and no recommendation runs.
    void refreshSmallHoleStateLater(const std::vector<std::string> &chosen);
    bool canRefreshSmallHoleState(const std::vector<std::string> &chosen) const;
    void onChooseCleared();
    void clearTools();
    void clearSmallHoleTool();
    bool hasSmallHoles();
    void refreshSmallHoleState();
    void setSmallHoleRowVisible(bool show);
    void applyMainToolResult(const RecommendationResult &result);
    // The main row names a stored tool the library lacks; the record keeps its id.
    void showMissingMainTool(const QString &id);

    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QLabel *label_4 = nullptr;
    QPushButton *btnTxtGenerateCutter = nullptr;
    CutterCmbWgt *lwCutter = nullptr;
    QWidget *wgtSmallHoleTool = nullptr;
    QLabel *lblSmallHoleTool = nullptr;
    CutterCmbWgt *lwSmallHoleCutter = nullptr;

    int m_count = 0;
    std::vector<std::string> m_ids;
    Tool m_tool;
    QString m_toolId;
    Tool m_smallHoleTool;
    QString m_smallHoleToolId;
    bool m_smallHole = false;
    std::string m_selectionDigest;
    bool m_cachedSmallHoles = false;
    bool m_recommending = false;
    // Why the last Recommended tools found no small-hole tool; empty when it found one or
    // has not run for these objects.
    QString m_smallHoleRefusal;
    // A choice ended and its result has not been handed over yet.
    bool m_commitPending = false;
    FaceSelectionMap m_faceMap;
    float m_minCornerRadius = kSchemeNoValue;
    // Pixels, for expanding again; 0 until laid out and once the small-hole row comes or goes.
    int m_expandedHeight = 0;
    int m_bodyHeight = 0;
};

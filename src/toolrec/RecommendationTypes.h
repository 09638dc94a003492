#pragma once

// The values of a tool recommendation: the 3D and 2D requests, the outcome with its status
// code (0 success, 1 no tool passed the rules or the material duty, 2 no library tool for
// the project's chucks and material, 3 rules not loaded, 4 answer not parsed, 5 project or
// request incomplete), one recommended tool per role and the failure description.

#include <project/Tool.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>

// Ordered map from mesh id to selected face ids.
using RecommendationFaceSelection = QMap<QByteArray, QList<std::int32_t>>;

// A rule the library's tools failed: the rule's own reason and the job's figures it compared
// with, by context path ("model.minXY", "strategy.effectiveCutDepth").
struct RuleRejection
{
    QString reason;
    QList<QPair<QString, double>> figures;

    // "Tool larger than the selected area (smallest side of the selection 2.5 mm)", the
    // reason and the figure names translated where the tables know them.
    QString describe() const;
};

struct RecommendationError
{
    RecommendationError() = default;
    // Sets `message` to the translated text the code chooses.
    RecommendationError(int code, const QString &toolpathName, const QString &stage,
                        int libraryCount = 0, int rejectedCount = 0,
                        const QStringList &reasons = {});

    // "[toolpathName] message" (or the first reason when there is no message), trimmed,
    // then one line per rule the tools failed and one per detail.
    QString displayText() const;

    QString toolpathName;
    QString stage;
    int code = 4;
    QString message;
    QStringList reasons;
    int libraryCount = 0;
    int rejectedCount = 0;
    QList<RuleRejection> rejections;
    // Translated lines with the job's figures the refusal was measured against, shown after
    // the rules ("Smallest selected hole: 2.5 mm").
    QStringList details;

    static QString messageForCode(int code);
};

// A tool record with an empty id: "no tool". A default Tool carries a fresh id.
inline Tool noTool()
{
    Tool t;
    t.setId(QString());
    return t;
}

struct RecommendedTool
{
    Tool tool = noTool(); // empty id when the role found no tool
    QList<Tool> candidates;
    QString role;
    QString operation;
};

struct RecommendationResult
{
    int status = 4;
    QList<RecommendedTool> tools;
    RecommendationError error;

    bool hasTool() const;
    bool isOk() const { return status == 0 && hasTool(); }
    void dropUnidentifiedTools();
    void keepFirstTool();
    // Whether the user must be told: a failure, no tool at all, or a partial result.
    bool needsReport() const;
    bool isPartial() const;
};

struct RecommendationRequest
{
    QString name;
    QString stage;
    QString operation;
    QString contourMode;
    double zReserveThickness = 0.0;
    double machiningEndDepth = 0.0; // mm below the stock top, positive
    bool useStockHeight = false;
    float minCornerRadius = -1.0f;
    QList<QByteArray> meshIds;
    QList<QByteArray> modelMeshIds;
    RecommendationFaceSelection faceSelection;
    QString materialName;
    QString materialId;
    QList<double> chuckDiameters;
    std::uint32_t materialDuty = std::uint32_t(-1); // 0 or 1 filters; anything else does not

    void completeFromProject();
    QList<QByteArray> machiningObjectIds() const;
};

struct Recommendation2DRequest
{
    QString name;
    QString operation;
    bool twoRolePocket = false;
    double startDepth = 0.0;
    double endDepth = 0.0;
    float minCornerRadius = -1.0f;
    float minLineSpacing = -1.0f;
    QList<QByteArray> meshIds;
    QString materialName;
    QString materialId;
    QList<double> chuckDiameters;

    void completeFromProject();
};

#pragma once

// The "Tool" section of a scheme item: a titled, self-sizing list of tool rows filled from
// recommendations or with empty rows. lstTools stays aligned with the rows: one tool per row,
// also after rows are added, deleted or shorter tool lists are applied. GUI thread.

#include <toolrec/RecommendationTypes.h>

#include <QByteArray>
#include <QList>
#include <QVector>
#include <QWidget>

#include <functional>

class CutterCmbWgt;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class ToolListWgt : public QWidget
{
    Q_OBJECT

public:
    explicit ToolListWgt(QWidget *parent = nullptr);
    ~ToolListWgt() override;

    void setToolChoices(const QList<RecommendedTool> &choices);
    void resetRows(int n);
    void ensureRowCount(int n);
    // Selects tools[i] in row i for the rows that have a tool in the list; rows past the end
    // of a shorter list keep theirs.
    void selectTools(const QList<Tool> &tools);

    QList<Tool> tools() const { return lstTools; }
    QList<RecommendedTool> choices() const { return toolChoices; }
    int rowCount() const;
    CutterCmbWgt *rowWidget(int i) const;
    void setAddButtonVisible(bool visible);
    void setRowsDeletable(bool deletable) { rowsDeletable = deletable; }

    // The information box when the last row would be deleted; tests replace it.
    using InformFn = std::function<void(const QString &title, const QString &text)>;
    void setInformForTest(InformFn inform) { m_inform = std::move(inform); }

signals:
    void sigHeightChanged(int newHeight);
    void sigToolsChanged(QList<Tool> lstTools);
    void sigIsShowCutterPath(QByteArray pathID, QVector<int> vecCutterIndex, bool bShow);

private slots:
    void on_btnAddKnifeTool_clicked();
    void sltCurCutterChanged(Tool cutterInfo);
    void sltDeleteCutter();
    void sltIsShowCutterPath(bool bShow);

private:
    CutterCmbWgt *createRow();
    void appendRow(CutterCmbWgt *row);
    void clearRows();
    int rowIndexOf(const QObject *row) const;
    void updateHeight();
    void retranslate();
    void changeEvent(QEvent *event) override;

    QList<Tool> lstTools;
    QList<RecommendedTool> toolChoices;
    bool rowsDeletable = false;

    QVBoxLayout *verticalLayout = nullptr;
    QWidget *wgtCutterListTitle = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *btnAddKnifeTool = nullptr;
    QListWidget *lwCutterList = nullptr;
    InformFn m_inform;
};

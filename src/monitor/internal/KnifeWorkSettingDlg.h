#pragma once

#include "../ProgramFile.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;

// Pop-up list that picks which tools or toolpaths of the loaded program the preview draws.
// A row's eye box is unchecked while the row is shown and checked while it is hidden.
class KnifeWorkSettingDlg : public QWidget
{
    Q_OBJECT

public:
    enum DisplayMode { Tool = 0, ToolPath = 1 };
    Q_ENUM(DisplayMode)

    // One toolpath of the program as the preview lists it.
    struct ToolPathEntry
    {
        int number = -1;
        QString label;
    };

    static constexpr int kToolTextWidth = 220;
    static constexpr int kToolPathTextWidth = 320;
    static constexpr int kToolListWidth = 300;
    static constexpr int kToolPathListWidth = 400;

    explicit KnifeWorkSettingDlg(QWidget *parent = nullptr);

    void setTools(std::vector<int> toolNumbers, QMap<int, QString> toolNames);
    void setToolPaths(const std::vector<ToolPathEntry> &entries,
                      const QMap<int, monitor::ProgramHeader::Toolpath> &headerToolPaths);
    void resetSelection();

    DisplayMode displayMode() const { return m_mode; }
    QListWidget *listWidget() const { return m_listWidget; }
    QCheckBox *allRowsCheckBox() const { return m_allCheckBox; }
    const QList<QCheckBox *> &rowCheckBoxes() const { return m_rowCheckBoxes; }

signals:
    void sigSelectionChanged(std::vector<int> activeIds, KnifeWorkSettingDlg::DisplayMode mode);

private slots:
    void on_checkBox_stateChanged(int state);
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void onSingleCheckBoxStateChanged(int state);

private:
    void clearRows();
    void addRow(const QString &text, int id);
    void report();

    QLabel *m_allLabel = nullptr;
    QCheckBox *m_allCheckBox = nullptr;
    QListWidget *m_listWidget = nullptr;
    QList<QCheckBox *> m_rowCheckBoxes;
    DisplayMode m_mode = Tool;
    bool m_guard = false;
};

Q_DECLARE_METATYPE(std::vector<int>)

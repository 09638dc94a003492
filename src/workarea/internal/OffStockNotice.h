#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class MainWidget;
class ProjectManager;
class StockPlacementNotice;
class QWidget;

// What an import left off the stock, or larger than it, told over the design page's 3D view
// with the offer to place it there. GUI thread only.
class OffStockNotice : public QObject
{
    Q_OBJECT

public:
    // One imported file's entries: their top meshes and the entry type (0 picture, 1 drawing,
    // 2 board layer, 3 model).
    struct ImportedFile
    {
        QString file;
        std::vector<std::string> meshIds;
        int type = 0;
    };

    // The notice is a child of page over view; placed runs after placing moved something.
    OffStockNotice(QWidget *page, MainWidget *view, ProjectManager &project,
                   std::function<void()> placed);

    // Tells what of the files lies off the stock or is larger than it, and frames both; an
    // earlier notice goes. None: nothing is told.
    void tell(const std::vector<ImportedFile> &imported);
    // Over the view, right of its tool column; after the page changed size.
    void place();

private:
    void placeOffStock();

    QWidget *m_page;
    MainWidget *m_view;
    ProjectManager &m_project;
    std::function<void()> m_placed;
    StockPlacementNotice *m_notice = nullptr;
    // The files of the notice that placing brings onto the stock.
    std::vector<ImportedFile> m_offStock;
};

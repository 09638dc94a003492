/*
 * Connects the tool recommendation to the running program. An adapter turns the library dialog's
 * tool groups into the library the recommendation queries, and counts library changes so that
 * cached answers can be told from current ones. The install function registers that adapter, the
 * scene selection and the project facts as services, then sets the callbacks for warnings and for
 * the tool rows. The dialog is fetched lazily, on the first query that needs its lists.
 */
#include "RecommendationUi.h"

#include "SceneMeasures.h"

#include <library/ToolDefaults.h>
#include <project/ProjectManager.h>
#include <libraryui/CutterLibWgt.h>
#include <operations/CutterCmbWgt.h>
#include <sections/SectionModals.h>
#include <toolrec/LibraryToolQueries.h>
#include <toolrec/RecommendationReport.h>
#include <toolrec/RecommendationServices.h>
#include <toolrec/ToolFilter.h>

#include <QObject>

#include <algorithm>
#include <cmath>

namespace {

class CutterLibrary final : public RecommendationLibrary
{
public:
    bool loadToolById(const QString &toolId, Tool &tool) override
    {
        return dialog()->loadToolById(toolId, tool);
    }

    // Walks the official groups before the custom ones and keeps tools that match both a chuck and
    // the material. Without a diameter or a material nothing can match, so the result is empty.
    QList<Tool> toolsForChucks(const QList<double> &diameters, const QString &materialId) override
    {
        QList<Tool> out;
        if (diameters.isEmpty() || materialId.isEmpty())
            return out;
        CutterLibWgt *lib = dialog();
        for (const QList<ToolGroup> &groups : {lib->officialGroups(), lib->customGroups()})
            for (const ToolGroup &group : groups)
                for (const Tool &tool : group.getTools()) {
                    // Stored shanks are rounded from inch sizes: 3.175 may read 3.17500001.
                    const bool fits = std::any_of(diameters.begin(), diameters.end(), [&](double d) {
                        // One matching chuck is enough. For a 3.175 chuck, a shank of 3.17500001
                        // differs by about 0.00000001 and fits, while 6.35 against 6 differs by
                        // 0.35 and does not.
                        return std::abs(d - tool.getHandleDiameter()) <= ToolFilter::kShankTolerance;
                    });
                    const QList<ToolMaterialProperty> params = tool.getMaterialParams();
                    const bool hasMaterial =
                        std::any_of(params.begin(), params.end(), [&](const ToolMaterialProperty &p) {
                            return p.materialId == materialId;
                        });
                    if (!fits || !hasMaterial)
                        continue;
                    // The material's defaults go into a copy, so the tool held by the group keeps
                    // its stored values.
                    Tool copy = tool;
                    applyLibraryToolDefaults(copy, materialId);
                    out.append(copy);
                }
        return out;
    }

    std::uint64_t revision() const override { return m_revision; }
    QList<ToolGroup> officialGroups() override { return dialog()->officialGroups(); }
    QList<ToolGroup> customGroups() override { return dialog()->customGroups(); }

private:
    // The dialog reads the library database when first made: not before the first query.
    CutterLibWgt *dialog()
    {
        CutterLibWgt *lib = CutterLibWgt::instance();
        // Connects once. Another connection per query would make a single library edit raise the
        // revision several times.
        if (!m_connected) {
            QObject::connect(lib, &CutterLibWgt::sigDataBaseChanged, lib, [this] { ++m_revision; });
            m_connected = true;
        }
        return lib;
    }

    // Starts at 1 and grows by one per change signal: an answer cached at 1 is stale once this
    // reads 2.
    std::uint64_t m_revision = 1;
    bool m_connected = false;
};

} // namespace

void installRecommendationUi(ProjectManager &project)
{
    // Static because the services keep plain pointers to these objects. A later call reuses them
    // and only points them at the new project.
    static CutterLibrary library;
    static SceneSelection selection;
    static ProjectDataFacts facts(nullptr);
    CutterLibWgt::setInstanceProject(&project);
    facts.setProject(&project.projectData());
    RecommendationServices::setLibrary(&library);
    RecommendationServices::setProject(&facts);
    RecommendationServices::setSelection(&selection);
    setRecommendationWarning([](QWidget *parent, const QString &title, const QString &text) {
        SectionModals::warn(parent, title, text);
    });
    // Every tool row, on a card or a scheme item, offers the tool's group members that fit.
    CutterCmbWgt::compatibleTools() = [](const Tool &tool) {
        QList<Tool> tools;
        int index = -1;
        compatibleGroupTools(tool.getId(), tools, index);
        return tools;
    };
    // Reads the material when asked, so a change in the project's settings shows without
    // installing again.
    CutterCmbWgt::projectMaterial() = [&project] {
        return project.projectData().stStockInfo.materialobj.materialId;
    };
}

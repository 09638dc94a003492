/*
 * Resets project state, writes default parameter files and supplies the helpers that scheme tests
 * use to build tools and check widgets. The fixture replaces the shared project data before a test
 * and again after it, so lists set by one test don't reach the next. The default files go under
 * the "configure" folder of the fixture's own app data, where single ones can be removed to test
 * their absence.
 */
#include "SchemeTestSupport.h"

#include <operations/PathControlHeaderWgt.h>
#include <project/Paths.h>
#include <project/Tool.h>

#include <scheme/SchemeItemFrame.h>

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

namespace scheme_test {

// Takes over the page and deletes it, so a caller must not touch it afterwards. The name has to be
// read before that; a null page is recorded as an empty name.
void FakeSchemeContext::addSchemePage(QWidget *page, bool connect)
{
    calls << QStringLiteral("addSchemePage");
    pageNames << (page ? page->objectName() : QString());
    pageConnects.push_back(connect);
    delete page;
}

namespace {

// Distinct values so a test sees that a field came from the default file.
QJsonObject defaultsFor(int type)
{
    QJsonObject obj{{QStringLiteral("type"), type},
                    {QStringLiteral("pathName"), QStringLiteral("from defaults")}};
    // Type 1 gets the tab block alone, type 8 gets it together with endOffset, and other types get
    // just the two base fields.
    if (type == 1 || type == 8) {
        obj.insert(QStringLiteral("tab"), QJsonObject{{QStringLiteral("supportTabs"), 1},
                                                      {QStringLiteral("tabsDistance"), 42.0},
                                                      {QStringLiteral("tabsWidth"), 3.0},
                                                      {QStringLiteral("tabsHeight"), 2.0}});
    }
    if (type == 8)
        obj.insert(QStringLiteral("endOffset"), 3.5);
    return obj;
}

} // namespace

void writeDefaultParamFiles(const fenrik::test::TempAppData &appData)
{
    for (int type = Paths::kFirstType; type <= Paths::kLastType; ++type)
        appData.writeFile(QStringLiteral("configure/") + Paths::defaultParamFileName(type),
                          QJsonDocument(defaultsFor(type)).toJson());
}

SchemeProjectFixture::SchemeProjectFixture()
{
    ProjectManager::instance()->projectData() = ProjectData();
    writeDefaultParamFiles(appData);
}

SchemeProjectFixture::~SchemeProjectFixture()
{
    ProjectManager::instance()->projectData() = ProjectData();
}

void SchemeProjectFixture::removeDefaults(const QString &file) const
{
    QFile::remove(appData.appDataDir() + QStringLiteral("/configure/") + file);
}

Tool namedTool(const QString &id, const QString &name, int type, double diameter)
{
    Tool tool;
    tool.setId(id);
    tool.setToolName(name);
    tool.setToolType(type);
    tool.setDiameter(diameter);
    tool.setToolNumber(99);
    return tool;
}

RecommendationResult offeredResult(const Tool &tool)
{
    // Status 0 with one entry whose tool is also its single candidate.
    RecommendationResult r;
    r.status = 0;
    RecommendedTool entry;
    entry.tool = tool;
    entry.candidates = {tool};
    r.tools = {entry};
    return r;
}

QStringList pathNames(const QList<Paths *> &paths)
{
    QStringList names;
    for (const Paths *path : paths)
        names << (path ? path->getPathName() : QStringLiteral("<null>"));
    return names;
}

// Expects an item that is expanded and laid out on entry. A failed ASSERT leaves just this helper,
// and the calling test goes on.
void expectCollapseKeepsHeights(SchemeItemFrame *item, QWidget *body)
{
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const int header = item->header()->height();
    const int expanded = item->height();
    const int bodyHeight = body->height();
    ASSERT_GT(expanded, header);
    std::vector<int> heights;
    const QMetaObject::Connection reports = QObject::connect(
        item, &SchemeItemFrame::sigHeightChanged,
        [&heights](QSize size) { heights.push_back(size.height()); });
    // The slot writes to a local vector, while the item outlives this function. Without the
    // disconnect, a later height change would write to a dead object.
    const auto forget = qScopeGuard([&reports] { QObject::disconnect(reports); });
    emit item->header()->sigCollapsedToggled(true);
    EXPECT_TRUE(item->isCollapsed());
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(item->height(), header);
    // Exactly one report is allowed; a second one, even with the same height, fails here.
    EXPECT_EQ(heights, std::vector<int>{header});
    settle();
    EXPECT_EQ(item->height(), header) << "still collapsed on the next layout pass";

    heights.clear();
    emit item->header()->sigCollapsedToggled(false);
    // At once, before any deferred layout.
    EXPECT_EQ(item->height(), expanded);
    EXPECT_EQ(body->height(), bodyHeight);
    EXPECT_EQ(heights, std::vector<int>{expanded});
    settle();
    EXPECT_EQ(item->height(), expanded);
}

} // namespace scheme_test

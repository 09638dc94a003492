/*
 * Backs the scheme UI tests with project reset, default files, sample tools and a shared collapse
 * check. The fixture swaps in a blank project around a test, and the file writers put override
 * files into its temporary data folder. The tool helpers build the answers that fake advisors hand
 * out.
 */
#include "SchemeTestSupport.h"

#include <operations/PathControlHeaderWgt.h>
#include <project/Paths.h>
#include <project/Tool.h>

#include <platform/AppDataPaths.h>

#include <schemeui/SchemeItemFrame.h>

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QJsonDocument>
#include <QWidget>

#include <gtest/gtest.h>

namespace schemeui_test {

void FakeSchemeContext::addSchemePage(QWidget *page, bool connect)
{
    // The name is copied before the page is deleted, because this fake takes ownership and the
    // pointer is dead once the call returns. A null page is logged with an empty name.
    calls << QStringLiteral("addSchemePage");
    pageNames << (page ? page->objectName() : QString());
    pageConnects.push_back(connect);
    delete page;
}

QJsonObject shippedDefaults(const QString &file)
{
    QFile in(AppDataPaths::installDataPath(QStringLiteral("configure/") + file));
    // A failed open marks the test failed but does not stop it. The unread file then parses to an
    // empty object.
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << in.fileName().toStdString();
    return QJsonDocument::fromJson(in.readAll()).object();
}

SchemeProjectFixture::SchemeProjectFixture()
{
    // The project manager is a process-wide singleton, so records left by an earlier test would
    // otherwise show up here. The appData member is already constructed when this body runs.
    ProjectManager::instance()->projectData() = ProjectData();
}

SchemeProjectFixture::~SchemeProjectFixture()
{
    ProjectManager::instance()->projectData() = ProjectData();
}

void SchemeProjectFixture::spoilDefaults(const QString &file) const
{
    // The project's own copy wins even when it holds no object.
    appData.writeFile(QStringLiteral("PrjPathConfig/") + file, "[]");
}

void SchemeProjectFixture::setDefaults(const QString &file, const QJsonObject &params) const
{
    appData.writeFile(QStringLiteral("PrjPathConfig/") + file, QJsonDocument(params).toJson());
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

void expectCollapseKeepsHeights(SchemeItemFrame *item, QWidget *body)
{
    const auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const int header = item->header()->height();
    const int expanded = item->height();
    const int bodyHeight = body->height();
    // A fatal failure leaves this helper only; the calling test goes on.
    ASSERT_GT(expanded, header);
    std::vector<int> heights;
    const QMetaObject::Connection reports = QObject::connect(
        item, &SchemeItemFrame::sigHeightChanged,
        [&heights](QSize size) { heights.push_back(size.height()); });
    // The slot writes to the local vector, so it must be disconnected before that vector goes out
    // of scope.
    const auto forget = qScopeGuard([&reports] { QObject::disconnect(reports); });
    emit item->header()->sigCollapsedToggled(true);
    EXPECT_TRUE(item->isCollapsed());
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(item->height(), header);
    // Comparing the whole vector also catches a second report of the same height.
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

} // namespace schemeui_test

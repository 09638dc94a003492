// Helper program for the tests that need a second process:
//   project_tool open <archive> [material-category-id]
//       opens the archive and prints the project settings as JSON
//   project_tool autosave-and-wait <designItems> <operationsPerItem>
//       loads the sample project, auto-saves it, prints "autosaved" and waits
//       to be killed

#include "ProjectTestSupport.h"
#include "SampleProject.h"

#include <project/LibraryLists.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;

    fenrik::test::FakeSceneStore scene;
    ProjectManager *manager = ProjectManager::instance();
    manager->setSceneStore(&scene);

    if (args.at(1) == QLatin1String("open")) {
        if (args.size() > 3) {
            MaterialInfo category;
            category.id = args.at(3);
            LibraryLists::instance().materialCategories = {category};
        }
        QString error;
        if (!manager->openProjectFile(args.at(2), error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const QByteArray json = QJsonDocument(manager->projectData().toJson()).toJson();
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        return 0;
    }
    if (args.at(1) == QLatin1String("autosave-and-wait") && args.size() > 3) {
        fenrik::test::loadSampleProject(manager->projectData(), args.at(2).toInt(), args.at(3).toInt());
        manager->setProjectModified(true);
        manager->sltAutoSaveProject();
        std::printf("autosaved\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    return 2;
}

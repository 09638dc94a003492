// libFuzzer target for project settings read from an archive or an auto-save:
// any bytes must parse or be refused without crashing, and whatever a project
// reads it must write back so that reading that again gives the same project.

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <platform/JsonFile.h>
#include <project/ProjectData.h>
#include <project/internal/ProjectKeys.h>

#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Per-input log lines would only slow the search down.
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QJsonObject document;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    if (!parseJsonObject(bytes, document))
        return 0;

    // Each write stamps the day it runs on, which a run across midnight changes between two.
    const auto undated = [](QJsonObject json) {
        json.remove(ProjectKeys::nSaveDate);
        return json;
    };
    ProjectData first;
    first.fromJson(document.value(QStringLiteral("project")).toObject());
    const QJsonObject written = undated(first.toJson());

    ProjectData second;
    second.fromJson(written);
    const QJsonObject rewritten = undated(second.toJson());
    if (written != rewritten) {
        std::fprintf(stderr, "project settings changed on a second round trip:\n%s\n---\n%s\n",
                     QJsonDocument(written).toJson().constData(),
                     QJsonDocument(rewritten).toJson().constData());
        std::abort();
    }

    ProjectData copy(second);
    if (undated(copy.toJson()) != rewritten)
        std::abort();
    return 0;
}

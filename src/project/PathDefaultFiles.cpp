// The per-type default parameter files of the operation records.

#include "Paths.h"
#include "internal/Log.h"
#include "internal/ProjectKeys.h"

#include <platform/AppDataPaths.h>
#include <platform/JsonFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTextCodec>

#include <algorithm>
#include <array>

namespace {

// File per type code; code 15 is shared by both four-axis record classes.
const std::array<const char *, Paths::kLastType + 1> kFileNames = {
    "Pocket2DPath.json",   "Contour2DPath.json",   "Drill2DPath.json",
    "LaserImagePath.json", "LaserVectorPath.json", "VCarvePath.json",
    "Relief3DPath.json",   "Pocket3DPath.json",    "Contour3DPath.json",
    "Thread2DPath.json",   "Drill3DPath.json",     "RotationReliefPath.json",
    "Thread3DPath.json",   "Chamfer2DPath.json",   "Chamfer3DPath.json",
    "Rotation4DPath.json", "VToolPath.json",       "TangentialCutPath.json",
};

QString folderPath(QLatin1String folder)
{
    return AppDataPaths::path(folder) + QLatin1Char('/');
}

// A default file may have been saved with heights of 0, and without a file the record keeps
// its constructor's zeros: the rapids would run on the stock's top.
void raiseSafeHeights(Paths &record)
{
    PathSafePosition safe = record.getSafePosition();
    const bool lowClearance = !(safe.getSafeZ() > 0.0);
    const bool lowRetract = !(safe.getStartZ() > 0.0);
    if (!lowClearance && !lowRetract)
        return;
    if (lowClearance)
        safe.setSafeZ(Paths::kFallbackSafeHeight);
    if (lowRetract)
        safe.setStartZ(std::min(Paths::kFallbackSafeHeight, safe.getSafeZ()));
    record.setSafePosition(safe);
}

} // namespace

QString Paths::defaultParamFileName(int type)
{
    if (type < kFirstType || type > kLastType)
        return {};
    return QString::fromLatin1(kFileNames[static_cast<std::size_t>(type)]);
}

bool Paths::loadDefaultParams(const QString &fileName)
{
    const QString name = fileName.isEmpty() ? defaultParamFileName(type) : fileName;
    QJsonObject params = readDefaultParamFile(name);
    // Files written before results were kept out may still hold them.
    for (const QString &key : generatedKeys())
        params.remove(key);
    if (params.isEmpty()) {
        raiseSafeHeights(*this);
        return false;
    }
    // The type code decides which class rebuilds the record from the project
    // file, so a default file of another type (the four-axis job falls back to
    // the rotary relief file) must not change it.
    const int ownType = type;
    fromJson(params);
    type = ownType;
    raiseSafeHeights(*this);
    return true;
}

QJsonObject Paths::readDefaultParamFile(const QString &fileName)
{
    QString path = folderPath(ProjectFiles::kTemplatesDir) + fileName;
    // Only a missing entry falls back; a broken project file is not replaced
    // by the installed one. The user's own installed defaults come before the
    // ones shipped beside the program, which a new account starts from.
    bLoadedFromConfigure = !QFileInfo::exists(path);
    if (bLoadedFromConfigure)
        path = folderPath(ProjectFiles::kInstalledTemplatesDir) + fileName;
    if (bLoadedFromConfigure && !QFileInfo::exists(path))
        path = AppDataPaths::installDataPath(ProjectFiles::kInstalledTemplatesDir) +
               QLatin1Char('/') + fileName;

    // Read-only: reading must never leave an empty file behind.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcProject) << "File open error" << path;
        return {};
    }
    qCDebug(lcProject) << "File open!" << path;
    // Decoding drops a byte-order mark, which the JSON parser would reject.
    const QByteArray data = QTextCodec::codecForName("UTF-8")->toUnicode(file.readAll()).toUtf8();
    file.close();

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        qCDebug(lcProject) << "Json格式错误" << static_cast<int>(error.error);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QJsonObject Paths::defaultParamsJson() const
{
    QJsonObject params = toJson();
    for (const QString &key : generatedKeys())
        params.remove(key);
    return params;
}

bool Paths::writeDefaultParamFile(const QJsonObject &params, const QString &fileName)
{
    const QString name = fileName.isEmpty() ? defaultParamFileName(type) : fileName;
    const QString folder = folderPath(ProjectFiles::kTemplatesDir);
    const QString path = folder + name;
    if (name.isEmpty() || !QDir().mkpath(folder)) {
        qCDebug(lcProject) << "Path File save error" << path;
        return false;
    }
    // Written through a temporary file, so a failed write keeps the previous
    // defaults instead of leaving a truncated file.
    QString error;
    if (!writeJsonFileAtomic(path, params, &error)) {
        qCDebug(lcProject) << "Path File save error" << path << error;
        return false;
    }
    qCDebug(lcProject) << "Path File save!" << path;
    return true;
}

/*
 * Writes stage names to stderr and the JSON result to stdout through C stdio, ending each with a
 * newline and a flush.
 */
#include "internal/ProbeOutput.h"

#include "ProbeResult.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstdio>

namespace ProbeOutput {

void writeStage(QLatin1String name)
{
    std::fputs("stage=", stderr);
    // The length is passed explicitly because a QLatin1String need not end in a zero byte.
    std::fwrite(name.data(), 1, static_cast<size_t>(name.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void printResult(const ProbeResult &result)
{
    const QByteArray line = QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace ProbeOutput

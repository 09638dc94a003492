// libFuzzer target for the machine's console answers: any bytes, fed as load-frame chunks to
// each pending operation and to the keyword classifier, must be parsed or ignored without
// crashing. The same bytes, as a downloaded file, go through the container walk that decides
// whether a download is unpacked.

#include "FuzzInvariant.h"
#include "FuzzQtApplication.h"

#include <machine/FileSystemNetworkManager.h>
#include <machine/FileTransferManager.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <string>

namespace {

const FuzzInvariant require{"console reply"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startQuietQtApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const std::string text(bytes.constData(), std::size_t(bytes.size()));

    FileSystemNetworkManager fs;
    fs.setCommandExecutor([](const std::string &) {});
    fs.setLogCallback([](LogLevel, const std::string &) {});

    fs.listDirectory("/sd/gcodes", true);
    fs.onLoadInfo(bytes);
    fs.onLoadFinish(bytes);
    fs.scanWifi();
    fs.onLoadInfo(bytes);
    fs.onLoadFinish(bytes);
    fs.connectWifi("net", "pw");
    fs.onLoadInfo(bytes);
    fs.onLoadError(bytes);
    fs.beginTransfer("upload", "/sd/a.nc");
    fs.processResponse(text);
    fs.handleWifiResponse(text);
    fs.handleSystemInfoResponse(text);
    fs.parseFileContent(text);
    (void)FileSystemNetworkManager::parseConfigLine(text);
    (void)FileSystemNetworkManager::parseWifiNetworkLine(text);

    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("download.lz"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        (void)FileTransferManager::isLzpackContainer(path);
    }
    return 0;
}

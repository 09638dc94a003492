/*
 * Supplies the fallback behaviour of the optional stream operations: reads return nothing, sends
 * do nothing and whole-file transfers fail. The two transfer variants forward through virtual
 * calls, so a stream that overrides read() or send() gets them without further code.
 */
#include "BaseStream.h"

BaseStream::BaseStream(QObject *parent)
    : QObject(parent)
{
}

BaseStream::~BaseStream() = default;

std::vector<uint8_t> BaseStream::read(int maxBytes, double timeoutSeconds)
{
    Q_UNUSED(maxBytes)
    Q_UNUSED(timeoutSeconds)
    return {};
}

void BaseStream::send(const std::vector<uint8_t> &data, double timeoutSeconds)
{
    Q_UNUSED(data)
    Q_UNUSED(timeoutSeconds)
}

std::vector<uint8_t> BaseStream::readForTransfer(int maxBytes, double timeoutSeconds)
{
    return read(maxBytes, timeoutSeconds);
}

void BaseStream::sendForTransfer(const std::vector<uint8_t> &data)
{
    // Dispatches to the overriding send(), so a stream whose send() refuses data while paused
    // needs its own version of this method.
    send(data, 1.0);
}

bool BaseStream::sendFile(const std::string &localPath, const std::string &md5,
                          TransferProgressCallback progress)
{
    Q_UNUSED(localPath)
    Q_UNUSED(md5)
    // Taken by value: dropping it here releases whatever the caller bound into it.
    progress = nullptr;
    return false;
}

bool BaseStream::receiveFile(const std::string &localPath, const std::string &md5,
                             TransferProgressCallback progress)
{
    Q_UNUSED(localPath)
    Q_UNUSED(md5)
    progress = nullptr;
    return false;
}

void BaseStream::cancelTransfer()
{
}

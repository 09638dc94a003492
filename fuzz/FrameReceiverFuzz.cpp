// libFuzzer target for the machine link receiver: any bytes, however they are
// split into reads, must be cut into the same packets, every packet must be a
// well-formed frame's payload, and nothing may stay buffered that could never
// become a frame.

#include <machine/CNCStateManager.h>
#include <machine/MachineFrame.h>
#include <machine/StateMachineManager.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "frame receiver invariant broken: %s\n", what);
    std::abort();
}

struct Recorder
{
    std::vector<QByteArray> packets;

    void watch(StateMachineManager &receiver, QObject &context)
    {
        auto keep = [this](const QByteArray &data) { packets.push_back(data); };
        auto keepText = [this](const QString &data) { packets.push_back(data.toUtf8()); };
        using R = StateMachineManager;
        QObject::connect(&receiver, &R::statusPacketReceived, &context, keep);
        QObject::connect(&receiver, &R::diagnosePacketReceived, &context, keep);
        QObject::connect(&receiver, &R::normalInfoReceived, &context, keep);
        QObject::connect(&receiver, &R::fileDataReceived, &context, keep);
        QObject::connect(&receiver, &R::loadInfoReceived, &context, keep);
        QObject::connect(&receiver, &R::loadFinished, &context, keep);
        QObject::connect(&receiver, &R::loadError, &context, keep);
        QObject::connect(&receiver, &R::sigAlarmInfo, &context, keepText);
        QObject::connect(&receiver, &R::sigQueryInfo, &context, keepText);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.*=false"));
    CNCStateManager::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the read size for the split run.
    const int chunk = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), int(size - 1));

    QObject context;
    StateMachineManager whole;
    StateMachineManager split;
    Recorder wholeLog;
    Recorder splitLog;
    wholeLog.watch(whole, context);
    splitLog.watch(split, context);

    whole.feedData(stream);
    for (int pos = 0; pos < stream.size(); pos += chunk)
        split.feedData(stream.mid(pos, chunk));

    require(wholeLog.packets == splitLog.packets, "packets depend on how reads are split");
    // What waits is at most one frame still being received.
    require(split.bufferedSize() <= StateMachineManager::MAX_FRAME_LENGTH + 6 - 1,
            "more buffered than the longest frame");
    require(whole.bufferedSize() <= StateMachineManager::MAX_FRAME_LENGTH + 6 - 1,
            "more buffered than the longest frame");
    for (const QByteArray &packet : wholeLog.packets)
        require(packet.size() <= StateMachineManager::MAX_FRAME_LENGTH - 3, "packet too long");

    // A good frame after the leftover must come out once the link is cleared.
    whole.clearReceiveBuffer();
    const std::size_t before = wholeLog.packets.size();
    whole.feedData(MachineFrame::build(MachinePacketType::LOAD_INFO, "probe"));
    require(wholeLog.packets.size() == before + 1 && wholeLog.packets.back() == "probe",
            "frame after clearing lost");
    return 0;
}

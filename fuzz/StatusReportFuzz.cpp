// libFuzzer target for the texts the machine sends to the status model: any
// bytes, taken as a status report, a diagnose report, a console reply and as
// a controller configuration, must be parsed or ignored without crashing, and
// must never leave a number in the record that a page could not use
// (non-finite values, tool slots outside their range) nor a configuration
// value the bounds checks cannot trust.

#include "FuzzInvariant.h"
#include "FuzzQtApplication.h"

#include <machine/CNCStateManager.h>

#include <QMetaObject>

#include <cmath>
#include <cstdint>

namespace {

const FuzzInvariant require{"status model"};

void checkRecord(const CNCStatus &s)
{
    const double values[] = {
        s.machinePos.x,        s.machinePos.y,
        s.machinePos.z,        s.machinePos.a,
        s.workPos.x,           s.workPos.y,
        s.workPos.z,           s.workPos.a,
        s.spindle.speed,       s.spindle.speed2,
        s.spindle.temperature, s.laser.value3,
        s.laser.scalePercent,  s.tool.toolLengthOffset,
        s.tool.wValue,         s.feed.feedRate,
        s.feed.feedRate2,      s.s5Value,
        s.zMaxDelta,
    };
    for (double value : values)
        require(std::isfinite(value), "a reported number is not finite");
    require(s.tool.toolSlot >= -1, "tool slot below -1");
    require(s.tool.toolSlotAction >= -1 && s.tool.toolSlotAction <= 1, "slot action out of range");
    require((s.tool.toolSlot == -1) == (s.tool.toolSlotAction == -1), "slot without action");
    require(s.info.modelCode >= -1 && s.info.modelCode <= 7, "model code out of range");
}

void checkConfiguration(const CNCStateManager &manager, const CNCStatus &s)
{
    const MachineGeometry &g = s.geometry;
    const double values[] = {
        g.anchor1X,        g.anchor1Y,           g.anchor2OffsetX,     g.anchor2OffsetY,
        g.anchorWidth,     g.anchorLength,       g.worksizeX,          g.worksizeY,
        g.rotationOffsetX, g.rotationOffsetY,    g.rotationOffsetZ,    g.toolrackOffsetX,
        g.toolrackOffsetY, g.toolrackZ,          g.clearanceX,         g.clearanceY,
        g.clearanceZ,      g.laserModuleOffsetX, g.laserModuleOffsetY, g.laserModuleOffsetZ,
        g.probeHeight,
    };
    for (double value : values)
        require(std::isfinite(value), "a configured number is not finite");
    require(!g.spindleMaxTemp || std::isfinite(*g.spindleMaxTemp), "spindle limit not finite");
    for (auto it = g.configMap.cbegin(); it != g.configMap.cend(); ++it) {
        require(!it.key().isEmpty(), "empty configuration key");
        require(std::isfinite(manager.configNumber(it.key(), 0.0)), "configNumber not finite");
        require(manager.configValue(it.key()) == it.value(), "configValue differs from the map");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The update timer needs an application object; it never runs, since no
    // event loop does, so each input drives one timer step by hand.
    startQuietQtApplication(argc, argv);
    CNCStateManager::instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    CNCStateManager &manager = CNCStateManager::instance();
    // Each input starts from the same model, so that a crash replays alone:
    // millimetre units (they survive a reset), defaults, timer memory in step.
    manager.onStatusPacket("<|C:1,0,0,1>");
    manager.resetStatus();
    QMetaObject::invokeMethod(&manager, "onUpdateTimeout", Qt::DirectConnection);

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    manager.onStatusPacket(bytes);
    // Most inputs lack the opening bracket; give the parser the body as well.
    manager.onStatusPacket('<' + bytes);
    checkRecord(manager.machineStatus());

    // Diagnose reports and console replies update the same record.
    manager.onDiagnosePacket(bytes);
    manager.onDiagnosePacket('{' + bytes + '}');
    manager.onNormalInfo(bytes);
    checkRecord(manager.machineStatus());

    manager.parseConfigText(QString::fromUtf8(bytes));
    checkConfiguration(manager, manager.machineStatus());

    QMetaObject::invokeMethod(&manager, "onUpdateTimeout", Qt::DirectConnection);
    checkRecord(manager.machineStatus());
    return 0;
}

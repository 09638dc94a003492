#include "RftCodec.h"

#include "internal/RftTexts.h"

#include <machine/MachineFrame.h>

#include <stdexcept>

using rft::text::hex2;
using rft::text::refuse;
using rft::text::t;
using rft::text::what;

namespace {

QString fromTable(quint8 code, const char *const *table, int size, const char *unknown)
{
    if (code < size && table[code])
        return t(table[code]);
    return t(unknown);
}

} // namespace

namespace RftCodec {

void AppendU16(QByteArray &bytes, quint16 value)
{
    bytes.append(char(value >> 8));
    bytes.append(char(value & 0xFF));
}

void AppendU32(QByteArray &bytes, quint32 value)
{
    AppendU16(bytes, quint16(value >> 16));
    AppendU16(bytes, quint16(value & 0xFFFF));
}

quint16 ReadU16(const QByteArray &bytes, int offset)
{
    return quint16((quint8(bytes[offset]) << 8) | quint8(bytes[offset + 1]));
}

quint32 ReadU32(const QByteArray &bytes, int offset)
{
    return (quint32(ReadU16(bytes, offset)) << 16) | ReadU16(bytes, offset + 2);
}

QString HexCode(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray BuildRequest(quint8 command, quint16 requestId, const QByteArray &body)
{
    const int limit = command == quint8(RftCommand::FirmwareUpgrade) ? kUpgradeFrameLimit : kRequestFrameLimit;
    if (requestId == 0 || body.size() + kFrameOverhead > limit)
        throw std::runtime_error(rft::text::kBadRequest);
    QByteArray payload;
    payload.reserve(6 + body.size());
    payload.append(char(command));
    payload.append(char(0));
    AppendU16(payload, requestId);
    AppendU16(payload, 0);
    payload.append(body);
    return MachineFrame::build(kFrameCommand, payload);
}


QString CommandName(quint8 code)
{
    static const char *const names[] = {nullptr, "盘存标签", "开始点灯", "停止点灯", "设置射频功率",
                                        "查询射频功率", "设置频段", "查询频段", "查询标签缓存",
                                        "按键停止点灯事件", "查询设备信息", "无线网络配网",
                                        "首次写入产品序列号", "固件升级"};
    return fromTable(code, names, int(std::size(names)), "未知指令");
}

QString MessageTypeName(quint8 code)
{
    static const char *const names[] = {"请求", "受理确认", "响应", "设备事件"};
    return fromTable(code, names, int(std::size(names)), "未知消息类型");
}

QString BandName(quint8 code)
{
    static const char *const names[] = {nullptr, "美国频段", "欧洲频段", "中国频段"};
    return fromTable(code, names, int(std::size(names)), "未知频段");
}

QString UpgradeOperationName(quint8 code)
{
    static const char *const names[] = {nullptr, "开始升级", "上传固件数据", "校验固件",
                                        "应用固件并重启", "取消升级", "查询升级状态"};
    return fromTable(code, names, int(std::size(names)), "未知升级操作");
}

QString UpgradeStageName(quint8 code)
{
    static const char *const names[] = {"无活动升级", "正在接收固件", "已校验，等待应用或取消",
                                        "已提交启动切换", "升级失败"};
    return fromTable(code, names, int(std::size(names)), "未知升级阶段");
}

QString StatusText(quint16 code)
{
    static const char *const names[] = {"成功", "已受理", "设备忙碌", "参数无效", "设备未就绪", "无有效缓存",
                                        "未找到标签", "射频操作超时", "访问失败", "操作已终止",
                                        "不支持此操作", "内部错误", "配网超时", "配网连接失败",
                                        "序列号已写入", "升级包序号错误", "固件校验失败", "固件镜像错误",
                                        "闪存操作失败"};
    if (code < std::size(names))
        return t(names[code]);
    return t("未知状态（0x%1）").arg(code, 4, 16, QLatin1Char('0'));
}

QString DescribeBody(quint8 command, quint8 type, quint16 status, const QByteArray &body)
{
    const bool request = type == quint8(RftMessageType::Request);
    const auto length = [&] { return t("正文长度=%1 字节").arg(body.size()); };
    if (command == quint8(RftCommand::ProvisionWifi))
        return request ? t("网络凭据已隐藏") : t("配网结果正文长度=%1 字节").arg(body.size());
    if (command == quint8(RftCommand::FirmwareUpgrade) && !body.isEmpty()) {
        const quint8 op = quint8(body[0]);
        QString line = t("升级操作=%1（0x%2）").arg(UpgradeOperationName(op), hex2(op));
        if (op == quint8(RftUpgradeOperation::Data) && body.size() >= 5) {
            line += t("，%1=%2").arg(request ? t("固件数据包序号") : t("设备预期包序号")).arg(ReadU32(body, 1));
            if (request)
                line += t("，固件数据长度=%1 字节").arg(body.size() - 5);
        }
        return line;
    }
    if (status != 0 || type == quint8(RftMessageType::Accepted))
        return length();
    if ((command == quint8(RftCommand::SetRfPower) || command == quint8(RftCommand::GetRfPower)) && body.size() == 1)
        return t("%1=%2 dBm").arg(request ? t("目标功率") : t("实际功率")).arg(quint8(body[0]));
    if ((command == quint8(RftCommand::SetBand) || command == quint8(RftCommand::GetBand)) && body.size() == 1)
        return t("%1=%2（0x%3）")
            .arg(request ? t("目标频段") : t("实际频段"), BandName(quint8(body[0])), hex2(quint8(body[0])));
    if ((command == quint8(RftCommand::Inventory) || command == quint8(RftCommand::QueryTagCache))
        && type == quint8(RftMessageType::Response) && body.size() >= 8)
        return t("标签总数=%1，分包索引=%2，分包总数=%3，本包标签数=%4")
            .arg(ReadU16(body, 0))
            .arg(ReadU16(body, 2))
            .arg(ReadU16(body, 4))
            .arg(ReadU16(body, 6));
    if (command == quint8(RftCommand::ButtonStopEvent) && type == quint8(RftMessageType::Event) && !body.isEmpty())
        return t("已停止点灯的标签编码=") + HexCode(body.mid(1));
    if (command == quint8(RftCommand::StartLighting) && request)
        return t("目标标签编码=") + HexCode(body);
    if (command == quint8(RftCommand::WriteSerial) && request && !body.isEmpty())
        return t("待写产品序列号=") + QString::fromUtf8(body);
    if (command == quint8(RftCommand::GetDeviceInfo) && type == quint8(RftMessageType::Response))
        return t("设备信息=") + QString::fromUtf8(body);
    return body.isEmpty() ? t("正文为空") : length();
}

} // namespace RftCodec

QList<RftMessage> RftFrameReader::Feed(const QByteArray &received)
{
    QList<RftMessage> messages;
    buffer.append(received);
    const QByteArray header("\x86\x68", 2);
    const auto dropOne = [this] {
        buffer.remove(0, 1);
        ++discarded;
    };
    for (;;) {
        const int p = buffer.indexOf(header);
        if (p < 0) {
            if (!buffer.isEmpty() && quint8(buffer.back()) == MachineFrame::HEADER_1)
                buffer = buffer.right(1);
            else
                buffer.clear();
            return messages;
        }
        if (p > 0) {
            buffer.remove(0, p);
            discarded += p;
        }
        if (buffer.size() < 4)
            return messages;
        const int length = RftCodec::ReadU16(buffer, 2);
        if (length < 9 || length + 6 > RftCodec::kUpgradeFrameLimit) {
            dropOne();
            continue;
        }
        if (buffer.size() >= 6) {
            if (quint8(buffer[4]) != RftCodec::kFrameCommand
                || (quint8(buffer[5]) != quint8(RftCommand::FirmwareUpgrade)
                    && length + 6 > RftCodec::kRequestFrameLimit)) {
                dropOne();
                continue;
            }
        }
        if (buffer.size() < length + 6)
            return messages;
        quint8 command = 0;
        QByteArray payload;
        if (MachineFrame::parse(buffer.left(length + 6), command, payload) && command == RftCodec::kFrameCommand
            && payload.size() >= 6) {
            RftMessage message;
            message.command = quint8(payload[0]);
            message.type = quint8(payload[1]);
            message.requestId = RftCodec::ReadU16(payload, 2);
            message.status = RftCodec::ReadU16(payload, 4);
            message.body = payload.mid(6);
            messages.append(message);
            buffer.remove(0, length + 6);
        } else {
            dropOne();
        }
    }
}

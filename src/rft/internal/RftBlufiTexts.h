#pragma once

#include "RftTexts.h"

// The operator texts of the Bluetooth LE provisioning of RFT tags: fixed Chinese texts, like
// those of the device's own tool.
namespace rft::blufi_text {

using rft::text::refuse;
using rft::text::t;

// Commands.
inline constexpr char kScanWhileConnected[] = "请先断开蓝牙连接，再扫描设备";
inline constexpr char kOldLinkStuck[] = "旧蓝牙连接断开失败，请重试断开后再连接设备";
inline constexpr char kPickScanned[] = "请选择本次扫描发现的 RFT 设备";
inline constexpr char kNeedSecured[] = "请先完成安全协商";
inline constexpr char kNeedLinkAndSecured[] = "请先连接蓝牙并完成安全协商";
inline constexpr char kWifiDisconnectAsked[] =
    "已请求断开无线网络，蓝牙会话保留；请查询无线网络状态确认结果";

// Connection and negotiation.
inline constexpr char kConnectFailed[] = "蓝牙连接失败";
inline constexpr char kNoService[] = "所选设备不支持蓝牙配网服务";
inline constexpr char kPublicKeyFailed[] = "安全协商公钥生成失败";
inline constexpr char kNegotiationFailed[] = "安全协商失败";
inline constexpr char kFailPrefix[] = "蓝牙配网：";
inline constexpr char kGenericFailure[] = "蓝牙操作失败，请检查设备、蓝牙适配器及连接状态";
inline constexpr char kCloseSendFailed[] = "发送蓝牙关闭指令失败，继续尝试断开连接";
inline constexpr char kUnsubscribeFailed[] = "取消蓝牙通知订阅失败，继续尝试断开连接";
inline constexpr char kDisconnectFailed[] = "断开蓝牙连接失败，实际连接状态未确认";
inline constexpr char kTimeoutHint[] = "请继续接收或重新连接；超时不代表配网成功";

// States.
inline constexpr char kStateNegotiating[] = "蓝牙通知已启用，正在进行安全协商";
inline constexpr char kStateSecured[] = "安全协商已完成";
inline constexpr char kStateProvisioning[] = "正在配网，凭据已隐藏";
inline constexpr char kStateWifiDisconnectAsked[] = "已请求断开无线网络，结果待查询确认";
inline constexpr char kStateTimeout[] = "蓝牙操作超时，结果未确认";
inline constexpr char kStateDisconnected[] = "蓝牙已断开";
inline constexpr char kStateDisconnectUnconfirmed[] = "蓝牙会话已停止，实际断开未确认";
inline constexpr char kStateDroppedAfterSuccess[] = "已收到配网成功报告，蓝牙正常断开";
inline constexpr char kStateDroppedUnconfirmed[] = "蓝牙已断开，配网结果未确认";

// Messages from the device.
inline constexpr char kReassembled[] = "蓝牙消息重组完成：%1，正文长度=%2 字节";
inline constexpr char kAckBad[] = "蓝牙配网确认帧格式无效";
inline constexpr char kStatusBad[] = "配网状态格式无效";
inline constexpr char kStatusExtensionBad[] = "配网状态的扩展字段无效";
inline constexpr char kListBad[] = "无线网络列表记录格式无效";
inline constexpr char kListReceived[] = "已收到无线网络列表，共 %1 个网络";
inline constexpr char kErrorReportBad[] = "蓝牙配网错误报告格式无效";
inline constexpr char kDeviceError[] = "设备蓝牙配网错误：%1（0x%2）";
inline constexpr char kResultLog[] = "蓝牙配网结果：%1，状态码=%2";
inline constexpr char kAfterDisconnectLog[] = "断开无线网络后的状态查询：%1，状态码=%2";

// Wi-Fi status texts by station state: after a disconnect request, otherwise, short result.
inline constexpr const char *kStatusAfterDisconnect[3] = {
    "设备仍报告无线网络已连接，断开结果未确认", "设备报告无线网络未连接，蓝牙会话保留",
    "设备仍在尝试连接无线网络，断开结果未确认"};
inline constexpr const char *kStatusText[3] = {"已收到配网成功报告，请发现并核对网络设备",
                                               "配网失败，请在配网窗口内修改凭据后重试",
                                               "正在连接无线网络"};
inline constexpr const char *kStatusShort[3] = {"连接成功", "连接失败", "正在连接"};

inline constexpr const char *kDeviceErrorNames[13] = {
    "帧序号错误",   "数据校验错误",       "解密失败",         "加密失败",
    "安全上下文初始化失败", "密钥协商内存申请失败", "密钥协商参数错误", "密钥协商参数解析失败",
    "生成协商公钥失败", "数据格式错误",       "密钥派生失败",     "无线网络扫描失败",
    "消息状态不正确"};
inline constexpr char kUnknownDeviceError[] = "未知配网错误";

// Framing.
inline constexpr char kNotSecuredYet[] = "蓝牙安全协商尚未完成";
inline constexpr char kCapacityTooSmall[] = "蓝牙单包传输容量过小";
inline constexpr char kQueueFull[] = "蓝牙发送队列已满";
inline constexpr char kHeaderShort[] = "蓝牙配网帧头不完整";
inline constexpr char kLengthOrDirection[] = "蓝牙配网帧长度或方向无效";
inline constexpr char kSequenceBreak[] = "蓝牙配网帧序号不连续，请重新连接";
inline constexpr char kEncryptedTooEarly[] = "安全协商完成前收到加密数据";
inline constexpr char kChecksumBad[] = "蓝牙配网数据校验失败";
inline constexpr char kFragmentsInterleaved[] = "不同类型的蓝牙配网分片交错";
inline constexpr char kFragmentPrefixBad[] = "分片长度前缀无效";
inline constexpr char kFragmentTotalBad[] = "分片剩余长度无效";
inline constexpr char kFragmentIncomplete[] = "分片数据不完整";
inline constexpr char kDirectionSend[] = "发送";
inline constexpr char kDirectionReceive[] = "接收";
inline constexpr char kFrameLog[] = "蓝牙%1 指令/消息=%2（0x%3），帧序号=%4，正文长度=%5 字节";
inline constexpr char kHiddenSuffix[] = "，网络凭据或密钥协商内容已隐藏";
inline constexpr char kMoreFragments[] = "，后续还有分片";
inline constexpr char kLastFragment[] = "，当前消息尾帧";
inline constexpr char kUnknownType[] = "未知蓝牙配网消息";

} // namespace rft::blufi_text

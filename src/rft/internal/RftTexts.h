#pragma once

#include <QString>

#include <stdexcept>

// The operator texts of the RFT tools. They are fixed Chinese texts: the
// device's documentation and the operators who use the debug window read
// them as they are.
namespace rft::text {

inline QString t(const char *utf8) { return QString::fromUtf8(utf8); }

// Raises a refusal; each operation catches it at its boundary and logs it.
[[noreturn]] inline void refuse(const char *utf8) { throw std::runtime_error(utf8); }
inline QString what(const std::exception &error) { return QString::fromUtf8(error.what()); }
inline QString hex2(quint8 value) { return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')); }

// Codec and payload rules.
inline constexpr char kBadRequest[] = "A3 请求长度或编号无效";
inline constexpr char kInventoryShort[] = "盘存响应正文长度不足";
inline constexpr char kInventoryCounts[] = "盘存数量字段无效";
inline constexpr char kInventoryMeta[] = "盘存分包的元数据不一致";
inline constexpr char kInventoryRepeat[] = "重复盘存分包的内容不一致";
inline constexpr char kTagLengthMissing[] = "缺少标签编码长度";
inline constexpr char kTagLengthBad[] = "标签编码长度无效";
inline constexpr char kInventoryExtra[] = "盘存分包含多余字节";
inline constexpr char kInventoryUnique[] = "盘存总数或标签唯一性校验失败";
inline constexpr char kSerialBad[] = "序列号须为 1～32 个英文字母、数字、下划线或连字符";
inline constexpr char kWifiBad[] = "网络名称编码后须为 1～32 字节；密码须为空或 8～63 字节，不能包含空字符";
inline constexpr char kImageBad[] = "请选择适用于当前设备的应用固件文件，大小为 288 字节至 2 兆字节，不支持合并烧录文件";
inline constexpr char kImageProject[] = "固件项目名称与当前设备不匹配";
inline constexpr char kDescriptorBad[] = "固件描述包含无效字符";

// Transport.
inline constexpr char kNetError[] = "网络通信发生错误，请检查设备和网络连接";
inline constexpr char kNetConnectFailed[] = "网络连接失败";
inline constexpr char kUsbInit[] = "有线通信库初始化失败";
inline constexpr char kUsbEnumerate[] = "有线设备枚举失败";
inline constexpr char kUsbNoAccess[] = "所选 RFT 设备无法访问，请检查驱动及其他程序占用情况";
inline constexpr char kUsbConfig[] = "有线设备配置失败";
inline constexpr char kUsbClaim[] = "有线接口被占用，或驱动不兼容";
inline constexpr char kUsbSession[] = "RFT 有线会话打开失败，无法执行打开会话控制请求";
inline constexpr char kLinkClosed[] = "通信连接已关闭";
inline constexpr char kQueueFull[] = "RFT 发送队列已满";
inline constexpr char kNetSendFailed[] = "网络发送失败，执行结果未确认";
inline constexpr char kUsbSendFailed[] = "有线发送失败或未完整发送，执行结果未确认";
inline constexpr char kUsbReceiveFailed[] = "有线接收失败，错误码：%1";

// Session core.
inline constexpr char kNotReady[] = "请先连接设备，并等待当前请求完成";
inline constexpr char kDedicatedFlow[] = "请使用序列号写入或固件升级的专用操作流程";
inline constexpr char kUpgradeActive[] = "请先结束或核实当前升级会话";
inline constexpr char kLightingActive[] = "请先停止当前点灯会话";
inline constexpr char kWiredOnly[] = "此配网命令仅支持有线连接";
inline constexpr char kTagCodeBad[] = "标签编码必须为 1～32 个原始字节";
inline constexpr char kPowerBad[] = "功率必须为 0～33 分贝毫瓦";
inline constexpr char kBandBad[] = "请选择美国、欧洲或中国频段";
inline constexpr char kDiscardedBytes[] = "已丢弃无效的 A3 数据";
inline constexpr char kLateResponse[] = "已忽略迟到或不匹配的响应";
inline constexpr char kBadAcceptance[] = "已忽略无效的受理确认";
inline constexpr char kRequestFailed[] = "请求失败（%1）：%2";
inline constexpr char kRequestExpired[] = "请求 %1（%2）超时，结果未确认，不会自动重发";
inline constexpr char kConnected[] = "已连接：";
inline constexpr char kClosedPending[] = "连接已断开，未完成请求的结果未确认";
inline constexpr char kClosedLighting[] = "连接已断开，点灯状态未确认（不代表已停止）";
inline constexpr char kClosedNoResume[] = "连接已断开，重新连接不会恢复旧请求";
inline constexpr char kCommError[] = "通信错误：";
inline constexpr char kSendLine[] = "发送 指令=%1（0x%2），消息=%3，请求编号=%4，%5，数据=%6";
inline constexpr char kReceiveLine[] = "接收 指令=%1（0x%2），消息=%3（%4），请求编号=%5，状态=%6（0x%7），%8";
inline constexpr char kCredentialsHidden[] = "凭据已隐藏";
inline constexpr char kFirmwareOmitted[] = "固件数据内容已省略";

// Device operations.
inline constexpr char kLightingStarted[] = "点灯会话已启动（尚未确认标签实际发光）";
inline constexpr char kLightingUnconfirmed[] = "点灯启动结果未确认，请发送停止点灯命令恢复";
inline constexpr char kLightingStopped[] = "已确认停止点灯";
inline constexpr char kLightingKeyStopped[] = "已通过设备按键停止点灯";
inline constexpr char kStartBodyBad[] = "开始点灯响应的正文必须为空";
inline constexpr char kStopBodyBad[] = "停止点灯响应的正文必须为空";
inline constexpr char kPowerReplyBad[] = "功率响应格式无效";
inline constexpr char kBandReplyBad[] = "频段响应格式无效";
inline constexpr char kSerialPrecheck[] = "序列号已写入，或设备信息格式无效";
inline constexpr char kWifiReplyBad[] = "配网响应中的设备地址无效";
inline constexpr char kSerialAccepted[] = "序列号写入已受理，正在查询实际存储值";
inline constexpr char kSerialReplyBad[] = "序列号写入结果未确认：响应正文无效";
inline constexpr char kUnsupportedReply[] = "响应子命令不受支持";
inline constexpr char kBadEvent[] = "已忽略不匹配或无效的事件";
inline constexpr char kFinishFirst[] = "请先完成当前操作";
inline constexpr char kPrecheckStale[] = "序列号预检查已失效，请重新查询";
inline constexpr char kReadBack[] = "序列号回查%1：待写值 %2，目标设备 %3；回查值 %4，当前设备 %5";
inline constexpr char kMatch[] = "一致";
inline constexpr char kMismatch[] = "不一致";

// Firmware upgrade.
inline constexpr char kUpgradeNotReady[] = "请先连接设备并结束当前操作，再开始升级";
inline constexpr char kVerifyFirst[] = "必须先在当前连接中完成固件校验";
inline constexpr char kApplySent[] = "应用升级命令已提交，请重连核实结果";
inline constexpr char kNothingToCancel[] = "没有可取消的本地升级会话";
inline constexpr char kReconnectFirst[] = "请先重新连接并查询设备信息，再完成升级核实";
inline constexpr char kUpgradeBegin[] = "开始升级：";
inline constexpr char kVerifying[] = "正在校验固件完整性及产品匹配情况";
inline constexpr char kOpMismatch[] = "已忽略操作码不匹配的升级响应";
inline constexpr char kOpMismatchError[] = "已忽略操作码不匹配的升级错误响应";
inline constexpr char kUpgradePrefix[] = "固件升级：";
inline constexpr char kSequenceDetail[] = "设备预期包序号=%1；本地包序号=%2，字节偏移=%3";
inline constexpr char kStatusQueryFailed[] = "状态查询失败，已禁用应用升级操作";
inline constexpr char kNoUpgradeSession[] = "；未取得升级会话";
inline constexpr char kBeginReplyBad[] = "开始升级响应格式无效";
inline constexpr char kDataReplyBad[] = "固件数据包确认格式无效";
inline constexpr char kWritten[] = "已写入 %1/%2 字节";
inline constexpr char kVerifyPassed[] = "固件校验通过，需单独执行应用升级";
inline constexpr char kCrcMismatch[] = "固件校验值与本地不一致";
inline constexpr char kApplySubmitted[] = "启动切换已提交，请等待重启并核实设备身份和版本";
inline constexpr char kApplyReplyBad[] = "应用升级响应格式无效";
inline constexpr char kCancelled[] = "已确认取消升级";
inline constexpr char kCancelReplyBad[] = "取消升级响应格式无效";
inline constexpr char kStatusMismatch[] = "设备升级状态与本地已校验固件不一致，已禁用应用升级操作";
inline constexpr char kStatusLine[] = "阶段=%1（%2），已写入=%3/%4，下一包序号=%5，错误=%6";
inline constexpr char kStatusSizeBad[] = "升级状态响应格式无效";
inline constexpr char kStatusFieldsBad[] = "升级状态字段值无效";
inline constexpr char kUnconfirmed[] = "（结果未确认）";
inline constexpr char kApplyUnknown[] = "应用升级结果未确认，请重连并核实版本";
inline constexpr char kRetry[] = "重试 ";
inline constexpr char kRetrySuffix[] = "/3 次";
inline constexpr char kStatusQueryExpired[] = "升级状态查询超时，本地未取得升级会话";
inline constexpr char kCancelAfterExpiry[] = "当前步骤结果未确认，正在发送已请求的取消升级命令";
inline constexpr char kUpgradeTimeout[] = "升级操作超时，请取消升级或重新连接";
inline constexpr char kCancelRequested[] = "已请求取消升级，正在等待当前响应";
inline constexpr char kExpectedVersion[] = "预期版本：";
inline constexpr char kDevice[] = "，设备：";
inline constexpr char kCurrentResult[] = "；当前查询结果：";
inline constexpr char kCheckIdentity[] = "。请先核对设备身份及启动、回滚情况，再确认升级结果。";
inline constexpr char kOperatorConfirmed[] = "操作人员已确认升级结果：预期版本 ";

// Discovery.
inline constexpr char kDiscoveryListening[] = "正在监听 RFT 网络设备广播，端口 3333";
inline constexpr char kDiscoveryBindFailed[] = "无法监听网络发现端口 3333，请手动输入设备地址。控制器原有发现功能保持不变。";
inline constexpr char kDiscoveryDone[] = "网络设备发现结束";

} // namespace rft::text

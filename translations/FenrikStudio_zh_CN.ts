<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>AboutWidget</name>
    <message>
        <location filename="../src/app/AboutWidget.cpp" line="+14"/>
        <source>Version:  </source>
        <translation>版本：  </translation>
    </message>
    <message>
        <location line="+59"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fenrik Studio</source>
        <translation>Fenrik Studio</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>FenrikStudio Alpha Version 0.0.0.1</source>
        <translation>FenrikStudio Alpha 版本 0.0.0.1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>UserID</source>
        <translation>用户 ID</translation>
    </message>
</context>
<context>
    <name>AbstractSettingItem</name>
    <message>
        <location filename="../src/widgets/SettingStringItem.cpp" line="+59"/>
        <source>Click to input...</source>
        <translation>点击输入...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Please input value:</source>
        <translation>请输入值：</translation>
    </message>
</context>
<context>
    <name>AddDeviceDlg</name>
    <message>
        <location filename="../src/control/devices/AddDeviceDlg.cpp" line="+287"/>
        <location line="+1"/>
        <source>Add device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connect via Wifi</source>
        <translation>通过 Wi-Fi 连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Setup via Bluetooth</source>
        <translation>通过蓝牙设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please Select The Device Name To Connect.</source>
        <translation>请选择要连接的设备名称。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>via IP connection</source>
        <translation>通过 IP 连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Not Found ?</source>
        <translation>找不到设备？</translation>
    </message>
    <message>
        <location line="+115"/>
        <source>Could not connect to %1.</source>
        <translation>无法连接到 %1。</translation>
    </message>
</context>
<context>
    <name>AddDeviceFromIPWgt</name>
    <message>
        <location line="-315"/>
        <source>Please enter the device&apos;s IP address, such as 192.168.1.25.</source>
        <translation>请输入设备的 IP 地址，例如 192.168.1.25。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The IP address needs four numbers from 0 to 255 separated by dots, such as 192.168.1.25.</source>
        <translation>IP 地址需要四个 0 到 255 之间的数字，用点分隔，例如 192.168.1.25。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The port after the colon must be a number from 1 to 65535.</source>
        <translation>冒号后的端口必须是 1 到 65535 之间的数字。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Please enter the device&apos;s IP address and click Connect.</source>
        <translation>请输入设备的 IP 地址并点击连接。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>192.168.1.25 or 192.168.1.25:2222</source>
        <translation>192.168.1.25 或 192.168.1.25:2222</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
</context>
<context>
    <name>AddKnifeTypeDlg</name>
    <message>
        <location filename="../src/operations/AddKnifeTypeDlg.cpp" line="+27"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Removes material inside the selected shapes to create pockets at a specified depth.</source>
        <translation>去除所选图形内部的材料，加工出指定深度的型腔。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Contour</source>
        <translation>2D 轮廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cuts along the contours of the selected shapes for profile cutting or contour machining.</source>
        <translation>沿所选图形的轮廓切割，用于外形切割或轮廓加工。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Drilling</source>
        <translation>2D 钻孔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates drilling toolpaths from the selected circles and drills to a specified depth.</source>
        <translation>根据所选圆生成钻孔刀路，并钻到指定深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Thread</source>
        <translation>2D 螺纹</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates thread-milling toolpaths from the selected circles for a specified thread size.</source>
        <translation>根据所选圆生成指定螺纹规格的螺纹铣削刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Chamfer</source>
        <translation>2D 倒角</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cuts along the edges of the selected shapes to create chamfers of a specified size.</source>
        <translation>沿所选图形的边缘切削，生成指定尺寸的倒角。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Vector</source>
        <translation>激光矢量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Engraves or cuts along the selected vector shapes with a laser.</source>
        <translation>用激光沿所选矢量图形雕刻或切割。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Image</source>
        <translation>激光图像</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Converts the selected images into laser scan paths and engraves them onto the material surface.</source>
        <translation>将所选图像转换为激光扫描路径，并雕刻到材料表面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VToolPath</source>
        <translation>V 刀刀路</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Engrave inside the selected geometry using a V-bit. Ideal for fine engraving and V-carving.</source>
        <translation>使用 V 形刀在所选图形内部雕刻，适合精细雕刻和 V 形雕刻。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Relief</source>
        <translation>3D 浮雕</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates roughing and finishing toolpaths for the selected 3D relief models.</source>
        <translation>为所选三维浮雕模型生成粗加工和精加工刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Pocket</source>
        <translation>3D 型腔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates pocketing toolpaths from the pockets in the selected 3D models.</source>
        <translation>根据所选三维模型中的型腔生成型腔刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Contour</source>
        <translation>3D 轮廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates outer contour cutting toolpaths based on the features of the selected 3D models.</source>
        <translation>根据所选三维模型的特征生成外轮廓切割刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Drilling</source>
        <translation>3D 钻孔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates drilling toolpaths from the holes in the selected 3D models.</source>
        <translation>根据所选三维模型中的孔生成钻孔刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Chamfer</source>
        <translation>3D 倒角</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates chamfering toolpaths along the edges of the selected 3D models.</source>
        <translation>沿所选三维模型的边缘生成倒角刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Thread</source>
        <translation>3D 螺纹</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates thread-milling toolpaths from the holes in the selected 3D models.</source>
        <translation>根据所选三维模型中的孔生成螺纹铣削刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotary Carving</source>
        <translation>旋转雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rotates the workpiece while carving its surface, ideal for cylindrical or similarly shaped models.</source>
        <translation>在雕刻表面的同时旋转工件，适合圆柱形或类似形状的模型。</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+7"/>
        <source> Select Path Type</source>
        <translation> 选择刀路类型</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>2D ToolPath</source>
        <translation>2D 刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3D ToolPath</source>
        <translation>3D 刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>4 Axis ToolPath</source>
        <translation>四轴刀路</translation>
    </message>
</context>
<context>
    <name>ApiClient</name>
    <message>
        <location filename="../src/sync/ApiClient.cpp" line="+69"/>
        <source>Login/Register</source>
        <translation>登录/注册</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Database synchronization successful!</source>
        <translation>数据库同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An error occurred during the synchronization process：</source>
        <translation>同步过程中发生错误：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool library could not be updated; it is unchanged.</source>
        <translation>刀具库未能更新，内容保持不变。</translation>
    </message>
</context>
<context>
    <name>ArrayDlg</name>
    <message>
        <location filename="../src/editing/ArrayDlg.cpp" line="+26"/>
        <source>Array</source>
        <translation>阵列</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spacing</source>
        <translation>间距</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Number of arrays</source>
        <translation>阵列数量</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Filling Stock</source>
        <translation>填满毛坯</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>Auth0Manager</name>
    <message>
        <location filename="../src/account/Auth0Manager.cpp" line="+225"/>
        <source>Logging in ...</source>
        <translation>正在登录...</translation>
    </message>
    <message>
        <location line="+175"/>
        <source>Login/Register</source>
        <translation>登录/注册</translation>
    </message>
    <message>
        <location line="-219"/>
        <source>The login could not start: no port from %1 to %2 on this computer is free to receive the browser&apos;s answer. Close the program that holds them and try again.</source>
        <translation>无法开始登录：本机 %1 到 %2 的端口均被占用，无法接收浏览器的回应。请关闭占用这些端口的程序后重试。</translation>
    </message>
</context>
<context>
    <name>BaseDragItem</name>
    <message>
        <location filename="../src/widgets/BaseDragItem.cpp" line="+28"/>
        <source>可拖拽区域</source>
        <translation>可拖拽区域</translation>
    </message>
</context>
<context>
    <name>BaseMenuWdg</name>
    <message>
        <location filename="../src/widgets/BaseMenuWdg.cpp" line="+44"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Title</source>
        <translation>标题</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>×</source>
        <translation>×</translation>
    </message>
</context>
<context>
    <name>BasePathItemWgt</name>
    <message>
        <location filename="../src/schemeui/BasePathItemWgt.cpp" line="+33"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+114"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>No suitable finishing tool found.</source>
        <translation>未找到合适的精加工刀具。</translation>
    </message>
</context>
<context>
    <name>BasePathWgt</name>
    <message>
        <location filename="../src/operations/internal/Texts.h" line="+11"/>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate</source>
        <translation>计算</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The current layer machining strategy is &quot;Spiral&quot;. Selecting &quot;Ramping&quot; will use the &quot;Equal-Interval&quot; layer machining strategy. Continue with the &quot;Ramping&quot; operation?</source>
        <translation>当前分层加工策略为“螺旋”。选择“斜线下刀”将使用“等间距”分层加工策略。是否继续“斜线下刀”操作？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The current method is &quot;Spiral&quot;. Selecting &quot;Ramping&quot; will use the &quot;Directly&quot; method. Continue with the &quot;Ramping&quot; operation?</source>
        <translation>当前方式为“螺旋”。选择“斜线下刀”将使用“直接”方式。是否继续“斜线下刀”操作？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The current method is &quot;Spiral&quot;. Selecting &quot;Parallel&quot; will use the &quot;Directly&quot; method. Continue with the &quot;Parallel&quot; operation?</source>
        <translation>当前方式为“螺旋”。选择“平行”将使用“直接”方式。是否继续“平行”操作？</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exit Add</source>
        <translation>退出添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear Tabs</source>
        <translation>清除连接筋</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <location filename="../src/app/internal/BrowserLink.cpp" line="+20"/>
        <source>No Web Browser</source>
        <translation>无法打开浏览器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No web browser could be opened. Copy this address into a web browser to continue:

%1</source>
        <translation>无法打开网页浏览器。请将以下地址复制到浏览器中继续：

%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copy Address</source>
        <translation>复制地址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>CNC2DStrategy</name>
    <message>
        <location filename="../src/schemeui/CNC2DStrategy.cpp" line="+57"/>
        <source>2D Thread-%1 (Pilot_D)</source>
        <translation>2D螺纹-%1 (预钻孔)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>2D Thread-%1 (Pilot_M)</source>
        <translation>2D螺纹-%1 (预铣孔)</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>2D Pocket-</source>
        <translation>2D挖槽-</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>2D Thread-</source>
        <translation>2D螺纹-</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+5"/>
        <source>2D Drill-</source>
        <translation>2D钻孔-</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>(Drill Milling)</source>
        <translation>(铣孔)</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>2D Contour-</source>
        <translation>2D轮廓-</translation>
    </message>
</context>
<context>
    <name>CNC3DStrategy</name>
    <message>
        <location filename="../src/schemeui/CNC3DStrategy.cpp" line="+333"/>
        <source>3D Contour(Top Clearance)-</source>
        <translation>3D轮廓(顶部清理)-</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3D Pocket Small Hole-</source>
        <translation>3D挖槽小孔-</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D Contour(Small Hole)-</source>
        <translation>3D轮廓(小孔)-</translation>
    </message>
    <message>
        <location line="+27"/>
        <location line="+45"/>
        <source>3D Pocket Rough-</source>
        <translation>3D挖槽粗加工-</translation>
    </message>
    <message>
        <location line="-30"/>
        <location line="+18"/>
        <location line="+19"/>
        <source>3D Contour(Large Hole)</source>
        <translation>3D轮廓(大孔)</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>3D Pocket Finishing-</source>
        <translation>3D挖槽精加工-</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>3D Thread-%1 (Pilot_M)</source>
        <translation>3D螺纹-%1 (预铣孔)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>3D Thread-%1 (Pilot_D)</source>
        <translation>3D螺纹-%1 (预钻孔)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3D Thread-</source>
        <translation>3D螺纹-</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>3D Contour-</source>
        <translation>3D轮廓-</translation>
    </message>
    <message>
        <location line="-19"/>
        <source> (Drill Milling)</source>
        <translation> (铣孔)</translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+5"/>
        <source>3D Drill-</source>
        <translation>3D钻孔-</translation>
    </message>
</context>
<context>
    <name>CNCStateManager</name>
    <message>
        <location filename="../src/machine/CNCStateManagerConfig.cpp" line="+61"/>
        <source>Halt Manually</source>
        <translation>手动停止</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Home Fail</source>
        <translation>回零失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Fail</source>
        <translation>探测失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrate Fail</source>
        <translation>校准失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Home Fail</source>
        <translation>换刀装置回零失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Invalid Tool Number</source>
        <translation>换刀刀号无效</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Drop Tool Fail</source>
        <translation>换刀放刀失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Position Occupied</source>
        <translation>换刀刀位已被占用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Overheated</source>
        <translation>主轴过热</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Soft Limit Triggered</source>
        <translation>触发软限位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cover opened when playing</source>
        <translation>加工过程中防护罩被打开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe dead or not set</source>
        <translation>探针失效或未设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Emergency stop button pressed</source>
        <translation>急停按钮已按下</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Power Overheated</source>
        <translation>电源过热</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine has not been homed,Please home first!</source>
        <translation>机器尚未回零，请先回零！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hard Limit Triggered, reset needed</source>
        <translation>触发硬限位，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Axis Motor Error, reset needed</source>
        <translation>X 轴电机错误，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Axis Motor Error, reset needed</source>
        <translation>Y 轴电机错误，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Axis Motor Error, reset needed</source>
        <translation>Z 轴电机错误，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Stall, reset needed</source>
        <translation>主轴堵转，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SD card read fail, reset needed</source>
        <translation>SD 卡读取失败，需要复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Alarm, power off/on needed</source>
        <translation>主轴报警，需要断电重启</translation>
    </message>
</context>
<context>
    <name>Chamfer2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Chamfer2DPathWgt.cpp" line="+29"/>
        <source>2D Chamfer</source>
        <translation>2D 倒角</translation>
    </message>
</context>
<context>
    <name>Chamfer2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Chamfer2DSchemeItemWgt.cpp" line="+37"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Chamfer Direction</source>
        <translation>倒角方向</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Inside</source>
        <translation>内侧</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Outside</source>
        <translation>外侧</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+112"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>Chamfer3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Chamfer3DPathWgt.cpp" line="+22"/>
        <source>Clearance</source>
        <translation>间隙</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer Clearance</source>
        <translation>倒角间隙</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>3D Chamfer</source>
        <translation>3D 倒角</translation>
    </message>
</context>
<context>
    <name>Chamfer3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Chamfer3DSchemeItemWgt.cpp" line="+42"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Chamfer Direction</source>
        <translation>倒角方向</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Inside</source>
        <translation>内侧</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Outside</source>
        <translation>外侧</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>List of Tools</source>
        <translation>刀具列表</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3D Chamfer</source>
        <translation>3D 倒角</translation>
    </message>
    <message>
        <location line="+194"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>CheckBoxHeaderView</name>
    <message>
        <location filename="../src/maintenance/CheckBoxHeaderView.cpp" line="+102"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>DateModified</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
</context>
<context>
    <name>ChooseObj3DChamferDlg</name>
    <message>
        <location filename="../src/selection/ChooseObj3DChamferDlg.cpp" line="+26"/>
        <source>Select Objects</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Faces</source>
        <translation>选择面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contours</source>
        <translation>选择轮廓</translation>
    </message>
</context>
<context>
    <name>ChooseObj3DChamferSchemeDlg</name>
    <message>
        <location filename="../src/selection/ChooseObj3DChamferSchemeDlg.cpp" line="+26"/>
        <source>Select Objects</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Solid</source>
        <translation>选择实体</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Face</source>
        <translation>选择面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contour</source>
        <translation>选择轮廓</translation>
    </message>
</context>
<context>
    <name>ChooseObj3DContourDlg</name>
    <message>
        <location filename="../src/selection/ChooseObj3DContourDlg.cpp" line="+26"/>
        <source>Select Objects</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Bodies</source>
        <translation>选择实体</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Face</source>
        <translation>选择面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contour</source>
        <translation>选择轮廓</translation>
    </message>
</context>
<context>
    <name>ChooseObjBtnWgt</name>
    <message>
        <location filename="../src/selection/ChooseObjBtnWgt.cpp" line="+56"/>
        <location line="+8"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+338"/>
        <source> Objects</source>
        <translation> 个对象</translation>
    </message>
</context>
<context>
    <name>CircularControlWidget</name>
    <message>
        <location filename="../src/monitor/CircularControlWidget.cpp" line="+77"/>
        <source>Home</source>
        <translation>回零</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Home all axes</source>
        <translation>所有轴回零</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 mm</source>
        <translation>%1 毫米</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jog step</source>
        <translation>点动步距</translation>
    </message>
</context>
<context>
    <name>ConfirmWidget</name>
    <message>
        <location filename="../src/jobui/ConfirmWidget.cpp" line="+14"/>
        <source>Start probing</source>
        <translation>开始探测</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm &amp;&amp; Start</source>
        <translation>确认并开始</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>ConnectionManager</name>
    <message>
        <location filename="../src/machine/ConnectionManager.cpp" line="+104"/>
        <source>Reconnected failed!</source>
        <translation>重新连接失败！</translation>
    </message>
    <message>
        <location filename="../src/machine/ConnectionManagerSupervision.cpp" line="+242"/>
        <source>Device disconnected: the connection is no longer available (%1).</source>
        <translation>设备已断开：连接已不可用（%1）。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Reconnect to machines...</source>
        <translation>正在重新连接机器...</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+28"/>
        <source>Reconnect to machines success!</source>
        <translation>重新连接机器成功！</translation>
    </message>
</context>
<context>
    <name>Contour2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Contour2DPathWgt.cpp" line="+24"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>无连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自动连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自定义连接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>连接筋形状</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Layout</source>
        <translation>连接筋布局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>数量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>连接筋数量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>连接筋间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>连接筋宽度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>连接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>2D Contour</source>
        <translation>2D 轮廓</translation>
    </message>
</context>
<context>
    <name>Contour2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Contour2DSchemeItemWgt.cpp" line="+58"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Outside</source>
        <translation>外侧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside</source>
        <translation>内侧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On Vector</source>
        <translation>在矢量上</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Direction of contour machining</source>
        <translation>轮廓加工方向</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Enable Tab</source>
        <translation>启用连接筋</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut Through</source>
        <translation>切穿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+190"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>Contour3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Contour3DPathWgt.cpp" line="+31"/>
        <source>Outer Contour Only</source>
        <translation>仅外轮廓</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Contour</source>
        <translation>轮廓</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>无连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自动连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自定义连接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>连接筋形状</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Layout</source>
        <translation>连接筋布局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>数量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>连接筋数量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>连接筋间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>连接筋宽度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>连接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>3D Contour</source>
        <translation>3D 轮廓</translation>
    </message>
</context>
<context>
    <name>Contour3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Contour3DSchemeItemWgt.cpp" line="+83"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enable Tab</source>
        <translation>启用连接筋</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cut Through</source>
        <translation>切穿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>List of Tools</source>
        <translation>刀具列表</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>3D Contour</source>
        <translation>3D 轮廓</translation>
    </message>
</context>
<context>
    <name>ControlEquipmentDiagnosis</name>
    <message>
        <location filename="../src/maintenance/ControlEquipmentDiagnosis.cpp" line="+71"/>
        <source>Diagnose ( Be careful, do not change except diagnosing </source>
        <translation>诊断（请注意，除诊断外请勿更改 </translation>
    </message>
</context>
<context>
    <name>ControlFileStorage</name>
    <message>
        <location filename="../src/maintenance/ControlFileStorage.cpp" line="+38"/>
        <source>Connect a machine to view files.</source>
        <translation>连接机器以查看文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading...</source>
        <translation>正在加载...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine model is not available yet.</source>
        <translation>尚未获取机器型号。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Timelapse is not supported on this machine model.</source>
        <translation>此机器型号不支持延时摄影。</translation>
    </message>
    <message>
        <location line="+176"/>
        <source>G-Codes</source>
        <translation>G 代码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Timelapse</source>
        <translation>延时摄影</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Search by name...</source>
        <translation>按名称搜索...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/maintenance/ControlFileStorageActions.cpp" line="+99"/>
        <location line="+2"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload</source>
        <translation>上传</translation>
    </message>
    <message>
        <location filename="../src/maintenance/ControlFileStorageActions.cpp" line="-2"/>
        <location line="+2"/>
        <source>New name:</source>
        <translation>新名称：</translation>
    </message>
    <message>
        <location line="+8"/>
        <location line="+71"/>
        <location line="+22"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="-93"/>
        <source>A name cannot be empty, &quot;.&quot; or &quot;..&quot;, or hold &quot;/&quot;.</source>
        <translation>名称不能为空、不能是“.”或“..”，也不能包含“/”。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Are you sure you want to delete the folder &quot;%1&quot; ?</source>
        <translation>确定要删除文件夹“%1”吗？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure you want to delete the file &quot;%1&quot; ?</source>
        <translation>确定要删除文件“%1”吗？</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+15"/>
        <source>Confirm Deletion</source>
        <translation>确认删除</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure you want to delete the selected %1 item(s)?</source>
        <translation>确定要删除所选的 %1 项吗？</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Deletion completed!</source>
        <translation>删除完成！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The following directories or files failed to be deleted!</source>
        <translation>以下目录或文件删除失败！</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+3"/>
        <source>New Folder</source>
        <translation>新建文件夹</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+3"/>
        <source>Enter folder name:</source>
        <translation>输入文件夹名称：</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A folder name cannot be empty, &quot;.&quot; or &quot;..&quot;, or hold &quot;/&quot;.</source>
        <translation>文件夹名称不能为空、不能是“.”或“..”，也不能包含“/”。</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+1"/>
        <source>Select File</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All files (*.*)</source>
        <translation>所有文件 (*.*)</translation>
    </message>
</context>
<context>
    <name>ControlFirmwareUpdate</name>
    <message>
        <location filename="../src/maintenance/ControlFirmwareUpdate.cpp" line="+223"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Model:</source>
        <translation>当前型号：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Version:</source>
        <translation>当前版本：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Latest Version:</source>
        <translation>最新版本：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Latest Version</source>
        <translation>最新版本</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Local Update</source>
        <translation>本地更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Release Notes</source>
        <translation>更新说明</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+3"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+273"/>
        <source>Preparing for download...</source>
        <translation>正在准备下载...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The URL is Null!</source>
        <translation>下载地址为空！</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Invalid URL:</source>
        <translation>无效的地址：</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Could not open file for writing: </source>
        <translation>无法写入文件：</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Progressing...</source>
        <translation>处理中...</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>The firmware image is too big.</source>
        <translation>固件映像过大。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>URL DownLoad Failed : </source>
        <translation>下载失败：</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Url resource download error!</source>
        <translation>下载的资源有误！</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>选择BIN文件</source>
        <translation>选择BIN文件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Binary Files (*.bin)</source>
        <translation>二进制文件 (*.bin)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The firmware file is empty or too big.</source>
        <translation>固件文件为空或过大。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>File selected:
</source>
        <translation>已选择文件：
</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <source>Success!</source>
        <translation>成功！</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>User cancelled the operation.</source>
        <translation>用户已取消操作。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm to reset machine?</source>
        <translation>确认重启机器吗？</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <location line="+26"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to open the browser!</source>
        <translation>无法打开浏览器！</translation>
    </message>
</context>
<context>
    <name>ControlParameterSettings</name>
    <message>
        <location filename="../src/maintenance/ControlParameterSettings.cpp" line="+39"/>
        <source>Basic</source>
        <translation>基本</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Advanced</source>
        <translation>高级</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine name</source>
        <translation>机器名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The name the machine shows on the network, at most 23 characters.</source>
        <translation>机器在网络上显示的名称，最多 23 个字符。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tool changer</source>
        <translation>换刀装置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool check by camera</source>
        <translation>相机检查刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The automatic tool changer checks each tool with its camera.</source>
        <translation>自动换刀装置用其相机检查每把刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restore factory settings</source>
        <translation>恢复出厂设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Type RESTORE to restore the controller&apos;s factory settings.</source>
        <translation>输入 RESTORE 以恢复控制器的出厂设置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save current settings as defaults</source>
        <translation>将当前设置保存为默认值</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Type DEFAULT to keep the current settings as the controller&apos;s defaults.</source>
        <translation>输入 DEFAULT 以将当前设置保存为控制器的默认值。</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+107"/>
        <source>%1: control characters cannot be sent</source>
        <translation>%1：不能发送控制字符</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: &quot;%2&quot; is not a number</source>
        <translation>%1：“%2”不是数字</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: &quot;%2&quot; is neither on nor off</source>
        <translation>%1：“%2”既不是开也不是关</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: &quot;%2&quot; is not one of its choices</source>
        <translation>%1：“%2”不是可选值之一</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: a machine name has 1 to %2 characters</source>
        <translation>%1：机器名称应为 1 到 %2 个字符</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Settings saved. Restart the device and software for the changes to take effect!</source>
        <translation>设置已保存。请重启设备和软件以使更改生效！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>These settings were not sent:</source>
        <translation>以下设置未发送：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save Settings</source>
        <translation>保存设置</translation>
    </message>
</context>
<context>
    <name>ControlUpdateLogDlg</name>
    <message>
        <location filename="../src/maintenance/ControlUpdateLogDlg.cpp" line="+146"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update Log</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check Updates on Start up</source>
        <translation>启动时检查更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware</source>
        <translation>固件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Online Update</source>
        <translation>在线更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
</context>
<context>
    <name>ControlWiFiConfig</name>
    <message>
        <location filename="../src/control/devices/ControlWiFiConfig.cpp" line="+328"/>
        <source>Progress...</source>
        <translation>进度...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>WIFI Configuration</source>
        <translation>Wi-Fi 配置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please select the Wi-Fi network name to connect.</source>
        <translation>请选择要连接的 Wi-Fi 网络名称。</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+3"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Refresh</source>
        <translation>刷新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please enter the WiFi password</source>
        <translation>请输入 Wi-Fi 密码</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The password goes to the machine over the network unencrypted. Connect the machine by USB to keep it private.</source>
        <translation>密码将通过网络以未加密方式发送到机器。请通过 USB 连接机器以保护密码。</translation>
    </message>
    <message>
        <location line="+163"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>SSID cannot be empty.</source>
        <translation>SSID 不能为空。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please input password!</source>
        <translation>请输入密码！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connecting WiFi，Please waiting...</source>
        <translation>正在连接 Wi-Fi，请稍候...</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect WiFi Success</source>
        <translation>Wi-Fi 连接成功</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect WiFi Failed</source>
        <translation>Wi-Fi 连接失败</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Disconnect WiFi Success</source>
        <translation>Wi-Fi 断开成功</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Disconnect WiFi Failed</source>
        <translation>Wi-Fi 断开失败</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>timeout</source>
        <translation>超时</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Operation Timeout
</source>
        <translation>操作超时
</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Preparing to connect...</source>
        <translation>正在准备连接...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Connecting to Bluetooth Device...</source>
        <translation>正在连接蓝牙设备...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Establishing security encryption...</source>
        <translation>正在建立安全加密...</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Scanning Wi-Fi...</source>
        <translation>正在扫描 Wi-Fi...</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Security negotiation failed. Please try again.</source>
        <translation>安全协商失败，请重试。</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device connected to WiFi successfully!</source>
        <translation>设备已成功连接到 Wi-Fi！</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device failed to connect to WiFi. Please retry.</source>
        <translation>设备连接 Wi-Fi 失败，请重试。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>DisConnecting to Bluetooth Device...</source>
        <translation>正在断开蓝牙设备...</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Bluetooth connection timeout.
Please move closer to the device and try again.</source>
        <translation>蓝牙连接超时。
请靠近设备后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Security negotiation timeout.
Please move closer to the device and try again.</source>
        <translation>安全协商超时。
请靠近设备后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Scanning Wi-Fi timeout.
Device failed to return network list.
Please try again later.</source>
        <translation>扫描 Wi-Fi 超时。
设备未返回网络列表。
请稍后重试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Operation timeout.
Please try again later.</source>
        <translation>操作超时。
请稍后重试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Operation Failed</source>
        <translation>操作失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Timeout</source>
        <translation>超时</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Disconnecting Bluetooth device...</source>
        <translation>正在断开蓝牙设备...</translation>
    </message>
</context>
<context>
    <name>ControlWidget</name>
    <message>
        <location filename="../src/control/internal/ControlTexts.h" line="+9"/>
        <source>No machine is currently connected. Do you want to connect to a machine?</source>
        <translation>当前未连接机器。是否要连接机器？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An NC file is already loaded in the current interface. Are you sure you want to open a new NC file?</source>
        <translation>当前界面已加载一个 NC 文件。确定要打开新的 NC 文件吗？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upgrading</source>
        <translation>正在升级</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upgrading main board firmware...</source>
        <translation>正在升级主板固件...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upgrading motion control board firmware...</source>
        <translation>正在升级运动控制板固件...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Upgrade Failed</source>
        <translation>固件升级失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware upgrade failed. Please try again.</source>
        <translation>固件升级失败，请重试。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware Upgrade Success</source>
        <translation>固件升级成功</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware upgrade success. Please power off and restart the machine.</source>
        <translation>固件升级成功，请关闭电源并重新启动机器。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine did not take the command.</source>
        <translation>机器未接受该命令。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No G-code file open.</source>
        <translation>未打开 G 代码文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading %1...</source>
        <translation>正在加载 %1...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: %2 lines, about %3 min</source>
        <translation>%1：%2 行，约 %3 分钟</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading %1 was cancelled.</source>
        <translation>已取消加载 %1。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show rapid moves</source>
        <translation>显示快速移动</translation>
    </message>
    <message>
        <location filename="../src/control/UploadRenameDialog.cpp" line="+26"/>
        <source>Rename File</source>
        <translation>重命名文件</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Original file name</source>
        <translation>原文件名</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>New file name</source>
        <translation>新文件名</translation>
    </message>
    <message>
        <location filename="../src/control/internal/ControlTexts.h" line="-1"/>
        <location filename="../src/control/UploadRenameDialog.cpp" line="+23"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Control</source>
        <translation>设备控制</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File Storage</source>
        <translation>文件存储</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Equipment Diagnosis</source>
        <translation>设备诊断</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Update</source>
        <translation>固件更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parameter Settings</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Device</source>
        <translation>无设备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename the machine</source>
        <translation>重命名机器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connecting...</source>
        <translation>正在连接...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connecting</source>
        <translation>正在连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connect Failed!</source>
        <translation>连接失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconnecting...</source>
        <translation>正在重新连接...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No reply</source>
        <translation>无响应</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine has stopped answering. Nothing is started until it answers again.</source>
        <translation>机器已停止响应。在它重新响应之前不会启动任何操作。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconnect Failed.</source>
        <translation>重新连接失败。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connection Failed</source>
        <translation>连接失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to connect to the device. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try again.</source>
        <translation>无法连接设备。请检查设备已通电并在线、IP 地址正确且网络可达，然后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Failed to reconnect to the device after multiple attempts. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try connecting again.</source>
        <translation>多次尝试后仍无法重新连接设备。请检查设备已通电并在线、IP 地址正确且网络可达，然后重新连接。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Device Disconnected</source>
        <translation>设备已断开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The device has been disconnected because it is no longer available. Please check the cable and the device power, then connect again.</source>
        <translation>设备已不可用，连接已断开。请检查线缆和设备电源，然后重新连接。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The connection to the machine was lost. Reconnecting...</source>
        <translation>与机器的连接已断开，正在重新连接...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Transfer Failed</source>
        <translation>传输失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The connection to the machine was lost during the file transfer.</source>
        <translation>文件传输过程中与机器的连接已断开。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Initialization Failed</source>
        <translation>初始化失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to initialize machine.
Error: %1

Retry?</source>
        <translation>机器初始化失败。
错误：%1

是否重试？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Progressing...</source>
        <translation>处理中...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Checking file...</source>
        <translation>正在检查文件...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compressing file...</source>
        <translation>正在压缩文件...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uploading file...</source>
        <translation>正在上传文件...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloading file...</source>
        <translation>正在下载文件...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canceling...</source>
        <translation>正在取消...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RemoteDecompressing...</source>
        <translation>设备端解压中...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Decompressing on device...</source>
        <translation>正在设备上解压...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>finished decompress</source>
        <translation>解压完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload Failed</source>
        <translation>上传失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please connect to the machine before uploading.</source>
        <translation>请先连接机器再上传。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected file does not exist.</source>
        <translation>所选文件不存在。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not start the file upload.</source>
        <translation>无法开始上传文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm, so the file transfer was stopped: %1</source>
        <translation>机器发出报警，文件传输已停止：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine raised an alarm, so the file transfer was stopped.</source>
        <translation>机器发出报警，文件传输已停止。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm while its settings were read, so it was not connected: %1</source>
        <translation>读取机器设置时机器发出报警，因此未能连接：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine raised an alarm while its settings were read, so it was not connected.</source>
        <translation>读取机器设置时机器发出报警，因此未能连接。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Studio canceled the upload!</source>
        <translation>软件已取消上传！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine canceled the upload!</source>
        <translation>机器已取消上传！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine was disconnected.</source>
        <translation>机器已断开连接。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Program not started</source>
        <translation>程序未启动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program could not be read back from the machine&apos;s card to be checked, so it was not started.</source>
        <translation>无法从机器的存储卡读回该程序进行检查，因此未启动。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file the machine names (%1) could not be matched to a file on its card, so it cannot be read back to be checked and is not started from here.</source>
        <translation>机器所指的文件（%1）无法对应到其存储卡上的文件，因此无法读回进行检查，不会从此处启动。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program on the machine&apos;s card is not the one checked before the run, so it was not started. It has been loaded again: press Run once more to check it and start it.</source>
        <translation>机器存储卡上的程序不是运行前检查过的程序，因此未启动。它已重新载入：请再按一次运行以检查并启动它。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program on the machine&apos;s card is not the one checked before the run, so it was not started. Press Run again to send the checked program.</source>
        <translation>机器存储卡上的程序不是运行前检查过的程序，因此未启动。请再按一次运行以发送检查过的程序。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program file is not the one checked before the run, so it was not started. Load it again to check it and start it.</source>
        <translation>程序文件不是运行前检查过的程序，因此未启动。请重新载入以检查并启动它。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program file could not be read and copied to be sent as checked, so it was not started.</source>
        <translation>无法读取并复制程序文件以按检查过的内容发送，因此未启动。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Copying the program to send it as checked...</source>
        <translation>正在复制程序以按检查过的内容发送...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The run was stopped while the program was copied, so nothing was sent.</source>
        <translation>复制程序时运行已停止，因此未发送任何内容。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The upload failed: %1 Your local file is unchanged.</source>
        <translation>上传失败：%1 本地文件未改动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The lzpack program that compresses files for the machine could not be started. Reinstall FenrikStudio to restore it.</source>
        <translation>无法启动为机器压缩文件的 lzpack 程序。请重新安装 FenrikStudio 以恢复该程序。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file could not be compressed for the machine.</source>
        <translation>无法为机器压缩该文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file could not be read.</source>
        <translation>无法读取该文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The upload request could not be sent to the machine.</source>
        <translation>无法向机器发送上传请求。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The transfer to the machine broke off.</source>
        <translation>向机器的传输中断了。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file could not be sent to the machine.</source>
        <translation>无法将文件发送到机器。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Job %1 started.</source>
        <translation>作业 %1 已开始。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine connection changed. Please try uploading again.</source>
        <translation>机器连接已变化，请重新上传。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not create the upload directory.</source>
        <translation>无法创建上传目录。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not create the renamed file.</source>
        <translation>无法创建重命名后的文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep the original extension.</source>
        <translation>请保留原扩展名。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enter a file name.</source>
        <translation>请输入文件名。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid characters</source>
        <translation>包含无效字符</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Name too long</source>
        <translation>名称过长</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chinese characters not allowed</source>
        <translation>不允许使用中文字符</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The name is not empty!</source>
        <translation>名称不能为空！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rename success. Restart device and FenrikStudio required.</source>
        <translation>重命名成功。需要重启设备和 FenrikStudio。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The new name was not sent: the machine is not connected.</source>
        <translation>新名称未发送：机器未连接。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/control/UploadRenameDialog.cpp" line="+5"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Alarm</source>
        <translation>机器报警</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Halted!
Reason: %1</source>
        <translation>机器已停止！
原因：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unknown Error (%1)</source>
        <translation>未知错误（%1）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Sleep</source>
        <translation>机器休眠</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine is in Sleep Mode.
Press Reset to wake up.</source>
        <translation>机器处于休眠模式。
按复位唤醒。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Change Required</source>
        <translation>需要换刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please change to: %1
Then press Confirm to continue.</source>
        <translation>请更换为：%1
然后按确认继续。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe</source>
        <translation>探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser</source>
        <translation>激光</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Probe</source>
        <translation>3D 探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool %1</source>
        <translation>刀具 %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>DownLoad File</source>
        <translation>下载文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All files (*.*)</source>
        <translation>所有文件 (*.*)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel the DownLoad Option!</source>
        <translation>已取消下载操作！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select file has been loaded!</source>
        <translation>所选文件已加载！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file has been successfully downloaded!</source>
        <translation>文件已成功下载！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download Failed</source>
        <translation>下载失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The downloaded file could not be saved there.</source>
        <translation>下载的文件无法保存到该位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Do you want to download and open the remote file?</source>
        <translation>是否下载并打开远程文件？</translation>
    </message>
    <message>
        <location filename="../src/control/ControlWidgetFileStorage.cpp" line="+19"/>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Directory created successfully!</source>
        <translation>目录创建成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Could not create directory!</source>
        <translation>无法创建目录！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename successful!</source>
        <translation>重命名成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename failed!</source>
        <translation>重命名失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Successfully deleted!</source>
        <translation>删除成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deletion failed: the directory contains files or subdirectories!</source>
        <translation>删除失败：目录中包含文件或子目录！</translation>
    </message>
</context>
<context>
    <name>ControlWidgetDisplayPanel</name>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanel.cpp" line="+238"/>
        <location line="+366"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelJob.cpp" line="+272"/>
        <source>Bed</source>
        <translation>工作台</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProgram.cpp" line="+45"/>
        <source>Select File</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All files (*.*)</source>
        <translation>所有文件 (*.*)</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelManual.cpp" line="+156"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Anchor2 is not available for current machine.</source>
        <translation>当前机器不支持定位块2。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanel.cpp" line="+95"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="+277"/>
        <source>Laser</source>
        <translation>激光</translation>
    </message>
    <message>
        <location line="-111"/>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="-94"/>
        <source>Elapsed</source>
        <translation>已用时间</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="-201"/>
        <source>The job stopped at line %1 of %2: the machine went into an alarm.</source>
        <translation>作业在第 %1 行（共 %2 行）停止：机器进入了报警状态。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The job stopped at line %1 of %2: the machine went into an alarm (%3).</source>
        <translation>作业在第 %1 行（共 %2 行）停止：机器进入了报警状态（%3）。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanel.cpp" line="+10"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="+25"/>
        <source>Not answering</source>
        <translation>无响应</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Remaining</source>
        <translation>剩余时间</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Number of lines:</source>
        <translation>行数：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan margin</source>
        <translation>扫描边距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z probe</source>
        <translation>Z 轴对刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto leveling</source>
        <translation>自动调平</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No program loaded</source>
        <translation>未加载程序</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>G-code</source>
        <translation>G 代码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pause replay</source>
        <translation>暂停回放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To start</source>
        <translation>回到开头</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To end</source>
        <translation>跳到结尾</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slower</source>
        <translation>减速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Faster</source>
        <translation>加速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replay speed</source>
        <translation>回放速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tools</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpaths</source>
        <translation>刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+59"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="+165"/>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <location line="-58"/>
        <source>Job Set-up</source>
        <translation>加工任务设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Run Options</source>
        <translation>运行选项</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin</source>
        <translation>设置原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Probe</source>
        <translation>自动探测</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume</source>
        <translation>继续</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+56"/>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <location line="-52"/>
        <source>End</source>
        <translation>结束</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="+97"/>
        <location filename="../src/monitor/MachineRecognitionPreparation.cpp" line="+25"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>QuickMove...</source>
        <translation>快速移动...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="+67"/>
        <source>Path Origin</source>
        <translation>路径原点</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="+0"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Clearance</source>
        <translation>安全位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor1</source>
        <translation>定位块1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Anchor2</source>
        <translation>定位块2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set Work Origin</source>
        <translation>设置工件原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unlock</source>
        <translation>解锁</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The move is outside the machine&apos;s travel.</source>
        <translation>该移动超出机器行程。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to set work origin. Please retry.</source>
        <translation>设置工件原点失败，请重试。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The work origin was not applied: the toolpath would come too close to the rotary chuck or the tool rack.</source>
        <translation>未应用工件原点：刀路会过于接近旋转卡盘或刀库。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine&apos;s travel is not known.</source>
        <translation>机器行程未知。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>At the current work origin the program leaves the machine&apos;s travel on %1: set the work origin so the program fits.</source>
        <translation>在当前工件原点下，程序会超出机器在 %1 轴的行程：请设置工件原点，使程序位于行程之内。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine has not reported its travel on %1, so the program cannot be checked against it.</source>
        <translation>机器尚未报告其 %1 轴行程，因此无法检查程序是否超出行程。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Failed to parse G-code file.</source>
        <translation>G 代码文件解析失败。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load a G-code program first.</source>
        <translation>请先加载 G 代码程序。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine is not ready to start a job.</source>
        <translation>机器尚未准备好开始作业。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to open the file.</source>
        <translation>无法打开文件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Only text-based NC/G-code files are supported.</source>
        <translation>仅支持文本格式的 NC/G 代码文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The mounted tool does not suit this program. Change the tool first.</source>
        <translation>已装刀具不适合此程序，请先更换刀具。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Sleep</source>
        <translation>休眠</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Wait</source>
        <translation>等待</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Alarm</source>
        <translation>报警</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Home</source>
        <translation>回零</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hold</source>
        <translation>保持</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jog</source>
        <translation>点动</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Empty</source>
        <translation>无刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe</source>
        <translation>探针</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="+77"/>
        <location line="+2"/>
        <source>3D Probe</source>
        <translation>3D 探针</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Storage:[</source>
        <translation>存储:[</translation>
    </message>
    <message>
        <location filename="../src/monitor/MachineWait.cpp" line="+63"/>
        <source>The machine is not connected.</source>
        <translation>机器未连接。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The recognition positioning operation was cancelled.</source>
        <translation>识别定位操作已取消。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Machine positioning was interrupted.</source>
        <translation>机器定位被中断。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine did not reach the recognition position in time.</source>
        <translation>机器未能及时到达识别位置。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The machine work coordinate offset is invalid.</source>
        <translation>机器工件坐标偏移无效。</translation>
    </message>
    <message>
        <location filename="../src/monitor/MonitorCommands.h" line="+57"/>
        <source>Auto Vacuum</source>
        <translation>自动吸尘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto ExtOut</source>
        <translation>自动外部输出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Blow</source>
        <translation>自动吹气</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Bed Clean</source>
        <translation>自动清洁台面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anti-Static</source>
        <translation>静电消除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Time-Lapse</source>
        <translation>自动延时摄影</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="-10"/>
        <location line="+1"/>
        <location line="+6"/>
        <source>Vision Calibration</source>
        <translation>视觉校准</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="-1"/>
        <source>Pairing Wireless Probe</source>
        <translation>配对无线探针</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="-75"/>
        <source>Start Machining Task</source>
        <translation>开始加工任务</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Run Directly</source>
        <translation>直接运行</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="+2"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="-5"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Work Origin   &gt;</source>
        <translation>工件原点   &gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Margin</source>
        <translation>扫描边距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling   &gt;</source>
        <translation>自动调平   &gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Z Probe   &gt;</source>
        <translation>自动 Z 探测   &gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt;   Back</source>
        <translation>&lt;   返回</translation>
    </message>
    <message>
        <location line="+54"/>
        <location line="+11"/>
        <source>(%1, %2) from </source>
        <translation>(%1, %2) 相对于 </translation>
    </message>
    <message>
        <location line="-1"/>
        <source>X Points:%1 Y Points: %2 Height: %3</source>
        <translation>X 点数：%1 Y 点数：%2 高度：%3</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="+15"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+25"/>
        <location line="+15"/>
        <source>Setting machine video resolution</source>
        <translation>正在设置机器视频分辨率</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+12"/>
        <source>3D Probe Detection Task Execution Failed!</source>
        <translation>3D 探测任务执行失败！</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+44"/>
        <source>Machine not connected!</source>
        <translation>机器未连接！</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="+2"/>
        <source>Place the vision calibration board as shown, then insert the locating pins.</source>
        <translation>按图示放置视觉校准板，然后插入定位销。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Calibration</source>
        <translation>开始校准</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calibrating vision. Please wait for the machine to finish...</source>
        <translation>正在进行视觉校准，请等待机器完成……</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>The vision calibration was stopped.</source>
        <translation>视觉校准已停止。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The machine did not report a vision calibration result in time.</source>
        <translation>机器未在规定时间内报告视觉校准结果。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The device was disconnected. The vision calibration result is unavailable.</source>
        <translation>设备已断开连接，无法获得视觉校准结果。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Vision Calibration Complete</source>
        <translation>视觉校准完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The camera has been calibrated. Remove the vision calibration board, then continue.</source>
        <translation>相机已校准。请取下视觉校准板后继续。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vision Calibration Failed</source>
        <translation>视觉校准失败</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelCamera.cpp" line="+79"/>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the machine camera&apos;s live picture</source>
        <translation>显示机器摄像头的实时画面</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+65"/>
        <source>Workpiece recognition is unavailable.</source>
        <translation>工件识别不可用。</translation>
    </message>
    <message>
        <location line="+125"/>
        <source>Failed to send the machine video resolution command.</source>
        <translation>发送机器视频分辨率命令失败。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Machine video resolution was not confirmed within 10 seconds.</source>
        <translation>机器视频分辨率未在 10 秒内确认。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Machine recognition preparation</source>
        <translation>机器识别准备</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Preparing machine recognition...</source>
        <translation>正在准备机器识别...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Checking and downloading machine calibration files...</source>
        <translation>正在检查并下载机器标定文件...</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Machine calibration files could not be prepared.</source>
        <translation>无法准备机器标定文件。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The machine calibration must use the 1600x1200 capture resolution.</source>
        <translation>机器标定必须使用 1600x1200 的采集分辨率。</translation>
    </message>
    <message>
        <location line="+28"/>
        <location line="+17"/>
        <source>The machine camera did not provide a video frame.</source>
        <translation>机器相机未提供视频画面。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="-89"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="-15"/>
        <source>Changing machine video resolution...</source>
        <translation>正在更改机器视频分辨率...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+5"/>
        <source>Failed to set recognition video resolution: %1</source>
        <translation>设置识别视频分辨率失败：%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Connecting to the machine camera...</source>
        <translation>正在连接机器相机...</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Moving to the first recognition position...</source>
        <translation>正在移动到第一个识别位置...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving to the second recognition position...</source>
        <translation>正在移动到第二个识别位置...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelPointMove.cpp" line="+33"/>
        <source>Machine Recognition</source>
        <translation>机器识别</translation>
    </message>
    <message>
        <location line="+21"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+15"/>
        <source>Machine motion control is unavailable.</source>
        <translation>机器运动控制不可用。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The selected recognition point lies outside the machine travel.</source>
        <translation>所选识别点超出机器行程。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Waiting for the 3D probe to be ready...</source>
        <translation>正在等待 3D 探针就绪...</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Raising Z to the crossing height...</source>
        <translation>正在将 Z 抬升到越过高度...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving X/Y to the selected recognition position...</source>
        <translation>正在将 X/Y 移动到所选识别位置...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving Z above the selected recognition surface...</source>
        <translation>正在将 Z 移动到所选识别表面上方...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+60"/>
        <source>Waiting for the camera image...</source>
        <translation>正在等待相机图像...</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>No new camera frame was received after the machine stopped.</source>
        <translation>机器停止后未收到新的相机画面。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The capture Y position does not match the calibration (within 0.01 mm).</source>
        <translation>采集 Y 位置与标定不符（允差 0.01 mm）。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Restoring machine video resolution...</source>
        <translation>正在恢复机器视频分辨率...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Failed to restore machine video resolution: %1</source>
        <translation>恢复机器视频分辨率失败：%1</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Recognize Workpiece</source>
        <translation>识别工件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find the workpieces on the bed with the machine camera</source>
        <translation>用机器相机找出台面上的工件</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Workpiece Recognition</source>
        <translation>工件识别</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>No recognition image</source>
        <translation>无识别图像</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>No recognition points</source>
        <translation>无识别点</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>P%1. %2</source>
        <translation>P%1. %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Export Diagnostics...</source>
        <translation>导出诊断数据...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save the camera frames and the recognition data of this run to a folder</source>
        <translation>将本次识别的相机画面和识别数据保存到文件夹</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Export Recognition Diagnostics</source>
        <translation>导出识别诊断数据</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The recognition diagnostics were saved to %1.</source>
        <translation>识别诊断数据已保存到 %1。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The recognition diagnostics could not be saved: %1</source>
        <translation>无法保存识别诊断数据：%1</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelControlArea.cpp" line="+83"/>
        <source>Hide the controls</source>
        <translation>隐藏控制区</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show the controls</source>
        <translation>显示控制区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control</source>
        <translation>控制</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRunCheck.cpp" line="+154"/>
        <source>%1 moves the machine or its work offset in a way the check before a run cannot follow, so the program is not started.</source>
        <translation>%1 移动机器或其工件偏置的方式无法在运行前检查，因此程序未启动。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 gives feeds that are not millimetres per minute, so they cannot be checked and the program is not started.</source>
        <translation>%1 给出的进给不是毫米/分钟，无法检查，因此程序未启动。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;%1&quot; cannot be checked here, so the program is not started.</source>
        <translation>此处无法检查“%1”，因此程序未启动。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The program names %1, and the machine has not reported its coordinate system yet: start the program again in a moment.</source>
        <translation>程序指定了 %1，而机器尚未报告其坐标系：请稍后再次启动程序。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program gives lengths before it sets its units, and the machine is in inches: add G21 (or G20) to the program&apos;s start.</source>
        <translation>程序在设置单位之前就给出了长度，而机器处于英制模式：请在程序开头加入 G21（或 G20）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program moves before it sets its distance mode, and the machine is in relative mode: add G90 (or G91) to the program&apos;s start.</source>
        <translation>程序在设置距离模式之前就移动，而机器处于相对模式：请在程序开头加入 G90（或 G91）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is not the coordinate system in force, whose work offset the machine reports, so the program&apos;s moves cannot be checked against the travel.</source>
        <translation>%1 不是当前生效的坐标系（机器报告的是当前坐标系的工件偏置），因此无法按行程检查程序的移动。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program moves on %1 relative to where the machine stands and later to positions of its own, which fit together only from the work origin: move to the work origin on %1 first.</source>
        <translation>程序在 %1 轴上先相对机器当前位置移动，之后又移动到自身给定的位置，二者只有从工件原点出发才吻合：请先在 %1 轴上移动到工件原点。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Line %1 of the program: %2</source>
        <translation>程序第 %1 行：%2</translation>
    </message>
</context>
<context>
    <name>CreateDlg</name>
    <message>
        <location filename="../src/editing/CreateDlg.cpp" line="+69"/>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>3DModel</source>
        <translation>3D 模型</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2DShape</source>
        <translation>2D 形状</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Cube</source>
        <translation>立方体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cylinder</source>
        <translation>圆柱体</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cone frustum</source>
        <translation>圆台</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Circle</source>
        <translation>圆形</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Length(X)</source>
        <translation>长度(X)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width(Y)</source>
        <translation>宽度(Y)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Height(Z)</source>
        <translation>高度(Z)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+6"/>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+3"/>
        <source>Height</source>
        <translation>高度</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Top diameter</source>
        <translation>顶部直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom diameter</source>
        <translation>底部直径</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Length</source>
        <translation>长度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width</source>
        <translation>宽度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rounded corners</source>
        <translation>圆角</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Long axis</source>
        <translation>长轴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Short axis</source>
        <translation>短轴</translation>
    </message>
</context>
<context>
    <name>CustomClickedLabels</name>
    <message>
        <location filename="../src/widgets/CustomClickedLabels.cpp" line="+71"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>CustomCubeGizmo</name>
    <message>
        <location filename="../src/render/view/ViewCube.cpp" line="+538"/>
        <source>RIGHT</source>
        <translation>右</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>LEFT</source>
        <translation>左</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>BACK</source>
        <translation>后</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FRONT</source>
        <translation>前</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TOP</source>
        <translation>上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>BOTTOM</source>
        <translation>下</translation>
    </message>
</context>
<context>
    <name>CustomFileDragWidget</name>
    <message>
        <location filename="../src/widgets/CustomFileDragWidget.cpp" line="+26"/>
        <source>Select File</source>
        <translation>选择文件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode);;Image(*.jpg *.jpeg *.bmp *.png);;CAD(*.stl *.step *.stp *.obj);;DXF(*.dxf);;SVG(*.svg);;Gerber(*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</source>
        <translation>All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode);;Image(*.jpg *.jpeg *.bmp *.png);;CAD(*.stl *.step *.stp *.obj);;DXF(*.dxf);;SVG(*.svg);;Gerber(*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Image, Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)</source>
        <translation>图片|矢量(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>CAD(*.stl *.step *.stp *.obj)</source>
        <translation>CAD(*.stl *.step *.stp *.obj)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB / Gerber / Drill / ZIP (%1)</source>
        <translation>PCB / Gerber / Drill / ZIP (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STEP(*.step *.stp)</source>
        <translation>STEP(*.step *.stp)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</source>
        <translation>所有文件(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</translation>
    </message>
</context>
<context>
    <name>CustomListWidget</name>
    <message>
        <location filename="../src/editing/CustomListWidget.cpp" line="+35"/>
        <location line="+10"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+10"/>
        <source>Deselect</source>
        <translation>取消选择</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Active</source>
        <translation>激活</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+9"/>
        <source>Show</source>
        <translation>显示</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Hide</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Insert</source>
        <translation>插入</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Clone Model</source>
        <translation>克隆模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trace 3D Contour</source>
        <translation>追踪3D轮廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Can&apos;t delete [Active] status Layer.</source>
        <translation>无法删除处于[激活]状态的图层。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Layer Remove cannot be undone.Do you want to Continue?</source>
        <translation>删除图层后无法撤销。是否继续？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Model Remove cannot be undone.Do you want to Continue?</source>
        <translation>删除模型后无法撤销。是否继续？</translation>
    </message>
    <message>
        <location line="+282"/>
        <source>Select Color</source>
        <translation>选择颜色</translation>
    </message>
</context>
<context>
    <name>CutterCmbWgt</name>
    <message>
        <location filename="../src/operations/CutterCmbWgt.cpp" line="+51"/>
        <source>Choose a tool from the tool library</source>
        <translation>从刀具库中选择刀具</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Only thread tools can be selected for thread tool paths!</source>
        <translation>螺纹刀路只能选择螺纹刀具！</translation>
    </message>
</context>
<context>
    <name>CutterEditDlg</name>
    <message>
        <location filename="../src/libraryui/CutterEditDlg.cpp" line="+99"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>There are empty values in the tool parameters. Please check the data and try again.</source>
        <translation>刀具参数中存在空值，请检查数据后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+169"/>
        <source>Tool Edit</source>
        <translation>刀具编辑</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tool Name</source>
        <translation>刀具名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具编号</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Category</source>
        <translation>刀具类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Preview：</source>
        <translation>刀具预览：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Property Materials：</source>
        <translation>刀具属性材料：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Property Parameters:</source>
        <translation>刀具属性参数：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coolant Category</source>
        <translation>冷却类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Down</source>
        <translation>切深</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Over</source>
        <translation>步距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Speed</source>
        <translation>主轴转速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Feed Rate</source>
        <translation>进给速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Non-Metal</source>
        <translation>非金属</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Metal</source>
        <translation>金属</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Information</source>
        <translation>刀具信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Machining Parameters</source>
        <translation>刀具加工参数</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ball Nose</source>
        <translation>球头刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flat End</source>
        <translation>平底刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>V-Bit</source>
        <translation>V 形刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Engraving</source>
        <translation>雕刻刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bull Nose</source>
        <translation>圆鼻刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drill</source>
        <translation>钻头</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Thread</source>
        <translation>螺纹刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tapered Ball Nose</source>
        <translation>锥度球头刀</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Shank Diameter(DS)</source>
        <translation>柄径(DS)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Stickout Length(LO)</source>
        <translation>伸出长度(LO)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Shoulder Length(LS)</source>
        <translation>肩长(LS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fluter Length(LC)</source>
        <translation>刃长(LC)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Diameter(DC)</source>
        <translation>直径(DC)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tip Diameter(D1)</source>
        <translation>刀尖直径(D1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle(TI)</source>
        <translation>角度(TI)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CornerRadius(CR)</source>
        <translation>圆角半径(CR)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Half Angle(AN)</source>
        <translation>半角(AN)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Diameter(TH)</source>
        <translation>螺纹直径(TH)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Thread Angle(TA)</source>
        <translation>螺纹角(TA)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch(PI)</source>
        <translation>螺距(PI)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>钻孔直径</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+4"/>
        <location line="+1"/>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>No Cooling</source>
        <translation>无冷却</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Air Cooling</source>
        <translation>风冷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>Disable</source>
        <translation>禁用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>CutterLibWgt</name>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+133"/>
        <source>toolslibrary File(*.tlslibrary)</source>
        <translation>刀具库文件(*.tlslibrary)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>toolslibrary File(*.tlslibrary);;All files (*.*)</source>
        <translation>刀具库文件(*.tlslibrary);;所有文件 (*.*)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>please input new name</source>
        <translation>请输入新名称</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Select a tool in the tool list.</source>
        <translation>请在刀具列表中选择一把刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool &quot;%1&quot; has no cutting data for any material: edit the tool and add a material row first.</source>
        <translation>刀具“%1”没有任何材料的切削参数：请先编辑该刀具并添加一行材料。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select a material row in the tool properties table.</source>
        <translation>请在刀具属性表中选择一行材料。</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtForm.cpp" line="+186"/>
        <source>Tool Library</source>
        <translation>刀具库</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+11"/>
        <location line="+1"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+1"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate Group</source>
        <translation>复制分组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate Tool Group</source>
        <translation>复制刀具分组</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+1"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+1"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete Group</source>
        <translation>删除分组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete Tool Group</source>
        <translation>删除刀具分组</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+1"/>
        <source>Export All</source>
        <translation>全部导出</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Delete All</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+20"/>
        <source>Tool Group</source>
        <translation>刀具分组</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Group</source>
        <translation>分组</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Add Tool</source>
        <translation>添加刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit Tool</source>
        <translation>编辑刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate</source>
        <translation>复制</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Duplicate Tool</source>
        <translation>复制刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation>拷贝</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Copy Tool</source>
        <translation>拷贝刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Paste Tool</source>
        <translation>粘贴刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Delete Tool</source>
        <translation>删除刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+156"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Number</source>
        <translation>编号</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+8"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+4"/>
        <source>Diameter(DC)</source>
        <translation>直径(DC)</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Tool Properties:</source>
        <translation>刀具属性：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Spindle Speed</source>
        <translation>主轴转速</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>FeedRate</source>
        <translation>进给速度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Step Down</source>
        <translation>切深</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Over</source>
        <translation>步距</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Step Over Percent</source>
        <translation>步距百分比</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Coolant</source>
        <translation>冷却</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Information</source>
        <translation>刀具信息</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="-3"/>
        <source>Handle Diameter(DS)</source>
        <translation>柄径(DS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Shoulder Length(LS)</source>
        <translation>肩长(LS)</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Flute Length(LC)</source>
        <translation>刃长(LC)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="+70"/>
        <source>Fenrik Tools</source>
        <translation>Fenrik 刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tools</source>
        <translation>自定义刀具</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="-30"/>
        <source>Ball Nose</source>
        <translation>球头刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Flat End</source>
        <translation>平底刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>V-Bit</source>
        <translation>V 形刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Engraving</source>
        <translation>雕刻刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Bull Nose</source>
        <translation>圆鼻刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drill</source>
        <translation>钻头</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread</source>
        <translation>螺纹刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tapered Ball Nose</source>
        <translation>锥度球头刀</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Air Cooling</source>
        <translation>风冷</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Cooling</source>
        <translation>无冷却</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Angle(TI)</source>
        <translation>角度(TI)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tip Diameter(D1)</source>
        <translation>刀尖直径(D1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+7"/>
        <source>Half Angle(AN)</source>
        <translation>半角(AN)</translation>
    </message>
    <message>
        <location line="-3"/>
        <source>Corner Radius(CR)</source>
        <translation>圆角半径(CR)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Thread threadSpecification(TH)</source>
        <translation>螺纹规格(TH)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pitch(PI)</source>
        <translation>螺距(PI)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Angle(TA)</source>
        <translation>螺纹角(TA)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>钻孔直径</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+1"/>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please select the tool and tool attributes</source>
        <translation>请选择刀具和刀具属性</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="+179"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+77"/>
        <source>CONFIRM</source>
        <translation>确认</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+0"/>
        <source>Are you sure you want to delete the corresponding tool and its corresponding machining attributes?</source>
        <translation>确定要删除该刀具及其对应的加工属性吗？</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+157"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="-73"/>
        <location line="+17"/>
        <source>New Group</source>
        <translation>新分组</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Are you sure you want to delete the corresponding tool group and the tools below it?</source>
        <translation>确定要删除该刀具分组及其下的刀具吗？</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>open file failure!</source>
        <translation>打开文件失败！</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>open file error!</source>
        <translation>打开文件出错！</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+6"/>
        <source>Failed to parse tool library file. The file may be corrupted or exported by an incompatible version.</source>
        <translation>无法解析刀具库文件。文件可能已损坏，或由不兼容的版本导出。</translation>
    </message>
</context>
<context>
    <name>CutterPathDesignArea</name>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaHub.cpp" line="+221"/>
        <location line="+23"/>
        <source>Calculation Processing...</source>
        <translation>正在计算...</translation>
    </message>
    <message>
        <location line="-22"/>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="+404"/>
        <source>Calculation Processing...(</source>
        <translation>正在计算...(</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Calculating the opened project&apos;s toolpaths again: %1 (%2 of %3)</source>
        <translation>正在重新计算所打开项目的刀路：%1（第 %2 个，共 %3 个）</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaTools.cpp" line="+45"/>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/workarea/ModelImportQueue.cpp" line="+25"/>
        <source>Import</source>
        <translation>导入</translation>
    </message>
    <message>
        <location filename="../src/workarea/ModelImportQueue.cpp" line="+2"/>
        <source>Importing %1 (%2 of %3)...</source>
        <translation>正在导入 %1（第 %2 个，共 %3 个）...</translation>
    </message>
    <message>
        <location filename="../src/workarea/internal/Texts.h" line="+11"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaImport.cpp" line="+31"/>
        <source>Import Failed</source>
        <translation>导入失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No model could be imported from these files:
%1</source>
        <translation>以下文件无法导入模型：
%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB import</source>
        <translation>PCB 导入</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import Incomplete</source>
        <translation>导入不完整</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>These files were imported, but not everything in them could be drawn:
%1</source>
        <translation>这些文件已导入，但其中部分内容无法绘制：
%1</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaTools.cpp" line="+2"/>
        <source>Import models, drawings and pictures</source>
        <translation>导入模型、矢量图和图片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CAD models (%1)</source>
        <translation>CAD 模型 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vector drawings (%1)</source>
        <translation>矢量图 (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images (%1)</source>
        <translation>图片 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Circuit board files (%1)</source>
        <translation>电路板文件 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All supported files (%1)</source>
        <translation>所有支持的文件 (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move</source>
        <translation>平移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn</source>
        <translation>旋转</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CancelLeftMode</source>
        <translation>取消左键模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>W</source>
        <translation>W</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z</source>
        <translation>Z</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fit All</source>
        <translation>全部显示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fit the stock and all models into the view (Home, F)</source>
        <translation>将毛坯和所有模型全部显示在视图中（Home、F）</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaEdit.cpp" line="+30"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move to Layer...</source>
        <translation>移动到图层...</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+25"/>
        <source>The ramping parameters are not set correctly and the tool path cannot be generated. Please modify them and then calculate again!</source>
        <translation>下刀参数设置不正确，无法生成刀路。请修改后重新计算！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>no tool selected</source>
        <translation>未选择刀具</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Incorrect tool type!</source>
        <translation>刀具类型不正确！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The tool&apos;s angle cannot cut a chamfer. Please choose a tool whose angle lies between 0 and 180 degrees.</source>
        <translation>该刀具的角度无法加工倒角。请选择角度在 0 到 180 度之间的刀具。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No valid 2D meshes are selected</source>
        <translation>未选择有效的二维图形</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>the shapes intersect and cannot generate a cutting path!</source>
        <translation>图形相交，无法生成切割刀路！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No laser path can be made from the selected objects with these settings.</source>
        <translation>无法用这些设置从所选对象生成激光路径。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The tool path calculation failed. Please check the parameters and try again.</source>
        <translation>刀路计算失败。请检查参数后重试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool path calculation was stopped.</source>
        <translation>刀路计算已停止。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>No part of the selected models can be machined with these settings.</source>
        <translation>以这些设置无法加工所选模型的任何部分。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No objects are chosen for this operation, or the chosen ones were deleted. Choose the objects to machine, then calculate again.</source>
        <translation>此操作未选择对象，或所选对象已被删除。请选择要加工的对象，然后重新计算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>None of the chosen objects is a closed outline: this operation machines inside closed 2D outlines.</source>
        <translation>所选对象中没有封闭轮廓：此操作在封闭的二维轮廓内加工。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No V-bit is among the tools: choose a V-bit to carve with.</source>
        <translation>刀具中没有 V 形刀：请选择一把 V 形刀进行雕刻。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The chosen shapes leave nothing to cut with this tool and these settings.</source>
        <translation>以此刀具和这些设置，所选图形中没有可切削的部分。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>None of the chosen objects is a 2D outline the knife can follow.</source>
        <translation>所选对象中没有刀片可以沿其切割的二维轮廓。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The chosen outlines are all narrower than the V-bit&apos;s flat tip: the tip cannot go down anywhere without cutting into their walls. Choose a bit with a smaller tip.</source>
        <translation>所选轮廓都比 V 形刀的平底刀尖窄：刀尖在任何地方下刀都会切入轮廓的侧壁。请选择刀尖更小的刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The depths are out of range: the end depth must not lie above the start depth. Please correct them and calculate again.</source>
        <translation>深度超出范围：结束深度不能高于起始深度。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool&apos;s step down is out of range: it must be above 0, and not so small that the depth takes too many passes. Please correct it and calculate again.</source>
        <translation>刀具切深超出范围：必须大于 0，且不能小到使该深度需要过多的层数。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The finishing step down is out of range: it must not be negative. Please correct it and calculate again.</source>
        <translation>精加工切深超出范围：不能为负数。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool diameter is out of range: it must be above 0. Please correct the tool and calculate again.</source>
        <translation>刀具直径超出范围：必须大于 0。请修改刀具后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool&apos;s angle or tip diameter is out of range. Please correct the tool and calculate again.</source>
        <translation>刀具角度或刀尖直径超出范围。请修改刀具后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The offset is out of range. Please correct it and calculate again.</source>
        <translation>偏移量超出范围。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The stepover is out of range: it must be above 0 and at most 100% of the tool diameter, or strips are left uncut between the passes. Please correct it and calculate again.</source>
        <translation>步距超出范围：必须大于 0 且不超过刀具直径的 100%，否则刀路之间会留下未切削的条带。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The start position is out of range. Please correct it and calculate again.</source>
        <translation>起始位置超出范围。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The ramp is out of range: its angle must lie between 0 and 90 degrees and its height must not be negative. Please correct it and calculate again.</source>
        <translation>下刀参数超出范围：角度必须在 0 到 90 度之间，高度不能为负数。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The retract height is out of range: it must lift the drill out of the hole. Please correct it and calculate again.</source>
        <translation>退刀高度超出范围：必须将钻头提出孔外。请修改后重新计算。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The shapes intersect and cannot generate contour path!</source>
        <translation>图形相交，无法生成轮廓刀路！</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>None of the chosen faces is the wall of a hole: fillets and other faces are not drilled. Choose the walls of the holes to drill.</source>
        <translation>所选的面都不是孔的侧壁：圆角面和其他面不会被钻孔。请选择要钻的孔的侧壁。</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>no valid 3D surfaces are selected</source>
        <translation>未选择有效的三维曲面</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The selected surface radius is less than the tool size.</source>
        <translation>所选曲面的半径小于刀具尺寸。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The selected surface is wrong, please select cylindrical sidewall</source>
        <translation>所选表面有误，请选择圆柱侧壁</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>A selected image cannot be engraved: it has no picture, or none at this line interval.</source>
        <translation>所选图像无法雕刻：没有图片，或在此行间距下没有图片。</translation>
    </message>
    <message>
        <location line="-208"/>
        <source>There is a non-closed graphic in the selected graphic, and the area clearing tool path cannot be generated!</source>
        <translation>所选图形中存在未闭合的图形，无法生成区域清除刀路！</translation>
    </message>
    <message>
        <location line="+231"/>
        <source>Invalid selection: Start depth must be less than end depth.</source>
        <translation>选择无效：起始深度必须小于结束深度。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The selected surface lies above the start depth and cannot be machined.</source>
        <translation>所选表面高于起始深度，无法加工。</translation>
    </message>
    <message>
        <location line="-237"/>
        <source>The depth, step or tool values cannot make a tool path. Please modify them and then calculate again!</source>
        <translation>深度、步距或刀具参数无法生成刀路。请修改后重新计算！</translation>
    </message>
    <message>
        <location line="+272"/>
        <source>The source toolpaths leave no material this tool can remove, so no rest machining tool path was made.</source>
        <translation>源刀路没有留下此刀具可以去除的材料，因此未生成残料加工刀路。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The material left by the rest machining&apos;s toolpaths could not be simulated, so no rest machining tool path was made.</source>
        <translation>无法模拟残料加工所选刀路留下的材料，因此未生成残料加工刀路。</translation>
    </message>
    <message>
        <location line="-314"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector contour tool path cannot be generated!</source>
        <translation>所选图形中存在未闭合的图形，无法生成矢量轮廓刀路！</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Tool path calculation failed. Please adjust the tool combination and recalculate.</source>
        <translation>刀路计算失败。请调整刀具组合后重新计算。</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>The selected screwdriver diameter is large than the pre-drill diameter.</source>
        <translation>所选刀具直径大于预钻孔直径。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The thread diameter is less than the pre-drill diameter.</source>
        <translation>螺纹直径小于预钻孔直径。</translation>
    </message>
    <message>
        <location line="+180"/>
        <source>The selected circle radius is less than the tool size.</source>
        <translation>所选圆的半径小于刀具尺寸。</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>The selected surface is wrong, start depth large than end depth.</source>
        <translation>所选表面有误，起始深度大于结束深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The offset setting is incorrect.Please adjust and try again.</source>
        <translation>偏移设置不正确。请调整后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A thread cut in layers needs at least one layer.</source>
        <translation>分层加工螺纹至少需要一层。</translation>
    </message>
    <message>
        <location line="+183"/>
        <location line="+9"/>
        <source>No closed 2D outline is selected, or no V-bit is among the tools: nothing can be carved.</source>
        <translation>未选择闭合的二维轮廓，或刀具中没有 V 形刀：无法雕刻。</translation>
    </message>
    <message>
        <location line="-184"/>
        <source>the shapes intersect and cannot generate contour path!</source>
        <translation>图形相交，无法生成轮廓刀路！</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>No valid 2D holes are selected</source>
        <translation>未选择有效的二维孔</translation>
    </message>
    <message>
        <location filename="../src/workarea/GenerationChecks.cpp" line="+28"/>
        <source>The selected objects lie at different depths. Choose objects of one depth for this operation, or make one operation per depth.</source>
        <translation>所选对象位于不同深度。请为此操作选择同一深度的对象，或按深度分别创建操作。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaContours.cpp" line="+22"/>
        <location filename="../src/workarea/GenerationChecks.cpp" line="+177"/>
        <location line="+17"/>
        <location line="+6"/>
        <location line="+33"/>
        <location line="+13"/>
        <location line="+9"/>
        <location line="+6"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location filename="../src/workarea/GenerationChecks.cpp" line="-84"/>
        <source>No 2D vector graphics selected</source>
        <translation>未选择二维矢量图形</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Data error, start depth is greater than end depth.</source>
        <translation>数据错误，起始深度大于结束深度。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No image has been selected!</source>
        <translation>未选择图像！</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+6"/>
        <source>No 3D surfaces has been selected!</source>
        <translation>未选择三维曲面！</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No 2D vector graphics in the selected object, the boundary in the parameters will be adjusted to the model boundary when calculating the tool path.</source>
        <translation>所选对象中没有二维矢量图形，计算刀路时参数中的边界将调整为模型边界。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The selected object contains 2D vector graphics, the boundary in the parameters will be adjusted to an appropriate graphic boundary when calculating the tool path.</source>
        <translation>所选对象包含二维矢量图形，计算刀路时参数中的边界将调整为合适的图形边界。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The selected object does not match the rules of the tool path!</source>
        <translation>所选对象不符合该刀路的规则！</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No 3D Model has been selected!</source>
        <translation>未选择三维模型！</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>To avoid tool collision, please ensure that the Clearance Height is higher than the surface height of the blank material.</source>
        <translation>为避免刀具碰撞，请确保安全高度高于毛坯表面高度。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>To avoid tool collision, please ensure that the Retract Height is higher than the surface height of the blank material.</source>
        <translation>为避免刀具碰撞，请确保退刀高度高于毛坯表面高度。</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>VToolPath requires one VTool.</source>
        <translation>V刀路径需要一把V刀。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The V-carve operation carves with a V-bit: choose one as its tool.</source>
        <translation>V刻操作使用V刀雕刻：请为其选择一把V刀。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+153"/>
        <source>the shapes intersect and cannot generate Chamfer2D path!</source>
        <translation>图形相交，无法生成二维倒角刀路！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector Chamfer2D tool path cannot be generated!</source>
        <translation>所选图形中存在未闭合的图形，无法生成矢量二维倒角刀路！</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>the shapes intersect and cannot generate Chamfer3D path!</source>
        <translation>图形相交，无法生成三维倒角刀路！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector Chamfer3D tool path cannot be generated!</source>
        <translation>所选图形中存在未闭合的图形，无法生成矢量三维倒角刀路！</translation>
    </message>
    <message>
        <location line="-151"/>
        <source>no contour be selected. please generate contour at first.</source>
        <translation>未选择轮廓。请先生成轮廓。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="-58"/>
        <location line="+84"/>
        <source>4-Axis</source>
        <translation>四轴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The four-axis program could not be generated: %1</source>
        <translation>无法生成四轴程序：%1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The toolpath could not be generated.</source>
        <translation>无法生成刀路。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaExport.cpp" line="+31"/>
        <source>save path File</source>
        <translation>保存文件路径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>gcode File(*.nc)</source>
        <translation>G代码文件(*.nc)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The G-code file could not be written: %1</source>
        <translation>无法写入G代码文件：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Writing the G-code program...</source>
        <translation>正在写入 G 代码程序...</translation>
    </message>
    <message>
        <location line="-2"/>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="+1"/>
        <location filename="../src/workarea/GenerationChecks.cpp" line="-179"/>
        <location line="+25"/>
        <location line="+13"/>
        <location line="+24"/>
        <location line="+29"/>
        <location line="+11"/>
        <location line="+66"/>
        <location line="+10"/>
        <location filename="../src/workarea/OperationJobs.cpp" line="+426"/>
        <location filename="../src/workarea/OperationJobsCarving.cpp" line="+98"/>
        <location line="+36"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location filename="../src/workarea/DexelReplay.cpp" line="+26"/>
        <source>Dexel Replay</source>
        <translation>Dexel 回放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replay a G-code file on a dexel stock in the 3D view (again to stop)</source>
        <translation>在三维视图中用 Dexel 毛坯回放 G 代码文件（再次点击停止）</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open G-code File</source>
        <translation>打开 G 代码文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code files (%1)</source>
        <translation>G 代码文件 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 holds no cutting moves to replay.</source>
        <translation>%1 中没有可回放的切削移动。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 cannot be replayed: its stock or tools are beyond the simulator.</source>
        <translation>无法回放 %1：其毛坯或刀具超出了模拟器的范围。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The dexel replay stopped at a move it cannot cut.</source>
        <translation>Dexel 回放停在了一条无法切削的移动上。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The 3D view is not ready yet.</source>
        <translation>三维视图尚未就绪。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaContours.cpp" line="+1"/>
        <source>no mesh selected </source>
        <translation>未选择网格</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaLayers.cpp" line="+20"/>
        <source>Layer</source>
        <translation>图层</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPlayback.cpp" line="+39"/>
        <source>Preview Processing...</source>
        <translation>正在处理预览...</translation>
    </message>
    <message>
        <location filename="../src/workarea/PreviewPlaybackBar.cpp" line="+32"/>
        <source>Preparing simulation...</source>
        <translation>正在准备仿真...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Preparing tool and collision data...</source>
        <translation>正在准备刀具和碰撞数据...</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="+69"/>
        <location filename="../src/workarea/CutterPathDesignAreaPlayback.cpp" line="+1"/>
        <location filename="../src/workarea/CutterPathDesignAreaScheme.cpp" line="+28"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPlayback.cpp" line="+2"/>
        <source>Preview renderer is unavailable.</source>
        <translation>预览渲染器不可用。</translation>
    </message>
    <message>
        <location filename="../src/workarea/PreviewPlaybackBar.cpp" line="+2"/>
        <source>Preview initialization failed.</source>
        <translation>预览初始化失败。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaStock.cpp" line="+36"/>
        <source>Chuck Support</source>
        <translation>卡盘支撑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tailstock Support</source>
        <translation>尾座支撑</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Toolpath Parameters Updated</source>
        <translation>刀路参数已更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Changing the stock size has updated the affected toolpath parameters. Recalculate these toolpaths before previewing or exporting.</source>
        <translation>更改毛坯尺寸已更新受影响的刀路参数。请在预览或导出前重新计算这些刀路。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaView.cpp" line="+32"/>
        <source>【Switch Left Button Mode】 [A] - Pointer mode | [W] - Pan view | [X] - Rotate view | [Z] - Zoom in / Alt Zoom out</source>
        <translation>【切换左键模式】 [A] - 指针模式 | [W] - 平移视图 | [X] - 旋转视图 | [Z] - 放大 / Alt 缩小</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Mouse X: %1 Y: %2 Z: %3</source>
        <translation>鼠标 X: %1 Y: %2 Z: %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size Length:</source>
        <translation>尺寸 长:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> Width:</source>
        <translation> 宽:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> Height:</source>
        <translation> 高:</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaScheme.cpp" line="+1"/>
        <source>Generate Toolpath Failed!</source>
        <translation>生成刀路失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>There is nothing to generate: add an operation first, then generate again.</source>
        <translation>没有可生成的内容：请先添加加工操作，然后再生成。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Toolpath generation failed at item %1/%2 (%3).
Please check the tool, selected objects, and parameters for this step, then try again.</source>
        <translation>第 %1/%2 项（%3）刀路生成失败。
请检查该步骤的刀具、所选对象和参数，然后重试。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Toolpath generation failed at item %1/%2 (%3).
The toolpaths made before it are kept in the operations list and can be exported. Please check the tool, selected objects, and parameters of the failed item, then calculate it again.</source>
        <translation>第 %1/%2 项（%3）刀路生成失败。
之前已生成的刀路保留在刀路列表中，可以导出。请检查失败项的刀具、所选对象和参数，然后重新计算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Toolpath</source>
        <translation>刀路</translation>
    </message>
    <message>
        <location filename="../src/workarea/SchemePreparation.cpp" line="+27"/>
        <source>The small through-hole contours could not be generated. Please return to Pocket Rough and check the model and hole selection.</source>
        <translation>无法生成小通孔轮廓。请返回挖槽粗加工，检查模型和孔的选择。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some small through-hole contours could not be generated. Please return to Pocket Rough and check the model and hole selection.</source>
        <translation>部分小通孔轮廓无法生成。请返回挖槽粗加工，检查模型和孔的选择。</translation>
    </message>
    <message>
        <location filename="../src/workarea/SchemePreparationTopClearance.cpp" line="+20"/>
        <source>The stock bounds could not be determined for the top-clearance contour pocket.</source>
        <translation>无法确定顶部清理轮廓挖槽的毛坯边界。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No suitable 3.175 mm Flat End tool was found for the top-clearance contour pocket.</source>
        <translation>未找到适用于顶部清理轮廓挖槽的 3.175 mm 平底刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The recommended top-clearance tool has an invalid diameter.</source>
        <translation>推荐的顶部清理刀具直径无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>One or more selected model bodies could not be prepared for the top-clearance contour pocket. Please return to Pocket Rough and check the selected models.</source>
        <translation>一个或多个所选模型实体无法用于顶部清理轮廓挖槽。请返回挖槽粗加工，检查所选模型。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>One or more complete outer contours could not be generated for the top-clearance contour pocket. Please return to Pocket Rough and check the selected models.</source>
        <translation>无法为顶部清理轮廓挖槽生成一个或多个完整的外轮廓。请返回挖槽粗加工，检查所选模型。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaSchemeBack.cpp" line="+15"/>
        <source>Back to the steps</source>
        <translation>返回步骤</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Going back to the steps removes the operations of the list (%1), with their toolpaths and any changes made to them.
Go back to the steps?</source>
        <translation>返回步骤将删除列表中的操作（%1 个），连同其刀路和对它们所做的任何修改。
要返回步骤吗？</translation>
    </message>
    <message>
        <location filename="../src/workarea/OffStockNotice.cpp" line="+32"/>
        <source>%1 does not lie on the stock.</source>
        <translation>%1 不在毛坯上。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is %2 x %3 mm, larger than the stock (%4 x %5 mm).</source>
        <translation>%1 为 %2 x %3 mm，大于毛坯（%4 x %5 mm）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is %2 x %3 x %4 mm, larger than the stock (%5 x %6 x %7 mm).</source>
        <translation>%1 为 %2 x %3 x %4 mm，大于毛坯（%5 x %6 x %7 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>...and %n more.</source>
        <translation>……还有 %n 个。</translation>
    </message>
    <message>
        <location filename="../src/workarea/StockPlacementNotice.cpp" line="+11"/>
        <source>Place on the Stock</source>
        <translation>放到毛坯上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leave As Is</source>
        <translation>保持原样</translation>
    </message>
</context>
<context>
    <name>DesignAreaController</name>
    <message>
        <location filename="../src/workarea/SceneEdits.cpp" line="+37"/>
        <source>Array</source>
        <translation>阵列</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The array would make %1 copies; at most %2 can be made at once.</source>
        <translation>该阵列将生成 %1 个副本；一次最多只能生成 %2 个。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selection has no width or depth to lay copies out by.</source>
        <translation>所选对象没有可用于排列副本的宽度或深度。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobsCarving.cpp" line="-52"/>
        <source>The V-bit would carve below the stock&apos;s bottom: the carving stops %1 mm deep, where the stock ends, with a flat floor. Set Max Depth to carve less deep.</source>
        <translation>V 形刀将雕刻到毛坯底面以下：雕刻在 %1 mm 深处（毛坯的底面）停止，并在该处铣出平底。请设置最大深度以雕刻得更浅。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The V-bit would carve deeper than its %1 mm flutes reach below the start depth: the carving stops %2 mm deep, with a flat floor. Set Max Depth to carve less deep.</source>
        <translation>V 形刀将雕刻得比其 %1 mm 刃长在起始深度以下所能达到的更深：雕刻在 %2 mm 深处停止，并在该处铣出平底。请设置最大深度以雕刻得更浅。</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Parts of the chosen outlines are narrower than the V-bit&apos;s flat tip: they are left uncarved, as the tip would cut into their walls. A bit with a smaller tip carves them.</source>
        <translation>所选轮廓的部分区域比 V 形刀的平底刀尖窄：这些区域不予雕刻，因为刀尖会切入其侧壁。刀尖更小的刀具可以雕刻这些区域。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobsFourAxis.cpp" line="+42"/>
        <source>Select three tools in rough, middle, finish order.</source>
        <translation>请按粗加工、中加工、精加工的顺序选择三把刀具。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or tapered.</source>
        <translation>不支持的四轴刀具。粗/中加工：平底刀或球头刀；精加工：平底刀、球头刀或锥度刀。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Tool stickout length must be positive.</source>
        <translation>刀具伸出长度必须为正数。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select the model to machine.</source>
        <translation>请选择要加工的模型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The rotary axis frame of the scene cannot be inverted.</source>
        <translation>场景的旋转轴坐标系无法求逆。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The model does not fit inside the stock. Enlarge the stock or move the model into it.</source>
        <translation>模型超出毛坯范围。请加大毛坯或将模型移入毛坯内。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The rough tool left no material the middle tool can reach: the program has no rest milling stage.</source>
        <translation>粗加工刀具未留下中刀可加工的余料：程序中没有残料加工工序。</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Four-axis validation found collision or unresolved movements; generation rejected.</source>
        <translation>四轴校验发现碰撞或未解决的运动，已拒绝生成。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Missing four-axis display frame</source>
        <translation>缺少四轴显示坐标系</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobs.cpp" line="-32"/>
        <source>the outline at X%1 Y%2</source>
        <translation>位于 X%1 Y%2 的轮廓</translation>
    </message>
    <message numerus="yes">
        <location line="+15"/>
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1，以及另外 %n 个</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>These outlines are narrower than the tool and got no cut: %1. A smaller tool cuts them.</source>
        <translation>这些轮廓比刀具窄，未被加工：%1。请换用更小的刀具来加工它们。</translation>
    </message>
</context>
<context>
    <name>DeveloperOverlay</name>
    <message>
        <location filename="../src/app/internal/DeveloperOverlay.cpp" line="+26"/>
        <source>Simulating the checked toolpaths...</source>
        <translation>正在仿真勾选的刀路...</translation>
    </message>
</context>
<context>
    <name>DevicesConnectDlg</name>
    <message>
        <location filename="../src/control/devices/DevicesConnectDlg.cpp" line="+180"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>My Devices</source>
        <translation>我的设备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Device</source>
        <translation>添加设备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WIFI Configuration</source>
        <translation>WIFI 配置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh USB Device Name</source>
        <translation>刷新 USB 设备名称</translation>
    </message>
    <message>
        <location line="+390"/>
        <location filename="../src/control/devices/DevicesConnectDlgAdd.cpp" line="+141"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please connect to machine first.</source>
        <translation>请先连接机器。</translation>
    </message>
    <message>
        <location filename="../src/control/devices/DevicesConnectDlgAdd.cpp" line="+0"/>
        <source>No device found!
The network configuration operation was just performed and may take some time. Please try again later.</source>
        <translation>未找到设备！
刚刚完成网络配置，可能需要一些时间。请稍后再试。</translation>
    </message>
</context>
<context>
    <name>DisplayGCodeMDIWdg</name>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdg.cpp" line="+189"/>
        <source>G-Code</source>
        <translation>G 代码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MDI</source>
        <translation>MDI</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Enter Command...</source>
        <translation>  输入命令...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send</source>
        <translation>发送</translation>
    </message>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdgPages.cpp" line="+109"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdg.cpp" line="+196"/>
        <source>The command is too long.</source>
        <translation>命令过长。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The command holds a line break or a control character.</source>
        <translation>命令中含有换行符或控制字符。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The command holds characters the machine does not read.</source>
        <translation>命令中含有机器无法识别的字符。</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Not connected to machine!</source>
        <translation>未连接到机器！</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The command cannot be read as G-code near &quot;%1&quot;.</source>
        <translation>无法在“%1”附近按 G 代码读取该命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; cannot be checked here, so the command is not sent.</source>
        <translation>此处无法检查“%1”，因此不发送该命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parameters, expressions and subroutines cannot be checked, so the command is not sent.</source>
        <translation>无法检查参数、表达式和子程序，因此不发送该命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; is given twice in the command.</source>
        <translation>命令中“%1”出现了两次。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The command holds words that cannot go together (%1).</source>
        <translation>命令中含有不能同时使用的字（%1）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The number in &quot;%1&quot; is out of range.</source>
        <translation>“%1”中的数值超出范围。</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>The move leaves the machine&apos;s travel on %1.</source>
        <translation>该移动超出机器 %1 轴的行程。</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Read in one of the possible modes, the move leaves the machine&apos;s travel on %1: add G90 or G91 and G20 or G21 to the command.</source>
        <translation>按其中一种可能的模式解读，该移动会超出机器 %1 轴的行程：请在命令中加上 G90 或 G91 以及 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine&apos;s units are not known, and read in inches the move leaves the machine&apos;s travel on %1: add G20 or G21 to the command.</source>
        <translation>机器的单位未知，按英寸解读时该移动会超出机器在 %1 轴的行程：请在命令中加上 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine&apos;s units are not known, and read in millimetres the move leaves the machine&apos;s travel on %1: add G20 or G21 to the command.</source>
        <translation>机器的单位未知，按毫米解读时该移动会超出机器在 %1 轴的行程：请在命令中加上 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The machine&apos;s distance mode is not known, and as a relative move (G91) the move leaves the machine&apos;s travel on %1: add G90 or G91 to the command.</source>
        <translation>机器的距离模式未知，作为相对移动（G91）时该移动会超出机器在 %1 轴的行程：请在命令中加上 G90 或 G91。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine&apos;s distance mode is not known, and as an absolute move (G90) the move leaves the machine&apos;s travel on %1: add G90 or G91 to the command.</source>
        <translation>机器的距离模式未知，作为绝对移动（G90）时该移动会超出机器在 %1 轴的行程：请在命令中加上 G90 或 G91。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The work offset on %1 is not known until the machine reports it, so the move cannot be checked yet: send it again in a moment.</source>
        <translation>在机器报告之前，%1 轴的工件偏移未知，因此暂时无法检查该移动：请稍后再发送一次。</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>The machine&apos;s travel on %1 is not known, so the move cannot be checked.</source>
        <translation>机器 %1 轴的行程未知，无法检查该移动。</translation>
    </message>
    <message>
        <location line="-36"/>
        <source>The machine has not reported where it stands since the last command, so the move cannot be checked: send it again in a moment.</source>
        <translation>自上一条命令以来机器尚未报告其位置，因此无法检查该移动：请稍后再发送。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>The feed must lie above 0 and at most %1 mm/min.</source>
        <translation>进给速度必须大于 0 且不超过 %1 mm/min。</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>A jog needs its feed (F).</source>
        <translation>点动需要给出进给速度（F）。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The spindle speed must lie between 0 and %1.</source>
        <translation>主轴转速必须在 0 到 %1 之间。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool number must be a whole number from 0 to %1.</source>
        <translation>刀具号必须是 0 到 %1 之间的整数。</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>The position %1 goes to is not known here, so the move cannot be checked.</source>
        <translation>此处不知道 %1 要去的位置，因此无法检查该移动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No arc runs through these words, so the move cannot be checked.</source>
        <translation>这些字无法构成圆弧，因此无法检查该移动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The arc plane is not known: add G17, G18 or G19 to the command.</source>
        <translation>圆弧平面未知：请在命令中加上 G17、G18 或 G19。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The motion mode is not known: add G0 or G1 to the command.</source>
        <translation>运动模式未知：请在命令中加上 G0 或 G1。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The emergency stop holds every move.</source>
        <translation>急停生效时禁止一切移动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine settings are not changed from the console.</source>
        <translation>不能从控制台更改机器设置。</translation>
    </message>
</context>
<context>
    <name>Drill2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Drill2DPathWgt.cpp" line="+29"/>
        <source>2D Drilling</source>
        <translation>2D 钻孔</translation>
    </message>
</context>
<context>
    <name>Drill2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Drill2DSchemeItemWgt.cpp" line="+37"/>
        <source>Drill</source>
        <translation>钻孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Milling </source>
        <translation>铣削 </translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Processing method</source>
        <translation>加工方式</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Cutting-Edge Depth</source>
        <translation>刃口深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+182"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合适的钻头。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling.</source>
        <translation>
已切换为铣削。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>Drill3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Drill3DPathWgt.cpp" line="+30"/>
        <source>3D Drilling</source>
        <translation>3D 钻孔</translation>
    </message>
</context>
<context>
    <name>Drill3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/internal/HoleMethods.cpp" line="+20"/>
        <location filename="../src/schemeui/internal/HoleMethods.h" line="+11"/>
        <source>Milling</source>
        <translation>铣削</translation>
    </message>
    <message>
        <location filename="../src/schemeui/Drill3DSchemeItemWgt.cpp" line="+57"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Processing Method</source>
        <translation>加工方式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>List of Tools</source>
        <translation>刀具列表</translation>
    </message>
    <message>
        <location line="+177"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合适的钻头。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling.</source>
        <translation>
已切换为铣削。</translation>
    </message>
    <message>
        <location line="+142"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
    <message>
        <location filename="../src/schemeui/internal/HoleMethods.h" line="-1"/>
        <source>Drilling</source>
        <translation>钻孔</translation>
    </message>
</context>
<context>
    <name>EditDialogs</name>
    <message>
        <location filename="../src/editing/internal/EditNames.h" line="+20"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no graphics selected</source>
        <translation>未选择图形</translation>
    </message>
</context>
<context>
    <name>ExportPathsWidget</name>
    <message>
        <location filename="../src/operations/ExportPathsWidget.cpp" line="+34"/>
        <source>Stock Surface Top</source>
        <translation>毛坯顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Surface Bottom</source>
        <translation>毛坯底面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Surface Front</source>
        <translation>毛坯前面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Surface Back</source>
        <translation>毛坯背面</translation>
    </message>
    <message>
        <location line="+153"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path List</source>
        <translation>刀路列表</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable arc fitting(Beta)</source>
        <translation>启用圆弧拟合（测试版）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send to Machine</source>
        <translation>发送到机器</translation>
    </message>
    <message>
        <location filename="../src/operations/ExportPathsToolTable.cpp" line="+99"/>
        <source>Batch Assign</source>
        <translation>批量分配</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tool Number</source>
        <translation>刀具编号</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Name</source>
        <translation>刀具名称</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Path Name</source>
        <translation>路径名称</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Type</source>
        <translation>刀具类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Tool Number</source>
        <translation>设置刀具编号</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <location line="+33"/>
        <location filename="../src/operations/ExportPathsWidget.cpp" line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Continue</source>
        <translation>继续</translation>
    </message>
    <message>
        <location filename="../src/operations/ExportPathsWidget.cpp" line="+1"/>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <location line="+190"/>
        <source>Preview ToolPaths</source>
        <translation>预览刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Export ToolPaths</source>
        <translation>导出刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Export</source>
        <translation>导出</translation>
    </message>
    <message>
        <location filename="../src/operations/internal/Texts.h" line="+14"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Different tools are using the same tool number. Do you want to continue?</source>
        <translation>不同的刀具正在使用相同的刀具编号。是否继续？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This change will update the tool number in %1 toolpaths using the same tool. Do you want to continue?</source>
        <translation>此更改将更新使用同一刀具的 %1 条刀路的刀具编号。是否继续？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Auto Assign</source>
        <translation>自动分配</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The current tool number settings will be overwritten after reset. Are you sure you want to continue?</source>
        <translation>重置后将覆盖当前的刀具编号设置。确定要继续吗？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>There are settings in the selected export toolpaths where the same tool number is used but with different tool types, which may cause processing issues. Do you want to automatically assign tool numbers and then export the toolpaths, or continue exporting without modifying the tool numbers?</source>
        <translation>所选导出刀路中存在相同刀具编号对应不同刀具类型的设置，可能导致加工问题。是否自动分配刀具编号后再导出刀路，或不修改刀具编号继续导出？</translation>
    </message>
</context>
<context>
    <name>FileDownloader</name>
    <message>
        <location filename="../src/updates/FileDownloader.cpp" line="+19"/>
        <source>Invalid URL address</source>
        <translation>无效的 URL 地址</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only https downloads are allowed</source>
        <translation>仅允许通过 https 下载</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Another download is still running</source>
        <translation>另一个下载仍在进行中</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to create local file: </source>
        <translation>无法创建本地文件： </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to save local file: </source>
        <translation>无法保存本地文件： </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download Error: </source>
        <translation>下载错误： </translation>
    </message>
</context>
<context>
    <name>FileSystemModel</name>
    <message>
        <location filename="../src/maintenance/FileSystemModel.cpp" line="+82"/>
        <source>Name cannot be empty.</source>
        <translation>名称不能为空。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Date Modified</source>
        <translation>修改日期</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Size</source>
        <translation>大小</translation>
    </message>
</context>
<context>
    <name>FileTransferManager</name>
    <message>
        <location filename="../src/machine/FileTransferManager.cpp" line="+236"/>
        <source>Transfer is canceled manually.</source>
        <translation>传输已被手动取消。</translation>
    </message>
    <message>
        <location line="+96"/>
        <source> (Speed: %1 KB/s)</source>
        <translation>（速度：%1 KB/s）</translation>
    </message>
    <message>
        <location filename="../src/machine/FileTransferDownload.cpp" line="+81"/>
        <source>message[Perform download operation]</source>
        <translation>正在执行下载操作</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The download was refused: %1 is a link or not a regular file.</source>
        <translation>下载被拒绝：%1 是链接或不是普通文件。</translation>
    </message>
</context>
<context>
    <name>FourAxisJob</name>
    <message>
        <location filename="../src/fouraxis/job/FourAxisJob.cpp" line="+41"/>
        <source>Preparing four-axis mesh</source>
        <translation>正在准备四轴网格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating roughing toolpath and shared frame</source>
        <translation>正在生成粗加工刀路和共用坐标系</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating middle-tool rest material</source>
        <translation>正在生成中刀残料加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating finishing and checked local links</source>
        <translation>正在生成精加工和已检查的局部连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Combining safe four-axis tool handoffs</source>
        <translation>正在合并安全的四轴换刀过渡</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Four-axis toolpath ready</source>
        <translation>四轴刀路已就绪</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The model&apos;s triangles cross the four-axis slices %1 times, more than the %2 a job may hold. Use a model with fewer or shorter triangles, or a larger sampling spacing.</source>
        <translation>模型的三角形与四轴切片相交 %1 次，超过单个任务允许的 %2 次。请使用三角形更少或更短的模型，或加大采样间距。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A four-axis slice of the model has a contour of %1 points, more than the %2 a slice may hold. Use a model with fewer triangles around its axis.</source>
        <translation>模型的一个四轴切片含有 %1 个点的轮廓，超过单个切片允许的 %2 个。请使用绕轴三角形更少的模型。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Roughing the stock of radius %1 mm down to the model would cut about %2 m of toolpath, more than the %3 m a job may hold. Use a stock nearer the model&apos;s size.</source>
        <translation>将半径 %1 mm 的毛坯粗加工到模型需要约 %2 m 的刀路，超过单个任务允许的 %3 m。请使用更接近模型尺寸的毛坯。</translation>
    </message>
    <message>
        <location filename="../src/fouraxis/middletool/ConnectMiddlePaths.cpp" line="+46"/>
        <source>The middle tool&apos;s regions hold no toolpath to connect.</source>
        <translation>中刀的加工区域中没有可连接的刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Every region of the middle tool would strike the model, so no program was made.</source>
        <translation>中刀的所有加工区域都会与模型碰撞，因此未生成程序。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The middle tool&apos;s first approach is longer than its shank was checked for.</source>
        <translation>中刀的首次进刀长度超过了其刀杆已校验的长度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The middle tool&apos;s last retract is longer than its shank was checked for.</source>
        <translation>中刀的最终退刀长度超过了其刀杆已校验的长度。</translation>
    </message>
</context>
<context>
    <name>GcodeViewer</name>
    <message>
        <location filename="../src/gcode/reader/GcodeViewer.cpp" line="+112"/>
        <source>The program selects no tool (no T word), so none of its moves is drawn.</source>
        <translation>程序没有选择刀具（没有 T 指令），因此不绘制它的任何移动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line %1: inverse-time feed (G93) is not read; the running time is estimated as if F were a feed in mm/min.</source>
        <translation>第 %1 行：不读取反时限进给（G93）；运行时间按 F 为毫米/分钟的进给估算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line %1: B and C axis words only turn the drawn path; the machine&apos;s five-axis modes are not read and the tool is shown turned by A alone.</source>
        <translation>第 %1 行：B 轴和 C 轴指令只旋转所绘路径；不读取机器的五轴模式，刀具只按 A 轴旋转显示。</translation>
    </message>
</context>
<context>
    <name>HomeWidget</name>
    <message>
        <location filename="../src/app/HomeWidget.cpp" line="+51"/>
        <source>Login/Register</source>
        <translation>登录/注册</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create Project</source>
        <translation>新建项目</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recent Project Files</source>
        <translation>最近的项目文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Online Community</source>
        <translation>在线社区</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Usage Guide</source>
        <translation>使用指南</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Currently not connected to the Internet, please check your network settings.</source>
        <translation>当前未连接到互联网，请检查网络设置。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network configuration is not activated.</source>
        <translation>网络配置未激活。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No user is logged in. Clicking &quot;Ok&quot; will initiate a login request, while clicking &quot;Cancel&quot; will cancel the login request.</source>
        <translation>当前没有用户登录。点击“确认”将发起登录请求，点击“取消”将取消登录请求。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The current file does not exist. Remove this file from the Recent Files list?</source>
        <translation>当前文件不存在。是否将其从最近文件列表中移除？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Synchronizing database successfully!</source>
        <translation>数据库同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing the database failed!</source>
        <translation>数据库同步失败！</translation>
    </message>
</context>
<context>
    <name>HoverButton</name>
    <message>
        <location filename="../src/widgets/HoverButton.cpp" line="+61"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import image</source>
        <translation>导入图像</translation>
    </message>
</context>
<context>
    <name>JsonUiStateBox2</name>
    <message>
        <location filename="../src/widgets/JsonUiStateBox2.cpp" line="+64"/>
        <source>Null</source>
        <translation>无</translation>
    </message>
</context>
<context>
    <name>KnifePathControl</name>
    <message>
        <location filename="../src/operations/KnifePathControl.cpp" line="+36"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Front</source>
        <translation>前面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back</source>
        <translation>背面</translation>
    </message>
    <message>
        <location line="+248"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operations</source>
        <translation>加工操作</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path List</source>
        <translation>刀路列表</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the toolpaths in the view</source>
        <translation>在视图中显示刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Expand all</source>
        <translation>全部展开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Expand or collapse every operation</source>
        <translation>展开或折叠所有加工操作</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Toolpath</source>
        <translation>添加刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recalculate</source>
        <translation>重新计算</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+363"/>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <location line="-362"/>
        <source>Send to Machine</source>
        <translation>发送到机器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Origin</source>
        <translation>原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin Point</source>
        <translation>设置原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back to the scheme steps</source>
        <translation>返回方案步骤</translation>
    </message>
    <message>
        <location line="+358"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This project has not been previewed. Preview it?</source>
        <translation>此项目尚未预览。是否预览？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send Anyway</source>
        <translation>仍然发送</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No path selected!</source>
        <translation>未选择刀路！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No selected paths.</source>
        <translation>没有选中的刀路。</translation>
    </message>
    <message>
        <location filename="../src/operations/OperationCatalogue.cpp" line="+25"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Contour</source>
        <translation>2D 轮廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Drilling</source>
        <translation>2D 钻孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Image</source>
        <translation>激光图像</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Vector</source>
        <translation>激光矢量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VCarve</source>
        <translation>V 形雕刻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Relief</source>
        <translation>3D 浮雕</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Pocket</source>
        <translation>3D 型腔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Contour</source>
        <translation>3D 轮廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Thread</source>
        <translation>2D 螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Drilling</source>
        <translation>3D 钻孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotary Carving</source>
        <translation>旋转雕刻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Thread</source>
        <translation>3D 螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Chamfer</source>
        <translation>2D 倒角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Chamfer</source>
        <translation>3D 倒角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4Axis</source>
        <translation>四轴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VToolPath</source>
        <translation>V 刀刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tangential Cut</source>
        <translation>切向切割</translation>
    </message>
</context>
<context>
    <name>KnifePathDragWdg</name>
    <message>
        <location filename="../src/operations/KnifePathDragWdg.cpp" line="+133"/>
        <location line="+448"/>
        <source>hide the path</source>
        <translation>隐藏刀路</translation>
    </message>
    <message>
        <location line="-446"/>
        <source>copy the path</source>
        <translation>复制刀路</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the path details</source>
        <translation>刀路详情</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>delete the path</source>
        <translation>删除刀路</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Generate Toolpath</source>
        <translation>生成刀路</translation>
    </message>
    <message>
        <location line="+21"/>
        <location line="+329"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="-329"/>
        <source>Delete this toolpath?</source>
        <translation>删除此刀路？</translation>
    </message>
    <message>
        <location line="+50"/>
        <location line="+25"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+26"/>
        <location line="+44"/>
        <source>Outside</source>
        <translation>外部</translation>
    </message>
    <message>
        <location line="-70"/>
        <location line="+26"/>
        <location line="+44"/>
        <source>Inside</source>
        <translation>内部</translation>
    </message>
    <message>
        <location line="-70"/>
        <source>On Vector</source>
        <translation>在矢量上</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+7"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="-4"/>
        <location line="+7"/>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Offset Fill</source>
        <translation>偏移填充</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+26"/>
        <location line="+6"/>
        <location line="+6"/>
        <location line="+6"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Thread Type</source>
        <translation>螺纹类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Internal</source>
        <translation>内螺纹</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+9"/>
        <location line="+31"/>
        <source>Bottom Allowance</source>
        <translation>底部余量</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Side Allowance</source>
        <translation>侧面余量</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+6"/>
        <location line="+6"/>
        <source>Auto Tab</source>
        <translation>自动连接筋</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Chamfer Depth</source>
        <translation>倒角深度</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Use Tailstock</source>
        <translation>使用尾座</translation>
    </message>
    <message>
        <location line="+193"/>
        <source>Different tools are using the same tool number. Do you want to continue?</source>
        <translation>不同的刀具使用了相同的刀具编号。是否继续？</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>show the path</source>
        <translation>显示刀路</translation>
    </message>
</context>
<context>
    <name>KnifeWorkSettingDlg</name>
    <message>
        <location filename="../src/monitor/KnifeWorkSettingDlg.cpp" line="+34"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
</context>
<context>
    <name>LaserImagePathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/LaserImagePathWgt.cpp" line="+40"/>
        <source>Strategy</source>
        <translation>策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan Direction</source>
        <translation>扫描方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Forward</source>
        <translation>正向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Reverse</source>
        <translation>反向</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bi-directional Scan</source>
        <translation>双向扫描</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line Interval</source>
        <translation>行间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan Angle</source>
        <translation>扫描角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Z Offset</source>
        <translation>Z 偏移</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>遍数</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Adjust Image</source>
        <translation>调整图像</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Gama</source>
        <translation>伽马</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No image has been selected!</source>
        <translation>未选择图像！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>no image selected</source>
        <translation>未选择图像</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>The line interval must be greater than 0.</source>
        <translation>行间距必须大于 0。</translation>
    </message>
</context>
<context>
    <name>LaserImageSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/LaserSchemeItems.cpp" line="+82"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>mm/min</source>
        <translation>mm/min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%</source>
        <translation>%</translation>
    </message>
</context>
<context>
    <name>LaserStrategy</name>
    <message>
        <location filename="../src/schemeui/LaserStrategy.cpp" line="+57"/>
        <source>Laser Vector</source>
        <translation>激光矢量</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Laser Image</source>
        <translation>激光图像</translation>
    </message>
</context>
<context>
    <name>LaserVectorPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/LaserVectorPathWgt.cpp" line="+27"/>
        <source>Strategy</source>
        <translation>策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mode</source>
        <translation>模式</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Offset Fill</source>
        <translation>偏移填充</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Offset Distance</source>
        <translation>偏移距离</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bi-directional Fill</source>
        <translation>双向填充</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line Interval</source>
        <translation>行间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lines per Inch</source>
        <translation>每英寸行数</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan Angle</source>
        <translation>扫描角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Z Offset</source>
        <translation>Z 偏移</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>遍数</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>The line interval must be greater than 0.</source>
        <translation>行间距必须大于 0。</translation>
    </message>
</context>
<context>
    <name>LaserVectorSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/LaserSchemeItems.cpp" line="+80"/>
        <source>Automatically select the same object</source>
        <translation>自动选择相同对象</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>mm/min</source>
        <translation>mm/min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Power</source>
        <translation>功率</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Processing Mode</source>
        <translation>加工模式</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Fill</source>
        <translation>填充</translation>
    </message>
</context>
<context>
    <name>LocalModelController</name>
    <message>
        <location filename="../src/bridge/LocalModelController.cpp" line="+126"/>
        <source>This upload from the web page was started while the model bridge could not start, and its key may have reached another program. Start the upload again from the web page.</source>
        <translation>此网页上传是在模型桥接无法启动时发起的，其密钥可能已被其他程序获取。请从网页重新开始上传。</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>The model from the web page cannot be received: port %1 on this computer is held by another program, perhaps another user&apos;s, which may receive the upload instead. Close that program, then start the upload again from the web page.</source>
        <translation>无法接收来自网页的模型：本机端口 %1 被其他程序（可能属于其他用户）占用，上传的内容可能会被它接收。请关闭该程序，然后从网页重新开始上传。</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowNotices.cpp" line="+196"/>
        <source>Model bridge</source>
        <translation>模型桥接</translation>
    </message>
</context>
<context>
    <name>MachineController</name>
    <message>
        <location filename="../src/machine/session/MachineController.cpp" line="+245"/>
        <source>Connection Failed: </source>
        <translation>连接失败：</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cancel (Ctrl+X)</source>
        <translation>取消（Ctrl+X）</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Real-time command: %1</source>
        <translation>实时命令：%1</translation>
    </message>
    <message>
        <location line="+152"/>
        <source>Connected to machine!</source>
        <translation>已连接到机器！</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Disconnected during initialization.</source>
        <translation>初始化过程中连接已断开。</translation>
    </message>
    <message>
        <location line="+87"/>
        <source>Cannot retry: Not connected.</source>
        <translation>无法重试：未连接。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot initialize: Not connected.</source>
        <translation>无法初始化：未连接。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Querying machine status...</source>
        <translation>正在查询机器状态...</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Failed to start config download.</source>
        <translation>无法开始下载配置文件。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Timed out while waiting for machine status.</source>
        <translation>等待机器状态超时。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Parsing configuration...</source>
        <translation>正在解析配置...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to parse config file.</source>
        <translation>配置文件解析失败。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Synchronize version and time...</source>
        <translation>正在同步版本和时间...</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Sync time...</source>
        <translation>正在同步时间...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Get model...</source>
        <translation>正在获取型号...</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Get version...</source>
        <translation>正在获取版本...</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+13"/>
        <location filename="../src/machine/session/MachineControllerCalibration.cpp" line="+207"/>
        <source>Ready</source>
        <translation>就绪</translation>
    </message>
    <message>
        <location filename="../src/machine/session/MachineControllerCalibration.cpp" line="-122"/>
        <location line="+38"/>
        <location line="+14"/>
        <source>The machine is not connected.</source>
        <translation>机器未连接。</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>Machine initialization is still in progress. Please wait before recognition.</source>
        <translation>机器仍在初始化，请稍后再进行识别。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Another file transfer is in progress. Please retry recognition after it finishes.</source>
        <translation>另一个文件传输正在进行，请在其完成后重试识别。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Cannot create the local calibration directory. Recognition is unavailable.</source>
        <translation>无法创建本地标定目录，识别不可用。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Failed to start camera parameter download.</source>
        <translation>无法开始下载相机参数。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Failed to start calibration result download.</source>
        <translation>无法开始下载标定结果。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The machine raised an alarm, so the calibration download was stopped.</source>
        <translation>机器发出了警报，标定文件下载已停止。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm, so the calibration download was stopped: %1</source>
        <translation>机器发出了警报，标定文件下载已停止：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The machine could not open a calibration JSON file. Recognition is unavailable.
%1</source>
        <translation>机器无法打开标定 JSON 文件，识别不可用。
%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to download calibration files.</source>
        <translation>标定文件下载失败。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Invalid camera parameter JSON. Recognition is unavailable.</source>
        <translation>相机参数 JSON 无效，识别不可用。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Invalid calibration result JSON. Recognition is unavailable.</source>
        <translation>标定结果 JSON 无效，识别不可用。</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Calibration download was interrupted.</source>
        <translation>标定文件下载已中断。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Downloading %1... %2%</source>
        <translation>正在下载 %1... %2%</translation>
    </message>
    <message>
        <location filename="../src/machine/session/MachineControllerMaintenance.cpp" line="+139"/>
        <source>Could not read or initialize the maintenance settings file.</source>
        <translation>无法读取或初始化维护设置文件。</translation>
    </message>
</context>
<context>
    <name>MachineDiagramWidget</name>
    <message>
        <location filename="../src/jobui/MachineDiagramWidget.cpp" line="+586"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Program</source>
        <translation>程序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Done</source>
        <translation>已完成</translation>
    </message>
</context>
<context>
    <name>MachiningTaskManager</name>
    <message>
        <location filename="../src/jobui/internal/MachiningTaskForm.cpp" line="+354"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Stock</source>
        <translation>放置毛坯</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+10"/>
        <source>Set Origin</source>
        <translation>设置原点</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+24"/>
        <source>Auto Probe</source>
        <translation>自动探测</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>Assist Options</source>
        <translation>辅助选项</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+548"/>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="-354"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+110"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+469"/>
        <source>Anchor1</source>
        <translation>定位块1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+1"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+2"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-3"/>
        <source>Anchor2</source>
        <translation>定位块2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom</source>
        <translation>自定义</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Standard Jaw Setup</source>
        <translation>标准卡爪安装</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse Jaw Setup</source>
        <translation>反向卡爪安装</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Insertion Depth:</source>
        <translation>毛坯插入深度：</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+25"/>
        <source>Relative to:</source>
        <translation>相对于：</translation>
    </message>
    <message>
        <location line="-24"/>
        <location line="+27"/>
        <source>X Offset:</source>
        <translation>X 偏移：</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Y Offset:</source>
        <translation>Y 偏移：</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Same As CAM</source>
        <translation>与 CAM 相同</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin with 3D Probe</source>
        <translation>用 3D 探针设置原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+7"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+139"/>
        <location line="+8"/>
        <source>Apply Settings</source>
        <translation>应用设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto-Scan Machining Area (Before Machining)</source>
        <translation>自动扫描加工区域（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Now</source>
        <translation>立即扫描</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set the work origin when starting a new job, changing the workpiece, or re-fixturing to align the toolpath correctly.</source>
        <translation>开始新任务、更换工件或重新装夹时请设置工件原点，以便刀路正确对齐。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirming will immediately overwrite the current work origin. In 4-axis mode, the Y-axis offset will automatically reset to 0. Before continuing, ensure sufficient clearance between the tool, stock, and chuck jaws throughout all movement and rotation to prevent collisions.</source>
        <translation>确认后将立即覆盖当前工件原点。在四轴模式下，Y 轴偏移会自动重置为 0。继续之前，请确保在所有移动和旋转过程中刀具、毛坯与卡爪之间留有足够间隙，以防碰撞。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Auto Workpiece Leveling (Before Machining)</source>
        <translation>自动工件调平（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Level Now</source>
        <translation>立即调平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clearance Height:</source>
        <translation>安全高度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Points:</source>
        <translation>X 点数：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Points:</source>
        <translation>Y 点数：</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+10"/>
        <source>Recommended</source>
        <translation>推荐值</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Enable Auto Leveling for uneven surfaces or shallow cuts (&lt;0.5 mm), especially for fine machining such as PCB and engraving bi-color sheet.</source>
        <translation>表面不平或浅切削（&lt;0.5 mm）时请启用自动调平，尤其适用于 PCB、双色板雕刻等精细加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Z-Height Probing (Before Machining)</source>
        <translation>自动 Z 高度探测（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Now</source>
        <translation>立即探测</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+30"/>
        <source>Path Origin</source>
        <translation>路径原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+29"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+293"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+0"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>Run Z Height Probe when starting a new job or re-fixturing a workpiece to ensure accurate Z zero setting.</source>
        <translation>开始新任务或重新装夹工件时请运行 Z 高度探测，以确保 Z 零点准确。</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+27"/>
        <source>Auto Vacuum</source>
        <translation>自动吸尘</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto ExtOut</source>
        <translation>自动外部输出</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto Blow</source>
        <translation>自动吹气</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto Bed Clean</source>
        <translation>自动清洁台面</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Anti-Static </source>
        <translation>静电消除 </translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+27"/>
        <source>Auto Time-Lapse</source>
        <translation>自动延时摄影</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Auto MQL</source>
        <translation>自动微量润滑</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatically removes dust during machining.</source>
        <translation>加工时自动清除粉尘。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically enable external devices.</source>
        <translation>自动启用外部设备。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clears chips from the cutting area.</source>
        <translation>清除切削区域的切屑。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cleans the work bed after machining.</source>
        <translation>加工后清洁工作台。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reduces static dust buildup on non-metal materials.</source>
        <translation>减少非金属材料上的静电积尘。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically records the machining process.</source>
        <translation>自动录制加工过程。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically supplies Minimum Quantity Lubrication oil mist during machining.</source>
        <translation>加工时自动供给微量润滑油雾。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scan Margin</source>
        <translation>扫描边界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自动调平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Z Probe</source>
        <translation>自动 Z 探测</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Anti-Static</source>
        <translation>静电消除</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm all settings before starting machining. You can stop the job at any time, adjust parameters, and restart if needed.</source>
        <translation>开始加工前请确认所有设置。您可以随时停止任务、调整参数，并在需要时重新开始。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>&lt; Back</source>
        <translation>&lt; 上一步</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="-396"/>
        <location line="+82"/>
        <source>Outer-Tooth Clamping</source>
        <translation>外齿夹持</translation>
    </message>
    <message>
        <location line="-79"/>
        <location line="+80"/>
        <source>Inner-Tooth Clamping</source>
        <translation>内齿夹持</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Securely clamp the stock with the chuck jaws. For stock size under 20 mm, Standard Jaw Setup is recommended; for 20-35 mm, use Reverse Jaw Setup with Inner-Tooth Clamping; for over 35 mm, use Reverse Jaw Setup with Outer-Tooth Clamping.</source>
        <translation>请用卡爪牢固夹紧毛坯。毛坯尺寸小于 20 mm 时建议使用标准卡爪安装；20-35 mm 时使用反向卡爪安装并内齿夹持；大于 35 mm 时使用反向卡爪安装并外齿夹持。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Place the stock on the work bed and secure it firmly. We recommend using the anchor system and L-Bracket for quick and accurate positioning.</source>
        <translation>将毛坯放在工作台上并牢固固定。建议使用定位块系统和 L 形支架，以便快速准确地定位。</translation>
    </message>
    <message>
        <location line="+9"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="-146"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-29"/>
        <source>Current Pos</source>
        <translation>当前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="-5"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+1"/>
        <source>4Axis Origin</source>
        <translation>四轴原点</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+313"/>
        <source>Setting...</source>
        <translation>设置中...</translation>
    </message>
    <message>
        <location line="+287"/>
        <source>The work origin has been modified but not applied yet.

Warning: the new origin is closer to the rotary chuck than the recommended clearance. If the toolpath reaches this area, the tool may hit the chuck or the jaws.

Apply the new origin before leaving this page?</source>
        <translation>工件原点已修改但尚未应用。

警告：新原点与旋转卡盘的距离小于建议间隙。如果刀路到达该区域，刀具可能撞到卡盘或卡爪。

离开此页前是否应用新原点？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The work origin has been modified but not applied yet.
Apply the new origin before leaving this page?</source>
        <translation>工件原点已修改但尚未应用。
离开此页前是否应用新原点？</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Next &gt;</source>
        <translation>下一步 &gt;</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="-83"/>
        <location line="+13"/>
        <location line="+19"/>
        <source>Collision Risk</source>
        <translation>碰撞风险</translation>
    </message>
    <message>
        <location line="-31"/>
        <source>The work origin is closer to the rotary chuck than the recommended clearance. If the toolpath reaches this area, the tool may hit the chuck or the jaws.

Apply this work origin anyway?</source>
        <translation>工件原点与旋转卡盘的距离小于建议间隙。如果刀路到达该区域，刀具可能撞到卡盘或卡爪。

仍要应用此工件原点吗？</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The toolpath machining area overlaps the tool rack warning area. The spindle housing may collide with the tool rack during machining.
Check the stock position and tool length to make sure there is enough clearance.
Select Ignore to accept this risk and continue the current operation. Select Cancel or close this dialog to stop the current operation and return to the current page to check or adjust the setup.</source>
        <translation>刀路加工区域与刀库警告区域重叠，加工时主轴外壳可能与刀库碰撞。
请检查毛坯位置和刀具长度，确保留有足够间隙。
选择“忽略”接受此风险并继续当前操作；选择“取消”或关闭此对话框以停止当前操作，返回当前页面检查或调整设置。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The current toolpath is closer to the rotary chuck than the recommended clearance. The tool may hit the chuck or the jaws.

Apply automatic clearance?</source>
        <translation>当前刀路与旋转卡盘的距离小于建议间隙，刀具可能撞到卡盘或卡爪。

是否应用自动避让间隙？</translation>
    </message>
    <message>
        <location line="+126"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Failed to set work origin. Please retry.</source>
        <translation>设置工件原点失败，请重试。</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-11"/>
        <source>On</source>
        <translation>开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Off</source>
        <translation>关</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+22"/>
        <source>(%1, %2) from %3</source>
        <translation>(%1, %2) 相对于 %3</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>X Points:%1  Y Points: %2  Height: %3</source>
        <translation>X 点数:%1  Y 点数: %2  高度: %3</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Fixed Pos</source>
        <translation>固定位置</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <location filename="../src/app/MainWindowNotices.cpp" line="-148"/>
        <source>A new version of Fenrik Studio is available.</source>
        <translation>Fenrik Studio 有新版本可用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Go to Update</source>
        <translation>前往更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The software has an updated version, you can download the new version for use.</source>
        <translation>软件有更新的版本，您可以下载新版本使用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware update is available.</source>
        <translation>有可用的固件更新。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Network Error</source>
        <translation>网络错误</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Currently not connected to the Internet, please check your network settings.</source>
        <translation>当前未连接到互联网，请检查网络设置。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network configuration is not activated.</source>
        <translation>网络配置未激活。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing customer database successfully!</source>
        <translation>客户数据库同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing customer database failed!</source>
        <translation>客户数据库同步失败！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>G-code export</source>
        <translation>G 代码导出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code file written:
%1</source>
        <translation>G 代码文件已写入：
%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine</source>
        <translation>机器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine has run more than 50 hours since its last maintenance. Clean it, lubricate the guide rails and lead screws, and check the belts.</source>
        <translation>机器自上次保养以来已运行超过 50 小时。请清洁机器，润滑导轨和丝杠，并检查皮带。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Maintenance done</source>
        <translation>已完成保养</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The maintenance could not be recorded.</source>
        <translation>无法记录此次保养。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The spindle is overheating. Lower the load, or stop the job and let the spindle cool down.</source>
        <translation>主轴过热。请降低负载，或停止任务让主轴冷却。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowProject.cpp" line="+41"/>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save File</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project Failed</source>
        <translation>打开项目失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project</source>
        <translation>打开项目</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Opening %1...</source>
        <translation>正在打开 %1...</translation>
    </message>
    <message>
        <location filename="../src/app/internal/MainWindowTexts.h" line="+12"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowProject.cpp" line="+4"/>
        <source>Save Project Failed</source>
        <translation>保存项目失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Model Failed</source>
        <translation>打开模型失败</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot read the model file: %1</source>
        <translation>无法读取模型文件：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No machining mode supports this file for the requested axis configuration: %1</source>
        <translation>在所要求的轴配置下，没有加工模式支持此文件：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No model could be imported from: %1</source>
        <translation>无法从以下文件导入模型：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unknown File Type</source>
        <translation>未知的文件类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FenrikStudio cannot tell what &quot;%1&quot; holds: its name has no extension. It opens FenrikStudio projects (.fks), models, drawings and pictures (%2), PCB fabrication files and G-code programs. Add the file&apos;s extension to its name and open it again.</source>
        <translation>FenrikStudio 无法判断“%1”的内容：文件名没有扩展名。FenrikStudio 可以打开 FenrikStudio 项目（.fks）、模型、矢量图和图片（%2）、PCB 制造文件以及 G 代码程序。请在文件名后加上正确的扩展名，然后重新打开。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Choose a Machining Mode</source>
        <translation>选择加工模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose a Machining Mode - %1</source>
        <translation>选择加工模式 - %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recovery Notification</source>
        <translation>恢复通知</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program didn&apos;t exit normally last time. Restore the auto-saved file?</source>
        <translation>程序上次未正常退出。是否恢复自动保存的文件？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Recovery Failed</source>
        <translation>恢复失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore Project</source>
        <translation>恢复项目</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restoring the auto-saved project...</source>
        <translation>正在恢复自动保存的项目...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/app/MainWindowUi.cpp" line="+176"/>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Are you sure to quit this application?</source>
        <translation>确定要退出此应用程序吗？</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowSettings.cpp" line="+17"/>
        <source>Modify display scale will restart the program, are you sure to modify?</source>
        <translation>修改显示缩放将重启程序，确定要修改吗？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The language setting will take effect the next time the application starts.</source>
        <translation>语言设置将在下次启动应用程序时生效。</translation>
    </message>
    <message>
        <location filename="../src/app/internal/MainWindowTexts.h" line="-3"/>
        <location filename="../src/app/MainWindowUi.cpp" line="-34"/>
        <source>FenrikStudio</source>
        <translation>FenrikStudio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Undefined</source>
        <translation>未定义</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do you want to save the current project?</source>
        <translation>是否保存当前项目？</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/app/MainWindowUi.cpp" line="+5"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Do not save</source>
        <translation>不保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowUi.cpp" line="-4"/>
        <source>New</source>
        <translation>新建</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>SaveAs</source>
        <translation>另存为</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material Lib</source>
        <translation>材料库</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MaterialLib</source>
        <translation>材料库</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Lib</source>
        <translation>刀具库</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>English</source>
        <translation>英语</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Simplified Chinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Traditional Chinese</source>
        <translation>繁体中文</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Japanese</source>
        <translation>日语</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>125%</source>
        <translation>125%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>150%</source>
        <translation>150%</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>175%</source>
        <translation>175%</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>200%</source>
        <translation>200%</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Guide</source>
        <translation>指南</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wiki</source>
        <translation>Wiki</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Discord</source>
        <translation>Discord</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FB</source>
        <translation>FB</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <translation>浅色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>System</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>CAM</source>
        <translation>加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Project</source>
        <translation>项目</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Display Scale</source>
        <translation>显示缩放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Developer Tools</source>
        <translation>开发者工具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RFT Tag Tools...</source>
        <translation>RFT 标签工具...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diagnostics Workbench</source>
        <translation>诊断工作台</translation>
    </message>
</context>
<context>
    <name>MaterialItemWidget</name>
    <message>
        <location filename="../src/widgets/MaterialItemWidget.cpp" line="+39"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This will permanently delete the group and all its data. This action cannot be undone. Delete it?</source>
        <translation>此操作将永久删除该群组及其所有数据，且无法撤销。确认删除吗？</translation>
    </message>
</context>
<context>
    <name>MaterialLibDlg</name>
    <message>
        <location filename="../src/libraryui/MaterialLibDialog.cpp" line="+50"/>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Material Library</source>
        <translation>材料库</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Material List:</source>
        <translation>材料列表：</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material Specifications:</source>
        <translation>材料规格：</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Material Name</source>
        <translation>材料名称</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cuboid</source>
        <translation>长方体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cylinder</source>
        <translation>圆柱体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Material Shape</source>
        <translation>材料形状</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+155"/>
        <source>Length(X)</source>
        <translation>长度(X)</translation>
    </message>
    <message>
        <location line="-154"/>
        <location line="+2"/>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Width(Y)</source>
        <translation>宽度(Y)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Height(Z)</source>
        <translation>高度(Z)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>20</source>
        <translation>20</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter(D)</source>
        <translation>直径(D)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>30</source>
        <translation>30</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Add a stock size to this material</source>
        <translation>为此材料添加规格</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add a material of your own to this category</source>
        <translation>在此类别中添加自定义材料</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a category to add a material, or one of your own materials to add a stock size</source>
        <translation>选择一个类别以添加材料，或选择自定义材料以添加规格</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Length(L)</source>
        <translation>长度(L)</translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+4"/>
        <source>new material specifications</source>
        <translation>新材料规格</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Please enter a name !</source>
        <translation>请输入名称！</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>This action cannot be undone. Delete this item?</source>
        <translation>此操作无法撤销。删除此项？</translation>
    </message>
</context>
<context>
    <name>MenuIconButton</name>
    <message>
        <location filename="../src/widgets/MenuIconButton.cpp" line="+55"/>
        <source>text</source>
        <translation>文本</translation>
    </message>
</context>
<context>
    <name>MenuListWidget</name>
    <message>
        <location filename="../src/widgets/MenuListWidget.cpp" line="+59"/>
        <source>Object</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move</source>
        <translation>移动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move(M)</source>
        <translation>移动(M)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rotation</source>
        <translation>旋转</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotation(R)</source>
        <translation>旋转(R)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scale</source>
        <translation>缩放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale(S)</source>
        <translation>缩放(S)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Array</source>
        <translation>阵列</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trace</source>
        <translation>追踪</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
</context>
<context>
    <name>MenuTitleWdg</name>
    <message>
        <location filename="../src/widgets/MenuTitleWdg.cpp" line="+58"/>
        <source>Title</source>
        <translation>标题</translation>
    </message>
</context>
<context>
    <name>MessageDrawer</name>
    <message>
        <location filename="../src/widgets/MessageDrawer.cpp" line="+299"/>
        <source>Visit the Fenrik website</source>
        <translation>访问 Fenrik 官网</translation>
    </message>
    <message>
        <location line="-168"/>
        <source>Show All</source>
        <translation>显示全部</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Collapse</source>
        <translation>收起</translation>
    </message>
</context>
<context>
    <name>MessageDrawerBox</name>
    <message>
        <location filename="../src/widgets/MessageDrawerBox.cpp" line="+34"/>
        <location line="+13"/>
        <source>Notification</source>
        <translation>通知</translation>
    </message>
</context>
<context>
    <name>MessageItem</name>
    <message>
        <location filename="../src/widgets/MessageItem.cpp" line="+87"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>MirrorDlg</name>
    <message>
        <location filename="../src/editing/MirrorDlg.cpp" line="+55"/>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center</source>
        <translation>中心</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Object Center</source>
        <translation>对象中心</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Center</source>
        <translation>毛坯中心</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create Copy</source>
        <translation>创建副本</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>ModeSelectorWidget</name>
    <message>
        <location filename="../src/operations/ModeSelectorWidget.cpp" line="+26"/>
        <source>Unavailable for the selected file or axis configuration.</source>
        <translation>不适用于所选文件或轴配置。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>2D Vector Machining</source>
        <translation>2D 矢量加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import vector graphics for pocketing, cutouts, contouring, and more. Ideal for signs, fine lettering, patterns, and similar projects.(Supports DXF, SVG, JPG, BMP, and PNG files)</source>
        <translation>导入矢量图形，用于挖槽、切割、轮廓加工等。适用于标牌、精细文字、图案等类似项目。（支持 DXF、SVG、JPG、BMP 和 PNG 文件）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>3D Model Machining</source>
        <translation>3D 模型加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for planar, surface, contour, and other machining operations. Ideal for mechanical parts, product prototypes, molds, and similar projects.(Supports STEP, STP files)</source>
        <translation>导入 3D 模型，用于平面、曲面、轮廓等加工操作。适用于机械零件、产品原型、模具等类似项目。（支持 STEP、STP 文件）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>3-Axis Relief Carving</source>
        <translation>三轴浮雕雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for relief carving. Ideal for portraits, artistic patterns, decorative panels, and similar projects.(Supports STL, STEP, STP, and OBJ files)</source>
        <translation>导入 3D 模型进行浮雕雕刻。适用于人像、艺术图案、装饰面板等类似项目。（支持 STL、STEP、STP 和 OBJ 文件）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>4-Axis Rotary Carving</source>
        <translation>四轴旋转雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for continuous rotary carving. Ideal for figures, animals, ornaments, cylindrical workpieces, and similar projects.(Supports STL, STEP, STP, and OBJ files)</source>
        <translation>导入 3D 模型进行连续旋转雕刻。适用于人物、动物、饰品、圆柱形工件等类似项目。（支持 STL、STEP、STP 和 OBJ 文件）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Laser Engraving &amp; Cutting</source>
        <translation>激光雕刻与切割</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import vector graphics or images for engraving, marking, and cutting. Ideal for text, patterns, signs, thin sheets, and similar projects.(Supports DXF, SVG, JPG, BMP, and PNG files)</source>
        <translation>导入矢量图形或图片，用于雕刻、打标和切割。适用于文字、图案、标牌、薄板等类似项目。（支持 DXF、SVG、JPG、BMP 和 PNG 文件）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Machining PCB</source>
        <translation>PCB 加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compatible with Gerber files</source>
        <translation>兼容 Gerber 文件</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Custom 3-Axis Machining</source>
        <translation>自定义三轴加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 2D or 3D models and freely configure machining strategies. Ideal for complex parts, specialized processes, and advanced machining projects.</source>
        <translation>导入 2D 或 3D 模型并自由配置加工策略。适用于复杂零件、特殊工艺和高级加工项目。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>3-Axis</source>
        <translation>三轴</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Custom 4-Axis Machining</source>
        <translation>自定义四轴加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models and freely configure 4-axis machining strategies. Ideal for complex rotary parts, full 3D carvings, and advanced machining projects.</source>
        <translation>导入 3D 模型并自由配置四轴加工策略。适用于复杂回转零件、全 3D 雕刻和高级加工项目。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>4-Axis</source>
        <translation>四轴</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Guided Mode</source>
        <translation>向导模式</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Custom Mode</source>
        <translation>自定义模式</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Choose a Machining Mode</source>
        <translation>选择加工模式</translation>
    </message>
</context>
<context>
    <name>ModelLoader</name>
    <message>
        <location filename="../src/import/internal/FileErrorText.cpp" line="+10"/>
        <source>The path is a folder, not a file. Choose a file inside it.</source>
        <translation>该路径是文件夹，不是文件。请选择其中的文件。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>You may not read this file. Ask its owner to share it, or copy it to a folder of yours.</source>
        <translation>您无权读取此文件。请让文件所有者共享给您，或将其复制到您自己的文件夹。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is no longer there. It may have been moved or deleted.</source>
        <translation>文件已不在原处，可能已被移动或删除。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is a link that leads in a circle. Choose the file it should lead to.</source>
        <translation>该文件是循环指向自身的链接。请选择它应指向的文件。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file&apos;s path is too long. Move the file to a shorter path.</source>
        <translation>文件路径过长。请将文件移到路径较短的位置。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The disk could not be read. Check the drive, or copy the file to another disk.</source>
        <translation>无法读取磁盘。请检查驱动器，或将文件复制到其他磁盘。</translation>
    </message>
    <message>
        <location line="+12"/>
        <location filename="../src/import/ModelImport.cpp" line="+165"/>
        <source>The file cannot be read: %1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The file is too large to import.</source>
        <translation>文件过大，无法导入。</translation>
    </message>
    <message>
        <location filename="../src/import/dxf/DxfImport.cpp" line="+148"/>
        <source>The DXF drawing cannot be read.</source>
        <translation>无法读取该 DXF 图纸。</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>The DXF drawing places its blocks so often that it would hold more than %L1 objects; it was not imported.</source>
        <translation>DXF 图纸中的块插入次数过多，将包含超过 %L1 个对象；未导入该图纸。</translation>
    </message>
    <message>
        <location line="-73"/>
        <source>The drawing holds more than can be imported; what came after the limit was left out. Split the drawing to import the rest.</source>
        <translation>图纸内容超出可导入的上限，超出部分已略去。请拆分图纸后导入其余部分。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Entities of these kinds are not imported: %1. Explode them into lines, arcs or polylines in the drawing program to import them.</source>
        <translation>以下类型的图元未导入：%1。请在绘图软件中将其分解为直线、圆弧或多段线后再导入。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Entities with invalid values were left out: %L1.</source>
        <translation>已略去数值无效的图元：%L1 个。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Block insertions that place a block inside itself or nest too deep were left out: %L1.</source>
        <translation>已略去自身嵌套或嵌套过深的块插入：%L1 个。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Scaled block insertions were placed at the block&apos;s drawn size: %L1.</source>
        <translation>带缩放的块插入已按块的原始尺寸放置：%L1 个。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Splines with weights were drawn without them: %L1.</source>
        <translation>带权重的样条曲线已按无权重绘制：%L1 条。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Texts were left out because no font for them is installed: %L1.</source>
        <translation>因未安装所需字体，已略去文字：%L1 处。</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>The DXF drawing holds nothing that can be imported.</source>
        <translation>该 DXF 图纸中没有可导入的内容。</translation>
    </message>
    <message>
        <location filename="../src/import/mesh/MeshFile.cpp" line="+118"/>
        <source>The model file cannot be read: %1</source>
        <translation>无法读取模型文件：%1</translation>
    </message>
    <message>
        <location line="+180"/>
        <source>The file holds no triangles.</source>
        <translation>文件中没有三角面。</translation>
    </message>
    <message>
        <location filename="../src/import/picture/PictureImport.cpp" line="+29"/>
        <source>The picture cannot be read.</source>
        <translation>无法读取图片。</translation>
    </message>
    <message>
        <location filename="../src/import/step/StepImport.cpp" line="+56"/>
        <source>The STEP file is empty.</source>
        <translation>STEP 文件是空的。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The STEP file cannot be opened.</source>
        <translation>无法打开 STEP 文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file is not a readable STEP file.</source>
        <translation>该文件不是可读取的 STEP 文件。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The STEP file holds no shapes to import.</source>
        <translation>STEP 文件中没有可导入的形状。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The shapes of the STEP file cannot be converted.</source>
        <translation>无法转换 STEP 文件中的形状。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The STEP file holds no geometry.</source>
        <translation>STEP 文件中没有几何数据。</translation>
    </message>
    <message>
        <location filename="../src/import/trace/TraceImport.cpp" line="+26"/>
        <source>The picture cannot be traced.</source>
        <translation>无法描摹图片。</translation>
    </message>
    <message>
        <location filename="../src/import/step/StepImport.cpp" line="-11"/>
        <source>The STEP file nests its lists deeper than %1 levels and is not read.</source>
        <translation>STEP 文件的列表嵌套超过 %1 层，不予读取。</translation>
    </message>
    <message>
        <location filename="../src/import/mesh/MeshFile.cpp" line="-188"/>
        <source>This kind of file cannot be imported. Import STL, OBJ or STEP models, DXF or SVG drawings or pictures; export a model made in another program as STL or STEP first.</source>
        <translation>无法导入此类文件。请导入 STL、OBJ 或 STEP 模型、DXF 或 SVG 矢量图或图片；在其他程序中制作的模型请先导出为 STL 或 STEP。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file is taken for an STL model but is not one that can be read. Export the model again as STL from the program that made it.</source>
        <translation>该文件被识别为 STL 模型，但无法读取。请在制作该模型的程序中重新导出为 STL。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The file holds coordinates that are not finite numbers.</source>
        <translation>文件中含有不是有限数值的坐标。</translation>
    </message>
    <message>
        <location line="+215"/>
        <source>The STL file cannot be read to its end.</source>
        <translation>无法完整读取 STL 文件。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is not a readable STL file.</source>
        <translation>该文件不是可读取的 STL 文件。</translation>
    </message>
</context>
<context>
    <name>MoveDlg</name>
    <message>
        <location filename="../src/editing/MoveDlg.cpp" line="+67"/>
        <source>Move(M)</source>
        <translation>移动(M)</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Top</source>
        <translation>顶部</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Center</source>
        <translation>中心</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom</source>
        <translation>底部</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Quick Align Stock</source>
        <translation>快速对齐毛坯</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+122"/>
        <source>Center to Center</source>
        <translation>中心对齐</translation>
    </message>
    <message>
        <location line="-60"/>
        <location line="+41"/>
        <source>Exit C2C Mode</source>
        <translation>退出中心对齐</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Step 1: Please select original reference graphic.</source>
        <translation>第 1 步：请选择原参考图形。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Step 2: Please select target graphic.</source>
        <translation>第 2 步：请选择目标图形。</translation>
    </message>
</context>
<context>
    <name>MyMessageBox</name>
    <message>
        <location filename="../src/widgets/MyMessageBox.cpp" line="+41"/>
        <source>Ok</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SaveAll</source>
        <translation>全部保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>YesToAll</source>
        <translation>全部是</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Discard</source>
        <translation>丢弃</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>NoToAll</source>
        <translation>全部否</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Abort</source>
        <translation>中止</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RestoreDefaults</source>
        <translation>恢复默认设置</translation>
    </message>
</context>
<context>
    <name>ObjectChooserRow</name>
    <message numerus="yes">
        <location filename="../src/schemeui/ObjectChooserRow.cpp" line="+51"/>
        <source>%n object(s) chosen</source>
        <translation>
            <numerusform>已选择 %n 个对象</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Objects</source>
        <translation>选择对象</translation>
    </message>
</context>
<context>
    <name>ObjectDlg</name>
    <message>
        <location filename="../src/editing/internal/ObjectListCommands.cpp" line="+17"/>
        <source>Layer</source>
        <translation>图层</translation>
    </message>
    <message>
        <location filename="../src/editing/ObjectDlg.cpp" line="+165"/>
        <source>Object list</source>
        <translation>对象列表</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Layers</source>
        <translation>图层</translation>
    </message>
</context>
<context>
    <name>OpenLinkHandler</name>
    <message>
        <location filename="../src/app/StartupOpenLink.cpp" line="+35"/>
        <location line="+7"/>
        <location line="+24"/>
        <source>Download file</source>
        <translation>下载文件</translation>
    </message>
    <message>
        <location line="-30"/>
        <source>The link was not opened: its address contains a user name or password.</source>
        <translation>未打开该链接：其地址包含用户名或密码。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download &quot;%1&quot; from %2?</source>
        <translation>是否从 %2 下载“%1”？</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Open file</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open the downloaded file &quot;%1&quot;?</source>
        <translation>是否打开已下载的文件“%1”？</translation>
    </message>
</context>
<context>
    <name>OperationBounds</name>
    <message>
        <location filename="../src/workarea/OperationBounds.cpp" line="+15"/>
        <source>The tool diameter of &quot;%1&quot; is %2 mm. It must be between %3 mm and %4 mm.</source>
        <translation>刀具“%1”的直径为 %2 mm，必须在 %3 mm 到 %4 mm 之间。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The step-over of &quot;%1&quot; is %2 mm (%3 % of its cutting diameter). It must be at least %4 % of the cutting diameter and at least %5 mm.</source>
        <translation>刀具“%1”的步距为 %2 mm（切削直径的 %3 %）。步距必须至少为切削直径的 %4 %，且不小于 %5 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-over of &quot;%1&quot; (%2 mm) makes %3 passes across the %4 mm region; at most %5 are made. The step-over must be at least %6 mm here.</source>
        <translation>刀具“%1”的步距（%2 mm）在 %4 mm 的区域内需要 %3 道刀路，最多只能生成 %5 道。此处步距必须至少为 %6 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-down of &quot;%1&quot; (%2 mm) makes %3 layers down the %4 mm depth; at most %5 are made. The step-down must be at least %6 mm here.</source>
        <translation>刀具“%1”的下刀深度（%2 mm）在 %4 mm 的深度内需要 %3 层，最多只能生成 %5 层。此处下刀深度必须至少为 %6 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-over of &quot;%1&quot; (%2 mm) makes %3 passes across the %4 mm region on each of its %5 layers, %6 in all; at most %7 are made. Use a larger step-over or step-down.</source>
        <translation>“%1”的步距（%2 mm）在 %4 mm 的区域内每层产生 %3 道，共 %5 层，总计 %6 道；最多只生成 %7 道。请加大步距或步深。</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfg3DProbeDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfg3DProbeDlg.cpp" line="+37"/>
        <location line="+4"/>
        <source>Bottom-Left</source>
        <translation>左下</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Top-Left</source>
        <translation>左上</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Top-Right</source>
        <translation>右上</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <source>Bottom-Right</source>
        <translation>右下</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Bore/Pocket</source>
        <translation>孔/型腔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bore/Pocket-X</source>
        <translation>孔/型腔-X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bore/Pocket-Y</source>
        <translation>孔/型腔-Y</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boss/Block</source>
        <translation>凸台/块</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boss/Block-X</source>
        <translation>凸台/块-X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boss/Block-Y</source>
        <translation>凸台/块-Y</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>X Offset:</source>
        <translation>X 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Offset:</source>
        <translation>Y 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Offset:</source>
        <translation>Z 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Dia:</source>
        <translation>探针直径：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Z Offset: Probe tip-to-surface distance during edge probing.
Note: Note: Please make sure the 3D Probe is stably positioned.</source>
        <translation>Z 偏移：探测边缘时探针尖端到表面的距离。
注意：请确保 3D 探针安装稳固。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Note1:First, move the 3D probe inside the Bore/Pocket, ensuring the bottom of the probe is lower than the top surface of the Bore/Pocket.
Note2: Please make sure the 3D Probe is stably positioned.</source>
        <translation>注意1：先将 3D 探针移入孔/型腔内，确保探针底部低于孔/型腔的顶面。
注意2：请确保 3D 探针安装稳固。</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>3D Probe Config</source>
        <translation>3D 探针设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside Corner Picking</source>
        <translation>外角拾取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside Corner Picking</source>
        <translation>内角拾取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center Picking</source>
        <translation>中心拾取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>The probe cycle was not started: the machine is not connected.</source>
        <translation>探测未开始：机器未连接。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The probe cycle could not be sent to the machine.</source>
        <translation>无法将探测命令发送到机器。</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgAutoLevelingDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgAutoLevelingDlg.cpp" line="+141"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling Config</source>
        <translation>自动调平设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clearance Height:</source>
        <translation>安全高度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Min</source>
        <translation>最小</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max</source>
        <translation>最大</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step</source>
        <translation>间距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Points</source>
        <translation>点数</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgWorkOriginDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgWorkOriginDlg.cpp" line="+158"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operation details</source>
        <translation>操作详情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto-Set By Offset</source>
        <translation>按偏移自动设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set By XYZ Probe</source>
        <translation>通过 XYZ 探针设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor1</source>
        <translation>定位块1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor2</source>
        <translation>定位块2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Pos</source>
        <translation>当前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4Axis Origin</source>
        <translation>四轴原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Offset:</source>
        <translation>X 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Offset:</source>
        <translation>Y 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Note: Work origin will be set immediately when clicking OK.</source>
        <translation>注意：点击确定后将立即设置工件原点。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Height:</source>
        <translation>探针高度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Diameter:</source>
        <translation>刀具直径：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Note. Please make sure the probe is stably positioned and the magnethead is 
attached to the tool</source>
        <translation>注意：请确保探针放置稳固，且磁头
已吸附在刀具上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgZProbeDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgZProbeDlg.cpp" line="+87"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Probe Config</source>
        <translation>Z 探测设置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Origin</source>
        <translation>路径原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Offset:</source>
        <translation>X 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Offset:</source>
        <translation>Y 偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsDlg</name>
    <message>
        <location filename="../src/jobui/internal/OperationDetailsRows.h" line="+22"/>
        <source>Auto Vacuum</source>
        <translation>自动吸尘</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto ExtOut</source>
        <translation>自动外部输出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Blow</source>
        <translation>自动吹气</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Bed Clean</source>
        <translation>自动清洁台面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Anti-Static </source>
        <translation>静电消除 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto DelayRecord</source>
        <translation>自动延时录像</translation>
    </message>
    <message>
        <location filename="../src/jobui/OperationDetailsDlg.cpp" line="+76"/>
        <source>Operation Details</source>
        <translation>操作详情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operation details</source>
        <translation>操作详情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Work Origin</source>
        <translation>设置工件原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Margin</source>
        <translation>扫描边框</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+291"/>
        <source>Auto Z Probe</source>
        <translation>自动Z轴探测</translation>
    </message>
    <message>
        <location line="-290"/>
        <source>Auto Leveling</source>
        <translation>自动调平</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Config</source>
        <translation>配置</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+325"/>
        <source>(%1, %2) Fixed Pos</source>
        <translation>(%1, %2) 固定位置</translation>
    </message>
    <message>
        <location line="-307"/>
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+15"/>
        <location line="+359"/>
        <location line="+10"/>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <location line="-378"/>
        <source>Do Margin</source>
        <translation>扫描边框</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do ZProbe</source>
        <translation>Z轴探测</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do Leveling</source>
        <translation>执行调平</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Currently in 4-axis machining mode. Detected that the Y-axis origin offset is not 0. Reset to 0?</source>
        <translation>当前为四轴加工模式，检测到Y轴原点偏移不为0。是否重置为0？</translation>
    </message>
    <message>
        <location line="+148"/>
        <location line="+45"/>
        <source>(%1, %2) from </source>
        <translation>(%1, %2) 相对于 </translation>
    </message>
    <message>
        <location line="-30"/>
        <source>The path origin is not known until a G-code program is loaded. The Z probe point was not changed.</source>
        <translation>加载G代码程序之前路径原点未知。Z轴探测点未更改。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>(0, 0) from Path Origin</source>
        <translation>(0, 0) 相对于路径原点</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Path Origin</source>
        <translation>路径原点</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>X Points:%1 Y Points: %2 Height: %3</source>
        <translation>X点数：%1 Y点数：%2 高度：%3</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Load a G-code program before running a job.</source>
        <translation>运行任务前请先加载G代码程序。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>These settings cannot be sent: the program must lie within the machine&apos;s work area, the Z probe point within the program, and the levelling grid needs 2 to %1 points per axis and a positive height.</source>
        <translation>无法发送这些设置：程序必须位于机器工作区域内，Z轴探测点必须位于程序范围内，调平网格每个方向需要2到%1个点，且高度必须为正。</translation>
    </message>
</context>
<context>
    <name>PCBAlignmentController</name>
    <message>
        <location filename="../src/workarea/board/PCBAlignmentControllerBottomSide.cpp" line="+331"/>
        <source>Bottom aligned to Top reference: X %1 mm, Y %2 mm.</source>
        <translation>底面已对齐到顶面参考：X %1 mm，Y %2 mm。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbAlignmentDecision.cpp" line="+131"/>
        <source>Aligned automatically using the shared Top reference: X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用共享顶层参考自动对齐：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Automatic alignment verification failed (residual %1 mm, tolerance %2 mm). Please align manually.</source>
        <translation>自动对齐校验失败（残差 %1 mm，公差 %2 mm）。请手动对齐。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbRegistrationPinLayout.cpp" line="+14"/>
        <source>Registration pins require rectangular stock.</source>
        <translation>定位销需要矩形毛坯。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The stock dimensions are invalid. Registration pins are unavailable.</source>
        <translation>毛坯尺寸无效，无法使用定位销。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Using rectangular stock: %1 x %2 mm. Offsets are measured inward from the stock edges.</source>
        <translation>使用矩形毛坯：%1 x %2 mm。偏移量从毛坯边缘向内测量。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>X offset must be between %1 and %2 mm for the current stock.</source>
        <translation>对于当前毛坯，X 偏移必须在 %1 到 %2 mm 之间。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Y offset must be between %1 and %2 mm for the current stock.</source>
        <translation>对于当前毛坯，Y 偏移必须在 %1 到 %2 mm 之间。</translation>
    </message>
</context>
<context>
    <name>PCBAlignmentWidget</name>
    <message>
        <location filename="../src/workarea/board/PCBAlignmentWidget.cpp" line="+649"/>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Select a Bottom reference object.</source>
        <translation>请选择底面参考对象。</translation>
    </message>
    <message>
        <location line="-206"/>
        <location line="+195"/>
        <source>Automatic alignment has not been run.</source>
        <translation>尚未运行自动对齐。</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>PCB Alignment</source>
        <translation>PCB 对齐</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Place the current PCB objects at the required machining position.</source>
        <translation>将当前 PCB 对象放到所需的加工位置。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Use the Move tool to adjust the current-side objects. Registration-pin offsets remain relative to the stock.</source>
        <translation>使用移动工具调整当前面的对象。定位销偏移量始终相对于毛坯。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Adjust Current Side</source>
        <translation>调整当前面</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Adjust Bottom Objects</source>
        <translation>调整底面对象</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place the bottom PCB objects at the required machining position.</source>
        <translation>将底面 PCB 对象放到所需的加工位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1. Bottom layers are placed on the Bottom machining coordinate and shown from the machining side.
2. Gray Top layers are shown as a fixed alignment reference.
3. Use Automatic Alignment or the Move tool to align the bottom objects to the PCB datum.
4. Use Center to center alignment to align all Bottom objects by selecting a Bottom reference, then a Top reference.
5. Use Mirror only when an additional manual orientation correction is required.</source>
        <translation>1. 底面图层放在底面加工坐标上，并从加工面显示。
2. 灰色的顶面图层作为固定的对齐参考显示。
3. 使用自动对齐或移动工具将底面对象对齐到 PCB 基准。
4. 使用中心对中心对齐：先选择一个底面参考，再选择一个顶面参考，即可整体对齐所有底面对象。
5. 仅在需要额外手动校正方向时使用镜像。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Adjust Top Objects</source>
        <translation>调整顶面对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adjust Current Side (Bottom)</source>
        <translation>调整当前面（底面）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adjust Current Side (Top)</source>
        <translation>调整当前面（顶面）</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+1"/>
        <source>Stock: %1 × %2 mm.</source>
        <translation>毛坯：%1 × %2 mm。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top Object Alignment</source>
        <translation>顶面对象对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the current-side PCB objects while registration-pin offsets remain relative to the stock.</source>
        <translation>移动当前面的 PCB 对象，定位销偏移量仍相对于毛坯。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Finish moving top objects</source>
        <translation>完成移动顶面对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move top objects</source>
        <translation>移动顶面对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+38"/>
        <source>Click elsewhere to finish. Press Esc to cancel.</source>
        <translation>单击其他位置完成，按 Esc 取消。</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>Automatic Alignment</source>
        <translation>自动对齐</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Run Automatic Alignment Again</source>
        <translation>重新运行自动对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Center Alignment</source>
        <translation>底面中心对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Bottom reference, then a Top reference to move all Bottom objects together in XY.</source>
        <translation>先选择一个底面参考，再选择一个顶面参考，所有底面对象将在 XY 方向上一起移动。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exit center alignment</source>
        <translation>退出中心对齐</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center to center alignment</source>
        <translation>中心对中心对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Top reference object.</source>
        <translation>请选择顶面参考对象。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top Reference Display</source>
        <translation>顶面参考显示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show or hide the gray Top objects while aligning Bottom layers.</source>
        <translation>对齐底面图层时显示或隐藏灰色的顶面对象。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Top objects</source>
        <translation>显示顶面对象</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Double-sided Dowel Pins</source>
        <translation>双面定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Two pins are positioned from the stock edges and mirrored about the vertical centerline of the stock.</source>
        <translation>两个定位销从毛坯边缘定位，并关于毛坯的竖直中心线镜像。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create registration pins</source>
        <translation>创建定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create dowel pins</source>
        <translation>创建定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Registration pin diameter</source>
        <translation>定位销直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X inset from stock sides</source>
        <translation>距毛坯侧边的 X 内缩</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y inset from stock front</source>
        <translation>距毛坯前边的 Y 内缩</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pick left pin position</source>
        <translation>选取左定位销位置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Finish moving Dowel Pins</source>
        <translation>完成移动定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move Dowel Pins</source>
        <translation>移动定位销</translation>
    </message>
</context>
<context>
    <name>PCBLayerMappingPanel</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerMappingPanel.cpp" line="+43"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copper</source>
        <translation>铜层</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen</source>
        <translation>丝印层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill</source>
        <translation>钻孔</translation>
    </message>
    <message>
        <location line="+492"/>
        <source>Hide all files</source>
        <translation>隐藏全部文件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show all files</source>
        <translation>显示全部文件</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Hide this file</source>
        <translation>隐藏此文件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show this file</source>
        <translation>显示此文件</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+1"/>
        <source>PCB Layer Mapping</source>
        <translation>电路板图层映射</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Review each imported file and assign its board side and layer type.</source>
        <translation>检查每个导入的文件，并为其指定电路板面和图层类型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>0 files  ·  0 need review</source>
        <translation>0 个文件  ·  0 个待检查</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use Back to return to file import.</source>
        <translation>点击“上一步”可返回文件导入。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Delete this PCB file</source>
        <translation>删除此电路板文件</translation>
    </message>
    <message>
        <location line="-192"/>
        <source>Outline conflict</source>
        <translation>板框冲突</translation>
    </message>
    <message>
        <location line="-355"/>
        <source>Shared</source>
        <translation>共用</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Soldermask</source>
        <translation>阻焊层</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Solderpaste</source>
        <translation>锡膏层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>板框</translation>
    </message>
    <message>
        <location line="+348"/>
        <source>Unmapped</source>
        <translation>未映射</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only one Outline source is allowed. Also mapped as Outline: %1</source>
        <translation>只允许一个板框来源。同样映射为板框的文件：%1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Outline is already assigned to: %1. Change that mapping or remove the file first.</source>
        <translation>板框已指定给：%1。请先修改该映射或移除该文件。</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>%1 files  ·  %2 unmapped</source>
        <translation>%1 个文件  ·  %2 个未映射</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files</source>
        <translation>%1 个文件</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Only one file can be mapped as Outline. Change the layer type or remove the extra files: %1</source>
        <translation>只能有一个文件映射为板框。请更改图层类型或移除多余的文件：%1</translation>
    </message>
    <message>
        <location line="+202"/>
        <source>No PCB files have been added.</source>
        <translation>尚未添加 PCB 文件。</translation>
    </message>
</context>
<context>
    <name>PCBStrategyWidget</name>
    <message>
        <location filename="../src/workarea/board/PCBStrategyWidget.cpp" line="+353"/>
        <source>%1 processes  ·  %2 enabled</source>
        <translation>%1 个工序  ·  已启用 %2 个</translation>
    </message>
    <message>
        <location line="+159"/>
        <source>Duplicate holes</source>
        <translation>重复孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignored %1 duplicate holes.
Round holes: %2; slots: %3.
Duplicate holes will be machined only once. Original files and layers are preserved.</source>
        <translation>已忽略 %1 个重复孔。
圆孔：%2；槽孔：%3。
重复孔只会加工一次。原始文件和图层保持不变。</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>PCB Machining Strategy</source>
        <translation>PCB 加工策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drilling Strategy</source>
        <translation>钻孔策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable drilling processes and assign suitable tools to each hole group.</source>
        <translation>启用钻孔工序，并为每个孔组分配合适的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Machining Strategy</source>
        <translation>底面加工策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable the bottom-side PCB processes and assign their tools.</source>
        <translation>启用底面的 PCB 工序并分配刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top Machining Strategy</source>
        <translation>顶面加工策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable the top-side PCB processes and assign their tools.</source>
        <translation>启用顶面的 PCB 工序并分配刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>0 processes</source>
        <translation>0 个工序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No machining layers are available for this side.</source>
        <translation>此面没有可加工的图层。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Analyzing available tools...</source>
        <translation>正在分析可用刀具...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+36"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+78"/>
        <source>Unassigned holes — add or change tools before calculating.</source>
        <translation>未分配的孔——计算前请添加或更换刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Holes: %1</source>
        <translation>孔：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Slot holes: %1</source>
        <translation>槽孔：%1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No assigned holes</source>
        <translation>没有已分配的孔</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+36"/>
        <source>Copper Layer</source>
        <translation>铜层</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Solder Mask Opening</source>
        <translation>阻焊开窗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen Laser</source>
        <translation>丝印激光</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+242"/>
        <source>Dowel Pins</source>
        <translation>定位销</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+240"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-240"/>
        <source>Outline Layer</source>
        <translation>外形层</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+2"/>
        <source>PCB Layer</source>
        <translation>PCB 图层</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCards.cpp" line="+45"/>
        <source>Round holes and routed slots are grouped by finished diameter or slot width.</source>
        <translation>圆孔和铣槽按成品直径或槽宽分组。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Board contour machining (toolpath generation is reserved for the last stage).</source>
        <translation>板框加工（刀路在最后阶段生成）。</translation>
    </message>
    <message>
        <location line="+11"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+339"/>
        <location line="+10"/>
        <source> mm</source>
        <translation> mm</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="-213"/>
        <location line="+12"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>%1 Objects</source>
        <translation>%1 个对象</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Selected</source>
        <translation>已选择</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCards.cpp" line="+135"/>
        <source>Show current layer only</source>
        <translation>仅显示当前图层</translation>
    </message>
    <message>
        <location line="+31"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-189"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-147"/>
        <source>Enable laser processing</source>
        <translation>启用激光加工</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+45"/>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+208"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+0"/>
        <source>Enable machining</source>
        <translation>启用加工</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+36"/>
        <location line="+197"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+26"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-144"/>
        <source>Enable Tab</source>
        <translation>启用连接桥</translation>
    </message>
    <message>
        <location line="+4"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+14"/>
        <source>Machining tool</source>
        <translation>加工刀具</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+9"/>
        <location line="+1"/>
        <source>Add second tool</source>
        <translation>添加第二把刀具</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+129"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+30"/>
        <source>Delete tool</source>
        <translation>删除刀具</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+1"/>
        <source>Delete this tool from the machining strategy?</source>
        <translation>从加工策略中删除此刀具？</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The tool library has no solder mask remover: an engraving tool named &quot;Solder Mask Remover&quot;, or one in a tool group named &quot;Solder Mask Removal&quot;. Add one in the tool library, or switch this process off.</source>
        <translation>刀具库中没有阻焊层去除刀：名称含“阻焊层去除刀”或“Solder Mask Remover”的雕刻刀，或位于名为“阻焊层去除刀”或“Solder Mask Removal”的刀具组中的雕刻刀。请在刀具库中添加一把，或关闭此工序。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Confirm the board outline first: the copper tools are chosen once it is set.</source>
        <translation>请先确认板框：确认后再选择铜层刀具。</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Hole diameters are unavailable; the source-level drill strategy is saved.</source>
        <translation>孔径不可用；已保存文件级钻孔策略。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Processing mode</source>
        <translation>加工模式</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line</source>
        <translation>线条</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> mm/min</source>
        <translation> mm/min</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser power</source>
        <translation>激光功率</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line interval</source>
        <translation>线间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bidirectional fill</source>
        <translation>双向填充</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Scan angle</source>
        <translation>扫描角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z offset</source>
        <translation>Z 偏移</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Passes</source>
        <translation>遍数</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="-148"/>
        <source>Drill Layer</source>
        <translation>钻孔层</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Reset drill tools: restore default tools for ordinary holes on this side</source>
        <translation>重置钻孔刀具：为此面的普通孔恢复默认刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+265"/>
        <source>Reset drill tools</source>
        <translation>重置钻孔刀具</translation>
    </message>
    <message>
        <location line="-205"/>
        <source>Add tool</source>
        <translation>添加刀具</translation>
    </message>
    <message>
        <location line="+133"/>
        <location line="+50"/>
        <location line="+11"/>
        <source>Drill tools</source>
        <translation>钻孔刀具</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Delete drill tool</source>
        <translation>删除钻孔刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete this tool? Its holes will be reassigned to the remaining tools. Holes without a suitable tool will be marked unassigned.</source>
        <translation>删除此刀具？它的孔将重新分配给其余刀具，没有合适刀具的孔将标记为未分配。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Restore the system-recommended tools for ordinary holes on this side? Manual tool changes will be cleared. Dowel Pins will keep their settings.</source>
        <translation>为此面的普通孔恢复系统推荐的刀具？手动更换的刀具将被清除，定位销保留其设置。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="-208"/>
        <source>Board Outline Setup</source>
        <translation>板框设置</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A mapped Outline layer is available. Use it directly as a single line, or select two nested contours to create a centerline.</source>
        <translation>已有映射的外形层。可直接将其用作单线，或选择两条嵌套轮廓生成中心线。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No mapped Outline layer is available. Choose the source file that contains the board contour.</source>
        <translation>没有映射的外形层。请选择包含板框轮廓的源文件。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use this outline</source>
        <translation>使用此板框</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Board-outline source</source>
        <translation>板框来源</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Board-outline mode</source>
        <translation>板框模式</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Single line</source>
        <translation>单线</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Double line</source>
        <translation>双线</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Use the selected contours</source>
        <translation>使用所选轮廓</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel the selection</source>
        <translation>取消选择</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Manually selected %1 board outline</source>
        <translation>手动选择的%1板框</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set the board outline in the setup section before machining.</source>
        <translation>加工前请在设置部分设定板框。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set the board outline on the %1 strategy page before machining.</source>
        <translation>加工前请在%1策略页设定板框。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCopperTools.cpp" line="+220"/>
        <source>The chosen engraving tool cuts %1 mm at a depth of %2 mm and does not isolate every copper feature.</source>
        <translation>所选雕刻刀具在 %2 mm 深度下切宽 %1 mm，无法隔离所有铜层特征。</translation>
    </message>
</context>
<context>
    <name>PCBWorkflowController</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerPlacement.cpp" line="+26"/>
        <source>The PCB scene is not available, so the mapped layers could not be placed.</source>
        <translation>PCB 场景不可用，无法放置已映射的图层。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB layer %1 does not have a valid execution side.</source>
        <translation>PCB 图层 %1 没有有效的加工面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The scene objects for PCB layer %1 could not be resolved.</source>
        <translation>无法找到 PCB 图层 %1 的场景对象。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB scene object is mapped to both Top and Bottom.</source>
        <translation>一个 PCB 场景对象同时映射到了顶面和底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Top or Bottom machining coordinate could not be created.</source>
        <translation>无法创建顶面或底面加工坐标系。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Top or Bottom machining coordinate is missing from the scene.</source>
        <translation>场景中缺少顶面或底面加工坐标系。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBWorkflowControllerPages.cpp" line="+41"/>
        <location filename="../src/workarea/board/PCBWorkflowControllerSources.cpp" line="+31"/>
        <location filename="../src/workarea/board/PCBWorkflowControllerStrategy.cpp" line="+24"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The PCB layers could not be placed on their mapped sides.</source>
        <translation>无法将 PCB 图层放置到其映射的板面上。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Generate Toolpath Failed!</source>
        <translation>生成刀路失败！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The copper is being analysed to choose its tools: Generate Path waits until it is done.</source>
        <translation>正在分析铜层以选择刀具：生成路径将等待分析完成。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBWorkflowControllerSources.cpp" line="+1"/>
        <source>This action cannot be undone. Delete PCB file &quot;%1&quot;?</source>
        <translation>此操作无法撤销。是否删除 PCB 文件“%1”？</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBImportDriver.cpp" line="+43"/>
        <source>This PCB project is read-only.</source>
        <translation>此 PCB 项目为只读。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restored missing Gerber sublayers (existing layers were kept):</source>
        <translation>已恢复缺失的 Gerber 子图层（现有图层保持不变）：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Skipped duplicate files: already imported into this project.</source>
        <translation>已跳过重复文件：它们已导入此项目。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empty files: no drawable geometry was found.</source>
        <translation>空文件：未找到可绘制的几何图形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot create the temporary extraction directory.</source>
        <translation>无法创建临时解压目录。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: Multiple identical sources; skipped without restoring layers.</source>
        <translation>%1：存在多个相同的来源；已跳过，未恢复图层。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Gerber sublayers could not be identified safely; no layers were restored.</source>
        <translation>无法安全识别 Gerber 子图层；未恢复任何图层。</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>The source file is unreadable or has changed since import; missing layers were not restored.</source>
        <translation>源文件无法读取或自导入后已更改；未恢复缺失的图层。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No Gerber geometry was found; missing layers were not restored.</source>
        <translation>未找到 Gerber 几何图形；未恢复缺失的图层。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The existing Gerber layers have been regrouped; automatic restoration is unavailable.</source>
        <translation>现有 Gerber 图层已被重新分组；无法自动恢复。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The existing Gerber sublayer identity is missing or ambiguous; no layers were restored.</source>
        <translation>现有 Gerber 子图层的标识缺失或不明确；未恢复任何图层。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The placement of the existing Gerber layers could not be determined.</source>
        <translation>无法确定现有 Gerber 图层的位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The existing Gerber layers are in different coordinates; no layers were restored.</source>
        <translation>现有 Gerber 图层位于不同的坐标系中；未恢复任何图层。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>This file no longer contains an originally imported Gerber sublayer.</source>
        <translation>此文件已不再包含最初导入的某个 Gerber 子图层。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBWorkflowControllerImport.cpp" line="+28"/>
        <source>PCB import</source>
        <translation>PCB 导入</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file with the same name but different contents is already imported.</source>
        <translation>已导入一个同名但内容不同的文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file with the same name is already imported. Its contents could not be verified.</source>
        <translation>已导入一个同名文件，无法核对其内容。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Existing file</source>
        <translation>现有文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Incoming file</source>
        <translation>新导入文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep both</source>
        <translation>保留两者</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skip new file</source>
        <translation>跳过新文件</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBSharedOutline.cpp" line="+20"/>
        <source>The Top or Bottom machining coordinate is unavailable for the shared PCB Outline.</source>
        <translation>共享的 PCB 外形无法使用顶面或底面加工坐标。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The shared PCB Outline source could not be resolved.</source>
        <translation>无法解析共享的 PCB 外形文件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The shared PCB Outline could not be copied to the Bottom side.</source>
        <translation>无法将共享的 PCB 外形复制到底面。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbAutoAlignment.cpp" line="+10"/>
        <source>Automatic alignment requires PCB objects on both sides. Please align manually.</source>
        <translation>自动对齐需要两面都有 PCB 对象，请手动对齐。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The original PCB reference is unavailable. Please align manually.</source>
        <translation>原始 PCB 参考不可用，请手动对齐。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB layers on the same side have different placements or no original geometry. Please align manually.</source>
        <translation>同一面的 PCB 图层位置不同或没有原始几何，请手动对齐。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top and Bottom have different rotation or scale. Please align manually.</source>
        <translation>顶面与底面的旋转或缩放不同，请手动对齐。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBDerivedGraphics.cpp" line="+25"/>
        <source>PCB registration pins</source>
        <translation>PCB 定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB outline</source>
        <translation>PCB 外形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB top outline</source>
        <translation>PCB 顶面外形</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB bottom outline</source>
        <translation>PCB 底面外形</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBBoardCopperPieces.cpp" line="+162"/>
        <source>one copper shape was cut at the edge</source>
        <translation>1 个铜形状在板边处被截断</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 copper shapes were cut at the edge</source>
        <translation>%1 个铜形状在板边处被截断</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>one copper shape lying outside the board was left out</source>
        <translation>1 个位于板外的铜形状被略去</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 copper shapes lying outside the board were left out</source>
        <translation>%1 个位于板外的铜形状被略去</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 and %2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copper crosses the board edge: %1. Only the copper inside the board is machined.</source>
        <translation>铜层越过了板边：%1。只加工板内的铜。</translation>
    </message>
</context>
<context>
    <name>PathControlHeaderWgt</name>
    <message>
        <location filename="../src/operations/PathControlHeaderWgt.cpp" line="+29"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>PathDepthWidget</name>
    <message>
        <location filename="../src/sections/PathDepthWidget.cpp" line="+119"/>
        <source>Cutting Depth</source>
        <translation>切削深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drill Tip Start Depth</source>
        <translation>钻尖起始深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Tip End Depth</source>
        <translation>钻尖结束深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer Depth</source>
        <translation>倒角深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>End Depth:Select the lowest position of the object</source>
        <translation>结束深度：选择对象的最低位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tip Depth Offset</source>
        <translation>刀尖深度偏移</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth Offset</source>
        <translation>结束深度偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Depth Offset</source>
        <translation>深度偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last Layer Depth</source>
        <translation>最后一层深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max Depth</source>
        <translation>最大深度</translation>
    </message>
    <message>
        <location line="+257"/>
        <source>Start Depth:</source>
        <translation>起始深度:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | End Depth:</source>
        <translation> | 结束深度:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Last Layer Depth:</source>
        <translation> | 最后一层深度:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> | Max Depth:</source>
        <translation> | 最大深度:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source> | End Depth Offset:</source>
        <translation> | 结束深度偏移:</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+4"/>
        <source> | Offset:</source>
        <translation> | 偏移:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> | Chamfer Depth:</source>
        <translation> | 倒角深度:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | Tip Depth Offset:</source>
        <translation> | 刀尖深度偏移:</translation>
    </message>
</context>
<context>
    <name>PathLayerStrategyWidget</name>
    <message>
        <location filename="../src/sections/PathLayerStrategyWidget.cpp" line="+85"/>
        <source>Layer Strategy</source>
        <translation>分层策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+89"/>
        <source>Equal-Interval</source>
        <translation>等间距</translation>
    </message>
    <message>
        <location line="-88"/>
        <location line="+89"/>
        <source>Spiral</source>
        <translation>螺旋</translation>
    </message>
    <message>
        <location line="-88"/>
        <source>Spiral Start Height Offset</source>
        <translation>螺旋起始高度偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retracting Strategy</source>
        <translation>退刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+85"/>
        <location line="+3"/>
        <source>Directly</source>
        <translation>直接</translation>
    </message>
    <message>
        <location line="-87"/>
        <location line="+88"/>
        <source>Spirally</source>
        <translation>螺旋退刀</translation>
    </message>
    <message>
        <location line="-87"/>
        <source>Retract Layer Depth</source>
        <translation>退刀层深</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>Offset:</source>
        <translation>偏移:</translation>
    </message>
</context>
<context>
    <name>PathRampingStrategyWidget</name>
    <message>
        <location filename="../src/sections/PathRampingStrategyWidget.cpp" line="+137"/>
        <source>Ramping Strategy</source>
        <translation>下刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping</source>
        <translation>斜线下刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance</source>
        <translation>下刀距离</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Angle</source>
        <translation>下刀角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fixed Angle</source>
        <translation>固定角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Angle</source>
        <translation>自动角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Z Height</source>
        <translation>起始 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set as the default value</source>
        <translation>设为默认值</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>No Ramping Strategy</source>
        <translation>无下刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance:</source>
        <translation>下刀距离:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Ramping Angle:Auto</source>
        <translation> | 下刀角度:自动</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+3"/>
        <source> | Ramping Start Z Height:</source>
        <translation> | 下刀起始 Z 高度:</translation>
    </message>
    <message>
        <location line="-1"/>
        <source> | Ramping Angle:Fixed | Fixed Angle:</source>
        <translation> | 下刀角度:固定 | 固定角度:</translation>
    </message>
</context>
<context>
    <name>PathRetractStrategyWidget</name>
    <message>
        <location filename="../src/sections/PathRetractStrategyWidget.cpp" line="+76"/>
        <source>Retracting Strategy</source>
        <translation>退刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fixed Z Height</source>
        <translation>固定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relative Retract Distance</source>
        <translation>相对退刀距离</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>No Retract</source>
        <translation>不退刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fixed Z Height:</source>
        <translation>固定 Z 高度:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Relative Retract Distance::</source>
        <translation>相对退刀距离::</translation>
    </message>
</context>
<context>
    <name>PathSafePositionWidget</name>
    <message>
        <location filename="../src/sections/PathSafePositionWidget.cpp" line="+127"/>
        <source>Safe Position</source>
        <translation>安全位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/workarea/ProgramExport.cpp" line="+219"/>
        <source>Clearance Height</source>
        <translation>安全高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/workarea/ProgramExport.cpp" line="+1"/>
        <source>Retract Height</source>
        <translation>退刀高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Start Position</source>
        <translation>启用起始位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Position X：</source>
        <translation>起始位置 X：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Position Y：</source>
        <translation>起始位置 Y：</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>Clearance Height:</source>
        <translation>安全高度:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | Retract Height:</source>
        <translation> | 退刀高度:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> | Start X:</source>
        <translation> | 起始 X:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>, Y:</source>
        <translation>, Y:</translation>
    </message>
</context>
<context>
    <name>PathStrategyWidget</name>
    <message>
        <location filename="../src/sections/PathStrategyWidget.cpp" line="+210"/>
        <source>Clear Strategy</source>
        <translation>清角策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Strategy</source>
        <translation>策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Processing Limit Boundary</source>
        <translation>加工限制边界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boundary Offset</source>
        <translation>边界偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Strategy</source>
        <translation>路径策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Method</source>
        <translation>方式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+9"/>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cutting Order</source>
        <translation>切削顺序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Containment</source>
        <translation>刀具范围</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Model Boundary</source>
        <translation>模型边界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Material Boundary</source>
        <translation>材料边界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selected Vector(s)</source>
        <translation>所选矢量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parallel</source>
        <translation>平行</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Directly</source>
        <translation>直接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spiral</source>
        <translation>螺旋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside To Outside</source>
        <translation>由内向外</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside To Inside</source>
        <translation>由外向内</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Front To Back</source>
        <translation>由前向后</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back To Front</source>
        <translation>由后向前</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <location line="+11"/>
        <source>Inside</source>
        <translation>内侧</translation>
    </message>
    <message>
        <location line="-12"/>
        <location line="+2"/>
        <location line="+11"/>
        <source>Outside</source>
        <translation>外侧</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>On Vector</source>
        <translation>在矢量上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Multilayer</source>
        <translation>多层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repeat</source>
        <translation>重复</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Conventional</source>
        <translation>逆铣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Climb</source>
        <translation>顺铣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>按选择</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside Out</source>
        <translation>由内向外</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside In</source>
        <translation>由外向内</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OnLine</source>
        <translation>在线上</translation>
    </message>
    <message>
        <location line="+143"/>
        <source> | Cutting Direction:Climb</source>
        <translation> | 切削方向:顺铣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional</source>
        <translation> | 切削方向:逆铣</translation>
    </message>
    <message>
        <location line="+8"/>
        <source> | Processing Strategy:Offset | Direction:</source>
        <translation> | 加工策略:偏移 | 方向:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Processing Strategy:Offset | Direction:</source>
        <translation>加工策略:偏移 | 方向:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>| Processing Strategy:Parallel | Direction:</source>
        <translation>| 加工策略:平行 | 方向:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Processing Strategy:Parallel | Direction:</source>
        <translation>加工策略:平行 | 方向:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Angle:</source>
        <translation> | 角度:</translation>
    </message>
    <message>
        <location line="+12"/>
        <source> | Offset:</source>
        <translation> | 偏移:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+22"/>
        <source> | Cutting Order:</source>
        <translation> | 切削顺序:</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Position:Out | Offset:</source>
        <translation>位置:外侧 | 偏移:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Position:In | Offset:</source>
        <translation>位置:内侧 | 偏移:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Position:On Vector </source>
        <translation>位置:在矢量上 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Climb | Cutting Order:</source>
        <translation> | 切削方向:顺铣 | 切削顺序:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional | Cutting Order:</source>
        <translation> | 切削方向:逆铣 | 切削顺序:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Limit Boundary Type:</source>
        <translation>限制边界类型:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Boundary Offset:</source>
        <translation> | 边界偏移:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <source>| Tool Containment:</source>
        <translation>| 刀具范围:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Offset </source>
        <translation>偏移 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source> |layer:</source>
        <translation> |层数:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Repeat</source>
        <translation> | 重复</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Position:Out</source>
        <translation>位置:外侧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position:In</source>
        <translation>位置:内侧</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Offset:</source>
        <translation>偏移:</translation>
    </message>
</context>
<context>
    <name>PathThreadTypeWidget</name>
    <message>
        <location filename="../src/sections/PathThreadTypeWidget.cpp" line="+100"/>
        <source>Thread Type</source>
        <translation>螺纹类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal</source>
        <translation>内螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Left-hand</source>
        <translation>左旋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Right-hand</source>
        <translation>右旋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cutting Order</source>
        <translation>切削顺序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Thread Diameter </source>
        <translation>螺纹直径 </translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Left-hand</source>
        <translation> | 左旋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | Right-hand</source>
        <translation> | 右旋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Internal</source>
        <translation> | 内螺纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | External</source>
        <translation> | 外螺纹</translation>
    </message>
</context>
<context>
    <name>PathTitleWidget</name>
    <message>
        <location filename="../src/sections/PathTitleWidget.cpp" line="+32"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
</context>
<context>
    <name>PathToolWidget</name>
    <message>
        <location filename="../src/sections/PathToolWidget.cpp" line="+198"/>
        <source>Rough / Middle / Finish Tools</source>
        <translation>粗加工 / 中加工 / 精加工刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Tool</source>
        <translation>添加刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Tool</source>
        <translation>选择刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Angle</source>
        <translation>螺纹角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Size</source>
        <translation>螺纹规格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Pitch</source>
        <translation>螺距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>钻孔直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Over</source>
        <translation>行距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Multiple Depths</source>
        <translation>分层加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Down</source>
        <translation>切深</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Note: The tool will cut directly to the maximum depth, only suitable for finishing passes after roughing.</source>
        <translation>注意：刀具将直接切削到最大深度，仅适用于粗加工后的精加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Feed Rate</source>
        <translation>进给速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle speed</source>
        <translation>主轴转速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具编号</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Side Allowance</source>
        <translation>侧面余量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom Allowance</source>
        <translation>底面余量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pocket</source>
        <translation>挖槽</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top to bottom: Rough, Middle, Finish. Use arrows to reorder.</source>
        <translation>从上到下：粗加工、中加工、精加工。用箭头调整顺序。</translation>
    </message>
    <message>
        <location filename="../src/sections/PathToolWidgetTools.cpp" line="+154"/>
        <source>The selected tool type is incorrect, please select again.</source>
        <translation>所选刀具类型不正确，请重新选择。</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+56"/>
        <location line="+29"/>
        <location line="+136"/>
        <location line="+17"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="-231"/>
        <source>VToolPath requires one VTool.</source>
        <translation>V刀路径需要一把V刀。</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>4-Axis</source>
        <translation>四轴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This scheme uses three tools: Rough, Middle, Finish.</source>
        <translation>此方案使用三把刀具：粗加工、中加工、精加工。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select up to two tools!</source>
        <translation>最多选择两把刀具！</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>At least one cutting tool is required.</source>
        <translation>至少需要一把刀具。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>note</source>
        <translation>注意</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>no tool selected</source>
        <translation>未选择刀具</translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Please select a tool before generating the toolpath.</source>
        <translation>生成刀具路径前请先选择刀具。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Different tools are using the same tool number. Do you want to continue?</source>
        <translation>不同的刀具使用了相同的刀具编号。是否继续？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Changing the tool number will also update %1 other toolpath(s) using the same tool. Do you want to continue?</source>
        <translation>更改刀具编号还将更新使用同一刀具的其他 %1 条刀具路径。是否继续？</translation>
    </message>
    <message>
        <location filename="../src/sections/PathToolWidget.cpp" line="+152"/>
        <source>Side Allowance : </source>
        <translation>侧面余量 : </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom Allowance : </source>
        <translation>底面余量 : </translation>
    </message>
</context>
<context>
    <name>PcbAlignment</name>
    <message>
        <location filename="../src/pcb/PcbAlignmentDecision.cpp" line="-127"/>
        <source>Automatic alignment requires a mapped PCB Outline or an inferred largest closed contour on both sides.</source>
        <translation>自动对齐需要两面都有已映射的 PCB 外形或推断出的最大闭合轮廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatic alignment found invalid PCB outline datum coordinates.</source>
        <translation>自动对齐发现 PCB 外形基准坐标无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatic alignment found invalid PCB outline datum dimensions.</source>
        <translation>自动对齐发现 PCB 外形基准尺寸无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top and Bottom PCB outline datums do not have compatible dimensions (difference %1 mm, allowed %2 mm). Please align manually.</source>
        <translation>顶层和底层 PCB 外形基准的尺寸不一致（相差 %1 mm，允许 %2 mm）。请手动对齐。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aligned automatically using side-specific PCB outline datums (including an inferred contour): X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用各面的 PCB 外形基准（含推断的轮廓）自动对齐：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aligned automatically using side-specific mapped PCB outlines: X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用各面已映射的 PCB 外形自动对齐：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
</context>
<context>
    <name>PcbClearanceAnalysis</name>
    <message>
        <location filename="../src/pcb/PcbCopperContours.cpp" line="+19"/>
        <source>PCB clearance analysis cannot access the current scene.</source>
        <translation>PCB 间隙分析无法访问当前场景。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object is no longer available.</source>
        <translation>某个 PCB 间隙分析对象已不可用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB clearance analysis did not find any usable contours.</source>
        <translation>PCB 间隙分析未找到任何可用轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis requires closed 2D line geometry.</source>
        <translation>PCB 间隙分析需要闭合的二维线几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object does not contain a closed contour.</source>
        <translation>某个 PCB 间隙分析对象不包含闭合轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object does not contain a usable contour.</source>
        <translation>某个 PCB 间隙分析对象不包含可用轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis found an open or unpaired branched contour.</source>
        <translation>PCB 间隙分析发现了开放或未配对的分支轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis could not reconstruct a closed contour.</source>
        <translation>PCB 间隙分析无法重建闭合轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis did not find any closed contours.</source>
        <translation>PCB 间隙分析未找到任何闭合轮廓。</translation>
    </message>
</context>
<context>
    <name>PcbCopperAnalysis</name>
    <message>
        <location filename="../src/pcb/internal/AnalysisTexts.h" line="+14"/>
        <source>Select a Top or Bottom side for PCB clearance analysis.</source>
        <translation>请为 PCB 间隙分析选择顶面或底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Top or Bottom side for PCB coverage analysis.</source>
        <translation>请为 PCB 覆盖分析选择顶面或底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set a valid maximum relevant PCB tool width.</source>
        <translation>请设置有效的 PCB 刀具最大相关宽度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set a valid minimum-tool trigger width below the maximum relevant width.</source>
        <translation>请设置一个小于最大相关宽度的有效最小刀具触发宽度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 copper geometry is available for clearance analysis.</source>
        <translation>没有可用于间隙分析的有效%1铜层几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for %1 clearance analysis.</source>
        <translation>没有可用于%1间隙分析的有效 PCB 外形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB copper geometry leaves no machinable clearance region.</source>
        <translation>%1 PCB 铜层几何没有留下可加工的间隙区域。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB copper isolation route widths could not be measured.</source>
        <translation>无法测量%1 PCB 铜层隔离路径的宽度。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set a valid PCB coverage tool diameter.</source>
        <translation>请设置有效的 PCB 覆盖刀具直径。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No valid %1 copper geometry is available for coverage analysis.</source>
        <translation>没有可用于覆盖分析的有效%1铜层几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for %1 coverage analysis.</source>
        <translation>没有可用于%1覆盖分析的有效 PCB 外形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB outline does not contain a measurable board area.</source>
        <translation>%1 PCB 外形不包含可测量的板面积。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
</context>
<context>
    <name>PcbCopperStrategyChecks</name>
    <message>
        <location filename="../src/pcb/PcbCopperStrategyChecks.cpp" line="+17"/>
        <source>The copper machining side is not assigned.</source>
        <translation>尚未指定铜层加工面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select a machining tool for the %1 copper layer.</source>
        <translation>请为%1铜层选择加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A selected %1 copper tool is no longer available.</source>
        <translation>所选的一把%1铜层刀具已不可用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for the %1 copper pocket. Map an Outline file or confirm a manual board outline.</source>
        <translation>没有可用于%1铜层挖槽的有效 PCB 板框。请映射板框文件或确认手动板框。</translation>
    </message>
</context>
<context>
    <name>PcbCopperToolRecommendation</name>
    <message>
        <location filename="../src/pcb/PcbCopperToolRecommendation.cpp" line="+14"/>
        <source>Confirm the PCB outline before recommending copper tools.</source>
        <translation>推荐铜层刀具前，请先确认 PCB 外形。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No engraving tool fits the minimum %1 mm copper clearance at a depth of %2 mm.</source>
        <translation>没有雕刻刀具适合在 %2 mm 深度下的最小 %1 mm 铜层间隙。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The 1.0 mm Corn tool was not found; only the engraving tool was recommended.</source>
        <translation>未找到 1.0 mm 玉米铣刀；仅推荐了雕刻刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No engraving tool isolates every copper feature: a copper gap of %1 mm was found, narrower than the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>没有雕刻刀具能隔离所有铜层特征：发现一处 %1 mm 的铜层间隙，窄于推荐的雕刻刀具所需的 %2 mm（其在 %4 mm 深度下的切宽 %3 mm 加上 %5 mm 余量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No engraving tool isolates every copper feature, though the narrowest copper gap measured, %1 mm, holds the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>没有雕刻刀具能隔离所有铜层特征，尽管测得的最窄铜层间隙 %1 mm 容得下推荐的雕刻刀具所需的 %2 mm（其在 %4 mm 深度下的切宽 %3 mm 加上 %5 mm 余量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No engraving tool isolates every copper feature, though no copper gap narrower than %1 mm was found; the recommended engraving tool needs %2 mm (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>没有雕刻刀具能隔离所有铜层特征，尽管未发现窄于 %1 mm 的铜层间隙；推荐的雕刻刀具需要 %2 mm（其在 %4 mm 深度下的切宽 %3 mm 加上 %5 mm 余量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The PCB copper depth must be greater than 0 mm and at most the %1 mm board thickness.</source>
        <translation>PCB 铜层深度必须大于 0 mm 且不超过 %1 mm 的板厚。</translation>
    </message>
</context>
<context>
    <name>PcbDrillPlan</name>
    <message>
        <location filename="../src/pcb/PcbDrillPlan.cpp" line="+16"/>
        <source>Some holes are unassigned. Add or change tools in Drill Layer before calculating.</source>
        <translation>有孔尚未分配刀具。请先在钻孔层中添加或更换刀具，再进行计算。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 %2 mm drilling group</source>
        <translation>%1 %2 mm 钻孔组</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 %2 mm corn-cutter group</source>
        <translation>%1 %2 mm 玉米铣刀组</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The feature information for %1 is invalid.</source>
        <translation>%1的孔特征信息无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An invalid hole feature is present in %1.</source>
        <translation>%1中存在无效的孔特征。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set a valid positive end depth for Dowel Pins.</source>
        <translation>请为定位销设置有效的正结束深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The Dowel Pins end depth must be at most %1 mm: the board and %2 mm of spoil board below it.</source>
        <translation>定位销结束深度不能超过 %1 mm：即板厚加其下方 %2 mm 的垫板。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The Dowel Pins end depth of %1 mm passes the %2 mm flutes of &quot;%3&quot;: the drill would pack its chips in the hole and break. Set an end depth of at most %2 mm, or choose a drill with longer flutes.</source>
        <translation>定位销结束深度 %1 mm 超过了“%3”的 %2 mm 刃长：钻头会把切屑堵在孔内而折断。请将结束深度设为不超过 %2 mm，或选用刃长更长的钻头。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A Drill tool can only drill round holes with matching diameters. Reassign tools in Drill Layer before calculating.</source>
        <translation>钻头只能钻直径相符的圆孔。请先在钻孔层中重新分配刀具，再进行计算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A tool no longer matches its assigned holes. Reassign tools in Drill Layer before calculating.</source>
        <translation>某把刀具已不再适合分配给它的孔。请先在钻孔层中重新分配刀具，再进行计算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A non-round hole cannot use the rounded small-hole drilling group.</source>
        <translation>非圆孔不能使用圆整小孔钻孔组。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid geometry is available for a %1 mm feature in %2.</source>
        <translation>%2中 %1 mm 的孔特征没有有效几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid geometry is available for %1.</source>
        <translation>%1没有有效几何。</translation>
    </message>
</context>
<context>
    <name>PcbDrillToolEntries</name>
    <message>
        <location filename="../src/pcb/PcbDrillToolEntries.cpp" line="+18"/>
        <source>This system-recommended drill entry is protected from deletion, including after a tool change.</source>
        <translation>此系统推荐的钻孔刀具条目受保护，无法删除（更换刀具后仍受保护）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keep at least one tool while ordinary holes are present.</source>
        <translation>存在普通孔时，请至少保留一把刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select a tool with a valid cutting diameter.</source>
        <translation>请选择切削直径有效的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This tool is already in the list.</source>
        <translation>此刀具已在列表中。</translation>
    </message>
</context>
<context>
    <name>PcbFabricationReader</name>
    <message>
        <location filename="../src/pcb/PcbFabricationReader.cpp" line="+100"/>
        <source>The file holds binary data, not the text of a Gerber or Excellon drill file. Export the drill data as Excellon text.</source>
        <translation>该文件包含二进制数据，而不是 Gerber 或 Excellon 钻孔文件的文本。请将钻孔数据导出为 Excellon 文本。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file holds drill hits but no tool sizes (no M48 header and no C values), so the holes have no diameter. Import the drill file that includes its tool table.</source>
        <translation>该文件包含钻孔点但没有刀具尺寸（没有 M48 文件头，也没有 C 值），因此孔没有直径。请导入包含刀具表的钻孔文件。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file is a drill report, not a drill file. Import the drill file it describes instead.</source>
        <translation>该文件是钻孔报告，而不是钻孔文件。请改为导入它所描述的钻孔文件。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file holds neither Gerber nor Excellon drill data.</source>
        <translation>该文件既不包含 Gerber 数据，也不包含 Excellon 钻孔数据。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The format statement gives no zero suppression: leading zeros were taken as omitted. Check the positions.</source>
        <translation>格式语句未指明零省略方式：已按省略前导零读取。请检查位置。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 of D%2 (macro %3)</source>
        <translation>D%2（宏 %3）中 %1 个</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Some aperture macro primitives work out to values beyond the range the reader takes, or to no number, so they were left out and the layer lacks their shapes. Left out: %1. Check the layer against its design.</source>
        <translation>部分光圈宏图元的计算结果超出读取器可接受的数值范围，或不是数字，因此已被舍去，该层缺少它们的形状。舍去：%1。请对照设计检查该层。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>, </source>
        <comment>between the apertures of a list</comment>
        <translation>、</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The drill file has no header (M48): its tools and units were read from the drill lines.</source>
        <translation>该钻孔文件没有文件头（M48）：其刀具和单位是从钻孔行中读取的。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The drill file has no header (M48) and does not give its units. Its tool sizes only make sense in millimetres, so it was read in millimetres, format %1 with leading zeros omitted. Check the hole positions.</source>
        <translation>该钻孔文件没有文件头（M48），也未给出单位。其刀具尺寸只有以毫米计才合理，因此按毫米读取，格式 %1，省略前导零。请检查孔的位置。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The drill file has no header (M48) and does not give its units. It was read in inches, format %1 with leading zeros omitted, the defaults of such files. Check the hole positions.</source>
        <translation>该钻孔文件没有文件头（M48），也未给出单位。已按此类文件的默认值读取：英寸，格式 %1，省略前导零。请检查孔的位置。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Line %1 (%2): a number is out of range.</source>
        <translation>第 %1 行（%2）：数字超出范围。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Line %1 (%2): a number is malformed.</source>
        <translation>第 %1 行（%2）：数字格式错误。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A tool of the drill header has no diameter (no C value).</source>
        <translation>钻孔文件头中的一个刀具没有直径（缺少 C 值）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file cannot be read: %1</source>
        <translation>无法读取文件：%1</translation>
    </message>
    <message>
        <location line="+113"/>
        <source>The file is empty.</source>
        <translation>该文件为空。</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>The file is a drill file in Gerber form, but it holds more than round holes and slots, so it cannot be drilled.</source>
        <translation>该文件是 Gerber 格式的钻孔文件，但其中不只包含圆孔和槽孔，因此无法钻孔。</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>The file cannot be opened.</source>
        <translation>无法打开该文件。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is larger than 64 MiB.</source>
        <translation>该文件大于 64 MiB。</translation>
    </message>
</context>
<context>
    <name>PcbGeneratedOutline</name>
    <message>
        <location filename="../src/pcb/PcbGeneratedOutline.cpp" line="+101"/>
        <source>No board outline is selected. Select contour objects in the canvas, then use the current selection.</source>
        <translation>未选择板框。请在画布中选择轮廓对象，然后使用当前选择。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The board-outline mode is disabled.</source>
        <translation>板框模式已禁用。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The board-outline mode is not Double line.</source>
        <translation>板框模式不是双线。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select exactly one closed contour object for the single-line board outline.</source>
        <translation>请为单线板框选择恰好一个闭合轮廓对象。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select exactly two closed contour objects for the double-line board outline.</source>
        <translation>请为双线板框选择恰好两个闭合轮廓对象。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The PCB scene is not available.</source>
        <translation>PCB 场景不可用。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The selected contour does not contain enough usable edges.</source>
        <translation>所选轮廓没有足够的可用边。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The generated centerline does not contain enough usable edges.</source>
        <translation>生成的中心线没有足够的可用边。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A single closed board contour is selected.</source>
        <translation>已选择一个闭合板框轮廓。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A mirrored single-line board contour is available.</source>
        <translation>已有镜像的单线板框轮廓。</translation>
    </message>
</context>
<context>
    <name>PcbGenerationDriver</name>
    <message>
        <location filename="../src/pcb/PcbGenerationDriver.cpp" line="+22"/>
        <source>Copper</source>
        <translation>铜层</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STEP%1_%2</source>
        <translation>步骤%1_%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The board&apos;s layers are not available in the work area.</source>
        <translation>工作区中没有该电路板的图层。</translation>
    </message>
</context>
<context>
    <name>PcbGenerationPlan</name>
    <message>
        <location filename="../src/pcb/PcbGenerationPlan.cpp" line="+13"/>
        <source>Enable at least one PCB machining process.</source>
        <translation>请至少启用一项 PCB 加工工序。</translation>
    </message>
</context>
<context>
    <name>PcbImportMessages</name>
    <message>
        <location filename="../src/pcb/PcbImportMessages.cpp" line="+31"/>
        <source>Further import messages were omitted.</source>
        <translation>其余导入消息已省略。</translation>
    </message>
</context>
<context>
    <name>PcbLaserOperations</name>
    <message>
        <location filename="../src/pcb/PcbLaserOperations.cpp" line="+14"/>
        <source>The silkscreen laser processing side is not assigned.</source>
        <translation>尚未指定丝印激光加工面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen</source>
        <translation>丝印</translation>
    </message>
</context>
<context>
    <name>PcbLayerGeometry</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerGeometry.cpp" line="+20"/>
        <source>No valid %1 silkscreen geometry is available for laser processing.</source>
        <translation>没有可用于激光加工的有效%1丝印几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 Copper pad geometry is available for solder mask opening.</source>
        <translation>没有可用于阻焊开窗的有效%1铜层焊盘几何。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid %1 solder mask opening geometry is available.</source>
        <translation>没有可用的有效%1阻焊开窗几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 copper basic geometry is available.</source>
        <translation>没有可用的有效%1铜层基础几何。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
</context>
<context>
    <name>PcbMechanicalOperations</name>
    <message>
        <location filename="../src/pcb/PcbMechanicalOperations.cpp" line="+20"/>
        <source>Set a valid PCB stock thickness before generating mechanical toolpaths.</source>
        <translation>生成机械加工刀路前，请设置有效的 PCB 板材厚度。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid hole or slot groups are available for the enabled Drill process.</source>
        <translation>已启用的钻孔工序没有可用的孔或槽孔组。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Enable manual PCB Outline machining on only one side.</source>
        <translation>请只在一面启用手动 PCB 板框加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 board outline</source>
        <translation>%1板框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No valid geometry is available for the %1 board outline.</source>
        <translation>%1板框没有有效几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid double-line center contour is available for %1.</source>
        <translation>%1没有有效的双线中心轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid manual board-outline geometry is available for %1.</source>
        <translation>%1没有有效的手动板框几何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drill %1 mm</source>
        <translation>钻孔 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hole Pocket %1 mm</source>
        <translation>孔铣削 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dowel Pins</source>
        <translation>定位销</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slot %1 mm</source>
        <translation>槽铣削 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>板框</translation>
    </message>
</context>
<context>
    <name>PcbOperationRecords</name>
    <message>
        <location filename="../src/pcb/PcbOperationRecords.cpp" line="+16"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a machining tool for %1.</source>
        <translation>请为%1选择加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected tool for %1 is no longer available.</source>
        <translation>为%1选择的刀具已不可用。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineCenterline</name>
    <message>
        <location filename="../src/pcb/PcbOutlineCenterline.cpp" line="+16"/>
        <source>The two selected contours must be nested without crossing each other.</source>
        <translation>所选的两条轮廓必须互相嵌套且不交叉。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The spacing between the selected contours is too small to form a centerline.</source>
        <translation>所选轮廓之间的间距太小，无法生成中心线。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The spacing between the two contours is not sufficiently uniform (maximum deviation %1 mm; allowed %2 mm).</source>
        <translation>两条轮廓之间的间距不够均匀（最大偏差 %1 mm；允许 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The two contours do not produce one unambiguous centerline.</source>
        <translation>两条轮廓无法生成唯一明确的中心线。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The generated centerline does not form a usable closed contour.</source>
        <translation>生成的中心线不能构成可用的闭合轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The generated centerline does not stay midway between both contours (maximum deviation %1 mm; allowed %2 mm).</source>
        <translation>生成的中心线未保持在两条轮廓的正中间（最大偏差 %1 mm；允许 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A centerline was generated between the two selected contours (spacing %1 mm).</source>
        <translation>已在所选的两条轮廓之间生成中心线（间距 %1 mm）。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineContour</name>
    <message>
        <location filename="../src/pcb/PcbOutlineContour.cpp" line="+17"/>
        <source>The selected object is not line geometry.</source>
        <translation>所选对象不是线条几何。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected object does not contain a closed contour.</source>
        <translation>所选对象不包含闭合轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Each selected double-line object must be one unbranched closed contour.</source>
        <translation>每个所选双线对象必须是一条无分支的闭合轮廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Each selected double-line object must contain exactly one closed contour.</source>
        <translation>每个所选双线对象必须只包含一条闭合轮廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The selected contour has no usable enclosed area.</source>
        <translation>所选轮廓没有可用的封闭面积。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineDatums</name>
    <message>
        <location filename="../src/pcb/PcbOutlineDatums.cpp" line="+17"/>
        <source>The PCB scene is not available.</source>
        <translation>PCB 场景不可用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatic alignment could not reconstruct closed-contour candidates on both PCB sides.</source>
        <translation>自动对齐无法在 PCB 两面重建闭合轮廓候选。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Matched Top/Bottom PCB outline datums (dimension difference %1 mm, allowed %2 mm).</source>
        <translation>已匹配顶面/底面 PCB 外形基准（尺寸差 %1 mm，允许 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No compatible Top/Bottom PCB outline pair was found (best dimension difference %1 mm, allowed %2 mm). Please align manually.</source>
        <translation>未找到兼容的顶面/底面 PCB 外形对（最佳尺寸差 %1 mm，允许 %2 mm）。请手动对齐。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Using matched PCB Outline: %1</source>
        <translation>使用匹配的 PCB 外形：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Using a matched closed contour from %1 (inferred).</source>
        <translation>使用来自 %1 的匹配闭合轮廓（推断）。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBOutlineDatums.cpp" line="+17"/>
        <source>Using mapped PCB Outline: %1</source>
        <translation>使用已映射的 PCB 外形：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Outline layer is mapped. Using the largest closed contour from %1 (inferred).</source>
        <translation>未映射外形层。使用来自 %1 的最大闭合轮廓（推断）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No mapped Outline or usable closed contour was found. Registration pins are unavailable.</source>
        <translation>未找到已映射的外形或可用的闭合轮廓。定位销不可用。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineState</name>
    <message>
        <location filename="../src/pcb/PcbOutlineState.cpp" line="+558"/>
        <source>Manual board-outline selection is not used on this page.</source>
        <translation>此页面不使用手动选择板框。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select a board-outline source layer first.</source>
        <translation>请先选择板框来源图层。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select exactly two closed PCB contours in the canvas first.</source>
        <translation>请先在画布中选择恰好两个闭合 PCB 轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select exactly one closed PCB contour in the canvas first.</source>
        <translation>请先在画布中选择恰好一个闭合 PCB 轮廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The current selection does not contain a usable closed contour.</source>
        <translation>当前选择不包含可用的闭合轮廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The selected contour cannot be referenced.</source>
        <translation>无法引用所选轮廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>selected PCB object</source>
        <translation>所选 PCB 对象</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No usable closed board contour was found.</source>
        <translation>未找到可用的闭合板框轮廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This outline is saved. Enable Use this outline to make it active.</source>
        <translation>此板框已保存。启用“使用此板框”使其生效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable Use this outline before selecting a board contour on this side.</source>
        <translation>在此面选择板框轮廓之前，请先启用“使用此板框”。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Outline machining is enabled on the Top strategy page. Disable it there to configure machining on the Bottom side.</source>
        <translation>顶面策略页已启用板框加工。请在那里禁用它，才能在底面配置加工。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The mapped Outline layer is used directly as a single-line board contour.</source>
        <translation>已映射的板框图层直接用作单线板框轮廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select exactly two nested closed contours, then use the current selection to create their centerline.</source>
        <translation>请选择恰好两个嵌套的闭合轮廓，然后使用当前选择生成它们的中心线。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A single closed board contour is selected.</source>
        <translation>已选择一个闭合板框轮廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No board outline is selected. Select contour objects in the canvas, then use the current selection.</source>
        <translation>未选择板框。请在画布中选择轮廓对象，然后使用当前选择。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No usable closed board contour was found. Select exactly one closed contour in the canvas.</source>
        <translation>未找到可用的闭合板框轮廓。请在画布中选择恰好一个闭合轮廓。</translation>
    </message>
</context>
<context>
    <name>PcbPageButtons</name>
    <message>
        <location filename="../src/workarea/board/PCBSchemePages.cpp" line="+94"/>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generate Path</source>
        <translation>生成刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Show</source>
        <translation>查看</translation>
    </message>
</context>
<context>
    <name>PcbProcessParameters</name>
    <message>
        <location filename="../src/pcb/PcbProcessParameters.cpp" line="+199"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen laser speed between 0.01 and 99999.99 mm/min.</source>
        <translation>请将%1丝印激光速度设置在 0.01 到 99999.99 mm/min 之间。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen laser power between 0 and 100 percent.</source>
        <translation>请将%1丝印激光功率设置在 0 到 100% 之间。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen line interval between 0.01 and 99.99 mm.</source>
        <translation>请将%1丝印线间距设置在 0.01 到 99.99 mm 之间。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen scan angle between -180 and 180 degrees.</source>
        <translation>请将%1丝印扫描角度设置在 -180 到 180 度之间。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen Z offset between 0 and 99.99 mm.</source>
        <translation>请将%1丝印 Z 偏移设置在 0 到 99.99 mm 之间。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen pass count between 1 and 99.</source>
        <translation>请将%1丝印加工次数设置在 1 到 99 之间。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The PCB silkscreen laser mode must be Line.</source>
        <translation>PCB 丝印激光模式必须为线条。</translation>
    </message>
</context>
<context>
    <name>PcbSolderMaskOperations</name>
    <message>
        <location filename="../src/pcb/PcbSolderMaskOperations.cpp" line="+16"/>
        <source>The solder mask machining side is not assigned.</source>
        <translation>尚未指定阻焊层加工面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select a machining tool for the %1 solder mask opening.</source>
        <translation>请为%1阻焊开窗选择加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected %1 solder mask tool is no longer available.</source>
        <translation>所选的%1阻焊刀具已不可用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The PCB solder mask depth must be greater than 0 mm and at most the %1 mm board thickness.</source>
        <translation>PCB 阻焊开窗深度必须大于 0 mm 且不超过 %1 mm 的板厚。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Solder Mask</source>
        <translation>阻焊开窗</translation>
    </message>
</context>
<context>
    <name>PcbZipArchive</name>
    <message>
        <location filename="../src/pcb/PcbZipArchive.cpp" line="+119"/>
        <source>Cannot open the ZIP file.</source>
        <translation>无法打开 ZIP 文件。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The ZIP file is invalid or contains more than %1 entries.</source>
        <translation>ZIP 文件无效或包含超过 %1 个条目。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cannot read the ZIP file directory.</source>
        <translation>无法读取 ZIP 文件目录。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The ZIP contains an unsafe path or a special file: %1</source>
        <translation>ZIP 中包含不安全的路径或特殊文件：%1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Encrypted ZIP files are not supported.</source>
        <translation>不支持加密的 ZIP 文件。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unsupported ZIP compression method: %1</source>
        <translation>不支持的 ZIP 压缩方式：%1</translation>
    </message>
    <message>
        <location line="-134"/>
        <source>The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total).</source>
        <translation>ZIP 超出解压限制（每个文件 64 MiB，总计 256 MiB）。</translation>
    </message>
    <message>
        <location line="+147"/>
        <source>The ZIP contains duplicate or empty file paths: %1</source>
        <translation>ZIP 中包含重复或空的文件路径：%1</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Cannot create the temporary extraction directory.</source>
        <translation>无法创建临时解压目录。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cannot extract ZIP entry: %1</source>
        <translation>无法解压 ZIP 条目：%1</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cannot completely extract ZIP entry: %1</source>
        <translation>无法完整解压 ZIP 条目：%1</translation>
    </message>
    <message>
        <location line="-185"/>
        <source>ZIP entry is damaged or could not be written: %1</source>
        <translation>ZIP 条目已损坏或无法写入：%1</translation>
    </message>
    <message>
        <location line="+204"/>
        <source>The ZIP file directory is damaged.</source>
        <translation>ZIP 文件目录已损坏。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The ZIP contains no supported Gerber or drill files. Nested ZIP files are not imported.</source>
        <translation>ZIP 中没有受支持的 Gerber 或钻孔文件。不会导入嵌套的 ZIP 文件。</translation>
    </message>
</context>
<context>
    <name>Pocket2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Pocket2DPathWgt.cpp" line="+31"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
</context>
<context>
    <name>Pocket2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Pocket2DSchemeItemWgt.cpp" line="+56"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>End Depth</source>
        <translation>结束深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+204"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>Pocket3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Pocket3DPathWgt.cpp" line="+24"/>
        <source>Allowance</source>
        <translation>余量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finishing Pass</source>
        <translation>精加工</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>3D Pocket</source>
        <translation>3D 型腔</translation>
    </message>
</context>
<context>
    <name>Pocket3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Pocket3DSchemeItemWgt.cpp" line="+61"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Main Tool</source>
        <translation>主刀具</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Small Hole Tool</source>
        <translation>小孔刀具</translation>
    </message>
    <message>
        <location line="+168"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>no tool in the library fits the small holes</source>
        <translation>刀具库中没有适合这些小孔的刀具</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Missing tool (%1)</source>
        <translation>缺失的刀具（%1）</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Unselected holes smaller than 3.2 mm require a Small Hole Tool. Click Recommended tools and select the small-hole cutter.</source>
        <translation>未选择的小于 3.2 mm 的孔需要小孔刀具。请点击“推荐刀具”并选择小孔刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unselected holes smaller than 3.2 mm require a Small Hole Tool, and Recommended tools found none:
%1
Add a small tool to the tool library, or choose one in the Small Hole Tool row.</source>
        <translation>未选中的小于 3.2 mm 的孔需要小孔刀具，而推荐刀具未找到任何刀具：
%1
请在刀具库中添加一把小刀具，或在“小孔刀具”一行中选择一把。</translation>
    </message>
</context>
<context>
    <name>PreviewWidget</name>
    <message>
        <location filename="../src/operations/PreviewWidget.cpp" line="+30"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Preview Path</source>
        <translation>预览刀路</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Display Setting</source>
        <translation>显示设置</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Display Texture</source>
        <translation>显示纹理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Material</source>
        <translation>显示材料</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Tool</source>
        <translation>显示刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quick Render</source>
        <translation>快速渲染</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Model</source>
        <translation>显示模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Tool Path</source>
        <translation>显示刀路</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Exit Preview</source>
        <translation>退出预览</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | </source>
        <translation> | </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Setting:</source>
        <translation>显示设置：</translation>
    </message>
</context>
<context>
    <name>Probe3DProgressDlg</name>
    <message>
        <location filename="../src/jobui/Probe3DProgressDlg.cpp" line="+60"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Probing in Progress</source>
        <translation>正在探测</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing in progress. Do not operate the machine.</source>
        <translation>正在探测，请勿操作机器。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Probing Complete</source>
        <translation>探测完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing completed. The work origin has been updated.</source>
        <translation>探测已完成，工件原点已更新。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Probing Failed</source>
        <translation>探测失败</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing was not completed. The work origin remains unchanged.</source>
        <translation>探测未完成，工件原点保持不变。</translation>
    </message>
</context>
<context>
    <name>Probe3DTaskManager</name>
    <message>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+20"/>
        <location filename="../src/recognition/WorkpieceRecognition.cpp" line="+49"/>
        <source>Workpiece recognition failed.</source>
        <translation>工件识别失败。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unsupported recognition probe type.</source>
        <translation>不支持的识别探测类型。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The algorithm did not return a valid recognition image.</source>
        <translation>算法未返回有效的识别图像。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected recognition point has no verified machine X, Y and Z coordinates.</source>
        <translation>所选识别点没有经过验证的机器 X、Y 和 Z 坐标。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 / Workpiece %2 / Feature %3 / %4</source>
        <translation>%1 / 工件 %2 / 特征 %3 / %4</translation>
    </message>
    <message>
        <location filename="../src/jobui/internal/Probe3DWizardForm.cpp" line="+35"/>
        <location line="+4"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+11"/>
        <source>Top-Left</source>
        <translation>左上</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>Top-Right</source>
        <translation>右上</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>Bottom-Left</source>
        <translation>左下</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+4"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>Bottom-Right</source>
        <translation>右下</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+3"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+3"/>
        <source>X&amp;Y Axis</source>
        <translation>X&amp;Y 轴</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+3"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>X Axis</source>
        <translation>X 轴</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>3D Probe</source>
        <translation>3D 探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Probe Rod</source>
        <translation>3D 探针杆</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Manual Tool Setting</source>
        <translation>手动对刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Boss Corner</source>
        <translation>寻找凸台角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Pocket Corner</source>
        <translation>寻找型腔角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Boss Center</source>
        <translation>寻找凸台中心</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Pocket Center</source>
        <translation>寻找型腔中心</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+3"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>Y Axis</source>
        <translation>Y 轴</translation>
    </message>
    <message>
        <location line="+210"/>
        <source>Select a Setup Tool</source>
        <translation>选择设置工具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Diameter:</source>
        <translation>探针直径：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Start Offset:</source>
        <translation>X 起始偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Start Offset:</source>
        <translation>Y 起始偏移：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Side Probing Depth:</source>
        <translation>侧面探测深度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognize Workpiece</source>
        <translation>识别工件</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+95"/>
        <source>Groove</source>
        <translation>凹槽</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Protrusion</source>
        <translation>凸台</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal</source>
        <translation>普通</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>No workpiece was detected.</source>
        <translation>未检测到工件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some regions could not be confirmed. Only confirmed points can be selected.</source>
        <translation>部分区域无法确认。只能选择已确认的点。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Workpiece recognition completed.</source>
        <translation>工件识别完成。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No confirmed points match the selected probe type.</source>
        <translation>没有与所选探测类型相符的已确认点。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unconfirmed / Workpiece %1 / Feature %2: %3</source>
        <translation>未确认 / 工件 %1 / 特征 %2：%3</translation>
    </message>
    <message>
        <location filename="../src/recognition/WorkpieceRecognition.cpp" line="-16"/>
        <source>Supply two calibration JSON files or two complete JSON documents, without mixing them.</source>
        <translation>请提供两个标定 JSON 文件或两份完整的 JSON 文档，不要混用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot read calibration JSON: %1</source>
        <translation>无法读取标定 JSON：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibration JSON: %1</source>
        <translation>标定 JSON 无效：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the document is larger than 1 MiB</source>
        <translation>文档超过 1 MiB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unsupported, invalid or demonstration calibration JSON.</source>
        <translation>标定 JSON 不受支持、无效或仅用于演示。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Invalid calibration matrices, capture orientation or baseline.</source>
        <translation>标定矩阵、拍摄方向或基线无效。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibration image size.</source>
        <translation>标定图像尺寸无效。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibrated capture positions.</source>
        <translation>标定的拍摄位置无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration must contain two distinct capture positions.</source>
        <translation>标定必须包含两个不同的拍摄位置。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).</source>
        <translation>识别图像必须与标定分辨率及拍摄 Y 位置一致（误差不超过 0.01 mm）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Workpiece recognition failed: %1</source>
        <translation>工件识别失败：%1</translation>
    </message>
    <message>
        <location filename="../src/jobui/internal/Probe3DCases.cpp" line="+9"/>
        <source>Move the probe above the red dot, about 5mm above the boss surface and about 5mm from the corner to be probed.</source>
        <translation>将探针移到红点上方，距凸台表面约 5mm，距待测角约 5mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move the probe above the red dot, about 5mm above the workpiece surface. The red dot is located near the inner corner to be probed, keeping a safe distance from the pocket edge.</source>
        <translation>将探针移到红点上方，距工件表面约 5mm。红点位于待测内角附近，与型腔边缘保持安全距离。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Probe is centered in the pocket, at least 2 mm below the pocket edge.</source>
        <translation>探针位于型腔中心，至少低于型腔边缘 2 mm。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place the tool setter at the lower-left corner of the workpiece. Position the probe inside the tool setter near the corner to be probed, approximately 5 mm from each edge.</source>
        <translation>将对刀仪放在工件左下角。将探针置于对刀仪内靠近待测角处，距各边约 5 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Probe the top surface to set Z height</source>
        <translation>探测顶面以确定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along X− and X+, lower by the set distance, and probe both edges.</source>
        <translation>沿 X− 和 X+ 移动设定距离，下降设定距离，探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along Y− and Y+, lower by the set distance, and probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移动设定距离，下降设定距离，探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the set distance along Y− and Y+, lower by the set distance,and probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移动设定距离，下降设定距离，探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along X− and X+,probe both edges.</source>
        <translation>沿 X− 和 X+ 移动设定距离，探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along Y− and Y+,probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移动设定距离，探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Probe the top of the boss to set Z height</source>
        <translation>探测凸台顶面以确定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move out along X by the set distance, lower to the set depth, then probe the edge</source>
        <translation>沿 X 向外移动设定距离，下降到设定深度，然后探测边缘</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reset position, move out along Y by the set distance, lower to the set depth, then probe the edge</source>
        <translation>回到起始位置，沿 Y 向外移动设定距离，下降到设定深度，然后探测边缘</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Probe the top of the pocket to set Z height.</source>
        <translation>探测型腔顶面以确定 Z 高度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move along the X and Y axes by the set offsets, lower to the set probing depth, and probe both edges.</source>
        <translation>沿 X、Y 轴移动设定偏移，下降到设定探测深度，探测两条边缘。</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Probe the bottom surface of the tool setter to determine the Z-axis height.</source>
        <translation>探测对刀仪底面以确定 Z 轴高度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move along the X and Y axes by the specified offset distances, then probe the two side edges.</source>
        <translation>沿 X、Y 轴移动指定偏移距离，然后探测两侧边缘。</translation>
    </message>
    <message>
        <location line="+34"/>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="+218"/>
        <location line="+82"/>
        <source>Tool Confirmation</source>
        <translation>刀具确认</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+16"/>
        <source>Confirm &amp;&amp; Continue</source>
        <translation>确认并继续</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Confirm that the current spindle tool is the 3D probe.Click the button below only after verification. If not, change to the 3D probe first.</source>
        <translation>请确认当前主轴刀具为 3D 探针。确认无误后再点击下方按钮；如不是，请先更换为 3D 探针。</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+8"/>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Replaced &amp;&amp; Continue</source>
        <translation>已更换并继续</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please load the 3D probe first! 
The 3D probing operation can only be performed after replacing the current tool with the 3D probe. 
You can only view the probing parameters at this time.</source>
        <translation>请先装上 3D 探针！
只有将当前刀具更换为 3D 探针后才能进行 3D 探测。
现在只能查看探测参数。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>3D probe will be changed automatically! 
After clicking &quot;OK&quot;, the system will automatically execute the tool change procedure to replace the current tool with the 3D probe. 
Please confirm that the 3D probe is correctly positioned in the tool holder before proceeding.</source>
        <translation>将自动更换为 3D 探针！
点击“确定”后，系统将自动执行换刀，把当前刀具换成 3D 探针。
继续前请确认 3D 探针已正确放在刀座中。</translation>
    </message>
    <message>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="-200"/>
        <source>Form</source>
        <translation>3D 探测</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&lt;   Back</source>
        <translation>&lt;   上一步</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+223"/>
        <source>Run</source>
        <translation>运行</translation>
    </message>
    <message>
        <location line="-221"/>
        <location line="+64"/>
        <source>Next   &gt;</source>
        <translation>下一步   &gt;</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>1/3 Probing Position</source>
        <translation>1/3 探测位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2/3 Preparation</source>
        <translation>2/3 准备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3/3 Probing sequence</source>
        <translation>3/3 探测过程</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1/4 Select Probe Type</source>
        <translation>1/4 选择探测类型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2/4 Probing Position</source>
        <translation>2/4 探测位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3/4 Preparation</source>
        <translation>3/4 准备</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4/4 Probing sequence</source>
        <translation>4/4 探测过程</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachineRecognitionDialog.cpp" line="+34"/>
        <source>Unconfirmed</source>
        <translation>未确认</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Experimental result</source>
        <translation>实验性结果</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Height touches the search boundary</source>
        <translation>高度触及搜索边界</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine coordinates are for demonstration only</source>
        <translation>机器坐标仅供演示</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Points are located on the surrounding top rim.</source>
        <translation>点位于周边顶部边沿上。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Center derived from the rectangle corners.</source>
        <translation>中心由矩形角点推算得出。</translation>
    </message>
    <message>
        <location line="+70"/>
        <location filename="../src/jobui/Probe3DRecognition.cpp" line="+125"/>
        <source>Machine Recognition</source>
        <translation>机器识别</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognition Points</source>
        <translation>识别点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="+93"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No recognition points</source>
        <translation>无识别点</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>P%1. %2</source>
        <translation>P%1. %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Recognizing workpieces...</source>
        <translation>正在识别工件...</translation>
    </message>
    <message>
        <location line="+119"/>
        <source>Waiting for recognition image</source>
        <translation>等待识别图像</translation>
    </message>
    <message>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="+2"/>
        <source>When probing with the 3D Probe Rod, the base plate must be made of a conductive material.</source>
        <translation>使用 3D 探针杆探测时，底板必须是导电材料。</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Confirmed</source>
        <translation>已确认</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm that the current spindle tool is a 3.175 mm diameter carbide rod. Click the button below only after verification. If not, install the carbide rod first.</source>
        <translation>请确认当前主轴刀具为直径 3.175 mm 的硬质合金棒。确认无误后再点击下方按钮；如不是，请先安装硬质合金棒。</translation>
    </message>
    <message>
        <location line="+240"/>
        <source>Start probing</source>
        <translation>开始探测</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Make sure the current spindle tool is the Carbide Rod.The machine will start probing immediately, and the detected corner position will overwrite the current work origin.</source>
        <translation>请确认当前主轴刀具为硬质合金棒。机器将立即开始探测，探测到的角位置将覆盖当前工件原点。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Make sure the current spindle tool is the 3D probe. The machine will start probing immediately, and the detected corner position will overwrite the current work origin.</source>
        <translation>请确认当前主轴刀具为 3D 探针。机器将立即开始探测，探测到的角位置将覆盖当前工件原点。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm &amp;&amp; Start</source>
        <translation>确认并开始</translation>
    </message>
</context>
<context>
    <name>ProgramExport</name>
    <message>
        <location filename="../src/workarea/ProgramExport.cpp" line="-183"/>
        <source>4-Axis</source>
        <translation>四轴</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate and export one complete 4-axis scheme at a time.</source>
        <translation>请一次只计算并导出一个完整的四轴方案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Operation &quot;%1&quot; has no calculated toolpath.</source>
        <translation>操作“%1”没有已计算的刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The %1 of operation &quot;%2&quot; is %3 mm, not above the top of the stock (%4 mm): its rapid moves would run through the stock and the part. Raise it in the operation&apos;s Safe Position section and calculate again.</source>
        <translation>操作“%2”的%1为 %3 mm，不高于毛坯顶面（%4 mm）：其快速移动会穿过毛坯和零件。请在该操作的“安全位置”中调高此高度，然后重新计算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The tools of operation &quot;%1&quot; changed after its toolpath was calculated. Calculate it again before exporting.</source>
        <translation>操作“%1”的刀具在刀路计算后已被修改。请在导出前重新计算。</translation>
    </message>
</context>
<context>
    <name>ProjectBasicInfoLabelsWgt</name>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoLabelsWgt.cpp" line="+48"/>
        <location line="+7"/>
        <source>SetUp</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Device Model:</source>
        <translation>设备型号：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>SC Diameter :</source>
        <translation>夹头直径：</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Stock Material : </source>
        <translation>毛坯材料：</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Stock Shape :</source>
        <translation>毛坯形状：</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Size : </source>
        <translation>尺寸：</translation>
    </message>
</context>
<context>
    <name>ProjectBasicInfoWidget</name>
    <message>
        <location line="+40"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+176"/>
        <source>Sorvika</source>
        <translation>Sorvika</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+2"/>
        <source>Sorvika Vela</source>
        <translation>Sorvika Vela</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+2"/>
        <source>FENRIK Q7</source>
        <translation>FENRIK Q7</translation>
    </message>
    <message>
        <location line="+19"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+52"/>
        <source>RoundBar</source>
        <translation>圆棒</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+1"/>
        <source>Square</source>
        <translation>方料</translation>
    </message>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="-186"/>
        <source>3mm</source>
        <translation>3mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3.175mm</source>
        <translation>3.175mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4mm</source>
        <translation>4mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>6mm</source>
        <translation>6mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>6.35mm</source>
        <translation>6.35mm</translation>
    </message>
    <message>
        <location line="+84"/>
        <source>SetUp</source>
        <translation>设置</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Device</source>
        <translation>设备</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Device Model</source>
        <translation>设备型号</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Spindle Collet Diameter</source>
        <translation>主轴夹头直径</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Stock</source>
        <translation>毛坯</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Stock Material</source>
        <translation>毛坯材料</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Stock Shape</source>
        <translation>毛坯形状</translation>
    </message>
    <message>
        <location line="+36"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidgetStock.cpp" line="+241"/>
        <source>Length (X)</source>
        <translation>长度(X)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width(Y)</source>
        <translation>宽度(Y)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Swap length and width</source>
        <translation>交换长度和宽度</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Diameter(D)</source>
        <translation>直径(D)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Height(Z)</source>
        <translation>高度(Z)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Click to load or drag and drop the model file</source>
        <translation>点击加载或拖放模型文件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select one or more files</source>
        <translation>可选择一个或多个文件</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Enable Tailstock</source>
        <translation>启用尾座</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Quick Align</source>
        <translation>快速对齐</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top Center Align</source>
        <translation>顶部居中对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Center Align</source>
        <translation>居中对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Center Align</source>
        <translation>底部居中对齐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatic scaling</source>
        <translation>自动缩放</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoWidgetStock.cpp" line="-154"/>
        <source>other</source>
        <translation>其他</translation>
    </message>
    <message>
        <location line="+154"/>
        <source>Length (L)</source>
        <translation>长度(L)</translation>
    </message>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+249"/>
        <source>Device Model : </source>
        <translation>设备型号：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spindle Collet Diameter : </source>
        <translation>主轴夹头直径：</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>X:</source>
        <translation>X:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Y:</source>
        <translation>Y:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Z:</source>
        <translation>Z:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>D:</source>
        <translation>D:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material: </source>
        <translation>材料：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Shape: </source>
        <translation>形状：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size: </source>
        <translation>尺寸：</translation>
    </message>
</context>
<context>
    <name>ProjectManager</name>
    <message>
        <location filename="../src/project/ProjectManagerArchive.cpp" line="+93"/>
        <location line="+78"/>
        <source>Unable to create the destination folder.</source>
        <translation>无法创建目标文件夹。</translation>
    </message>
    <message>
        <location line="-75"/>
        <source>Unable to save to the selected location. You do not have write permission.</source>
        <translation>无法保存到所选位置，您没有写入权限。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is being used by another program. Please close it and try again.</source>
        <translation>该文件正被其他程序使用，请关闭后重试。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not enough disk space to save the project.</source>
        <translation>磁盘空间不足，无法保存项目。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save was interrupted.</source>
        <translation>保存被中断。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to create the project file.</source>
        <translation>创建项目文件失败。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to save the project.</source>
        <translation>保存项目失败。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The scene could not be written: %1</source>
        <translation>无法写入场景：%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The scene could not be read: %1</source>
        <translation>无法读取场景：%1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The project file holds a part too large to open. The file may be damaged.</source>
        <translation>项目文件中有部分内容过大，无法打开。文件可能已损坏。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The project file unpacks to more data than a project can hold. The file may be damaged.</source>
        <translation>项目文件解压后的数据超出项目所能容纳的大小。文件可能已损坏。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The disk is full. Free some space and open the project again.</source>
        <translation>磁盘已满。请释放一些空间后重新打开项目。</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Project save path is empty</source>
        <translation>项目保存路径为空</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Failed to create temporary directory for saving.</source>
        <translation>创建保存用的临时目录失败。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Save Bin File Error!</source>
        <translation>保存二进制文件出错！</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+172"/>
        <location filename="../src/project/ProjectManagerRecent.cpp" line="+78"/>
        <location line="+24"/>
        <source>Project file path is empty</source>
        <translation>项目文件路径为空</translation>
    </message>
    <message>
        <location line="-436"/>
        <source>Failed to extract project file, the file may be corrupted</source>
        <translation>解压项目文件失败，文件可能已损坏</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The project thumbnail is too large.</source>
        <translation>项目缩略图过大。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file &quot;%1&quot; is empty: it holds no FenrikStudio project. It may have been cut short while it was copied or saved. Open another copy of the project, or the auto-saved project if one is offered at start.</source>
        <translation>文件“%1”是空的，其中没有 FenrikStudio 项目。它可能在复制或保存时被截断。请打开该项目的其他副本，或在启动时提供的自动保存项目。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file &quot;%1&quot; is not a FenrikStudio project. Open a project saved by FenrikStudio (.fks); to bring a model, drawing or picture in, start a project and use Import in the work area.</source>
        <translation>文件“%1”不是 FenrikStudio 项目。请打开由 FenrikStudio 保存的项目（.fks）；如需导入模型、矢量图或图片，请新建项目，然后在工作区中使用“导入”。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Project file content is incomplete or corrupted</source>
        <translation>项目文件内容不完整或已损坏</translation>
    </message>
    <message>
        <location line="+302"/>
        <source>Failed to read project configuration, the project file may be corrupted</source>
        <translation>读取项目配置失败，项目文件可能已损坏</translation>
    </message>
    <message>
        <location line="-317"/>
        <source>Failed to extract project thumbnail, the project file may be corrupted</source>
        <translation>提取项目缩略图失败，项目文件可能已损坏</translation>
    </message>
    <message>
        <location line="+445"/>
        <source>Project thumbnail data is empty</source>
        <translation>项目缩略图数据为空</translation>
    </message>
    <message>
        <location line="-442"/>
        <source>Failed to decode project thumbnail image</source>
        <translation>解码项目缩略图失败</translation>
    </message>
    <message>
        <location filename="../src/project/ProjectManagerAutoSave.cpp" line="+155"/>
        <source>No auto-saved project file found</source>
        <translation>未找到自动保存的项目文件</translation>
    </message>
    <message>
        <location line="-133"/>
        <source>Failed to read auto-saved project, the file may be corrupted</source>
        <translation>读取自动保存的项目失败，文件可能已损坏</translation>
    </message>
    <message>
        <location filename="../src/project/ProjectManagerRecent.cpp" line="+5"/>
        <source>Unable to delete the project file: %1</source>
        <translation>无法删除项目文件：%1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/toolrec/internal/ToolrecTexts.h" line="+46"/>
        <source>Some tool roles failed to recommend a matching tool.</source>
        <translation>部分刀具角色未能推荐到匹配的刀具。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>
Missing roles: %1</source>
        <translation>
缺少的角色：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool recommendation failed.</source>
        <translation>刀具推荐失败。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Recommendation</source>
        <translation>刀具推荐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No hole object selected, automatic tool recommendation is not available! Please re-select the object or manually select a tool.</source>
        <translation>未选择孔对象，无法自动推荐刀具！请重新选择对象或手动选择刀具。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Smallest selected hole: %1 mm</source>
        <translation>选中的最小孔：%1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machining depth: %1 mm</source>
        <translation>加工深度：%1 mm</translation>
    </message>
    <message>
        <location filename="../src/toolrec/OperationToolChoice.cpp" line="+18"/>
        <source>No chamfer tool has flute length greater than machining depth.</source>
        <translation>没有刃长大于加工深度的倒角刀。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unknown machining model.</source>
        <translation>未知的加工方式。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tools of the required type found in the filtered library.</source>
        <translation>筛选后的刀库中没有所需类型的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No drill matches the minimum hole diameter.</source>
        <translation>没有与最小孔径相符的钻头。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tool diameter is less than the minimum hole diameter.</source>
        <translation>没有直径小于最小孔径的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tool has flute length greater than machining depth.</source>
        <translation>没有刃长大于加工深度的刀具。</translation>
    </message>
    <message>
        <location filename="../src/toolrec/OperationToolChoice3D.cpp" line="+18"/>
        <source>Unable to compute machining depth from the stock height.</source>
        <translation>无法根据毛坯高度计算加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute machining depth from the selected objects.</source>
        <translation>无法根据所选对象计算加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute hole depth from the current selection.</source>
        <translation>无法根据当前选择计算孔深。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute hole diameter from the current selection.</source>
        <translation>无法根据当前选择计算孔径。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid vertical face found for the current selection.</source>
        <translation>当前选择中未找到有效的竖直面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid selection bounding box for 3D tool recommendation.</source>
        <translation>所选对象没有可用于三维刀具推荐的有效包围盒。</translation>
    </message>
    <message>
        <location filename="../src/toolrec/PocketToolChoice.cpp" line="+16"/>
        <source>Main Tool</source>
        <translation>主刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Small Hole Tool</source>
        <translation>小孔刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top Clearance Tool</source>
        <translation>顶部避让刀具</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to analyze Pocket Rough hole features.</source>
        <translation>无法分析型腔粗加工的孔特征。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some holes could not be classified reliably. Please check overlapping or ambiguous hole geometry.</source>
        <translation>部分孔无法可靠分类。请检查重叠或不明确的孔几何。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unable to determine the minimum size of the large-hole group.</source>
        <translation>无法确定大孔组的最小尺寸。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the large-hole group.</source>
        <translation>无法确定大孔组的加工深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unable to determine the machining depth of the Pocket Rough processing surfaces.</source>
        <translation>无法确定型腔粗加工面的加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected top-facing surfaces have no material removal depth relative to the stock top.</source>
        <translation>所选朝上的面相对毛坯顶面没有去除深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No top-facing Pocket Rough machining feature was found for the current selection.</source>
        <translation>当前选择中未找到朝上的型腔粗加工特征。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine suitable Main Tool diameters for all selected models.</source>
        <translation>无法确定适用于所有所选模型的主刀具直径。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No recommended Main Tool diameter can machine all selected models.</source>
        <translation>没有推荐的主刀具直径能够加工所有所选模型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unable to analyze small-hole features.</source>
        <translation>无法分析小孔特征。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some holes could not be classified reliably.</source>
        <translation>部分孔无法可靠分类。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No unselected small holes require a separate tool.</source>
        <translation>没有需要单独刀具的未选小孔。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some small-hole machining geometry is incomplete. Please check the model and hole selection.</source>
        <translation>部分小孔加工几何不完整。请检查模型和孔的选择。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the minimum small-hole size.</source>
        <translation>无法确定最小的小孔尺寸。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the small holes.</source>
        <translation>无法确定小孔的加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The smallest hole is too small for contour machining.</source>
        <translation>最小的孔太小，无法进行轮廓加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the top-clearance pocket.</source>
        <translation>无法确定顶部避让型腔的加工深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No tools found for the current chuck diameter and workpiece material. Please check project settings or add tools in the tool library.</source>
        <translation>未找到适合当前夹头直径和工件材料的刀具。请检查项目设置或在刀库中添加刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Flat End tools match the workpiece material type for the top-clearance pocket.</source>
        <translation>没有与工件材料类型相符、可用于顶部避让型腔的平底刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No 3.175 mm Flat End tool is available for the top-clearance pocket.</source>
        <translation>没有可用于顶部避让型腔的 3.175 mm 平底刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The available 3.175 mm Flat End tools do not have enough flute length. A flute length of at least %1 mm is required.</source>
        <translation>可用的 3.175 mm 平底刀刃长不足，至少需要 %1 mm 的刃长。</translation>
    </message>
    <message>
        <location filename="../src/toolrec/ThreadToolChoice.cpp" line="+15"/>
        <source>Opening tool slot is not active for the current thread settings.</source>
        <translation>当前螺纹设置下未启用开孔刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Milling opening tool should use ToolRecommendationAPI.</source>
        <translation>铣削开孔刀具应通过刀具推荐选择。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pre-drill diameter is unavailable. Select a thread tool first.</source>
        <translation>预钻孔直径不可用。请先选择螺纹刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No drill tool matches pre-drill diameter and flute length requirements.</source>
        <translation>没有钻头符合预钻孔直径和刃长要求。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No thread tool has flute length greater than machining depth.</source>
        <translation>没有刃长大于加工深度的螺纹刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected objects have different specifications, automatic tool recommendation is not available! Please re-select the object or manually select a tool.</source>
        <translation>所选对象规格不同，无法自动推荐刀具！请重新选择对象或手动选择刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No threading tool meets the following conditions: its flute length is greater than the machining depth, and its diameter matches the selected hole(s).</source>
        <translation>没有螺纹刀同时满足以下条件：刃长大于加工深度，且直径与所选孔相符。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No milling tool has flute length greater than machining depth and diameter less than pre-drill diameter.</source>
        <translation>没有刃长大于加工深度且直径小于预钻孔直径的铣刀。</translation>
    </message>
    <message>
        <location filename="../src/jobui/DiagramRenderer.cpp" line="+33"/>
        <source>Warning Area</source>
        <translation>警告区域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpath Area</source>
        <translation>刀路区域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Target Area</source>
        <translation>目标区域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Work Origin</source>
        <translation>工件原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Probe</source>
        <translation>Z 轴探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自动调平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 x %2 mm</source>
        <translation>%1 x %2 mm</translation>
    </message>
</context>
<context>
    <name>QuickLZProcess</name>
    <message>
        <location filename="../src/machine/QuickLZProcess.cpp" line="+219"/>
        <location line="+25"/>
        <source>Compression canceled.</source>
        <translation>压缩已取消。</translation>
    </message>
</context>
<context>
    <name>Relief4AxisPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Relief4AxisPathWgt.cpp" line="+21"/>
        <source>Top to bottom: Rough, Middle, Finish.</source>
        <translation>从上到下依次为：粗加工、半精加工、精加工。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>4-Axis Rough / Middle / Finish</source>
        <translation>四轴粗加工 / 半精加工 / 精加工</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Select exactly three tools in Rough, Middle, Finish order.</source>
        <translation>请按粗加工、半精加工、精加工的顺序恰好选择三把刀具。</translation>
    </message>
</context>
<context>
    <name>Relief4DSchemeWgt</name>
    <message>
        <location filename="../src/schemeui/Relief4DSchemeWgt.cpp" line="+237"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4-Axis Relief </source>
        <translation>四轴浮雕 </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Description of applicable scenarios for 4-axis relief</source>
        <translation>四轴浮雕的适用场景说明</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D models to automatically generate 4-axis rotary carving toolpaths.</source>
        <translation>选择一个或多个三维模型，自动生成四轴旋转雕刻刀路。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stock holding length</source>
        <translation>夹持长度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Workpiece Reference Position</source>
        <translation>工件基准位置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Front-mounted chuck</source>
        <translation>卡盘正装</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chuck Reverse Mounting - Inner Side</source>
        <translation>卡盘反装 - 内侧</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chuck Reverse Mounting - Middle</source>
        <translation>卡盘反装 - 中间</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chuck Reverse Mounting - Outer Side</source>
        <translation>卡盘反装 - 外侧</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Choose Objects</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Tab</source>
        <translation>自动连接筋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cone frustum Size：</source>
        <translation>圆台尺寸：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter1:</source>
        <translation>直径1：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter2:</source>
        <translation>直径2：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Length:</source>
        <translation>长度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Tailstock</source>
        <translation>启用尾座</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smoothing: On/Off</source>
        <translation>平滑：开/关</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate Tools</source>
        <translation>计算刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Roughing</source>
        <translation>粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finishing</source>
        <translation>精加工</translation>
    </message>
    <message>
        <location line="+106"/>
        <location line="+67"/>
        <location line="+10"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="-76"/>
        <source>No tool the spindle collets hold has flutes as long as the carving depth of %1 mm. Proposed: %2, whose flutes reach %3 mm.
Check the roughing tool, or tick a larger collet in the project settings for a longer tool.</source>
        <translation>主轴夹头可夹持的刀具中，没有刃长达到雕刻深度 %1 mm 的刀具。推荐：%2，其刃长可达 %3 mm。
请检查粗加工刀具，或在项目设置中勾选更大的夹头以使用更长的刀具。</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Please calculate tools first.</source>
        <translation>请先计算刀具。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Rough machining can use at most one tool.</source>
        <translation>粗加工最多只能使用一把刀具。</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>At least one roughing tool is required!</source>
        <translation>至少需要一把粗加工刀具！</translation>
    </message>
</context>
<context>
    <name>ReliefPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/ReliefPathWgt.cpp" line="+81"/>
        <source>Allowance</source>
        <translation>余量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finishing Pass</source>
        <translation>精加工</translation>
    </message>
    <message>
        <location line="-32"/>
        <location line="+9"/>
        <source>Rest Machining</source>
        <translation>残料加工</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Carving Direction</source>
        <translation>雕刻方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <location line="+86"/>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>No Rest Material Path</source>
        <translation>无残料刀路</translation>
    </message>
    <message>
        <location line="-149"/>
        <source>3D Relief</source>
        <translation>3D 浮雕</translation>
    </message>
</context>
<context>
    <name>ReliefStrategies</name>
    <message>
        <location filename="../src/schemeui/ReliefStrategies.cpp" line="+67"/>
        <source>%1: Recommended tool is required.</source>
        <translation>%1：需要推荐刀具。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>3D Relief Roughing-</source>
        <translation>3D浮雕粗加工-</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>3D Relief Finishing-</source>
        <translation>3D浮雕精加工-</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>3D Contour-</source>
        <translation>3D轮廓-</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Rotary Carving-</source>
        <translation>旋转雕刻-</translation>
    </message>
</context>
<context>
    <name>RenameWidget</name>
    <message>
        <location filename="../src/control/internal/ControlTexts.h" line="+4"/>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>RftDebugDialog</name>
    <message>
        <location filename="../src/rft/RftDebugDialog.cpp" line="+39"/>
        <source>RFT protocol debugging</source>
        <translation>RFT 协议调试</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Device information not queried yet</source>
        <translation>尚未查询设备信息</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Inventory and lighting</source>
        <translation>盘存与点灯</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RF parameters and device information</source>
        <translation>射频参数与设备信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wired and Bluetooth provisioning</source>
        <translation>有线与蓝牙配网</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware upgrade</source>
        <translation>固件升级</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>RFT device connection</source>
        <translation>RFT 设备连接</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network</source>
        <translation>网络连接</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wired</source>
        <translation>有线连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connection mode</source>
        <translation>连接方式</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Address and port</source>
        <translation>网络地址与端口</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Refresh wired devices</source>
        <translation>刷新有线设备</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wired devices</source>
        <translation>有线设备</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Discover network devices</source>
        <translation>发现网络设备</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network devices</source>
        <translation>网络设备</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disconnect</source>
        <translation>断开</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+291"/>
        <source>Not connected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <location line="-278"/>
        <location line="+398"/>
        <source>Inventory</source>
        <translation>盘存</translation>
    </message>
    <message>
        <location line="-397"/>
        <source>Read cache</source>
        <translation>读取缓存</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start lighting</source>
        <translation>开始点灯</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select a tag first</source>
        <translation>请先选择标签</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Stop lighting</source>
        <translation>停止点灯</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No complete inventory result yet</source>
        <translation>尚无完整盘存结果</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lighting state not confirmed</source>
        <translation>点灯状态未确认</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Power (dBm)</source>
        <translation>功率（分贝毫瓦）</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Set power</source>
        <translation>设置功率</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query power</source>
        <translation>查询功率</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>US band</source>
        <translation>美国频段</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>EU band</source>
        <translation>欧洲频段</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>China band</source>
        <translation>中国频段</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set band</source>
        <translation>设置频段</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Query band</source>
        <translation>查询频段</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Write serial (once)</source>
        <translation>首次写入序列号</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query device information</source>
        <translation>查询设备信息</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The product serial can be written only once. Power and band operations need an idle reader. Reconnecting cannot confirm the lighting state.</source>
        <translation>产品序列号只能写入一次。功率和频段操作要求读写器空闲。重新连接不能确认点灯状态。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Network name</source>
        <translation>网络名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Provision over the wired connection</source>
        <translation>通过有线连接配网</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scan Bluetooth devices</source>
        <translation>扫描蓝牙设备</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Connect Bluetooth</source>
        <translation>连接蓝牙</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Disconnect Bluetooth</source>
        <translation>断开蓝牙</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Scan Wi-Fi networks</source>
        <translation>扫描无线网络</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Provision over Bluetooth</source>
        <translation>通过蓝牙配网</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query Bluetooth provisioning state</source>
        <translation>查询蓝牙配网状态</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Disconnect Wi-Fi</source>
        <translation>断开无线网络</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Hold the device button for at least 3 s and release it before 10 s to open a 120 s provisioning window.</source>
        <translation>长按设备按键达到 3 秒后、10 秒前松开，进入 120 秒配网窗口。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Choose application firmware</source>
        <translation>选择应用固件</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Upload and verify</source>
        <translation>上传并校验</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apply firmware and restart</source>
        <translation>应用固件并重启</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apply firmware</source>
        <translation>应用固件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Switch this device to the verified new firmware and restart it?</source>
        <translation>是否切换至已校验的新固件并重启此设备？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel upgrade</source>
        <translation>取消升级</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Query upgrade state</source>
        <translation>查询升级状态</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Finish the post-restart check</source>
        <translation>完成重启核实</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm the upgrade check</source>
        <translation>确认升级核实结果</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Have the device identity, the running version and any rollback been checked?
Confirming clears the local pending check and sends no further apply command.</source>
        <translation>是否已核对设备身份、实际运行版本及回滚情况？
确认后将清除本地待核实状态，不会再次发送应用升级命令。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Upgrade not started</source>
        <translation>尚未开始升级</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Clear log</source>
        <translation>清空日志</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export log</source>
        <translation>导出日志</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>, signal strength %1 dBm</source>
        <translation>，信号强度 %1 分贝毫瓦</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Unknown band code: %1</source>
        <translation>未知频段代码：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wired provisioning succeeded, device address: %1; switch the connection mode by hand for a network connection</source>
        <translation>有线配网成功，设备地址：%1；如需网络连接，请手动切换连接方式</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>First product serial write</source>
        <translation>首次写入产品序列号</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device: %1
Serial: %2
It cannot be changed once written. Write it?</source>
        <translation>设备：%1
序列号：%2
写入后无法修改，是否写入？</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Connecting…</source>
        <translation>正在连接……</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Log files (*.log)</source>
        <translation>日志文件 (*.log)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Export RFT log</source>
        <translation>导出 RFT 日志</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The log file cannot be written; check the path and permissions</source>
        <translation>日志文件无法写入，请检查保存路径和权限</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Choose a wired RFT device first</source>
        <translation>请先选择有线连接的 RFT 设备</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Enter a valid device network address</source>
        <translation>请输入有效的设备网络地址</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>No accessible wired RFT device found; check the driver and other programs holding it</source>
        <translation>未找到可访问的 RFT 有线设备，请检查驱动及其他程序占用情况</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>%1: %2 tags, %3%4</source>
        <translation>%1：%2 个标签，%3%4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cache snapshot</source>
        <translation>缓存快照</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> (capacity limit reached, more tags may be present)</source>
        <translation>（已达到容量上限，现场可能还有其他标签）</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Choose the RFT application firmware</source>
        <translation>选择 RFT 应用固件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Application firmware (*.bin)</source>
        <translation>应用固件 (*.bin)</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+5"/>
        <source>The application firmware cannot be read, or the file exceeds 2 MiB</source>
        <translation>无法读取应用固件，或文件大小超过 2 兆字节</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Target device: %1
Version: %2
Bytes: %3
Check value: %4
Upload and verify?</source>
        <translation>目标设备：%1
版本：%2
字节数：%3
校验值：%4
是否上传并校验？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Upload firmware</source>
        <translation>上传固件</translation>
    </message>
</context>
<context>
    <name>RotateDlg</name>
    <message>
        <location filename="../src/editing/RotateDlg.cpp" line="+27"/>
        <source>Rotation(R)</source>
        <translation>旋转(R)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Global</source>
        <translation>全局</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Relative</source>
        <translation>相对</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Restore Initial Orientation</source>
        <translation>恢复初始方向</translation>
    </message>
</context>
<context>
    <name>RotationReliefPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/RotationReliefPathWgt.cpp" line="+22"/>
        <source>Strategy</source>
        <translation>策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finishing Pass</source>
        <translation>精加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Boundary</source>
        <translation>边界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Model Boundary</source>
        <translation>模型边界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Material Boundary</source>
        <translation>材料边界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Selected Vectors</source>
        <translation>所选矢量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Boundary Offset</source>
        <translation>边界偏移</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Horizontal</source>
        <translation>水平</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use Tailstock</source>
        <translation>使用尾座</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Rotary Carving</source>
        <translation>旋转雕刻</translation>
    </message>
</context>
<context>
    <name>RotationV4DPath</name>
    <message>
        <location filename="../src/project/operation/RotationV4DPath.cpp" line="+29"/>
        <source>Rough</source>
        <translation>粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Middle</source>
        <translation>半精加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finish</source>
        <translation>精加工</translation>
    </message>
</context>
<context>
    <name>ScaleDlg</name>
    <message>
        <location filename="../src/editing/ScaleDlg.cpp" line="+23"/>
        <source>Scale(S)</source>
        <translation>缩放(S)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Lock ratio</source>
        <translation>锁定比例</translation>
    </message>
</context>
<context>
    <name>SchemeSetUpPage</name>
    <message>
        <location filename="../src/schemeui/SchemeSetUpPage.cpp" line="+37"/>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <location line="+113"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The workspace is empty. Please load a model before proceeding.</source>
        <translation>工作区为空，请先加载模型再继续。</translation>
    </message>
</context>
<context>
    <name>SchemeStepWidget</name>
    <message>
        <location filename="../src/schemeui/SchemeStepWidget.cpp" line="+61"/>
        <source>Create Pockets</source>
        <translation>创建挖槽</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Pocket Path</source>
        <translation>添加挖槽路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine the interior areas of selected closed shapes. You can create multiple pocket toolpaths and assign different tools, cutting depths, and other parameters to each shape.</source>
        <translation>加工所选封闭图形的内部区域。可以创建多条挖槽刀路，并为每个图形分别设置刀具、切削深度等参数。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+62"/>
        <location line="+7"/>
        <source>Create Contours</source>
        <translation>创建轮廓</translation>
    </message>
    <message>
        <location line="-68"/>
        <location line="+62"/>
        <location line="+7"/>
        <source>Add Contour Path</source>
        <translation>添加轮廓路径</translation>
    </message>
    <message>
        <location line="-67"/>
        <source>Machine along the contours of selected shapes. You can create multiple contour toolpaths and configure the tool, cutting depth, and other machining parameters for each shape.</source>
        <translation>沿所选图形的轮廓加工。可以创建多条轮廓刀路，并为每个图形设置刀具、切削深度等加工参数。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+78"/>
        <source>Create Holes</source>
        <translation>创建孔</translation>
    </message>
    <message>
        <location line="-77"/>
        <location line="+78"/>
        <source>Add Hole Path</source>
        <translation>添加孔路径</translation>
    </message>
    <message>
        <location line="-76"/>
        <source>Drill selected circular features. You can create multiple drilling toolpaths and configure the tool, hole depth, and other machining parameters for each hole.</source>
        <translation>钻削所选圆形特征。可以创建多条钻孔刀路，并为每个孔设置刀具、孔深等加工参数。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Create Laser Image</source>
        <translation>创建激光图像</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Laser Image Path</source>
        <translation>添加激光图像路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more images to automatically generate laser engraving toolpaths.</source>
        <translation>选择一个或多个图像，自动生成激光雕刻路径。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Create Laser Vector</source>
        <translation>创建激光矢量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Laser Vector Path</source>
        <translation>添加激光矢量路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more vector shapes to automatically generate laser vector toolpaths.</source>
        <translation>选择一个或多个矢量图形，自动生成激光矢量路径。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Create Finishing</source>
        <translation>创建精加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Finishing Path</source>
        <translation>添加精加工路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D relief models to automatically generate finishing toolpaths.</source>
        <translation>选择一个或多个三维浮雕模型，自动生成精加工刀路。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Create Roughing</source>
        <translation>创建粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Roughing Path</source>
        <translation>添加粗加工路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D relief models to automatically generate roughing toolpaths.</source>
        <translation>选择一个或多个三维浮雕模型，自动生成粗加工刀路。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Finishing</source>
        <translation>三维精加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add 3D Finishing Path</source>
        <translation>添加三维精加工路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D slopes/curves surfaces to generate 3D finishing toolpaths and improve the surface quality of slopes and curved surfaces.</source>
        <translation>选择一个或多个三维斜面/曲面，生成三维精加工刀路，提高斜面和曲面的表面质量。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Roughing</source>
        <translation>三维粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add 3D Roughing Path</source>
        <translation>添加三维粗加工路径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D bodies to generate 3D roughing toolpaths, leaving stock on sloped and curved surfaces for finishing.</source>
        <translation>选择一个或多个三维实体，生成三维粗加工刀路，并在斜面和曲面上留出精加工余量。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Select one or more 3D relief models to automatically generate outer contour cutting toolpaths.</source>
        <translation>选择一个或多个三维浮雕模型，自动生成外轮廓切割刀路。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select one or more 3D bodies to automatically generate outer contour toolpaths.</source>
        <translation>选择一个或多个三维实体，自动生成外轮廓刀路。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+17"/>
        <source>Create Threads</source>
        <translation>创建螺纹</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+17"/>
        <source>Add Thread Path</source>
        <translation>添加螺纹路径</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Machine threads on selected circular features, with the option to create pilot holes beforehand. You can create multiple thread toolpaths and configure the thread specifications, tools for each one.</source>
        <translation>在所选圆形特征上加工螺纹，可选择预先加工底孔。可以创建多条螺纹刀路，并为每条设置螺纹规格和刀具。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Select one or more holes to generate drilling toolpaths. Holes smaller than 3.2 mm in diameter must be machined in this step, as they will be ignored in later steps.</source>
        <translation>选择一个或多个孔，生成钻孔刀路。直径小于 3.2 mm 的孔必须在此步骤加工，后续步骤将忽略它们。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Select one or more holes for thread milling, with the option to drill pilot holes first. You can create multiple thread-milling toolpaths and set the thread size, tool, and machining parameters for each.</source>
        <translation>选择一个或多个孔进行螺纹铣削，可选择先钻底孔。可以创建多条螺纹铣削刀路，并为每条设置螺纹尺寸、刀具和加工参数。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>2D Chamfer</source>
        <translation>二维倒角</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>3D Chamfer</source>
        <translation>三维倒角</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Form</source>
        <translation>表单</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>TextLabel</source>
        <translation>文本标签</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>detail：</source>
        <translation>详情：</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Path</source>
        <translation>添加路径</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>2D Pocket-</source>
        <translation>二维挖槽-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Drilling-</source>
        <translation>二维钻孔-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Contour-</source>
        <translation>二维轮廓-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Thread-</source>
        <translation>二维螺纹-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Laser Image-</source>
        <translation>激光图像-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Laser Vector-</source>
        <translation>激光矢量-</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>3D Relief Finishing-</source>
        <translation>3D浮雕精加工-</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Relief Rough-</source>
        <translation>3D浮雕粗加工-</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>3D Finishing-</source>
        <translation>三维精加工-</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3D Roughing-</source>
        <translation>三维粗加工-</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>3D Drill-</source>
        <translation>3D钻孔-</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Thread-</source>
        <translation>3D螺纹-</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>3D Contour-</source>
        <translation>3D轮廓-</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>2D Chamfer-</source>
        <translation>2D 倒角-</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Chamfer-</source>
        <translation>3D 倒角-</translation>
    </message>
    <message>
        <location line="+140"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>At least one toolpath is required!</source>
        <translation>至少需要一条刀路！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This action cannot be undone. Are you sure you want to delete?</source>
        <translation>此操作无法撤销。确定要删除吗？</translation>
    </message>
    <message>
        <location filename="../src/schemeui/SchemeStepWidgetChecks.cpp" line="+45"/>
        <location line="+183"/>
        <location line="+20"/>
        <location line="+24"/>
        <source>Toolpath %1</source>
        <translation>刀路 %1</translation>
    </message>
    <message>
        <location line="-217"/>
        <location line="+10"/>
        <location line="+9"/>
        <location line="+11"/>
        <location line="+8"/>
        <location line="+204"/>
        <location line="+6"/>
        <source>%1: Please select objects.</source>
        <translation>%1：请选择对象。</translation>
    </message>
    <message>
        <location line="-246"/>
        <location line="+10"/>
        <location line="+9"/>
        <location line="+11"/>
        <source>%1: Data error, start depth must be less than end depth.</source>
        <translation>%1：数据错误，起始深度必须小于结束深度。</translation>
    </message>
    <message>
        <location line="-28"/>
        <source>%1: At least one recommended tool is required.</source>
        <translation>%1：至少需要一把推荐刀具。</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+227"/>
        <source>%1: Recommended thread tool is required.</source>
        <translation>%1：需要推荐螺纹刀具。</translation>
    </message>
    <message>
        <location line="-224"/>
        <location line="+227"/>
        <source>%1: Recommended opening tool is required.</source>
        <translation>%1：需要推荐开孔刀具。</translation>
    </message>
    <message>
        <location line="-149"/>
        <location line="+99"/>
        <source>Please select OBJECTS before generating the toolpath.</source>
        <translation>生成刀路前请先选择对象。</translation>
    </message>
    <message>
        <location line="-97"/>
        <location line="+99"/>
        <source>Please select a TOOL before generating the toolpath.</source>
        <translation>生成刀路前请先选择刀具。</translation>
    </message>
    <message>
        <location line="-95"/>
        <source>Please select a milling opening tool before generating the thread toolpath.</source>
        <translation>生成螺纹刀路前请先选择铣削开孔刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please select a drilling tool before generating the thread toolpath.</source>
        <translation>生成螺纹刀路前请先选择钻孔刀具。</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>[%1] contains finishing surfaces from a model that is not included in 3D Pocket Roughing.
Continuing may machine stock that has not been roughed. Continue to the next step?</source>
        <translation>[%1] 包含的精加工面所属模型未包含在三维挖槽粗加工中。
继续可能会加工尚未粗加工的余料。是否继续下一步？</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1: Recommended milling opening tool is required.</source>
        <translation>%1：需要推荐铣削开孔刀具。</translation>
    </message>
    <message>
        <location line="-237"/>
        <location line="+19"/>
        <location line="+6"/>
        <location line="+180"/>
        <location line="+24"/>
        <location line="+12"/>
        <location line="+3"/>
        <source>%1: Recommended tool is required.</source>
        <translation>%1：需要推荐刀具。</translation>
    </message>
    <message>
        <location line="-216"/>
        <location line="+132"/>
        <location line="+20"/>
        <location line="+13"/>
        <location line="+11"/>
        <location line="+8"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>SchemeStepsPage</name>
    <message>
        <location filename="../src/schemeui/SchemeStepsPage.cpp" line="+61"/>
        <source>Previous</source>
        <translation>上一步</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+113"/>
        <source>Next</source>
        <translation>下一步</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Generate Path</source>
        <translation>生成刀路</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>At least one roughing tool is required before generating toolpaths.
Please calculate roughing tools on the scheme page first.</source>
        <translation>生成刀路前至少需要一把粗加工刀具。
请先在方案页面计算粗加工刀具。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Please select objects before generating toolpaths.</source>
        <translation>生成刀路前请先选择对象。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to generate the toolpath. Please check the required inputs.</source>
        <translation>无法生成刀路，请检查必填输入。</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+7"/>
        <location line="+27"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>At least one tool is required before proceeding.
Please calculate tools on the current scheme page first.</source>
        <translation>继续之前至少需要一把刀具。
请先在当前方案页面计算刀具。</translation>
    </message>
</context>
<context>
    <name>SchemeStrategy</name>
    <message>
        <location filename="../src/schemeui/SchemeStrategy.cpp" line="+120"/>
        <source>Cannot read the default parameters: %1</source>
        <translation>无法读取默认参数：%1</translation>
    </message>
</context>
<context>
    <name>SchemeToolAdvisor</name>
    <message>
        <location filename="../src/schemeui/SchemeToolAdvisor.cpp" line="+56"/>
        <source>Tool recommendation failed.</source>
        <translation>刀具推荐失败。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tool Recommendation</source>
        <translation>刀具推荐</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Calculating...</source>
        <translation>计算中...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calculation Processing...</source>
        <translation>正在计算...</translation>
    </message>
</context>
<context>
    <name>SelectObject3DCard</name>
    <message>
        <location filename="../src/selection/SelectObject3DCard.cpp" line="+97"/>
        <source>Select</source>
        <translation>选择</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+137"/>
        <location line="+20"/>
        <source>Select Objects</source>
        <translation>选择对象</translation>
    </message>
    <message>
        <location line="-140"/>
        <source>Auto chain-select adjacent surfaces</source>
        <translation>自动连选相邻曲面</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Same surface height, same horizontal position, and same feature.</source>
        <translation>相同曲面高度、相同水平位置、相同特征。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Auto-select same height</source>
        <translation>自动选择相同高度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a face to select faces at the same height.</source>
        <translation>点击一个面，选择相同高度的面。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Auto-select same size</source>
        <translation>自动选择相同尺寸</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a face to select faces with the same bounding box size.</source>
        <translation>点击一个面，选择包围盒尺寸相同的面。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select All Curved Surfaces</source>
        <translation>选择全部曲面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select All Inclined Surfaces</source>
        <translation>选择全部斜面</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+72"/>
        <source>Same Diameter</source>
        <translation>相同直径</translation>
    </message>
    <message>
        <location line="-70"/>
        <location line="+71"/>
        <source>Same Depth</source>
        <translation>相同深度</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Select hole objects</source>
        <translation>选择孔对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Same diameter</source>
        <translation>相同直径</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2D Thread</source>
        <translation>2D 螺纹</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2D Drill</source>
        <translation>2D 钻孔</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Same size</source>
        <translation>相同尺寸</translation>
    </message>
</context>
<context>
    <name>SetControlPatametWdg</name>
    <message>
        <location filename="../src/monitor/SetPointDrawers.cpp" line="+157"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>target:</source>
        <translation>目标:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetLaserWdg</name>
    <message>
        <location line="+323"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Laser:</source>
        <translation>启用激光:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Test:</source>
        <translation>激光测试:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetPrincipalAxisTLOWdg</name>
    <message>
        <location filename="../src/monitor/SetControlPatemetPrincipalAxisTLOWdg.cpp" line="+167"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLO:</source>
        <translation>刀长补偿:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WP:</source>
        <translation>WP:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change...</source>
        <translation>换刀...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrate</source>
        <translation>校准</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop</source>
        <translation>卸刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set...</source>
        <translation>设置...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tool:%1</source>
        <translation>刀具:%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Empty</source>
        <translation>无刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Probe</source>
        <translation>探针</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D Probe</source>
        <translation>3D 探针</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Laser</source>
        <translation>激光</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Other Tool</source>
        <translation>其他刀具</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Input</source>
        <translation>输入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Input Tool Number</source>
        <translation>输入刀具编号</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetPrincipalAxisWdg</name>
    <message>
        <location filename="../src/monitor/SetPointDrawers.cpp" line="-172"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>target:</source>
        <translation>目标:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temp:</source>
        <translation>温度:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Vacuum</source>
        <translation>自动吸尘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto ExtOut</source>
        <translation>自动外部输出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>复位</translation>
    </message>
</context>
<context>
    <name>SetCoordinateDlg</name>
    <message>
        <location filename="../src/operations/SetCoordinateDlg.cpp" line="+128"/>
        <source>Set Origin Point</source>
        <translation>设置原点</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set top origin point:</source>
        <translation>设置顶面原点：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set stock surface visibility</source>
        <translation>设置毛坯面可见性</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top</source>
        <translation>顶面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Front</source>
        <translation>前面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back</source>
        <translation>背面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>At least one perspective is required!</source>
        <translation>至少需要一个视角！</translation>
    </message>
</context>
<context>
    <name>SetPointWdg</name>
    <message>
        <location filename="../src/monitor/SetPointWdg.cpp" line="+132"/>
        <source>Dialog</source>
        <translation>对话框</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set %1</source>
        <translation>设置%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自动调平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Max:</source>
        <translation>最大:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear</source>
        <translation>清除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fast Move</source>
        <translation>快速移动</translation>
    </message>
</context>
<context>
    <name>SimulationControls</name>
    <message>
        <location filename="../src/operations/SimulationControls.cpp" line="+47"/>
        <source>Idle</source>
        <translation>空闲</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCode Ready (Paused)</source>
        <translation>G代码已就绪（已暂停）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load GCode first</source>
        <translation>请先加载G代码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCode Loading</source>
        <translation>正在加载G代码</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading stock</source>
        <translation>正在加载毛坯</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock ready</source>
        <translation>毛坯已就绪</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preparing tool collision data</source>
        <translation>正在准备刀具碰撞数据</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Milling</source>
        <translation>铣削中</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paused</source>
        <translation>已暂停</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Finished</source>
        <translation>已完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Slow</source>
        <translation>慢</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slower</source>
        <translation>较慢</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Normal</source>
        <translation>正常</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fast</source>
        <translation>快</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fastest</source>
        <translation>最快</translation>
    </message>
    <message>
        <location line="-42"/>
        <source>File selected</source>
        <translation>已选择文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select an NC file first</source>
        <translation>请先选择 NC 文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The NC file cannot be read</source>
        <translation>无法读取该 NC 文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The NC file is too large</source>
        <translation>该 NC 文件过大</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Global Light Dir X</source>
        <translation>主光方向 X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Global Light Dir Y</source>
        <translation>主光方向 Y</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Global Light Dir Z</source>
        <translation>主光方向 Z</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Global Light Intensity</source>
        <translation>主光强度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill Light Intensity</source>
        <translation>补光强度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ambient Intensity</source>
        <translation>环境光强度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wrap Diffuse</source>
        <translation>包裹漫反射</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Milling Simulation</source>
        <translation>铣削仿真</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Step</source>
        <translation>单步</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None</source>
        <translation>无</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Only traversed toolpath</source>
        <translation>仅显示已走过的刀路</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Volume Lighting</source>
        <translation>体积光照</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Select NC File</source>
        <translation>选择 NC 文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code files (%1)</source>
        <translation>G 代码文件 (%1)</translation>
    </message>
    <message>
        <location line="+161"/>
        <source>Toolpath Tools: no tools loaded</source>
        <translation>刀路刀具：未载入刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Toolpath Tools</source>
        <translation>刀路刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpaths: no toolpath numbers loaded</source>
        <translation>刀路：未载入刀路编号</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpaths</source>
        <translation>刀路</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>T%1</source>
        <translation>T%1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>toolpath %1</source>
        <translation>刀路 %1</translation>
    </message>
    <message>
        <location line="+94"/>
        <source>1. Select NC File</source>
        <translation>1. 选择 NC 文件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2. Start Milling</source>
        <translation>2. 开始铣削</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Toolpath</source>
        <translation>隐藏刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Toolpath</source>
        <translation>显示刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Dexel View</source>
        <translation>隐藏 Dexel 视图</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Dexel View</source>
        <translation>显示 Dexel 视图</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume Milling</source>
        <translation>继续铣削</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pause Milling</source>
        <translation>暂停铣削</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Selected file: %1</source>
        <translation>已选文件：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&lt;none&gt;</source>
        <translation>&lt;无&gt;</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Status: %1</source>
        <translation>状态：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move %1 of %2</source>
        <translation>第 %1 步，共 %2 步</translation>
    </message>
    <message>
        <location line="-417"/>
        <source>3D preview unavailable: %1</source>
        <translation>3D 预览不可用：%1</translation>
    </message>
    <message>
        <location line="-47"/>
        <location line="+3"/>
        <source>Controls</source>
        <translation>控制</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>3D preview on the CPU (the GPU preview failed: %1)</source>
        <translation>CPU 上的 3D 预览（GPU 预览失败：%1）</translation>
    </message>
</context>
<context>
    <name>SimulationView</name>
    <message>
        <location filename="../src/operations/SimulationView.cpp" line="+328"/>
        <source>the graphics card&apos;s preview could not be started</source>
        <translation>显卡预览无法启动</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the graphics card&apos;s preview took too long to start</source>
        <translation>显卡预览启动超时</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the graphics card&apos;s preview stopped working</source>
        <translation>显卡预览已停止工作</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the OpenGL display cannot draw the stock</source>
        <translation>OpenGL 显示无法绘制毛坯</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the stock cannot be simulated</source>
        <translation>无法仿真毛坯</translation>
    </message>
</context>
<context>
    <name>StlFile</name>
    <message>
        <location filename="../src/import/mesh/StlFile.cpp" line="+91"/>
        <source>A line mesh has no facets to write.</source>
        <translation>线网格没有可写入的面片。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The mesh ends in an incomplete triangle.</source>
        <translation>网格以不完整的三角形结尾。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The mesh refers to a vertex it does not have.</source>
        <translation>网格引用了不存在的顶点。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The mesh has a coordinate that is not a finite number.</source>
        <translation>网格中有坐标不是有限数值。</translation>
    </message>
</context>
<context>
    <name>SvgLoader</name>
    <message>
        <location filename="../src/import/svg/SvgImport.cpp" line="+27"/>
        <source>The SVG file is damaged: %1</source>
        <translation>SVG 文件已损坏：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is not an SVG drawing.</source>
        <translation>该文件不是 SVG 图形。</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+46"/>
        <source>The SVG drawing is too large to import.</source>
        <translation>SVG 图形太大，无法导入。</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Elements of these kinds are not imported: %1. Convert them to paths in the drawing program to import them.</source>
        <translation>以下类型的元素未导入：%1。请在绘图软件中将其转换为路径后再导入。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The font &quot;%1&quot; is not installed; its text was drawn with &quot;%2&quot; instead. Install the font or convert the text to paths to keep its shape.</source>
        <translation>未安装字体“%1”，其文字已改用“%2”绘制。请安装该字体，或将文字转换为路径以保留原有字形。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Texts whose letters are rotated one by one were drawn upright: %L1.</source>
        <translation>逐字旋转的文字已按正向绘制：%L1 处。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Characters beyond what the import draws were left out: %L1.</source>
        <translation>超出导入上限的字符已略去：%L1 个。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Texts were left out because no fonts are available: %L1.</source>
        <translation>因没有可用字体，已略去文字：%L1 处。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The SVG file cannot be read.</source>
        <translation>无法读取 SVG 文件。</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>The SVG drawing has no paths to import.</source>
        <translation>SVG 图形中没有可导入的路径。</translation>
    </message>
</context>
<context>
    <name>TangentialCutPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/TangentialCutPathWgt.cpp" line="+26"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>无连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自动连接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自定义连接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>连接筋形状</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Triangle</source>
        <translation>三角形</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Layout</source>
        <translation>连接筋布局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>数量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>连接筋数量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>连接筋间距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>连接筋宽度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>连接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>2D Contour</source>
        <translation>2D 轮廓</translation>
    </message>
</context>
<context>
    <name>Thread2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Thread2DPathWgt.cpp" line="+22"/>
        <source>Thread</source>
        <translation>螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Pitch</source>
        <translation>螺距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stepover</source>
        <translation>步距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Angle</source>
        <translation>螺纹角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hole Diameter</source>
        <translation>孔径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Diameter</source>
        <translation>螺纹直径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Conventional</source>
        <translation>逆铣</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Climb</source>
        <translation>顺铣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear the Hole First</source>
        <translation>先清除孔内材料</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>2D Thread</source>
        <translation>2D 螺纹</translation>
    </message>
</context>
<context>
    <name>Thread2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Thread2DSchemeItemWgt.cpp" line="+55"/>
        <source>Thread start depth</source>
        <translation>螺纹起始深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Thread end depth</source>
        <translation>螺纹结束深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Internal</source>
        <translation>内螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺纹</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread type</source>
        <translation>螺纹类型</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+48"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>Threaded Knife Specifications</source>
        <translation>螺纹刀规格</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pilot hole diameter:</source>
        <translation>底孔直径：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>0 mm</source>
        <translation>0 mm</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Set the drilling path</source>
        <translation>设置钻孔路径</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Select the drilling method</source>
        <translation>选择开孔方式</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Milling Cuts</source>
        <translation>铣削</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drill bit</source>
        <translation>钻头</translation>
    </message>
    <message>
        <location line="+277"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合适的钻头。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling pocket opening.</source>
        <translation>
已切换为铣削开孔。</translation>
    </message>
    <message>
        <location line="+69"/>
        <location line="+10"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="-10"/>
        <location line="+10"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>Thread3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Thread3DPathWgt.cpp" line="+23"/>
        <source>Thread</source>
        <translation>螺纹</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Pitch</source>
        <translation>螺距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stepover</source>
        <translation>步距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Angle</source>
        <translation>螺纹角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hole Diameter</source>
        <translation>孔径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Diameter</source>
        <translation>螺纹直径</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Conventional</source>
        <translation>逆铣</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Climb</source>
        <translation>顺铣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear the Hole First</source>
        <translation>先清除孔内材料</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>3D Thread</source>
        <translation>3D 螺纹</translation>
    </message>
</context>
<context>
    <name>Thread3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Thread3DSchemeItemWgt.cpp" line="+53"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Objects</source>
        <translation>对象</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+51"/>
        <source>Recommended tools</source>
        <translation>推荐刀具</translation>
    </message>
    <message>
        <location line="-44"/>
        <source>Threaded cutter specifications</source>
        <translation>螺纹刀规格</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Pilot hole diameter:</source>
        <translation>底孔直径：</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Set the drilling path</source>
        <translation>设置钻孔路径</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Select the drilling method</source>
        <translation>选择开孔方式</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Milling Cuts</source>
        <translation>铣削</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drill Bit</source>
        <translation>钻头</translation>
    </message>
    <message>
        <location line="+489"/>
        <location line="+6"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="-6"/>
        <location line="+6"/>
        <source>Please select objects</source>
        <translation>请选择对象</translation>
    </message>
</context>
<context>
    <name>TimelapsePreviewDlg</name>
    <message>
        <location filename="../src/camera/TimelapsePreviewDlg.cpp" line="+47"/>
        <source>Timelapse preview</source>
        <translation>延时摄影预览</translation>
    </message>
    <message>
        <location line="+378"/>
        <location line="+7"/>
        <source>Preview Error</source>
        <translation>预览错误</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <source>Error message: %1</source>
        <translation>错误信息：%1</translation>
    </message>
</context>
<context>
    <name>ToastNotification</name>
    <message>
        <location filename="../src/widgets/ToastNotification.cpp" line="+54"/>
        <source>Notification</source>
        <translation>通知</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Download</source>
        <translation>下载</translation>
    </message>
</context>
<context>
    <name>ToolListWgt</name>
    <message>
        <location filename="../src/toolrecui/ToolListWgt.cpp" line="+55"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+157"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>At least one cutting tool is required.</source>
        <translation>至少需要一把刀具。</translation>
    </message>
</context>
<context>
    <name>ToolNumberAssignDialog</name>
    <message>
        <location filename="../src/operations/ToolNumberAssignDialog.cpp" line="+120"/>
        <source>Batch Assign</source>
        <translation>批量分配</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具编号</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Name</source>
        <translation>刀具名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>ToolNumberEditWidget</name>
    <message>
        <location filename="../src/operations/ToolNumberEditWidget.cpp" line="+87"/>
        <source>Confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
</context>
<context>
    <name>ToolReach</name>
    <message>
        <location filename="../src/workarea/ToolReach.cpp" line="+16"/>
        <source>&quot;%1&quot; is a drill: it cuts straight down only and breaks when it is moved sideways. Choose a milling tool for this operation.</source>
        <translation>“%1”是钻头：它只能垂直向下切削，横向移动时会折断。请为此操作选择铣刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The cut goes %1 mm deep, but the flutes of &quot;%2&quot; are only %3 mm long: above them its shank would rub the material. Choose a tool whose flutes are longer than %1 mm, or cut less deep.</source>
        <translation>切削深度为 %1 mm，但“%2”的刃长只有 %3 mm：刃部以上的刀柄会摩擦材料。请选择刃长超过 %1 mm 的刀具，或减小切削深度。</translation>
    </message>
</context>
<context>
    <name>ToolRecommendationAPI</name>
    <message>
        <location filename="../src/toolrec/internal/ToolrecTexts.h" line="-56"/>
        <source>Tools are available, but none satisfy the recommendation rules for this toolpath.
Try adjusting the stock blank size, model dimensions, or machining-related parameters, then run tool recommendation again.</source>
        <translation>有可用刀具，但没有刀具满足此刀路的推荐规则。
请调整毛坯尺寸、模型尺寸或加工相关参数后重新推荐刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No tools found for the current chuck diameter and workpiece material. 
Please check project settings or add tools in the tool library.</source>
        <translation>未找到适合当前夹头直径和工件材料的刀具。
请检查项目设置或在刀库中添加刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Recommendation rules file is missing or invalid.</source>
        <translation>推荐规则文件缺失或无效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to parse tool recommendation result.</source>
        <translation>无法解析刀具推荐结果。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Project information is incomplete. Please set chuck diameter and workpiece material first.</source>
        <translation>项目信息不完整。请先设置夹头直径和工件材料。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Tool recommendation failed.</source>
        <translation>刀具推荐失败。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Workpiece material is not set. Please configure material in project settings first.</source>
        <translation>未设置工件材料。请先在项目设置中配置材料。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Chuck diameter is not set. Please configure chuck diameter in project settings first.</source>
        <translation>未设置夹头直径。请先在项目设置中配置夹头直径。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Machining depth is invalid. Please verify the selected objects or faces.</source>
        <translation>加工深度无效。请检查所选对象或面。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid machining objects selected. Please select objects for this toolpath first.</source>
        <translation>未选择有效的加工对象。请先为此刀路选择对象。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No tools match the workpiece material type for this toolpath.</source>
        <translation>没有与此刀路工件材料类型相符的刀具。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Rule not met: %1</source>
        <translation>未满足的规则：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>smallest side of the selection %1 mm</source>
        <translation>选区最短边 %1 mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>smallest inner corner %1 mm</source>
        <translation>最小内角 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>cut depth %1 mm</source>
        <translation>切削深度 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>narrowest gap %1 mm</source>
        <translation>最窄间隙 %1 mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>minimum score %1</source>
        <translation>最低评分 %1</translation>
    </message>
</context>
<context>
    <name>ToolRuleReasons</name>
    <message>
        <location line="+10"/>
        <source>Tool has no cutting diameter</source>
        <translation>刀具没有切削直径</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool type does not suit this operation</source>
        <translation>刀具类型不适合此工序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flute shorter than the cut depth</source>
        <translation>刃长短于切削深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool larger than the smallest inner corner</source>
        <translation>刀具大于最小内角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool larger than the selected area</source>
        <translation>刀具大于所选区域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool type does not cut 2D shapes</source>
        <translation>该刀具类型不能切削二维图形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cleanup tool wider than the narrowest gap</source>
        <translation>清角刀具宽于最窄间隙</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer needs a chamfer tool</source>
        <translation>倒角需要倒角刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Below the minimum score</source>
        <translation>低于最低评分</translation>
    </message>
</context>
<context>
    <name>TraceDlg</name>
    <message>
        <location filename="../src/editing/TraceDlg.cpp" line="+48"/>
        <location line="+154"/>
        <source>Trace Image</source>
        <translation>描摹图片</translation>
    </message>
    <message>
        <location line="-124"/>
        <source>Deadline</source>
        <translation>截止值</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Threshold</source>
        <translation>阈值</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Smoothness</source>
        <translation>平滑度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Optimize</source>
        <translation>优化</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete Image After Tracking</source>
        <translation>描摹后删除图片</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+23"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="-22"/>
        <location line="+23"/>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Choose Solid</source>
        <translation>选择实体</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose Face</source>
        <translation>选择面</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Trace</source>
        <translation>描摹</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>error</source>
        <translation>错误</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No 3D model selected</source>
        <translation>未选择 3D 模型</translation>
    </message>
</context>
<context>
    <name>UnitDoubleSpinBox</name>
    <message>
        <location filename="../src/widgets/UnitDoubleSpinBox.cpp" line="+64"/>
        <location line="+110"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>cm</source>
        <translation>cm</translation>
    </message>
</context>
<context>
    <name>UnitSpinBox</name>
    <message>
        <location filename="../src/widgets/UnitSpinBox.cpp" line="+50"/>
        <location line="+77"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>cm</source>
        <translation>cm</translation>
    </message>
</context>
<context>
    <name>VCarveDepth</name>
    <message>
        <location filename="../src/sections/VCarveDepth.cpp" line="+21"/>
        <source>The V-bit&apos;s angle must be greater than 0° and less than 180°.</source>
        <translation>V 形刀的角度必须大于 0° 且小于 180°。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The V-bit&apos;s diameter must be larger than its tip diameter.</source>
        <translation>V 形刀的直径必须大于其刀尖直径。</translation>
    </message>
</context>
<context>
    <name>VCarvePathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgtForm.cpp" line="+488"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="-2"/>
        <source>Clearance Strategy</source>
        <translation>清除策略</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Use Clearance Tools</source>
        <translation>使用清除刀具</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Path Strategy</source>
        <translation>路径策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+8"/>
        <source>Offset</source>
        <translation>偏移</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Parallel</source>
        <translation>平行</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Direction</source>
        <translation>方向</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Front To Back</source>
        <translation>由前向后</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back To Front</source>
        <translation>由后向前</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+12"/>
        <source>Inside Out</source>
        <translation>由内向外</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>V-Carve</source>
        <translation>V刻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Name</source>
        <translation>路径名称</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cutting Depth</source>
        <translation>切削深度</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+20"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Clearance Tool</source>
        <translation>清除刀具</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Flat Depth</source>
        <translation>平底深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clearance Height</source>
        <translation>安全高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retract Height</source>
        <translation>抬刀高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Start Position</source>
        <translation>启用起点位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Position：</source>
        <translation>起点位置：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Tool</source>
        <translation>选择刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+11"/>
        <source>Diameter</source>
        <translation>直径</translation>
    </message>
    <message>
        <location line="-10"/>
        <location line="+12"/>
        <source>Step Down</source>
        <translation>下刀步距</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Feed Rate</source>
        <translation>进给速度</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Spindle Speed</source>
        <translation>主轴转速</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Tool Number</source>
        <translation>刀具编号</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Add Tool</source>
        <translation>添加刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Step Over</source>
        <translation>行距</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+12"/>
        <source>Outside In</source>
        <translation>由外向内</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Angle</source>
        <translation>角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Conventional</source>
        <translation>逆铣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Climb</source>
        <translation>顺铣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cutting Order</source>
        <translation>切削顺序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>按选择</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Set As Default</source>
        <translation>设为默认</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate</source>
        <translation>计算</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mm</source>
        <translation>mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>mm/min</source>
        <translation>mm/min</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>rpm</source>
        <translation>rpm</translation>
    </message>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgtValues.cpp" line="+532"/>
        <source>Please choose a V-bit for the carving pass.</source>
        <translation>请为雕刻路径选择一把V刀。</translation>
    </message>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgtForm.cpp" line="-60"/>
        <source>Ramping Strategy</source>
        <translation>下刀策略</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Ramping</source>
        <translation>斜线下刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Ramping Angle</source>
        <translation>下刀角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fixed Angle</source>
        <translation>固定角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Angle</source>
        <translation>自动角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Z Height</source>
        <translation>起始 Z 高度</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Ramping Distance</source>
        <translation>下刀距离</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Safe Position</source>
        <translation>安全位置</translation>
    </message>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgt.cpp" line="+48"/>
        <source>2D Vcarve</source>
        <translation>2D V刻</translation>
    </message>
    <message>
        <location line="+129"/>
        <source>Start Depth:</source>
        <translation>起始深度：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Flat Depth:</source>
        <translation> | 平底深度：</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Clearance Height:</source>
        <translation>安全高度：</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | Retract Height:</source>
        <translation> | 抬刀高度：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> | Start X:</source>
        <translation> | 起点 X：</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>, Y:</source>
        <translation>，Y：</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+8"/>
        <source>Tool:</source>
        <translation>刀具：</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Processing Strategy:Offset | Direction:</source>
        <translation>加工策略：环切 | 方向：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Processing Strategy:Parallel | Direction:</source>
        <translation>加工策略：行切 | 方向：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Angle:</source>
        <translation> | 角度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Offset:</source>
        <translation> | 偏移：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Climb</source>
        <translation> | 切削方向：顺铣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional</source>
        <translation> | 切削方向：逆铣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Cutting Order:</source>
        <translation> | 切削顺序：</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No Ramping Strategy</source>
        <translation>无斜线下刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance:</source>
        <translation>斜线下刀距离：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Ramping Angle:Auto</source>
        <translation> | 下刀角度：自动</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+4"/>
        <source> | Ramping Start Z Height:</source>
        <translation> | 下刀起始 Z 高度：</translation>
    </message>
    <message>
        <location line="-1"/>
        <source> | Ramping Angle:Fixed | Fixed Angle:</source>
        <translation> | 下刀角度：固定 | 固定角度：</translation>
    </message>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgtValues.cpp" line="-434"/>
        <location line="+91"/>
        <location line="+210"/>
        <location line="+133"/>
        <location line="+8"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="-441"/>
        <location line="+91"/>
        <source>The selected tool type is incorrect, please select again.</source>
        <translation>所选刀具类型不正确，请重新选择。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>note</source>
        <translation>注意</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>no tool selected</source>
        <translation>未选择刀具</translation>
    </message>
    <message>
        <location line="+201"/>
        <source>There is no design to hold the V-carve operation.</source>
        <translation>没有可容纳V刻操作的设计。</translation>
    </message>
</context>
<context>
    <name>VToolPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/VToolPathWgt.cpp" line="+27"/>
        <source>VToolPath</source>
        <translation>V刀路径</translation>
    </message>
</context>
<context>
    <name>VideoOverlayWidget</name>
    <message>
        <location filename="../src/camera/VideoOverlayWidget.cpp" line="+13"/>
        <source>Form</source>
        <translation>窗体</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+29"/>
        <source>No Signal</source>
        <translation>无信号</translation>
    </message>
</context>
<context>
    <name>VideoPreviewManager</name>
    <message>
        <location filename="../src/camera/VideoPreviewManager.cpp" line="+175"/>
        <source>Unknown server error</source>
        <translation>未知的服务器错误</translation>
    </message>
</context>
<context>
    <name>WirelessPairingDialog</name>
    <message>
        <location filename="../src/jobui/WirelessPairingDialog.cpp" line="+77"/>
        <source>Wireless Probe</source>
        <translation>无线探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pairing Wireless Probe</source>
        <translation>配对无线探针</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+13"/>
        <location line="+7"/>
        <source>Start Pairing</source>
        <translation>开始配对</translation>
    </message>
    <message>
        <location line="-19"/>
        <location line="+6"/>
        <source>Press the Wireless Probe until the green LED blinks quickly.</source>
        <translation>按住无线探针，直到绿色指示灯快速闪烁。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pairing Success!</source>
        <translation>配对成功！</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pairing Timeout!</source>
        <translation>配对超时！</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>The pairing command could not be sent: the machine is not connected.</source>
        <translation>无法发送配对命令：机器未连接。</translation>
    </message>
</context>
<context>
    <name>WorkOriginAnchors</name>
    <message>
        <location filename="../src/jobui/WorkOriginAnchors.cpp" line="+10"/>
        <source>Anchor1</source>
        <translation>定位块1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor2</source>
        <translation>定位块2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Position</source>
        <translation>当前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Headstock</source>
        <translation>主轴箱</translation>
    </message>
</context>
<context>
    <name>ZipUtil</name>
    <message>
        <location filename="../src/archive/ZipUtil.cpp" line="+45"/>
        <source>Source directory not found: %1</source>
        <translation>未找到源目录：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot create directory: %1</source>
        <translation>无法创建目录：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Destination folder is not writable: %1</source>
        <translation>目标文件夹不可写：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Target file is read-only: %1</source>
        <translation>目标文件为只读：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Available: %1 bytes, required: ~%2 bytes</source>
        <translation>可用：%1 字节，需要：约 %2 字节</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to create compressed file, error code: %1</source>
        <translation>创建压缩文件失败，错误码：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to compress file, error code: %1</source>
        <translation>压缩文件失败，错误码：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not add %n file(s) to the archive: %1</source>
        <translation>无法将 %n 个文件添加到压缩包：%1</translation>
    </message>
</context>
</TS>

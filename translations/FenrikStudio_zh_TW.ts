<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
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
        <translation>關於</translation>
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
        <translation>使用者 ID</translation>
    </message>
</context>
<context>
    <name>AbstractSettingItem</name>
    <message>
        <location filename="../src/widgets/SettingStringItem.cpp" line="+59"/>
        <source>Click to input...</source>
        <translation>點擊輸入...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Input</source>
        <translation>輸入</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Please input value:</source>
        <translation>請輸入值：</translation>
    </message>
</context>
<context>
    <name>AddDeviceDlg</name>
    <message>
        <location filename="../src/control/devices/AddDeviceDlg.cpp" line="+287"/>
        <location line="+1"/>
        <source>Add device</source>
        <translation>新增裝置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connect via Wifi</source>
        <translation>透過 Wi-Fi 連線</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Setup via Bluetooth</source>
        <translation>透過藍牙設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please Select The Device Name To Connect.</source>
        <translation>請選擇要連線的裝置名稱。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh</source>
        <translation>重新整理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>via IP connection</source>
        <translation>透過 IP 連線</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Not Found ?</source>
        <translation>找不到裝置？</translation>
    </message>
    <message>
        <location line="+115"/>
        <source>Could not connect to %1.</source>
        <translation>無法連線到 %1。</translation>
    </message>
</context>
<context>
    <name>AddDeviceFromIPWgt</name>
    <message>
        <location line="-315"/>
        <source>Please enter the device&apos;s IP address, such as 192.168.1.25.</source>
        <translation>請輸入裝置的 IP 位址，例如 192.168.1.25。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The IP address needs four numbers from 0 to 255 separated by dots, such as 192.168.1.25.</source>
        <translation>IP 位址需要四個 0 到 255 之間的數字，以點分隔，例如 192.168.1.25。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The port after the colon must be a number from 1 to 65535.</source>
        <translation>冒號後的連接埠必須是 1 到 65535 之間的數字。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Please enter the device&apos;s IP address and click Connect.</source>
        <translation>請輸入裝置的 IP 位址並點選連線。</translation>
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
        <translation>連線</translation>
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
        <translation>去除所選圖形內部的材料，加工出指定深度的型腔。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Contour</source>
        <translation>2D 輪廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cuts along the contours of the selected shapes for profile cutting or contour machining.</source>
        <translation>沿所選圖形的輪廓切割，用於外形切割或輪廓加工。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Drilling</source>
        <translation>2D 鑽孔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates drilling toolpaths from the selected circles and drills to a specified depth.</source>
        <translation>根據所選圓產生鑽孔刀路，並鑽到指定深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Thread</source>
        <translation>2D 螺紋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates thread-milling toolpaths from the selected circles for a specified thread size.</source>
        <translation>根據所選圓產生指定螺紋規格的螺紋銑削刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Chamfer</source>
        <translation>2D 倒角</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cuts along the edges of the selected shapes to create chamfers of a specified size.</source>
        <translation>沿所選圖形的邊緣切削，產生指定尺寸的倒角。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Vector</source>
        <translation>雷射向量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Engraves or cuts along the selected vector shapes with a laser.</source>
        <translation>用雷射沿所選向量圖形雕刻或切割。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Image</source>
        <translation>雷射圖像</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Converts the selected images into laser scan paths and engraves them onto the material surface.</source>
        <translation>將所選圖像轉換為雷射掃描路徑，並雕刻到材料表面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>VToolPath</source>
        <translation>V 刀刀路</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Engrave inside the selected geometry using a V-bit. Ideal for fine engraving and V-carving.</source>
        <translation>使用 V 形刀在所選圖形內部雕刻，適合精細雕刻和 V 形雕刻。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Relief</source>
        <translation>3D 浮雕</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates roughing and finishing toolpaths for the selected 3D relief models.</source>
        <translation>為所選三維浮雕模型產生粗加工和精加工刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Pocket</source>
        <translation>3D 型腔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates pocketing toolpaths from the pockets in the selected 3D models.</source>
        <translation>根據所選三維模型中的型腔產生型腔刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Contour</source>
        <translation>3D 輪廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates outer contour cutting toolpaths based on the features of the selected 3D models.</source>
        <translation>根據所選三維模型的特徵產生外輪廓切割刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Drilling</source>
        <translation>3D 鑽孔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates drilling toolpaths from the holes in the selected 3D models.</source>
        <translation>根據所選三維模型中的孔產生鑽孔刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Chamfer</source>
        <translation>3D 倒角</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates chamfering toolpaths along the edges of the selected 3D models.</source>
        <translation>沿所選三維模型的邊緣產生倒角刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Thread</source>
        <translation>3D 螺紋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Creates thread-milling toolpaths from the holes in the selected 3D models.</source>
        <translation>根據所選三維模型中的孔產生螺紋銑削刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotary Carving</source>
        <translation>旋轉雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rotates the workpiece while carving its surface, ideal for cylindrical or similarly shaped models.</source>
        <translation>在雕刻表面的同時旋轉工件，適合圓柱形或類似形狀的模型。</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+7"/>
        <source> Select Path Type</source>
        <translation> 選擇刀路類型</translation>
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
        <translation>四軸刀路</translation>
    </message>
</context>
<context>
    <name>ApiClient</name>
    <message>
        <location filename="../src/sync/ApiClient.cpp" line="+69"/>
        <source>Login/Register</source>
        <translation>登入/註冊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Database synchronization successful!</source>
        <translation>資料庫同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An error occurred during the synchronization process：</source>
        <translation>同步過程中發生錯誤：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool library could not be updated; it is unchanged.</source>
        <translation>刀具庫未能更新，內容保持不變。</translation>
    </message>
</context>
<context>
    <name>ArrayDlg</name>
    <message>
        <location filename="../src/editing/ArrayDlg.cpp" line="+26"/>
        <source>Array</source>
        <translation>陣列</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spacing</source>
        <translation>間距</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Number of arrays</source>
        <translation>陣列數量</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Custom</source>
        <translation>自訂</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Filling Stock</source>
        <translation>填滿毛胚</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>Auth0Manager</name>
    <message>
        <location filename="../src/account/Auth0Manager.cpp" line="+225"/>
        <source>Logging in ...</source>
        <translation>正在登入...</translation>
    </message>
    <message>
        <location line="+175"/>
        <source>Login/Register</source>
        <translation>登入/註冊</translation>
    </message>
    <message>
        <location line="-219"/>
        <source>The login could not start: no port from %1 to %2 on this computer is free to receive the browser&apos;s answer. Close the program that holds them and try again.</source>
        <translation>無法開始登入：本機 %1 到 %2 的連接埠均被佔用，無法接收瀏覽器的回應。請關閉佔用這些連接埠的程式後重試。</translation>
    </message>
</context>
<context>
    <name>BaseDragItem</name>
    <message>
        <location filename="../src/widgets/BaseDragItem.cpp" line="+28"/>
        <source>可拖拽区域</source>
        <translation>可拖曳區域</translation>
    </message>
</context>
<context>
    <name>BaseMenuWdg</name>
    <message>
        <location filename="../src/widgets/BaseMenuWdg.cpp" line="+44"/>
        <source>Form</source>
        <translation>窗體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Title</source>
        <translation>標題</translation>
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
        <translation>表單</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+114"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
    <message>
        <location line="+58"/>
        <source>No suitable finishing tool found.</source>
        <translation>未找到合適的精加工刀具。</translation>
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
        <translation>名稱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate</source>
        <translation>計算</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The current layer machining strategy is &quot;Spiral&quot;. Selecting &quot;Ramping&quot; will use the &quot;Equal-Interval&quot; layer machining strategy. Continue with the &quot;Ramping&quot; operation?</source>
        <translation>目前分層加工策略為「螺旋」。選擇「斜線下刀」將使用「等間距」分層加工策略。是否繼續「斜線下刀」操作？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The current method is &quot;Spiral&quot;. Selecting &quot;Ramping&quot; will use the &quot;Directly&quot; method. Continue with the &quot;Ramping&quot; operation?</source>
        <translation>目前方式為「螺旋」。選擇「斜線下刀」將使用「直接」方式。是否繼續「斜線下刀」操作？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The current method is &quot;Spiral&quot;. Selecting &quot;Parallel&quot; will use the &quot;Directly&quot; method. Continue with the &quot;Parallel&quot; operation?</source>
        <translation>目前方式為「螺旋」。選擇「平行」將使用「直接」方式。是否繼續「平行」操作？</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Exit Add</source>
        <translation>退出新增</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clear Tabs</source>
        <translation>清除連接筋</translation>
    </message>
</context>
<context>
    <name>BrowserLink</name>
    <message>
        <location filename="../src/app/internal/BrowserLink.cpp" line="+20"/>
        <source>No Web Browser</source>
        <translation>無法開啟瀏覽器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No web browser could be opened. Copy this address into a web browser to continue:

%1</source>
        <translation>無法開啟網頁瀏覽器。請將以下網址複製到瀏覽器中繼續：

%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copy Address</source>
        <translation>複製網址</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>CNC2DStrategy</name>
    <message>
        <location filename="../src/schemeui/CNC2DStrategy.cpp" line="+57"/>
        <source>2D Thread-%1 (Pilot_D)</source>
        <translation>2D螺紋-%1 (預鑽孔)</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>2D Thread-%1 (Pilot_M)</source>
        <translation>2D螺紋-%1 (預銑孔)</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>2D Pocket-</source>
        <translation>2D挖槽-</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>2D Thread-</source>
        <translation>2D螺紋-</translation>
    </message>
    <message>
        <location line="+15"/>
        <location line="+5"/>
        <source>2D Drill-</source>
        <translation>2D鑽孔-</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>(Drill Milling)</source>
        <translation>(銑孔)</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>2D Contour-</source>
        <translation>2D輪廓-</translation>
    </message>
</context>
<context>
    <name>CNC3DStrategy</name>
    <message>
        <location filename="../src/schemeui/CNC3DStrategy.cpp" line="+333"/>
        <source>3D Contour(Top Clearance)-</source>
        <translation>3D輪廓(頂部清理)-</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3D Pocket Small Hole-</source>
        <translation>3D挖槽小孔-</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D Contour(Small Hole)-</source>
        <translation>3D輪廓(小孔)-</translation>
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
        <translation>3D輪廓(大孔)</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>3D Pocket Finishing-</source>
        <translation>3D挖槽精加工-</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>3D Thread-%1 (Pilot_M)</source>
        <translation>3D螺紋-%1 (預銑孔)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>3D Thread-%1 (Pilot_D)</source>
        <translation>3D螺紋-%1 (預鑽孔)</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>3D Thread-</source>
        <translation>3D螺紋-</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>3D Contour-</source>
        <translation>3D輪廓-</translation>
    </message>
    <message>
        <location line="-19"/>
        <source> (Drill Milling)</source>
        <translation> (銑孔)</translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+5"/>
        <source>3D Drill-</source>
        <translation>3D鑽孔-</translation>
    </message>
</context>
<context>
    <name>CNCStateManager</name>
    <message>
        <location filename="../src/machine/CNCStateManagerConfig.cpp" line="+61"/>
        <source>Halt Manually</source>
        <translation>手動停止</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Home Fail</source>
        <translation>回零失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Fail</source>
        <translation>探測失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrate Fail</source>
        <translation>校準失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Home Fail</source>
        <translation>換刀裝置回零失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Invalid Tool Number</source>
        <translation>換刀刀號無效</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Drop Tool Fail</source>
        <translation>換刀放刀失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>ATC Position Occupied</source>
        <translation>換刀刀位已被佔用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Overheated</source>
        <translation>主軸過熱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Soft Limit Triggered</source>
        <translation>觸發軟限位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cover opened when playing</source>
        <translation>加工過程中防護罩被打開</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe dead or not set</source>
        <translation>探針失效或未設置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Emergency stop button pressed</source>
        <translation>急停按鈕已按下</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Power Overheated</source>
        <translation>電源過熱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine has not been homed,Please home first!</source>
        <translation>機器尚未回零，請先回零！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hard Limit Triggered, reset needed</source>
        <translation>觸發硬限位，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Axis Motor Error, reset needed</source>
        <translation>X 軸電機錯誤，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Axis Motor Error, reset needed</source>
        <translation>Y 軸電機錯誤，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Axis Motor Error, reset needed</source>
        <translation>Z 軸電機錯誤，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Stall, reset needed</source>
        <translation>主軸堵轉，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SD card read fail, reset needed</source>
        <translation>SD 卡讀取失敗，需要復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle Alarm, power off/on needed</source>
        <translation>主軸報警，需要斷電重啟</translation>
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
        <translation>表單</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth</source>
        <translation>結束深度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Chamfer Direction</source>
        <translation>倒角方向</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Inside</source>
        <translation>內側</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Outside</source>
        <translation>外側</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+112"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>Chamfer3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Chamfer3DPathWgt.cpp" line="+22"/>
        <source>Clearance</source>
        <translation>間隙</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer Clearance</source>
        <translation>倒角間隙</translation>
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
        <translation>表單</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>物件</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Chamfer Direction</source>
        <translation>倒角方向</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Inside</source>
        <translation>內側</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Outside</source>
        <translation>外側</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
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
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>CheckBoxHeaderView</name>
    <message>
        <location filename="../src/maintenance/CheckBoxHeaderView.cpp" line="+102"/>
        <source>Name</source>
        <translation>名稱</translation>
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
        <translation>選擇物件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Faces</source>
        <translation>選擇面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contours</source>
        <translation>選擇輪廓</translation>
    </message>
</context>
<context>
    <name>ChooseObj3DChamferSchemeDlg</name>
    <message>
        <location filename="../src/selection/ChooseObj3DChamferSchemeDlg.cpp" line="+26"/>
        <source>Select Objects</source>
        <translation>選擇物件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Solid</source>
        <translation>選擇實體</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Face</source>
        <translation>選擇面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contour</source>
        <translation>選擇輪廓</translation>
    </message>
</context>
<context>
    <name>ChooseObj3DContourDlg</name>
    <message>
        <location filename="../src/selection/ChooseObj3DContourDlg.cpp" line="+26"/>
        <source>Select Objects</source>
        <translation>選擇物件</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Bodies</source>
        <translation>選擇實體</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Face</source>
        <translation>選擇面</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Select Contour</source>
        <translation>選擇輪廓</translation>
    </message>
</context>
<context>
    <name>ChooseObjBtnWgt</name>
    <message>
        <location filename="../src/selection/ChooseObjBtnWgt.cpp" line="+56"/>
        <location line="+8"/>
        <source>Select</source>
        <translation>選擇</translation>
    </message>
    <message>
        <location line="+338"/>
        <source> Objects</source>
        <translation> 個物件</translation>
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
        <translation>所有軸回零</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 mm</source>
        <translation>%1 公釐</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jog step</source>
        <translation>點動步距</translation>
    </message>
</context>
<context>
    <name>ConfirmWidget</name>
    <message>
        <location filename="../src/jobui/ConfirmWidget.cpp" line="+14"/>
        <source>Start probing</source>
        <translation>開始探測</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm &amp;&amp; Start</source>
        <translation>確認並開始</translation>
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
        <translation>重新連線失敗！</translation>
    </message>
    <message>
        <location filename="../src/machine/ConnectionManagerSupervision.cpp" line="+242"/>
        <source>Device disconnected: the connection is no longer available (%1).</source>
        <translation>裝置已中斷連線：連線已無法使用（%1）。</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Reconnect to machines...</source>
        <translation>正在重新連線機器...</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+28"/>
        <source>Reconnect to machines success!</source>
        <translation>重新連線機器成功！</translation>
    </message>
</context>
<context>
    <name>Contour2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Contour2DPathWgt.cpp" line="+24"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>無連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自動連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自訂連接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>連接筋形狀</translation>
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
        <translation>連接筋佈局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距離</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>數量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>連接筋數量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>連接筋間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>連接筋寬度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>連接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>2D Contour</source>
        <translation>2D 輪廓</translation>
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
        <translation>結束深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Outside</source>
        <translation>外側</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside</source>
        <translation>內側</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>On Vector</source>
        <translation>在向量上</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Direction of contour machining</source>
        <translation>輪廓加工方向</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Enable Tab</source>
        <translation>啟用連接筋</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cut Through</source>
        <translation>切穿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+190"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>Contour3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Contour3DPathWgt.cpp" line="+31"/>
        <source>Outer Contour Only</source>
        <translation>僅外輪廓</translation>
    </message>
    <message>
        <location line="-1"/>
        <source>Contour</source>
        <translation>輪廓</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>無連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自動連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自訂連接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>連接筋形狀</translation>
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
        <translation>連接筋佈局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距離</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>數量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>連接筋數量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>連接筋間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>連接筋寬度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>連接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>3D Contour</source>
        <translation>3D 輪廓</translation>
    </message>
</context>
<context>
    <name>Contour3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Contour3DSchemeItemWgt.cpp" line="+83"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>物件</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>End Depth</source>
        <translation>結束深度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Enable Tab</source>
        <translation>啟用連接筋</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cut Through</source>
        <translation>切穿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>List of Tools</source>
        <translation>刀具列表</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>3D Contour</source>
        <translation>3D 輪廓</translation>
    </message>
</context>
<context>
    <name>ControlEquipmentDiagnosis</name>
    <message>
        <location filename="../src/maintenance/ControlEquipmentDiagnosis.cpp" line="+71"/>
        <source>Diagnose ( Be careful, do not change except diagnosing </source>
        <translation>診斷（請注意，除診斷外請勿變更 </translation>
    </message>
</context>
<context>
    <name>ControlFileStorage</name>
    <message>
        <location filename="../src/maintenance/ControlFileStorage.cpp" line="+38"/>
        <source>Connect a machine to view files.</source>
        <translation>連線機器以查看檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading...</source>
        <translation>正在載入...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine model is not available yet.</source>
        <translation>尚未取得機器型號。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Timelapse is not supported on this machine model.</source>
        <translation>此機器型號不支援縮時攝影。</translation>
    </message>
    <message>
        <location line="+176"/>
        <source>G-Codes</source>
        <translation>G 代碼</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Timelapse</source>
        <translation>縮時攝影</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Search by name...</source>
        <translation>依名稱搜尋...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>選擇</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/maintenance/ControlFileStorageActions.cpp" line="+99"/>
        <location line="+2"/>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>New folder</source>
        <translation>新增資料夾</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload</source>
        <translation>上傳</translation>
    </message>
    <message>
        <location filename="../src/maintenance/ControlFileStorageActions.cpp" line="-2"/>
        <location line="+2"/>
        <source>New name:</source>
        <translation>新名稱：</translation>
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
        <translation>名稱不能為空、不能是「.」或「..」，也不能包含「/」。</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Are you sure you want to delete the folder &quot;%1&quot; ?</source>
        <translation>確定要刪除資料夾「%1」嗎？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Are you sure you want to delete the file &quot;%1&quot; ?</source>
        <translation>確定要刪除檔案「%1」嗎？</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+15"/>
        <source>Confirm Deletion</source>
        <translation>確認刪除</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Are you sure you want to delete the selected %1 item(s)?</source>
        <translation>確定要刪除所選的 %1 項嗎？</translation>
    </message>
    <message>
        <location line="+23"/>
        <source>Deletion completed!</source>
        <translation>刪除完成！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The following directories or files failed to be deleted!</source>
        <translation>以下目錄或檔案刪除失敗！</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+3"/>
        <source>New Folder</source>
        <translation>新增資料夾</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+3"/>
        <source>Enter folder name:</source>
        <translation>輸入資料夾名稱：</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A folder name cannot be empty, &quot;.&quot; or &quot;..&quot;, or hold &quot;/&quot;.</source>
        <translation>資料夾名稱不能為空、不能是「.」或「..」，也不能包含「/」。</translation>
    </message>
    <message>
        <location line="+17"/>
        <location line="+1"/>
        <source>Select File</source>
        <translation>選擇檔案</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>All files (*.*)</source>
        <translation>所有檔案 (*.*)</translation>
    </message>
</context>
<context>
    <name>ControlFirmwareUpdate</name>
    <message>
        <location filename="../src/maintenance/ControlFirmwareUpdate.cpp" line="+223"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Update</source>
        <translation>韌體更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Model:</source>
        <translation>目前型號：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Version:</source>
        <translation>目前版本：</translation>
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
        <translation>本機更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Release Notes</source>
        <translation>更新說明</translation>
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
        <translation>正在準備下載...</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Firmware Upgrade</source>
        <translation>韌體升級</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>The URL is Null!</source>
        <translation>下載位址為空！</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Invalid URL:</source>
        <translation>無效的位址：</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Could not open file for writing: </source>
        <translation>無法寫入檔案：</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Progressing...</source>
        <translation>處理中...</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>The firmware image is too big.</source>
        <translation>韌體映像過大。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>URL DownLoad Failed : </source>
        <translation>下載失敗：</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Url resource download error!</source>
        <translation>下載的資源有誤！</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>选择BIN文件</source>
        <translation>選擇BIN檔案</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Binary Files (*.bin)</source>
        <translation>二進位檔案 (*.bin)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The firmware file is empty or too big.</source>
        <translation>韌體檔案為空或過大。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>File selected:
</source>
        <translation>已選擇檔案：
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
        <translation>使用者已取消操作。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm to reset machine?</source>
        <translation>確認重新啟動機器嗎？</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+1"/>
        <location line="+26"/>
        <source>Information</source>
        <translation>資訊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to open the browser!</source>
        <translation>無法開啟瀏覽器！</translation>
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
        <translation>進階</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore</source>
        <translation>還原</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Machine</source>
        <translation>機器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine name</source>
        <translation>機器名稱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The name the machine shows on the network, at most 23 characters.</source>
        <translation>機器在網路上顯示的名稱，最多 23 個字元。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tool changer</source>
        <translation>換刀裝置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool check by camera</source>
        <translation>相機檢查刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The automatic tool changer checks each tool with its camera.</source>
        <translation>自動換刀裝置以其相機檢查每把刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restore factory settings</source>
        <translation>恢復原廠設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Type RESTORE to restore the controller&apos;s factory settings.</source>
        <translation>輸入 RESTORE 以恢復控制器的原廠設定。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save current settings as defaults</source>
        <translation>將目前設定儲存為預設值</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Type DEFAULT to keep the current settings as the controller&apos;s defaults.</source>
        <translation>輸入 DEFAULT 以將目前設定儲存為控制器的預設值。</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <location line="+107"/>
        <source>%1: control characters cannot be sent</source>
        <translation>%1：不能傳送控制字元</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: &quot;%2&quot; is not a number</source>
        <translation>%1：「%2」不是數字</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>%1: &quot;%2&quot; is neither on nor off</source>
        <translation>%1：「%2」既不是開也不是關</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1: &quot;%2&quot; is not one of its choices</source>
        <translation>%1：「%2」不是可選值之一</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>%1: a machine name has 1 to %2 characters</source>
        <translation>%1：機器名稱應為 1 到 %2 個字元</translation>
    </message>
    <message>
        <location line="+70"/>
        <source>Settings saved. Restart the device and software for the changes to take effect!</source>
        <translation>設定已儲存。請重新啟動設備和軟體以使變更生效！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>These settings were not sent:</source>
        <translation>以下設定未傳送：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save Settings</source>
        <translation>儲存設定</translation>
    </message>
</context>
<context>
    <name>ControlUpdateLogDlg</name>
    <message>
        <location filename="../src/maintenance/ControlUpdateLogDlg.cpp" line="+146"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Update Log</source>
        <translation>更新日誌</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Check Updates on Start up</source>
        <translation>啟動時檢查更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Controller</source>
        <translation>控制器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware</source>
        <translation>韌體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download</source>
        <translation>下載</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Updates</source>
        <translation>更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Online Update</source>
        <translation>線上更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
</context>
<context>
    <name>ControlWiFiConfig</name>
    <message>
        <location filename="../src/control/devices/ControlWiFiConfig.cpp" line="+328"/>
        <source>Progress...</source>
        <translation>進度...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>WIFI Configuration</source>
        <translation>Wi-Fi 設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please select the Wi-Fi network name to connect.</source>
        <translation>請選擇要連線的 Wi-Fi 網路名稱。</translation>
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
        <translation>重新整理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please enter the WiFi password</source>
        <translation>請輸入 Wi-Fi 密碼</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connect</source>
        <translation>連線</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The password goes to the machine over the network unencrypted. Connect the machine by USB to keep it private.</source>
        <translation>密碼將透過網路以未加密方式傳送到機器。請透過 USB 連接機器以保護密碼。</translation>
    </message>
    <message>
        <location line="+163"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>SSID cannot be empty.</source>
        <translation>SSID 不能為空。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please input password!</source>
        <translation>請輸入密碼！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connecting WiFi，Please waiting...</source>
        <translation>正在連線 Wi-Fi，請稍候...</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>%1</source>
        <translation>%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect WiFi Success</source>
        <translation>Wi-Fi 連線成功</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect WiFi Failed</source>
        <translation>Wi-Fi 連線失敗</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Disconnect WiFi Success</source>
        <translation>Wi-Fi 中斷成功</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Disconnect WiFi Failed</source>
        <translation>Wi-Fi 中斷失敗</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>timeout</source>
        <translation>逾時</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Operation Timeout
</source>
        <translation>操作逾時
</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Preparing to connect...</source>
        <translation>正在準備連線...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Connecting to Bluetooth Device...</source>
        <translation>正在連線藍牙裝置...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Establishing security encryption...</source>
        <translation>正在建立安全加密...</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Scanning Wi-Fi...</source>
        <translation>正在掃描 Wi-Fi...</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Security negotiation failed. Please try again.</source>
        <translation>安全協商失敗，請重試。</translation>
    </message>
    <message>
        <location line="+56"/>
        <source>Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device connected to WiFi successfully!</source>
        <translation>裝置已成功連線到 Wi-Fi！</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Failed</source>
        <translation>失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device failed to connect to WiFi. Please retry.</source>
        <translation>裝置連線 Wi-Fi 失敗，請重試。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>DisConnecting to Bluetooth Device...</source>
        <translation>正在中斷藍牙裝置...</translation>
    </message>
    <message>
        <location line="+54"/>
        <source>Bluetooth connection timeout.
Please move closer to the device and try again.</source>
        <translation>藍牙連線逾時。
請靠近裝置後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Security negotiation timeout.
Please move closer to the device and try again.</source>
        <translation>安全協商逾時。
請靠近裝置後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Scanning Wi-Fi timeout.
Device failed to return network list.
Please try again later.</source>
        <translation>掃描 Wi-Fi 逾時。
裝置未傳回網路清單。
請稍後重試。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Operation timeout.
Please try again later.</source>
        <translation>操作逾時。
請稍後重試。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Operation Failed</source>
        <translation>操作失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Timeout</source>
        <translation>逾時</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Disconnecting Bluetooth device...</source>
        <translation>正在中斷藍牙裝置...</translation>
    </message>
</context>
<context>
    <name>ControlWidget</name>
    <message>
        <location filename="../src/control/internal/ControlTexts.h" line="+9"/>
        <source>No machine is currently connected. Do you want to connect to a machine?</source>
        <translation>目前未連線機器。是否要連線機器？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An NC file is already loaded in the current interface. Are you sure you want to open a new NC file?</source>
        <translation>目前介面已載入一個 NC 檔案。確定要開啟新的 NC 檔案嗎？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upgrading</source>
        <translation>正在升級</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Upgrade</source>
        <translation>韌體升級</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upgrading main board firmware...</source>
        <translation>正在升級主機板韌體...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Upgrading motion control board firmware...</source>
        <translation>正在升級運動控制板韌體...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Upgrade Failed</source>
        <translation>韌體升級失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware upgrade failed. Please try again.</source>
        <translation>韌體升級失敗，請重試。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware Upgrade Success</source>
        <translation>韌體升級成功</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware upgrade success. Please power off and restart the machine.</source>
        <translation>韌體升級成功，請關閉電源並重新啟動機器。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine did not take the command.</source>
        <translation>機器未接受該命令。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No G-code file open.</source>
        <translation>未開啟 G 代碼檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading %1...</source>
        <translation>正在載入 %1...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: %2 lines, about %3 min</source>
        <translation>%1：%2 行，約 %3 分鐘</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading %1 was cancelled.</source>
        <translation>已取消載入 %1。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot open %1: %2</source>
        <translation>無法開啟 %1：%2</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show rapid moves</source>
        <translation>顯示快速移動</translation>
    </message>
    <message>
        <location filename="../src/control/UploadRenameDialog.cpp" line="+26"/>
        <source>Rename File</source>
        <translation>重新命名檔案</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Original file name</source>
        <translation>原檔案名稱</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>New file name</source>
        <translation>新檔案名稱</translation>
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
        <translation>表單</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device Control</source>
        <translation>設備控制</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>File Storage</source>
        <translation>檔案儲存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Equipment Diagnosis</source>
        <translation>設備診斷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware Update</source>
        <translation>韌體更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Parameter Settings</source>
        <translation>參數設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Device</source>
        <translation>無設備</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename the machine</source>
        <translation>重新命名機器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disconnect</source>
        <translation>中斷連線</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Connecting...</source>
        <translation>正在連線...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connecting</source>
        <translation>正在連線</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connect Failed!</source>
        <translation>連線失敗！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconnecting...</source>
        <translation>正在重新連線...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No reply</source>
        <translation>無回應</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine has stopped answering. Nothing is started until it answers again.</source>
        <translation>機器已停止回應。在它重新回應之前不會啟動任何操作。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reconnect Failed.</source>
        <translation>重新連線失敗。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connection Failed</source>
        <translation>連線失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to connect to the device. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try again.</source>
        <translation>無法連線設備。請檢查設備已通電並在線、IP 位址正確且網路可達，然後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Failed to reconnect to the device after multiple attempts. Please check that the device is powered on and online, the IP address is correct, and the network is reachable, then try connecting again.</source>
        <translation>多次嘗試後仍無法重新連線設備。請檢查設備已通電並在線、IP 位址正確且網路可達，然後重新連線。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Device Disconnected</source>
        <translation>設備已斷開</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The device has been disconnected because it is no longer available. Please check the cable and the device power, then connect again.</source>
        <translation>設備已不可用，連線已斷開。請檢查線纜和設備電源，然後重新連線。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The connection to the machine was lost. Reconnecting...</source>
        <translation>與機器的連線已斷開，正在重新連線...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Transfer Failed</source>
        <translation>傳輸失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The connection to the machine was lost during the file transfer.</source>
        <translation>檔案傳輸過程中與機器的連線已斷開。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Initialization Failed</source>
        <translation>初始化失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to initialize machine.
Error: %1

Retry?</source>
        <translation>機器初始化失敗。
錯誤：%1

是否重試？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Progressing...</source>
        <translation>處理中...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Checking file...</source>
        <translation>正在檢查檔案...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Compressing file...</source>
        <translation>正在壓縮檔案...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Uploading file...</source>
        <translation>正在上傳檔案...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Downloading file...</source>
        <translation>正在下載檔案...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Canceling...</source>
        <translation>正在取消...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RemoteDecompressing...</source>
        <translation>設備端解壓中...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Decompressing on device...</source>
        <translation>正在設備上解壓...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>finished decompress</source>
        <translation>解壓完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Upload Failed</source>
        <translation>上傳失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please connect to the machine before uploading.</source>
        <translation>請先連線機器再上傳。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected file does not exist.</source>
        <translation>所選檔案不存在。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not start the file upload.</source>
        <translation>無法開始上傳檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>information</source>
        <translation>資訊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm, so the file transfer was stopped: %1</source>
        <translation>機器發出警報，檔案傳輸已停止：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine raised an alarm, so the file transfer was stopped.</source>
        <translation>機器發出警報，檔案傳輸已停止。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm while its settings were read, so it was not connected: %1</source>
        <translation>讀取機器設定時機器發出警報，因此未能連線：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine raised an alarm while its settings were read, so it was not connected.</source>
        <translation>讀取機器設定時機器發出警報，因此未能連線。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Studio canceled the upload!</source>
        <translation>軟體已取消上傳！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine canceled the upload!</source>
        <translation>機器已取消上傳！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine was disconnected.</source>
        <translation>機器已斷開連線。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Program not started</source>
        <translation>程式未啟動</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program could not be read back from the machine&apos;s card to be checked, so it was not started.</source>
        <translation>無法從機器的記憶卡讀回該程式進行檢查，因此未啟動。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file the machine names (%1) could not be matched to a file on its card, so it cannot be read back to be checked and is not started from here.</source>
        <translation>機器所指的檔案（%1）無法對應到其記憶卡上的檔案，因此無法讀回進行檢查，不會從此處啟動。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program on the machine&apos;s card is not the one checked before the run, so it was not started. It has been loaded again: press Run once more to check it and start it.</source>
        <translation>機器記憶卡上的程式不是執行前檢查過的程式，因此未啟動。它已重新載入：請再按一次執行以檢查並啟動它。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program on the machine&apos;s card is not the one checked before the run, so it was not started. Press Run again to send the checked program.</source>
        <translation>機器記憶卡上的程式不是執行前檢查過的程式，因此未啟動。請再按一次執行以傳送檢查過的程式。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program file is not the one checked before the run, so it was not started. Load it again to check it and start it.</source>
        <translation>程式檔案不是執行前檢查過的程式，因此未啟動。請重新載入以檢查並啟動它。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program file could not be read and copied to be sent as checked, so it was not started.</source>
        <translation>無法讀取並複製程式檔案以按檢查過的內容傳送，因此未啟動。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Copying the program to send it as checked...</source>
        <translation>正在複製程式以按檢查過的內容傳送...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The run was stopped while the program was copied, so nothing was sent.</source>
        <translation>複製程式時執行已停止，因此未傳送任何內容。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The upload failed: %1 Your local file is unchanged.</source>
        <translation>上傳失敗：%1 本機檔案未變更。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The lzpack program that compresses files for the machine could not be started. Reinstall FenrikStudio to restore it.</source>
        <translation>無法啟動為機器壓縮檔案的 lzpack 程式。請重新安裝 FenrikStudio 以恢復該程式。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file could not be compressed for the machine.</source>
        <translation>無法為機器壓縮該檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file could not be read.</source>
        <translation>無法讀取該檔案。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The upload request could not be sent to the machine.</source>
        <translation>無法向機器傳送上傳請求。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The transfer to the machine broke off.</source>
        <translation>向機器的傳輸中斷了。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file could not be sent to the machine.</source>
        <translation>無法將檔案傳送到機器。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Job %1 started.</source>
        <translation>作業 %1 已開始。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The machine connection changed. Please try uploading again.</source>
        <translation>機器連線已變化，請重新上傳。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not create the upload directory.</source>
        <translation>無法建立上傳目錄。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not create the renamed file.</source>
        <translation>無法建立重新命名後的檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep the original extension.</source>
        <translation>請保留原副檔名。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enter a file name.</source>
        <translation>請輸入檔案名稱。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid characters</source>
        <translation>包含無效字元</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Name too long</source>
        <translation>名稱過長</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chinese characters not allowed</source>
        <translation>不允許使用中文字元</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The name is not empty!</source>
        <translation>名稱不能為空！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rename success. Restart device and FenrikStudio required.</source>
        <translation>重新命名成功。需要重新啟動設備和 FenrikStudio。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The new name was not sent: the machine is not connected.</source>
        <translation>新名稱未傳送：機器未連線。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Alarm</source>
        <translation>警報</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/control/UploadRenameDialog.cpp" line="+5"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Alarm</source>
        <translation>機器警報</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Halted!
Reason: %1</source>
        <translation>機器已停止！
原因：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unknown Error (%1)</source>
        <translation>未知錯誤（%1）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unlock</source>
        <translation>解鎖</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine Sleep</source>
        <translation>機器休眠</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine is in Sleep Mode.
Press Reset to wake up.</source>
        <translation>機器處於休眠模式。
按重設喚醒。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Change Required</source>
        <translation>需要換刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please change to: %1
Then press Confirm to continue.</source>
        <translation>請更換為：%1
然後按確認繼續。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe</source>
        <translation>探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser</source>
        <translation>雷射</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Probe</source>
        <translation>3D 探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool %1</source>
        <translation>刀具 %1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>DownLoad File</source>
        <translation>下載檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All files (*.*)</source>
        <translation>所有檔案 (*.*)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cancel the DownLoad Option!</source>
        <translation>已取消下載操作！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select file has been loaded!</source>
        <translation>所選檔案已載入！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file has been successfully downloaded!</source>
        <translation>檔案已成功下載！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download Failed</source>
        <translation>下載失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The downloaded file could not be saved there.</source>
        <translation>下載的檔案無法儲存到該位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Do you want to download and open the remote file?</source>
        <translation>是否下載並開啟遠端檔案？</translation>
    </message>
    <message>
        <location filename="../src/control/ControlWidgetFileStorage.cpp" line="+19"/>
        <source>tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Directory created successfully!</source>
        <translation>目錄建立成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Could not create directory!</source>
        <translation>無法建立目錄！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename successful!</source>
        <translation>重新命名成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rename failed!</source>
        <translation>重新命名失敗！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Successfully deleted!</source>
        <translation>刪除成功！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Deletion failed: the directory contains files or subdirectories!</source>
        <translation>刪除失敗：目錄中包含檔案或子目錄！</translation>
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
        <translation>選擇檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>All files (*.*)</source>
        <translation>所有檔案 (*.*)</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelManual.cpp" line="+156"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Anchor2 is not available for current machine.</source>
        <translation>目前機器不支援定位塊2。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanel.cpp" line="+95"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="+277"/>
        <source>Laser</source>
        <translation>雷射</translation>
    </message>
    <message>
        <location line="-111"/>
        <source>State</source>
        <translation>狀態</translation>
    </message>
    <message>
        <location line="+95"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="-94"/>
        <source>Elapsed</source>
        <translation>已用時間</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="-201"/>
        <source>The job stopped at line %1 of %2: the machine went into an alarm.</source>
        <translation>作業在第 %1 行（共 %2 行）停止：機器進入了警報狀態。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The job stopped at line %1 of %2: the machine went into an alarm (%3).</source>
        <translation>作業在第 %1 行（共 %2 行）停止：機器進入了警報狀態（%3）。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanel.cpp" line="+10"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRun.cpp" line="+25"/>
        <source>Not answering</source>
        <translation>無回應</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Remaining</source>
        <translation>剩餘時間</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Number of lines:</source>
        <translation>行數：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan margin</source>
        <translation>掃描邊距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z probe</source>
        <translation>Z 軸對刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto leveling</source>
        <translation>自動調平</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No program loaded</source>
        <translation>未載入程式</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>G-code</source>
        <translation>G 代碼</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pause replay</source>
        <translation>暫停回放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replay</source>
        <translation>回放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To start</source>
        <translation>回到開頭</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>To end</source>
        <translation>跳到結尾</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slower</source>
        <translation>減速</translation>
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
        <translation>執行</translation>
    </message>
    <message>
        <location line="-58"/>
        <source>Job Set-up</source>
        <translation>加工任務設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Run Options</source>
        <translation>執行選項</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin</source>
        <translation>設定原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Probe</source>
        <translation>自動探測</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume</source>
        <translation>繼續</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+56"/>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <location line="-52"/>
        <source>End</source>
        <translation>結束</translation>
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
        <translation>快速移動...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="+67"/>
        <source>Path Origin</source>
        <translation>路徑原點</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="+0"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Clearance</source>
        <translation>安全位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor1</source>
        <translation>定位塊1</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Anchor2</source>
        <translation>定位塊2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set Work Origin</source>
        <translation>設定工件原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unlock</source>
        <translation>解鎖</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The move is outside the machine&apos;s travel.</source>
        <translation>該移動超出機器行程。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to set work origin. Please retry.</source>
        <translation>設定工件原點失敗，請重試。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The work origin was not applied: the toolpath would come too close to the rotary chuck or the tool rack.</source>
        <translation>未套用工件原點：刀路會過於接近旋轉夾頭或刀庫。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine&apos;s travel is not known.</source>
        <translation>機器行程未知。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>At the current work origin the program leaves the machine&apos;s travel on %1: set the work origin so the program fits.</source>
        <translation>在目前工件原點下，程式會超出機器在 %1 軸的行程：請設定工件原點，使程式位於行程之內。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine has not reported its travel on %1, so the program cannot be checked against it.</source>
        <translation>機器尚未報告其 %1 軸行程，因此無法檢查程式是否超出行程。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Failed to parse G-code file.</source>
        <translation>G 代碼檔案解析失敗。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load a G-code program first.</source>
        <translation>請先載入 G 代碼程式。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine is not ready to start a job.</source>
        <translation>機器尚未準備好開始作業。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Failed to open the file.</source>
        <translation>無法開啟檔案。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Only text-based NC/G-code files are supported.</source>
        <translation>僅支援文字格式的 NC/G 代碼檔案。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The mounted tool does not suit this program. Change the tool first.</source>
        <translation>已裝刀具不適合此程式，請先更換刀具。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Idle</source>
        <translation>閒置</translation>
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
        <translation>警報</translation>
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
        <translation>停用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Jog</source>
        <translation>點動</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unknown</source>
        <translation>未知</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Empty</source>
        <translation>無刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe</source>
        <translation>探針</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="+77"/>
        <location line="+2"/>
        <source>3D Probe</source>
        <translation>3D 探針</translation>
    </message>
    <message>
        <location line="+50"/>
        <source>Storage:[</source>
        <translation>儲存:[</translation>
    </message>
    <message>
        <location filename="../src/monitor/MachineWait.cpp" line="+63"/>
        <source>The machine is not connected.</source>
        <translation>機器未連線。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The recognition positioning operation was cancelled.</source>
        <translation>識別定位操作已取消。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Machine positioning was interrupted.</source>
        <translation>機器定位被中斷。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine did not reach the recognition position in time.</source>
        <translation>機器未能及時到達識別位置。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The machine work coordinate offset is invalid.</source>
        <translation>機器工件座標偏移無效。</translation>
    </message>
    <message>
        <location filename="../src/monitor/MonitorCommands.h" line="+57"/>
        <source>Auto Vacuum</source>
        <translation>自動吸塵</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto ExtOut</source>
        <translation>自動外部輸出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Blow</source>
        <translation>自動吹氣</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Bed Clean</source>
        <translation>自動清潔台面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anti-Static</source>
        <translation>靜電消除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Time-Lapse</source>
        <translation>自動縮時攝影</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="-10"/>
        <location line="+1"/>
        <location line="+6"/>
        <source>Vision Calibration</source>
        <translation>視覺校準</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="-1"/>
        <source>Pairing Wireless Probe</source>
        <translation>配對無線探針</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelDirectRun.cpp" line="-75"/>
        <source>Start Machining Task</source>
        <translation>開始加工任務</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Run Directly</source>
        <translation>直接執行</translation>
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
        <translation>工件原點   &gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Margin</source>
        <translation>掃描邊距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling   &gt;</source>
        <translation>自動調平   &gt;</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Z Probe   &gt;</source>
        <translation>自動 Z 探測   &gt;</translation>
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
        <translation>(%1, %2) 相對於 </translation>
    </message>
    <message>
        <location line="-1"/>
        <source>X Points:%1 Y Points: %2 Height: %3</source>
        <translation>X 點數：%1 Y 點數：%2 高度：%3</translation>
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
        <translation>正在設定機器視訊解析度</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+12"/>
        <source>3D Probe Detection Task Execution Failed!</source>
        <translation>3D 探測任務執行失敗！</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+44"/>
        <source>Machine not connected!</source>
        <translation>機器未連線！</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelVisionCal.cpp" line="+2"/>
        <source>Place the vision calibration board as shown, then insert the locating pins.</source>
        <translation>依圖示放置視覺校準板，然後插入定位銷。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Calibration</source>
        <translation>開始校準</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Calibrating vision. Please wait for the machine to finish...</source>
        <translation>正在進行視覺校準，請等待機器完成……</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>The vision calibration was stopped.</source>
        <translation>視覺校準已停止。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The machine did not report a vision calibration result in time.</source>
        <translation>機器未在規定時間內回報視覺校準結果。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The device was disconnected. The vision calibration result is unavailable.</source>
        <translation>裝置已中斷連線，無法取得視覺校準結果。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Vision Calibration Complete</source>
        <translation>視覺校準完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The camera has been calibrated. Remove the vision calibration board, then continue.</source>
        <translation>相機已校準。請取下視覺校準板後繼續。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Vision Calibration Failed</source>
        <translation>視覺校準失敗</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelCamera.cpp" line="+79"/>
        <source>Camera</source>
        <translation>攝影機</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show the machine camera&apos;s live picture</source>
        <translation>顯示機器攝影機的即時畫面</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+65"/>
        <source>Workpiece recognition is unavailable.</source>
        <translation>工件辨識無法使用。</translation>
    </message>
    <message>
        <location line="+125"/>
        <source>Failed to send the machine video resolution command.</source>
        <translation>傳送機器視訊解析度命令失敗。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Machine video resolution was not confirmed within 10 seconds.</source>
        <translation>機器視訊解析度未在 10 秒內確認。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Machine recognition preparation</source>
        <translation>機器辨識準備</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Preparing machine recognition...</source>
        <translation>正在準備機器辨識...</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Checking and downloading machine calibration files...</source>
        <translation>正在檢查並下載機器校正檔案...</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Machine calibration files could not be prepared.</source>
        <translation>無法準備機器校正檔案。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>The machine calibration must use the 1600x1200 capture resolution.</source>
        <translation>機器校正必須使用 1600x1200 的擷取解析度。</translation>
    </message>
    <message>
        <location line="+28"/>
        <location line="+17"/>
        <source>The machine camera did not provide a video frame.</source>
        <translation>機器相機未提供視訊畫面。</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelProbe.cpp" line="-89"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="-15"/>
        <source>Changing machine video resolution...</source>
        <translation>正在變更機器視訊解析度...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+5"/>
        <source>Failed to set recognition video resolution: %1</source>
        <translation>設定辨識視訊解析度失敗：%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Connecting to the machine camera...</source>
        <translation>正在連線機器相機...</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Moving to the first recognition position...</source>
        <translation>正在移動到第一個辨識位置...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving to the second recognition position...</source>
        <translation>正在移動到第二個辨識位置...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelPointMove.cpp" line="+33"/>
        <source>Machine Recognition</source>
        <translation>機器辨識</translation>
    </message>
    <message>
        <location line="+21"/>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+15"/>
        <source>Machine motion control is unavailable.</source>
        <translation>機器運動控制無法使用。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The selected recognition point lies outside the machine travel.</source>
        <translation>所選辨識點超出機器行程。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Waiting for the 3D probe to be ready...</source>
        <translation>正在等待 3D 探針就緒...</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Raising Z to the crossing height...</source>
        <translation>正在將 Z 抬升到越過高度...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving X/Y to the selected recognition position...</source>
        <translation>正在將 X/Y 移動到所選辨識位置...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Moving Z above the selected recognition surface...</source>
        <translation>正在將 Z 移動到所選辨識表面上方...</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRecognition.cpp" line="+60"/>
        <source>Waiting for the camera image...</source>
        <translation>正在等待相機影像...</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>No new camera frame was received after the machine stopped.</source>
        <translation>機器停止後未收到新的相機畫面。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The capture Y position does not match the calibration (within 0.01 mm).</source>
        <translation>擷取 Y 位置與校正不符（允差 0.01 mm）。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Restoring machine video resolution...</source>
        <translation>正在還原機器視訊解析度...</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Failed to restore machine video resolution: %1</source>
        <translation>還原機器視訊解析度失敗：%1</translation>
    </message>
    <message>
        <location line="+93"/>
        <source>Recognize Workpiece</source>
        <translation>辨識工件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find the workpieces on the bed with the machine camera</source>
        <translation>用機器相機找出檯面上的工件</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>Workpiece Recognition</source>
        <translation>工件辨識</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>No recognition image</source>
        <translation>無辨識影像</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>No recognition points</source>
        <translation>無辨識點</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>P%1. %2</source>
        <translation>P%1. %2</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Export Diagnostics...</source>
        <translation>匯出診斷資料...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Save the camera frames and the recognition data of this run to a folder</source>
        <translation>將本次辨識的相機畫面和辨識資料儲存到資料夾</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Export Recognition Diagnostics</source>
        <translation>匯出辨識診斷資料</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>The recognition diagnostics were saved to %1.</source>
        <translation>辨識診斷資料已儲存到 %1。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The recognition diagnostics could not be saved: %1</source>
        <translation>無法儲存辨識診斷資料：%1</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelControlArea.cpp" line="+83"/>
        <source>Hide the controls</source>
        <translation>隱藏控制區</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show the controls</source>
        <translation>顯示控制區</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Control</source>
        <translation>控制</translation>
    </message>
    <message>
        <location filename="../src/monitor/ControlWidgetDisplayPanelRunCheck.cpp" line="+154"/>
        <source>%1 moves the machine or its work offset in a way the check before a run cannot follow, so the program is not started.</source>
        <translation>%1 移動機器或其工件偏置的方式無法在執行前檢查，因此程式未啟動。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 gives feeds that are not millimetres per minute, so they cannot be checked and the program is not started.</source>
        <translation>%1 給出的進給不是毫米/分鐘，無法檢查，因此程式未啟動。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>&quot;%1&quot; cannot be checked here, so the program is not started.</source>
        <translation>此處無法檢查「%1」，因此程式未啟動。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The program names %1, and the machine has not reported its coordinate system yet: start the program again in a moment.</source>
        <translation>程式指定了 %1，而機器尚未回報其座標系：請稍後再次啟動程式。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program gives lengths before it sets its units, and the machine is in inches: add G21 (or G20) to the program&apos;s start.</source>
        <translation>程式在設定單位之前就給出了長度，而機器處於英制模式：請在程式開頭加入 G21（或 G20）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The program moves before it sets its distance mode, and the machine is in relative mode: add G90 (or G91) to the program&apos;s start.</source>
        <translation>程式在設定距離模式之前就移動，而機器處於相對模式：請在程式開頭加入 G90（或 G91）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>%1 is not the coordinate system in force, whose work offset the machine reports, so the program&apos;s moves cannot be checked against the travel.</source>
        <translation>%1 不是目前生效的座標系（機器回報的是目前座標系的工件偏置），因此無法依行程檢查程式的移動。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The program moves on %1 relative to where the machine stands and later to positions of its own, which fit together only from the work origin: move to the work origin on %1 first.</source>
        <translation>程式在 %1 軸上先相對機器目前位置移動，之後又移動到自身給定的位置，二者只有從工件原點出發才吻合：請先在 %1 軸上移動到工件原點。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Line %1 of the program: %2</source>
        <translation>程式第 %1 行：%2</translation>
    </message>
</context>
<context>
    <name>CreateDlg</name>
    <message>
        <location filename="../src/editing/CreateDlg.cpp" line="+69"/>
        <source>Create</source>
        <translation>建立</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>3DModel</source>
        <translation>3D 模型</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2DShape</source>
        <translation>2D 形狀</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Cube</source>
        <translation>立方體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cylinder</source>
        <translation>圓柱體</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Cone frustum</source>
        <translation>圓台</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Circle</source>
        <translation>圓形</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ellipse</source>
        <translation>橢圓</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Length(X)</source>
        <translation>長度(X)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width(Y)</source>
        <translation>寬度(Y)</translation>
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
        <translation>直徑</translation>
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
        <translation>頂部直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom diameter</source>
        <translation>底部直徑</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Length</source>
        <translation>長度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width</source>
        <translation>寬度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rounded corners</source>
        <translation>圓角</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Long axis</source>
        <translation>長軸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Short axis</source>
        <translation>短軸</translation>
    </message>
</context>
<context>
    <name>CustomClickedLabels</name>
    <message>
        <location filename="../src/widgets/CustomClickedLabels.cpp" line="+71"/>
        <source>Form</source>
        <translation>窗體</translation>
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
        <translation>後</translation>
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
        <translation>選擇文件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode);;Image(*.jpg *.jpeg *.bmp *.png);;CAD(*.stl *.step *.stp *.obj);;DXF(*.dxf);;SVG(*.svg);;Gerber(*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</source>
        <translation>All files(*.dxf *.svg *.jpg *.jpeg *.bmp *.png *.stl *.step *.stp *.obj *.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode);;Image(*.jpg *.jpeg *.bmp *.png);;CAD(*.stl *.step *.stp *.obj);;DXF(*.dxf);;SVG(*.svg);;Gerber(*.gbr *.gdl *.gtl *.pho *.gpt *.gpb *.gbl *.gbp *.grb *.top *.bot *.gm2 *.gbo *.gko *.art *.cmp *.sol *.gm3 *.gbs *.gts *.gto *.gtp *.gm1 *.gm4 *.xln *.drl *.pcb *.wt5 *.txt *.rou *.gml *.gcode)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Image, Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)</source>
        <translation>圖片|矢量(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)</translation>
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
        <translation>選擇</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+10"/>
        <source>Deselect</source>
        <translation>取消選擇</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Active</source>
        <translation>啟用</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+9"/>
        <source>Show</source>
        <translation>顯示</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Hide</source>
        <translation>隱藏</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <location line="-8"/>
        <location line="+9"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Insert</source>
        <translation>插入</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Clone Model</source>
        <translation>複製模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Trace 3D Contour</source>
        <translation>追蹤3D輪廓</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Can&apos;t delete [Active] status Layer.</source>
        <translation>無法刪除處於[啟用]狀態的圖層。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Layer Remove cannot be undone.Do you want to Continue?</source>
        <translation>刪除圖層後無法復原。是否繼續？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Model Remove cannot be undone.Do you want to Continue?</source>
        <translation>刪除模型後無法復原。是否繼續？</translation>
    </message>
    <message>
        <location line="+282"/>
        <source>Select Color</source>
        <translation>選擇顏色</translation>
    </message>
</context>
<context>
    <name>CutterCmbWgt</name>
    <message>
        <location filename="../src/operations/CutterCmbWgt.cpp" line="+51"/>
        <source>Choose a tool from the tool library</source>
        <translation>從刀具庫中選擇刀具</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>information</source>
        <translation>資訊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Only thread tools can be selected for thread tool paths!</source>
        <translation>螺紋刀路只能選擇螺紋刀具！</translation>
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
        <translation>刀具參數中存在空值，請檢查資料後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Ok</source>
        <translation>確定</translation>
    </message>
    <message>
        <location line="+169"/>
        <source>Tool Edit</source>
        <translation>刀具編輯</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Tool Name</source>
        <translation>刀具名稱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具編號</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Category</source>
        <translation>刀具類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Preview：</source>
        <translation>刀具預覽：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Property Materials：</source>
        <translation>刀具屬性材料：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Property Parameters:</source>
        <translation>刀具屬性參數：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Coolant Category</source>
        <translation>冷卻類型</translation>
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
        <translation>主軸轉速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Feed Rate</source>
        <translation>進給速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Non-Metal</source>
        <translation>非金屬</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Metal</source>
        <translation>金屬</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Information</source>
        <translation>刀具資訊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Machining Parameters</source>
        <translation>刀具加工參數</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ball Nose</source>
        <translation>球頭刀</translation>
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
        <translation>圓鼻刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drill</source>
        <translation>鑽頭</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Thread</source>
        <translation>螺紋刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tapered Ball Nose</source>
        <translation>錐度球頭刀</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Shank Diameter(DS)</source>
        <translation>柄徑(DS)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Stickout Length(LO)</source>
        <translation>伸出長度(LO)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Shoulder Length(LS)</source>
        <translation>肩長(LS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fluter Length(LC)</source>
        <translation>刃長(LC)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Diameter(DC)</source>
        <translation>直徑(DC)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tip Diameter(D1)</source>
        <translation>刀尖直徑(D1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Angle(TI)</source>
        <translation>角度(TI)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>CornerRadius(CR)</source>
        <translation>圓角半徑(CR)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Half Angle(AN)</source>
        <translation>半角(AN)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Diameter(TH)</source>
        <translation>螺紋直徑(TH)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Thread Angle(TA)</source>
        <translation>螺紋角(TA)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pitch(PI)</source>
        <translation>螺距(PI)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>鑽孔直徑</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+4"/>
        <location line="+1"/>
        <source>Enable</source>
        <translation>啟用</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>No Cooling</source>
        <translation>無冷卻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Air Cooling</source>
        <translation>風冷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+1"/>
        <source>Disable</source>
        <translation>停用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>CutterLibWgt</name>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+133"/>
        <source>toolslibrary File(*.tlslibrary)</source>
        <translation>刀具庫檔案(*.tlslibrary)</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>toolslibrary File(*.tlslibrary);;All files (*.*)</source>
        <translation>刀具庫檔案(*.tlslibrary);;所有檔案 (*.*)</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>please input new name</source>
        <translation>請輸入新名稱</translation>
    </message>
    <message>
        <location line="+91"/>
        <source>Select a tool in the tool list.</source>
        <translation>請在刀具清單中選擇一把刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool &quot;%1&quot; has no cutting data for any material: edit the tool and add a material row first.</source>
        <translation>刀具「%1」沒有任何材料的切削參數：請先編輯該刀具並新增一列材料。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select a material row in the tool properties table.</source>
        <translation>請在刀具屬性表中選擇一列材料。</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtForm.cpp" line="+186"/>
        <source>Tool Library</source>
        <translation>刀具庫</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+11"/>
        <location line="+1"/>
        <source>New</source>
        <translation>新增</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+1"/>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate Group</source>
        <translation>複製群組</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate Tool Group</source>
        <translation>複製刀具群組</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <location line="+7"/>
        <location line="+1"/>
        <source>Import</source>
        <translation>匯入</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+1"/>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete Group</source>
        <translation>刪除群組</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete Tool Group</source>
        <translation>刪除刀具群組</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+1"/>
        <source>Export All</source>
        <translation>全部匯出</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Delete All</source>
        <translation>全部刪除</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+20"/>
        <source>Tool Group</source>
        <translation>刀具群組</translation>
    </message>
    <message>
        <location line="-19"/>
        <source>Group</source>
        <translation>群組</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Add Tool</source>
        <translation>新增刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit Tool</source>
        <translation>編輯刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Duplicate</source>
        <translation>複製</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Duplicate Tool</source>
        <translation>複製刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation>拷貝</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Copy Tool</source>
        <translation>拷貝刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>貼上</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Paste Tool</source>
        <translation>貼上刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Delete Tool</source>
        <translation>刪除刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+156"/>
        <source>Name</source>
        <translation>名稱</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Number</source>
        <translation>編號</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Type</source>
        <translation>類型</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+8"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+4"/>
        <source>Diameter(DC)</source>
        <translation>直徑(DC)</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Tool Properties:</source>
        <translation>刀具屬性：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material</source>
        <translation>材料</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Spindle Speed</source>
        <translation>主軸轉速</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>FeedRate</source>
        <translation>進給速度</translation>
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
        <translation>冷卻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Information</source>
        <translation>刀具資訊</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="-3"/>
        <source>Handle Diameter(DS)</source>
        <translation>柄徑(DS)</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Shoulder Length(LS)</source>
        <translation>肩長(LS)</translation>
    </message>
    <message>
        <location line="+0"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+1"/>
        <source>Flute Length(LC)</source>
        <translation>刃長(LC)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>選擇</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="+70"/>
        <source>Fenrik Tools</source>
        <translation>Fenrik 刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tools</source>
        <translation>自訂刀具</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="-30"/>
        <source>Ball Nose</source>
        <translation>球頭刀</translation>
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
        <translation>圓鼻刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Drill</source>
        <translation>鑽頭</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread</source>
        <translation>螺紋刀</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tapered Ball Nose</source>
        <translation>錐度球頭刀</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>none</source>
        <translation>無</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Air Cooling</source>
        <translation>風冷</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Cooling</source>
        <translation>無冷卻</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Angle(TI)</source>
        <translation>角度(TI)</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tip Diameter(D1)</source>
        <translation>刀尖直徑(D1)</translation>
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
        <translation>圓角半徑(CR)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Thread threadSpecification(TH)</source>
        <translation>螺紋規格(TH)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pitch(PI)</source>
        <translation>螺距(PI)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Angle(TA)</source>
        <translation>螺紋角(TA)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>鑽孔直徑</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+1"/>
        <source>Prompt</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please select the tool and tool attributes</source>
        <translation>請選擇刀具和刀具屬性</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="+179"/>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+77"/>
        <source>CONFIRM</source>
        <translation>確認</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtTools.cpp" line="+0"/>
        <source>Are you sure you want to delete the corresponding tool and its corresponding machining attributes?</source>
        <translation>確定要刪除該刀具及其對應的加工屬性嗎？</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgt.cpp" line="+157"/>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <location filename="../src/libraryui/CutterLibWgtGroups.cpp" line="-73"/>
        <location line="+17"/>
        <source>New Group</source>
        <translation>新群組</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Are you sure you want to delete the corresponding tool group and the tools below it?</source>
        <translation>確定要刪除該刀具群組及其下的刀具嗎？</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Save File</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>open file failure!</source>
        <translation>開啟檔案失敗！</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>open file error!</source>
        <translation>開啟檔案出錯！</translation>
    </message>
    <message>
        <location line="+6"/>
        <location line="+6"/>
        <source>Failed to parse tool library file. The file may be corrupted or exported by an incompatible version.</source>
        <translation>無法解析刀具庫檔案。檔案可能已損毀，或由不相容的版本匯出。</translation>
    </message>
</context>
<context>
    <name>CutterPathDesignArea</name>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaHub.cpp" line="+221"/>
        <location line="+23"/>
        <source>Calculation Processing...</source>
        <translation>正在計算...</translation>
    </message>
    <message>
        <location line="-22"/>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="+404"/>
        <source>Calculation Processing...(</source>
        <translation>正在計算...(</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Calculating the opened project&apos;s toolpaths again: %1 (%2 of %3)</source>
        <translation>正在重新計算所開啟專案的刀路：%1（第 %2 個，共 %3 個）</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaTools.cpp" line="+45"/>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/workarea/ModelImportQueue.cpp" line="+25"/>
        <source>Import</source>
        <translation>匯入</translation>
    </message>
    <message>
        <location filename="../src/workarea/ModelImportQueue.cpp" line="+2"/>
        <source>Importing %1 (%2 of %3)...</source>
        <translation>正在匯入 %1（第 %2 個，共 %3 個）...</translation>
    </message>
    <message>
        <location filename="../src/workarea/internal/Texts.h" line="+11"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaImport.cpp" line="+31"/>
        <source>Import Failed</source>
        <translation>匯入失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No model could be imported from these files:
%1</source>
        <translation>以下檔案無法匯入模型：
%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB import</source>
        <translation>PCB 匯入</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import Incomplete</source>
        <translation>匯入不完整</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>These files were imported, but not everything in them could be drawn:
%1</source>
        <translation>這些檔案已匯入，但其中部分內容無法繪製：
%1</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaTools.cpp" line="+2"/>
        <source>Import models, drawings and pictures</source>
        <translation>匯入模型、向量圖和圖片</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CAD models (%1)</source>
        <translation>CAD 模型 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Vector drawings (%1)</source>
        <translation>向量圖 (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Images (%1)</source>
        <translation>圖片 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Circuit board files (%1)</source>
        <translation>電路板檔案 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>All supported files (%1)</source>
        <translation>所有支援的檔案 (%1)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select</source>
        <translation>選取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move</source>
        <translation>平移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Turn</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zoom</source>
        <translation>縮放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>CancelLeftMode</source>
        <translation>取消左鍵模式</translation>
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
        <translation>全部顯示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Fit the stock and all models into the view (Home, F)</source>
        <translation>將毛坯和所有模型全部顯示在視圖中（Home、F）</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaEdit.cpp" line="+30"/>
        <source>Undo</source>
        <translation>復原</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cut</source>
        <translation>剪下</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Copy</source>
        <translation>複製</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paste</source>
        <translation>貼上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select All</source>
        <translation>全選</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move to Layer...</source>
        <translation>移動到圖層...</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+25"/>
        <source>The ramping parameters are not set correctly and the tool path cannot be generated. Please modify them and then calculate again!</source>
        <translation>下刀參數設定不正確，無法產生刀具路徑。請修改後重新計算！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>no tool selected</source>
        <translation>未選擇刀具</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Incorrect tool type!</source>
        <translation>刀具類型不正確！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The tool&apos;s angle cannot cut a chamfer. Please choose a tool whose angle lies between 0 and 180 degrees.</source>
        <translation>該刀具的角度無法加工倒角。請選擇角度在 0 到 180 度之間的刀具。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No valid 2D meshes are selected</source>
        <translation>未選擇有效的二維圖形</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>the shapes intersect and cannot generate a cutting path!</source>
        <translation>圖形相交，無法產生切割刀具路徑！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No laser path can be made from the selected objects with these settings.</source>
        <translation>無法用這些設定從所選物件產生雷射路徑。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The tool path calculation failed. Please check the parameters and try again.</source>
        <translation>刀具路徑計算失敗。請檢查參數後重試。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool path calculation was stopped.</source>
        <translation>刀具路徑計算已停止。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>No part of the selected models can be machined with these settings.</source>
        <translation>以這些設定無法加工所選模型的任何部分。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No objects are chosen for this operation, or the chosen ones were deleted. Choose the objects to machine, then calculate again.</source>
        <translation>此操作未選擇物件，或所選物件已被刪除。請選擇要加工的物件，然後重新計算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>None of the chosen objects is a closed outline: this operation machines inside closed 2D outlines.</source>
        <translation>所選物件中沒有封閉輪廓：此操作在封閉的二維輪廓內加工。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No V-bit is among the tools: choose a V-bit to carve with.</source>
        <translation>刀具中沒有 V 形刀：請選擇一把 V 形刀進行雕刻。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The chosen shapes leave nothing to cut with this tool and these settings.</source>
        <translation>以此刀具和這些設定，所選圖形中沒有可切削的部分。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>None of the chosen objects is a 2D outline the knife can follow.</source>
        <translation>所選物件中沒有刀片可以沿其切割的二維輪廓。</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>The chosen outlines are all narrower than the V-bit&apos;s flat tip: the tip cannot go down anywhere without cutting into their walls. Choose a bit with a smaller tip.</source>
        <translation>所選輪廓都比 V 形刀的平底刀尖窄：刀尖在任何地方下刀都會切入輪廓的側壁。請選擇刀尖更小的刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The depths are out of range: the end depth must not lie above the start depth. Please correct them and calculate again.</source>
        <translation>深度超出範圍：結束深度不能高於起始深度。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool&apos;s step down is out of range: it must be above 0, and not so small that the depth takes too many passes. Please correct it and calculate again.</source>
        <translation>刀具切深超出範圍：必須大於 0，且不能小到使該深度需要過多的層數。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The finishing step down is out of range: it must not be negative. Please correct it and calculate again.</source>
        <translation>精加工切深超出範圍：不能為負數。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool diameter is out of range: it must be above 0. Please correct the tool and calculate again.</source>
        <translation>刀具直徑超出範圍：必須大於 0。請修改刀具後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The tool&apos;s angle or tip diameter is out of range. Please correct the tool and calculate again.</source>
        <translation>刀具角度或刀尖直徑超出範圍。請修改刀具後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The offset is out of range. Please correct it and calculate again.</source>
        <translation>偏移量超出範圍。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The stepover is out of range: it must be above 0 and at most 100% of the tool diameter, or strips are left uncut between the passes. Please correct it and calculate again.</source>
        <translation>步距超出範圍：必須大於 0 且不超過刀具直徑的 100%，否則刀路之間會留下未切削的條帶。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The start position is out of range. Please correct it and calculate again.</source>
        <translation>起始位置超出範圍。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The ramp is out of range: its angle must lie between 0 and 90 degrees and its height must not be negative. Please correct it and calculate again.</source>
        <translation>下刀參數超出範圍：角度必須在 0 到 90 度之間，高度不能為負數。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The retract height is out of range: it must lift the drill out of the hole. Please correct it and calculate again.</source>
        <translation>退刀高度超出範圍：必須將鑽頭提出孔外。請修改後重新計算。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The shapes intersect and cannot generate contour path!</source>
        <translation>圖形相交，無法產生輪廓刀具路徑！</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>None of the chosen faces is the wall of a hole: fillets and other faces are not drilled. Choose the walls of the holes to drill.</source>
        <translation>所選的面都不是孔的側壁：圓角面和其他面不會被鑽孔。請選擇要鑽的孔的側壁。</translation>
    </message>
    <message>
        <location line="+72"/>
        <source>no valid 3D surfaces are selected</source>
        <translation>未選擇有效的三維曲面</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The selected surface radius is less than the tool size.</source>
        <translation>所選曲面的半徑小於刀具尺寸。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The selected surface is wrong, please select cylindrical sidewall</source>
        <translation>所選表面有誤，請選擇圓柱側壁</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>A selected image cannot be engraved: it has no picture, or none at this line interval.</source>
        <translation>所選影像無法雕刻：沒有圖片，或在此行間距下沒有圖片。</translation>
    </message>
    <message>
        <location line="-208"/>
        <source>There is a non-closed graphic in the selected graphic, and the area clearing tool path cannot be generated!</source>
        <translation>所選圖形中存在未封閉的圖形，無法產生區域清除刀具路徑！</translation>
    </message>
    <message>
        <location line="+231"/>
        <source>Invalid selection: Start depth must be less than end depth.</source>
        <translation>選擇無效：起始深度必須小於結束深度。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>The selected surface lies above the start depth and cannot be machined.</source>
        <translation>所選表面高於起始深度，無法加工。</translation>
    </message>
    <message>
        <location line="-237"/>
        <source>The depth, step or tool values cannot make a tool path. Please modify them and then calculate again!</source>
        <translation>深度、步距或刀具參數無法產生刀路。請修改後重新計算！</translation>
    </message>
    <message>
        <location line="+272"/>
        <source>The source toolpaths leave no material this tool can remove, so no rest machining tool path was made.</source>
        <translation>源刀路沒有留下此刀具可以去除的材料，因此未產生殘料加工刀路。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The material left by the rest machining&apos;s toolpaths could not be simulated, so no rest machining tool path was made.</source>
        <translation>無法模擬殘料加工所選刀路留下的材料，因此未產生殘料加工刀路。</translation>
    </message>
    <message>
        <location line="-314"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector contour tool path cannot be generated!</source>
        <translation>所選圖形中存在未封閉的圖形，無法產生向量輪廓刀具路徑！</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>Tool path calculation failed. Please adjust the tool combination and recalculate.</source>
        <translation>刀具路徑計算失敗。請調整刀具組合後重新計算。</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>The selected screwdriver diameter is large than the pre-drill diameter.</source>
        <translation>所選刀具直徑大於預鑽孔直徑。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The thread diameter is less than the pre-drill diameter.</source>
        <translation>螺紋直徑小於預鑽孔直徑。</translation>
    </message>
    <message>
        <location line="+180"/>
        <source>The selected circle radius is less than the tool size.</source>
        <translation>所選圓的半徑小於刀具尺寸。</translation>
    </message>
    <message>
        <location line="-178"/>
        <source>The selected surface is wrong, start depth large than end depth.</source>
        <translation>所選表面有誤，起始深度大於結束深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The offset setting is incorrect.Please adjust and try again.</source>
        <translation>偏移設定不正確。請調整後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A thread cut in layers needs at least one layer.</source>
        <translation>分層加工螺紋至少需要一層。</translation>
    </message>
    <message>
        <location line="+183"/>
        <location line="+9"/>
        <source>No closed 2D outline is selected, or no V-bit is among the tools: nothing can be carved.</source>
        <translation>未選擇封閉的二維輪廓，或刀具中沒有 V 形刀：無法雕刻。</translation>
    </message>
    <message>
        <location line="-184"/>
        <source>the shapes intersect and cannot generate contour path!</source>
        <translation>圖形相交，無法產生輪廓刀具路徑！</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>No valid 2D holes are selected</source>
        <translation>未選擇有效的二維孔</translation>
    </message>
    <message>
        <location filename="../src/workarea/GenerationChecks.cpp" line="+28"/>
        <source>The selected objects lie at different depths. Choose objects of one depth for this operation, or make one operation per depth.</source>
        <translation>所選物件位於不同深度。請為此操作選擇同一深度的物件，或按深度分別建立操作。</translation>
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
        <translation>錯誤</translation>
    </message>
    <message>
        <location filename="../src/workarea/GenerationChecks.cpp" line="-84"/>
        <source>No 2D vector graphics selected</source>
        <translation>未選擇二維向量圖形</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Data error, start depth is greater than end depth.</source>
        <translation>資料錯誤，起始深度大於結束深度。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No image has been selected!</source>
        <translation>未選擇影像！</translation>
    </message>
    <message>
        <location line="+6"/>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+6"/>
        <source>No 3D surfaces has been selected!</source>
        <translation>未選擇三維曲面！</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Continue</source>
        <translation>繼續</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No 2D vector graphics in the selected object, the boundary in the parameters will be adjusted to the model boundary when calculating the tool path.</source>
        <translation>所選物件中沒有二維向量圖形，計算刀路時參數中的邊界將調整為模型邊界。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The selected object contains 2D vector graphics, the boundary in the parameters will be adjusted to an appropriate graphic boundary when calculating the tool path.</source>
        <translation>所選物件包含二維向量圖形，計算刀路時參數中的邊界將調整為合適的圖形邊界。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The selected object does not match the rules of the tool path!</source>
        <translation>所選物件不符合該刀路的規則！</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>No 3D Model has been selected!</source>
        <translation>未選擇三維模型！</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>To avoid tool collision, please ensure that the Clearance Height is higher than the surface height of the blank material.</source>
        <translation>為避免刀具碰撞，請確保安全高度高於毛坯表面高度。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>To avoid tool collision, please ensure that the Retract Height is higher than the surface height of the blank material.</source>
        <translation>為避免刀具碰撞，請確保退刀高度高於毛坯表面高度。</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>VToolPath requires one VTool.</source>
        <translation>V刀路徑需要一把V刀。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The V-carve operation carves with a V-bit: choose one as its tool.</source>
        <translation>V刻操作使用V刀雕刻：請為其選擇一把V刀。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationAnswers.cpp" line="+153"/>
        <source>the shapes intersect and cannot generate Chamfer2D path!</source>
        <translation>圖形相交，無法產生二維倒角刀具路徑！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector Chamfer2D tool path cannot be generated!</source>
        <translation>所選圖形中存在未封閉的圖形，無法產生向量二維倒角刀具路徑！</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>the shapes intersect and cannot generate Chamfer3D path!</source>
        <translation>圖形相交，無法產生三維倒角刀具路徑！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>There is a non-closed graphic in the selected graphic, and the vector Chamfer3D tool path cannot be generated!</source>
        <translation>所選圖形中存在未封閉的圖形，無法產生向量三維倒角刀具路徑！</translation>
    </message>
    <message>
        <location line="-151"/>
        <source>no contour be selected. please generate contour at first.</source>
        <translation>未選擇輪廓。請先產生輪廓。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPaths.cpp" line="-58"/>
        <location line="+84"/>
        <source>4-Axis</source>
        <translation>四軸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The four-axis program could not be generated: %1</source>
        <translation>無法產生四軸程式：%1</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The toolpath could not be generated.</source>
        <translation>無法產生刀路。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaExport.cpp" line="+31"/>
        <source>save path File</source>
        <translation>儲存檔案路徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>gcode File(*.nc)</source>
        <translation>G代碼檔案(*.nc)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The G-code file could not be written: %1</source>
        <translation>無法寫入G代碼檔案：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Writing the G-code program...</source>
        <translation>正在寫入 G 代碼程式...</translation>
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
        <translation>Dexel 重播</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Replay a G-code file on a dexel stock in the 3D view (again to stop)</source>
        <translation>在三維視圖中以 Dexel 毛胚重播 G 代碼檔案（再次點擊停止）</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open G-code File</source>
        <translation>開啟 G 代碼檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code files (%1)</source>
        <translation>G 代碼檔案 (%1)</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 holds no cutting moves to replay.</source>
        <translation>%1 中沒有可重播的切削移動。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 cannot be replayed: its stock or tools are beyond the simulator.</source>
        <translation>無法重播 %1：其毛胚或刀具超出了模擬器的範圍。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The dexel replay stopped at a move it cannot cut.</source>
        <translation>Dexel 重播停在了一條無法切削的移動上。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The 3D view is not ready yet.</source>
        <translation>三維視圖尚未就緒。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaContours.cpp" line="+1"/>
        <source>no mesh selected </source>
        <translation>未選擇網格</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaLayers.cpp" line="+20"/>
        <source>Layer</source>
        <translation>圖層</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaPlayback.cpp" line="+39"/>
        <source>Preview Processing...</source>
        <translation>正在處理預覽...</translation>
    </message>
    <message>
        <location filename="../src/workarea/PreviewPlaybackBar.cpp" line="+32"/>
        <source>Preparing simulation...</source>
        <translation>正在準備模擬...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Preparing tool and collision data...</source>
        <translation>正在準備刀具和碰撞資料...</translation>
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
        <translation>預覽渲染器無法使用。</translation>
    </message>
    <message>
        <location filename="../src/workarea/PreviewPlaybackBar.cpp" line="+2"/>
        <source>Preview initialization failed.</source>
        <translation>預覽初始化失敗。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaStock.cpp" line="+36"/>
        <source>Chuck Support</source>
        <translation>卡盤支撐</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tailstock Support</source>
        <translation>尾座支撐</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>Toolpath Parameters Updated</source>
        <translation>刀路參數已更新</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Changing the stock size has updated the affected toolpath parameters. Recalculate these toolpaths before previewing or exporting.</source>
        <translation>變更毛坯尺寸已更新受影響的刀路參數。請在預覽或匯出前重新計算這些刀路。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaView.cpp" line="+32"/>
        <source>【Switch Left Button Mode】 [A] - Pointer mode | [W] - Pan view | [X] - Rotate view | [Z] - Zoom in / Alt Zoom out</source>
        <translation>【切換左鍵模式】 [A] - 指標模式 | [W] - 平移視圖 | [X] - 旋轉視圖 | [Z] - 放大 / Alt 縮小</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Mouse X: %1 Y: %2 Z: %3</source>
        <translation>滑鼠 X: %1 Y: %2 Z: %3</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Size Length:</source>
        <translation>尺寸 長:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> Width:</source>
        <translation> 寬:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> Height:</source>
        <translation> 高:</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaScheme.cpp" line="+1"/>
        <source>Generate Toolpath Failed!</source>
        <translation>產生刀路失敗！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>There is nothing to generate: add an operation first, then generate again.</source>
        <translation>沒有可產生的內容：請先新增加工操作，然後再產生。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Toolpath generation failed at item %1/%2 (%3).
Please check the tool, selected objects, and parameters for this step, then try again.</source>
        <translation>第 %1/%2 項（%3）刀路產生失敗。
請檢查該步驟的刀具、所選物件和參數，然後重試。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Toolpath generation failed at item %1/%2 (%3).
The toolpaths made before it are kept in the operations list and can be exported. Please check the tool, selected objects, and parameters of the failed item, then calculate it again.</source>
        <translation>第 %1/%2 項（%3）刀路產生失敗。
之前已產生的刀路保留在刀路清單中，可以匯出。請檢查失敗項的刀具、所選物件和參數，然後重新計算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Toolpath</source>
        <translation>刀路</translation>
    </message>
    <message>
        <location filename="../src/workarea/SchemePreparation.cpp" line="+27"/>
        <source>The small through-hole contours could not be generated. Please return to Pocket Rough and check the model and hole selection.</source>
        <translation>無法生成小通孔輪廓。請返回挖槽粗加工，檢查模型和孔的選擇。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Some small through-hole contours could not be generated. Please return to Pocket Rough and check the model and hole selection.</source>
        <translation>部分小通孔輪廓無法生成。請返回挖槽粗加工，檢查模型和孔的選擇。</translation>
    </message>
    <message>
        <location filename="../src/workarea/SchemePreparationTopClearance.cpp" line="+20"/>
        <source>The stock bounds could not be determined for the top-clearance contour pocket.</source>
        <translation>無法確定頂部清理輪廓挖槽的毛坯邊界。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No suitable 3.175 mm Flat End tool was found for the top-clearance contour pocket.</source>
        <translation>未找到適用於頂部清理輪廓挖槽的 3.175 mm 平底刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The recommended top-clearance tool has an invalid diameter.</source>
        <translation>推薦的頂部清理刀具直徑無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>One or more selected model bodies could not be prepared for the top-clearance contour pocket. Please return to Pocket Rough and check the selected models.</source>
        <translation>一個或多個所選模型實體無法用於頂部清理輪廓挖槽。請返回挖槽粗加工，檢查所選模型。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>One or more complete outer contours could not be generated for the top-clearance contour pocket. Please return to Pocket Rough and check the selected models.</source>
        <translation>無法為頂部清理輪廓挖槽生成一個或多個完整的外輪廓。請返回挖槽粗加工，檢查所選模型。</translation>
    </message>
    <message>
        <location filename="../src/workarea/CutterPathDesignAreaSchemeBack.cpp" line="+15"/>
        <source>Back to the steps</source>
        <translation>返回步驟</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Going back to the steps removes the operations of the list (%1), with their toolpaths and any changes made to them.
Go back to the steps?</source>
        <translation>返回步驟將刪除清單中的操作（%1 個），連同其刀路和對它們所做的任何修改。
要返回步驟嗎？</translation>
    </message>
    <message>
        <location filename="../src/workarea/OffStockNotice.cpp" line="+32"/>
        <source>%1 does not lie on the stock.</source>
        <translation>%1 不在毛坯上。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 is %2 x %3 mm, larger than the stock (%4 x %5 mm).</source>
        <translation>%1 為 %2 x %3 mm，大於毛坯（%4 x %5 mm）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 is %2 x %3 x %4 mm, larger than the stock (%5 x %6 x %7 mm).</source>
        <translation>%1 為 %2 x %3 x %4 mm，大於毛坯（%5 x %6 x %7 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>...and %n more.</source>
        <translation>……還有 %n 個。</translation>
    </message>
    <message>
        <location filename="../src/workarea/StockPlacementNotice.cpp" line="+11"/>
        <source>Place on the Stock</source>
        <translation>放到毛坯上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Leave As Is</source>
        <translation>保持原樣</translation>
    </message>
</context>
<context>
    <name>DesignAreaController</name>
    <message>
        <location filename="../src/workarea/SceneEdits.cpp" line="+37"/>
        <source>Array</source>
        <translation>陣列</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The array would make %1 copies; at most %2 can be made at once.</source>
        <translation>該陣列將產生 %1 個副本；一次最多只能產生 %2 個。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selection has no width or depth to lay copies out by.</source>
        <translation>所選物件沒有可用於排列副本的寬度或深度。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobsCarving.cpp" line="-52"/>
        <source>The V-bit would carve below the stock&apos;s bottom: the carving stops %1 mm deep, where the stock ends, with a flat floor. Set Max Depth to carve less deep.</source>
        <translation>V 形刀將雕刻到毛坯底面以下：雕刻在 %1 mm 深處（毛坯的底面）停止，並在該處銑出平底。請設定最大深度以雕刻得更淺。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The V-bit would carve deeper than its %1 mm flutes reach below the start depth: the carving stops %2 mm deep, with a flat floor. Set Max Depth to carve less deep.</source>
        <translation>V 形刀將雕刻得比其 %1 mm 刃長在起始深度以下所能達到的更深：雕刻在 %2 mm 深處停止，並在該處銑出平底。請設定最大深度以雕刻得更淺。</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>Parts of the chosen outlines are narrower than the V-bit&apos;s flat tip: they are left uncarved, as the tip would cut into their walls. A bit with a smaller tip carves them.</source>
        <translation>所選輪廓的部分區域比 V 形刀的平底刀尖窄：這些區域不予雕刻，因為刀尖會切入其側壁。刀尖更小的刀具可以雕刻這些區域。</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobsFourAxis.cpp" line="+42"/>
        <source>Select three tools in rough, middle, finish order.</source>
        <translation>請按粗加工、中加工、精加工的順序選擇三把刀具。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unsupported four-axis cutter. Rough/middle: flat or ball; finish: flat, ball or tapered.</source>
        <translation>不支援的四軸刀具。粗/中加工：平底刀或球頭刀；精加工：平底刀、球頭刀或錐度刀。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Tool stickout length must be positive.</source>
        <translation>刀具伸出長度必須為正數。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select the model to machine.</source>
        <translation>請選擇要加工的模型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The rotary axis frame of the scene cannot be inverted.</source>
        <translation>場景的旋轉軸座標系無法求逆。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The model does not fit inside the stock. Enlarge the stock or move the model into it.</source>
        <translation>模型超出毛坯範圍。請加大毛坯或將模型移入毛坯內。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The rough tool left no material the middle tool can reach: the program has no rest milling stage.</source>
        <translation>粗加工刀具未留下中刀可加工的餘料：程式中沒有殘料加工工序。</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Four-axis validation found collision or unresolved movements; generation rejected.</source>
        <translation>四軸校驗發現碰撞或未解決的運動，已拒絕產生。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Missing four-axis display frame</source>
        <translation>缺少四軸顯示座標系</translation>
    </message>
    <message>
        <location filename="../src/workarea/OperationJobs.cpp" line="-32"/>
        <source>the outline at X%1 Y%2</source>
        <translation>位於 X%1 Y%2 的輪廓</translation>
    </message>
    <message numerus="yes">
        <location line="+15"/>
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1，以及另外 %n 個</numerusform>
        </translation>
    </message>
    <message>
        <location line="+4"/>
        <source>These outlines are narrower than the tool and got no cut: %1. A smaller tool cuts them.</source>
        <translation>這些輪廓比刀具窄，未被加工：%1。請換用更小的刀具來加工它們。</translation>
    </message>
</context>
<context>
    <name>DeveloperOverlay</name>
    <message>
        <location filename="../src/app/internal/DeveloperOverlay.cpp" line="+26"/>
        <source>Simulating the checked toolpaths...</source>
        <translation>正在模擬勾選的刀路...</translation>
    </message>
</context>
<context>
    <name>DevicesConnectDlg</name>
    <message>
        <location filename="../src/control/devices/DevicesConnectDlg.cpp" line="+180"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>My Devices</source>
        <translation>我的裝置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Device</source>
        <translation>新增裝置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WIFI Configuration</source>
        <translation>WIFI 設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Refresh USB Device Name</source>
        <translation>重新整理 USB 裝置名稱</translation>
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
        <translation>請先連接機器。</translation>
    </message>
    <message>
        <location filename="../src/control/devices/DevicesConnectDlgAdd.cpp" line="+0"/>
        <source>No device found!
The network configuration operation was just performed and may take some time. Please try again later.</source>
        <translation>找不到裝置！
剛剛完成網路設定，可能需要一些時間。請稍後再試。</translation>
    </message>
</context>
<context>
    <name>DisplayGCodeMDIWdg</name>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdg.cpp" line="+189"/>
        <source>G-Code</source>
        <translation>G 代碼</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MDI</source>
        <translation>MDI</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>  Enter Command...</source>
        <translation>  輸入命令...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send</source>
        <translation>傳送</translation>
    </message>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdgPages.cpp" line="+109"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location filename="../src/monitor/DisplayGCodeMDIWdg.cpp" line="+196"/>
        <source>The command is too long.</source>
        <translation>命令過長。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The command holds a line break or a control character.</source>
        <translation>命令中含有換行符或控制字元。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The command holds characters the machine does not read.</source>
        <translation>命令中含有機器無法識別的字元。</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>Not connected to machine!</source>
        <translation>未連接到機器！</translation>
    </message>
    <message>
        <location line="+34"/>
        <source>The command cannot be read as G-code near &quot;%1&quot;.</source>
        <translation>無法在「%1」附近按 G 代碼讀取該命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; cannot be checked here, so the command is not sent.</source>
        <translation>此處無法檢查「%1」，因此不傳送該命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Parameters, expressions and subroutines cannot be checked, so the command is not sent.</source>
        <translation>無法檢查參數、運算式和副程式，因此不傳送該命令。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&quot;%1&quot; is given twice in the command.</source>
        <translation>命令中「%1」出現了兩次。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The command holds words that cannot go together (%1).</source>
        <translation>命令中含有不能同時使用的字（%1）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The number in &quot;%1&quot; is out of range.</source>
        <translation>「%1」中的數值超出範圍。</translation>
    </message>
    <message>
        <location line="+57"/>
        <source>The move leaves the machine&apos;s travel on %1.</source>
        <translation>該移動超出機器 %1 軸的行程。</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>Read in one of the possible modes, the move leaves the machine&apos;s travel on %1: add G90 or G91 and G20 or G21 to the command.</source>
        <translation>按其中一種可能的模式解讀，該移動會超出機器 %1 軸的行程：請在命令中加上 G90 或 G91 以及 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The machine&apos;s units are not known, and read in inches the move leaves the machine&apos;s travel on %1: add G20 or G21 to the command.</source>
        <translation>機器的單位未知，按英寸解讀時該移動會超出機器在 %1 軸的行程：請在命令中加上 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine&apos;s units are not known, and read in millimetres the move leaves the machine&apos;s travel on %1: add G20 or G21 to the command.</source>
        <translation>機器的單位未知，按公釐解讀時該移動會超出機器在 %1 軸的行程：請在命令中加上 G20 或 G21。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The machine&apos;s distance mode is not known, and as a relative move (G91) the move leaves the machine&apos;s travel on %1: add G90 or G91 to the command.</source>
        <translation>機器的距離模式未知，作為相對移動（G91）時該移動會超出機器在 %1 軸的行程：請在命令中加上 G90 或 G91。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The machine&apos;s distance mode is not known, and as an absolute move (G90) the move leaves the machine&apos;s travel on %1: add G90 or G91 to the command.</source>
        <translation>機器的距離模式未知，作為絕對移動（G90）時該移動會超出機器在 %1 軸的行程：請在命令中加上 G90 或 G91。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The work offset on %1 is not known until the machine reports it, so the move cannot be checked yet: send it again in a moment.</source>
        <translation>在機器回報之前，%1 軸的工件偏移未知，因此暫時無法檢查該移動：請稍後再傳送一次。</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>The machine&apos;s travel on %1 is not known, so the move cannot be checked.</source>
        <translation>機器 %1 軸的行程未知，無法檢查該移動。</translation>
    </message>
    <message>
        <location line="-36"/>
        <source>The machine has not reported where it stands since the last command, so the move cannot be checked: send it again in a moment.</source>
        <translation>自上一條命令以來機器尚未回報其位置，因此無法檢查該移動：請稍後再傳送。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>The feed must lie above 0 and at most %1 mm/min.</source>
        <translation>進給速度必須大於 0 且不超過 %1 mm/min。</translation>
    </message>
    <message>
        <location line="-27"/>
        <source>A jog needs its feed (F).</source>
        <translation>點動需要給出進給速度（F）。</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The spindle speed must lie between 0 and %1.</source>
        <translation>主軸轉速必須在 0 到 %1 之間。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The tool number must be a whole number from 0 to %1.</source>
        <translation>刀具號必須是 0 到 %1 之間的整數。</translation>
    </message>
    <message>
        <location line="-29"/>
        <source>The position %1 goes to is not known here, so the move cannot be checked.</source>
        <translation>此處不知道 %1 要去的位置，因此無法檢查該移動。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No arc runs through these words, so the move cannot be checked.</source>
        <translation>這些字無法構成圓弧，因此無法檢查該移動。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The arc plane is not known: add G17, G18 or G19 to the command.</source>
        <translation>圓弧平面未知：請在命令中加上 G17、G18 或 G19。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The motion mode is not known: add G0 or G1 to the command.</source>
        <translation>運動模式未知：請在命令中加上 G0 或 G1。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The emergency stop holds every move.</source>
        <translation>緊急停止生效時禁止一切移動。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine settings are not changed from the console.</source>
        <translation>不能從主控台變更機器設定。</translation>
    </message>
</context>
<context>
    <name>Drill2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Drill2DPathWgt.cpp" line="+29"/>
        <source>2D Drilling</source>
        <translation>2D 鑽孔</translation>
    </message>
</context>
<context>
    <name>Drill2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Drill2DSchemeItemWgt.cpp" line="+37"/>
        <source>Drill</source>
        <translation>鑽孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Milling </source>
        <translation>銑削 </translation>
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
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+182"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合適的鑽頭。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling.</source>
        <translation>
已切換為銑削。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>Drill3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Drill3DPathWgt.cpp" line="+30"/>
        <source>3D Drilling</source>
        <translation>3D 鑽孔</translation>
    </message>
</context>
<context>
    <name>Drill3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/internal/HoleMethods.cpp" line="+20"/>
        <location filename="../src/schemeui/internal/HoleMethods.h" line="+11"/>
        <source>Milling</source>
        <translation>銑削</translation>
    </message>
    <message>
        <location filename="../src/schemeui/Drill3DSchemeItemWgt.cpp" line="+57"/>
        <source>Form</source>
        <translation>視窗</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>物件</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Processing Method</source>
        <translation>加工方式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>List of Tools</source>
        <translation>刀具列表</translation>
    </message>
    <message>
        <location line="+177"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合適的鑽頭。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling.</source>
        <translation>
已切換為銑削。</translation>
    </message>
    <message>
        <location line="+142"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
    <message>
        <location filename="../src/schemeui/internal/HoleMethods.h" line="-1"/>
        <source>Drilling</source>
        <translation>鑽孔</translation>
    </message>
</context>
<context>
    <name>EditDialogs</name>
    <message>
        <location filename="../src/editing/internal/EditNames.h" line="+20"/>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>no graphics selected</source>
        <translation>未選擇圖形</translation>
    </message>
</context>
<context>
    <name>ExportPathsWidget</name>
    <message>
        <location filename="../src/operations/ExportPathsWidget.cpp" line="+34"/>
        <source>Stock Surface Top</source>
        <translation>毛坯頂面</translation>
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
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path List</source>
        <translation>刀路列表</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable arc fitting(Beta)</source>
        <translation>啟用圓弧擬合（測試版）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send to Machine</source>
        <translation>傳送到機器</translation>
    </message>
    <message>
        <location filename="../src/operations/ExportPathsToolTable.cpp" line="+99"/>
        <source>Batch Assign</source>
        <translation>批次分配</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tool Number</source>
        <translation>刀具編號</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Name</source>
        <translation>刀具名稱</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Path Name</source>
        <translation>路徑名稱</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Type</source>
        <translation>刀具類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Tool Number</source>
        <translation>設定刀具編號</translation>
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
        <translation>繼續</translation>
    </message>
    <message>
        <location filename="../src/operations/ExportPathsWidget.cpp" line="+1"/>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <location line="+190"/>
        <source>Preview ToolPaths</source>
        <translation>預覽刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Export ToolPaths</source>
        <translation>匯出刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Export</source>
        <translation>匯出</translation>
    </message>
    <message>
        <location filename="../src/operations/internal/Texts.h" line="+14"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Different tools are using the same tool number. Do you want to continue?</source>
        <translation>不同的刀具正在使用相同的刀具編號。是否繼續？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>This change will update the tool number in %1 toolpaths using the same tool. Do you want to continue?</source>
        <translation>此變更將更新使用同一刀具的 %1 條刀路的刀具編號。是否繼續？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Auto Assign</source>
        <translation>自動分配</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The current tool number settings will be overwritten after reset. Are you sure you want to continue?</source>
        <translation>重設後將覆蓋目前的刀具編號設定。確定要繼續嗎？</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>There are settings in the selected export toolpaths where the same tool number is used but with different tool types, which may cause processing issues. Do you want to automatically assign tool numbers and then export the toolpaths, or continue exporting without modifying the tool numbers?</source>
        <translation>所選匯出刀路中存在相同刀具編號對應不同刀具類型的設定，可能導致加工問題。是否自動分配刀具編號後再匯出刀路，或不修改刀具編號繼續匯出？</translation>
    </message>
</context>
<context>
    <name>FileDownloader</name>
    <message>
        <location filename="../src/updates/FileDownloader.cpp" line="+19"/>
        <source>Invalid URL address</source>
        <translation>無效的 URL 位址</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only https downloads are allowed</source>
        <translation>僅允許透過 https 下載</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Another download is still running</source>
        <translation>另一個下載仍在進行中</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to create local file: </source>
        <translation>無法建立本機檔案： </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to save local file: </source>
        <translation>無法儲存本機檔案： </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Download Error: </source>
        <translation>下載錯誤： </translation>
    </message>
</context>
<context>
    <name>FileSystemModel</name>
    <message>
        <location filename="../src/maintenance/FileSystemModel.cpp" line="+82"/>
        <source>Name cannot be empty.</source>
        <translation>名稱不能為空。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Name</source>
        <translation>名稱</translation>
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
        <translation>傳輸已被手動取消。</translation>
    </message>
    <message>
        <location line="+96"/>
        <source> (Speed: %1 KB/s)</source>
        <translation>（速度：%1 KB/s）</translation>
    </message>
    <message>
        <location filename="../src/machine/FileTransferDownload.cpp" line="+81"/>
        <source>message[Perform download operation]</source>
        <translation>正在執行下載操作</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The download was refused: %1 is a link or not a regular file.</source>
        <translation>下載被拒絕：%1 是連結或不是一般檔案。</translation>
    </message>
</context>
<context>
    <name>FourAxisJob</name>
    <message>
        <location filename="../src/fouraxis/job/FourAxisJob.cpp" line="+41"/>
        <source>Preparing four-axis mesh</source>
        <translation>正在準備四軸網格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating roughing toolpath and shared frame</source>
        <translation>正在產生粗加工刀路和共用座標系</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating middle-tool rest material</source>
        <translation>正在產生中刀殘料加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Generating finishing and checked local links</source>
        <translation>正在產生精加工和已檢查的局部連接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Combining safe four-axis tool handoffs</source>
        <translation>正在合併安全的四軸換刀過渡</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Four-axis toolpath ready</source>
        <translation>四軸刀路已就緒</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>The model&apos;s triangles cross the four-axis slices %1 times, more than the %2 a job may hold. Use a model with fewer or shorter triangles, or a larger sampling spacing.</source>
        <translation>模型的三角形與四軸切片相交 %1 次，超過單一任務允許的 %2 次。請使用三角形更少或更短的模型，或加大取樣間距。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A four-axis slice of the model has a contour of %1 points, more than the %2 a slice may hold. Use a model with fewer triangles around its axis.</source>
        <translation>模型的一個四軸切片含有 %1 個點的輪廓，超過單一切片允許的 %2 個。請使用繞軸三角形更少的模型。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Roughing the stock of radius %1 mm down to the model would cut about %2 m of toolpath, more than the %3 m a job may hold. Use a stock nearer the model&apos;s size.</source>
        <translation>將半徑 %1 mm 的毛坯粗加工到模型需要約 %2 m 的刀具路徑，超過單一任務允許的 %3 m。請使用更接近模型尺寸的毛坯。</translation>
    </message>
    <message>
        <location filename="../src/fouraxis/middletool/ConnectMiddlePaths.cpp" line="+46"/>
        <source>The middle tool&apos;s regions hold no toolpath to connect.</source>
        <translation>中刀的加工區域中沒有可連接的刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Every region of the middle tool would strike the model, so no program was made.</source>
        <translation>中刀的所有加工區域都會與模型碰撞，因此未產生程式。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The middle tool&apos;s first approach is longer than its shank was checked for.</source>
        <translation>中刀的首次進刀長度超過了其刀桿已校驗的長度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The middle tool&apos;s last retract is longer than its shank was checked for.</source>
        <translation>中刀的最終退刀長度超過了其刀桿已校驗的長度。</translation>
    </message>
</context>
<context>
    <name>GcodeViewer</name>
    <message>
        <location filename="../src/gcode/reader/GcodeViewer.cpp" line="+112"/>
        <source>The program selects no tool (no T word), so none of its moves is drawn.</source>
        <translation>程式沒有選擇刀具（沒有 T 指令），因此不繪製它的任何移動。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line %1: inverse-time feed (G93) is not read; the running time is estimated as if F were a feed in mm/min.</source>
        <translation>第 %1 行：不讀取反時限進給（G93）；執行時間按 F 為毫米/分鐘的進給估算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line %1: B and C axis words only turn the drawn path; the machine&apos;s five-axis modes are not read and the tool is shown turned by A alone.</source>
        <translation>第 %1 行：B 軸和 C 軸指令只旋轉所繪路徑；不讀取機器的五軸模式，刀具只按 A 軸旋轉顯示。</translation>
    </message>
</context>
<context>
    <name>HomeWidget</name>
    <message>
        <location filename="../src/app/HomeWidget.cpp" line="+51"/>
        <source>Login/Register</source>
        <translation>登入/註冊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create Project</source>
        <translation>建立專案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project</source>
        <translation>開啟專案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recent Project Files</source>
        <translation>最近的專案檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Online Community</source>
        <translation>線上社群</translation>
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
        <translation>窗體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Network Error</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Currently not connected to the Internet, please check your network settings.</source>
        <translation>目前未連線至網際網路，請檢查網路設定。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network configuration is not activated.</source>
        <translation>網路設定未啟用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No user is logged in. Clicking &quot;Ok&quot; will initiate a login request, while clicking &quot;Cancel&quot; will cancel the login request.</source>
        <translation>目前沒有使用者登入。點擊「確認」將發起登入請求，點擊「取消」將取消登入請求。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The current file does not exist. Remove this file from the Recent Files list?</source>
        <translation>目前的檔案不存在。是否將其從最近檔案清單中移除？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Synchronizing database successfully!</source>
        <translation>資料庫同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing the database failed!</source>
        <translation>資料庫同步失敗！</translation>
    </message>
</context>
<context>
    <name>HoverButton</name>
    <message>
        <location filename="../src/widgets/HoverButton.cpp" line="+61"/>
        <source>Form</source>
        <translation>窗體</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import image</source>
        <translation>導入圖像</translation>
    </message>
</context>
<context>
    <name>JsonUiStateBox2</name>
    <message>
        <location filename="../src/widgets/JsonUiStateBox2.cpp" line="+64"/>
        <source>Null</source>
        <translation>無</translation>
    </message>
</context>
<context>
    <name>KnifePathControl</name>
    <message>
        <location filename="../src/operations/KnifePathControl.cpp" line="+36"/>
        <source>Top</source>
        <translation>頂面</translation>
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
        <translation>表單</translation>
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
        <translation>在視圖中顯示刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Expand all</source>
        <translation>全部展開</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Expand or collapse every operation</source>
        <translation>展開或摺疊所有加工操作</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Toolpath</source>
        <translation>新增刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recalculate</source>
        <translation>重新計算</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+363"/>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <location line="-362"/>
        <source>Send to Machine</source>
        <translation>傳送到機器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Origin</source>
        <translation>原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin Point</source>
        <translation>設定原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back to the scheme steps</source>
        <translation>返回方案步驟</translation>
    </message>
    <message>
        <location line="+358"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>This project has not been previewed. Preview it?</source>
        <translation>此專案尚未預覽。是否預覽？</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Send Anyway</source>
        <translation>仍然傳送</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No path selected!</source>
        <translation>未選擇刀路！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No selected paths.</source>
        <translation>沒有選中的刀路。</translation>
    </message>
    <message>
        <location filename="../src/operations/OperationCatalogue.cpp" line="+25"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Contour</source>
        <translation>2D 輪廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Drilling</source>
        <translation>2D 鑽孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Image</source>
        <translation>雷射圖像</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Vector</source>
        <translation>雷射向量</translation>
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
        <translation>3D 輪廓</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2D Thread</source>
        <translation>2D 螺紋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Drilling</source>
        <translation>3D 鑽孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotary Carving</source>
        <translation>旋轉雕刻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Thread</source>
        <translation>3D 螺紋</translation>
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
        <translation>四軸</translation>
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
        <translation>隱藏刀路</translation>
    </message>
    <message>
        <location line="-446"/>
        <source>copy the path</source>
        <translation>複製刀路</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>the path details</source>
        <translation>刀路詳情</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>delete the path</source>
        <translation>刪除刀路</translation>
    </message>
    <message>
        <location line="+26"/>
        <source>Tool</source>
        <translation>刀具</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Generate Toolpath</source>
        <translation>產生刀路</translation>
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
        <translation>刪除此刀路？</translation>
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
        <translation>結束深度</translation>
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
        <translation>內部</translation>
    </message>
    <message>
        <location line="-70"/>
        <source>On Vector</source>
        <translation>在向量上</translation>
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
        <translation>線條</translation>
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
        <translation>螺紋類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺紋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Internal</source>
        <translation>內螺紋</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+9"/>
        <location line="+31"/>
        <source>Bottom Allowance</source>
        <translation>底部餘量</translation>
    </message>
    <message>
        <location line="-34"/>
        <source>Side Allowance</source>
        <translation>側面餘量</translation>
    </message>
    <message>
        <location line="+9"/>
        <location line="+6"/>
        <location line="+6"/>
        <source>Auto Tab</source>
        <translation>自動連接筋</translation>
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
        <translation>不同的刀具使用了相同的刀具編號。是否繼續？</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>show the path</source>
        <translation>顯示刀路</translation>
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
        <translation>掃描方向</translation>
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
        <translation>雙向掃描</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line Interval</source>
        <translation>行間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>DPI</source>
        <translation>DPI</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan Angle</source>
        <translation>掃描角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Z Offset</source>
        <translation>Z 偏移</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>遍數</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Adjust Image</source>
        <translation>調整影像</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Contrast</source>
        <translation>對比度</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Gama</source>
        <translation>伽瑪</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Reset</source>
        <translation>重設</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No image has been selected!</source>
        <translation>未選擇影像！</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>no image selected</source>
        <translation>未選擇影像</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>The line interval must be greater than 0.</source>
        <translation>行間距必須大於 0。</translation>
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
        <translation>雷射向量</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Laser Image</source>
        <translation>雷射圖像</translation>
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
        <translation>線條</translation>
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
        <translation>偏移距離</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bi-directional Fill</source>
        <translation>雙向填充</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line Interval</source>
        <translation>行間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Lines per Inch</source>
        <translation>每英吋行數</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scan Angle</source>
        <translation>掃描角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Z Offset</source>
        <translation>Z 偏移</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Passes</source>
        <translation>遍數</translation>
    </message>
    <message>
        <location line="+42"/>
        <source>The line interval must be greater than 0.</source>
        <translation>行間距必須大於 0。</translation>
    </message>
</context>
<context>
    <name>LaserVectorSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/LaserSchemeItems.cpp" line="+80"/>
        <source>Automatically select the same object</source>
        <translation>自動選擇相同物件</translation>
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
        <translation>線條</translation>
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
        <translation>此網頁上傳是在模型橋接無法啟動時發起的，其金鑰可能已被其他程式取得。請從網頁重新開始上傳。</translation>
    </message>
    <message>
        <location line="+81"/>
        <source>The model from the web page cannot be received: port %1 on this computer is held by another program, perhaps another user&apos;s, which may receive the upload instead. Close that program, then start the upload again from the web page.</source>
        <translation>無法接收來自網頁的模型：本機連接埠 %1 被其他程式（可能屬於其他使用者）佔用，上傳的內容可能會被它接收。請關閉該程式，然後從網頁重新開始上傳。</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowNotices.cpp" line="+196"/>
        <source>Model bridge</source>
        <translation>模型橋接</translation>
    </message>
</context>
<context>
    <name>MachineController</name>
    <message>
        <location filename="../src/machine/session/MachineController.cpp" line="+245"/>
        <source>Connection Failed: </source>
        <translation>連線失敗：</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cancel (Ctrl+X)</source>
        <translation>取消（Ctrl+X）</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Real-time command: %1</source>
        <translation>即時命令：%1</translation>
    </message>
    <message>
        <location line="+152"/>
        <source>Connected to machine!</source>
        <translation>已連線到機器！</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Disconnected during initialization.</source>
        <translation>初始化過程中連線已中斷。</translation>
    </message>
    <message>
        <location line="+87"/>
        <source>Cannot retry: Not connected.</source>
        <translation>無法重試：未連線。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Cannot initialize: Not connected.</source>
        <translation>無法初始化：未連線。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Querying machine status...</source>
        <translation>正在查詢機器狀態...</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Failed to start config download.</source>
        <translation>無法開始下載設定檔。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Timed out while waiting for machine status.</source>
        <translation>等待機器狀態逾時。</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>Parsing configuration...</source>
        <translation>正在解析設定...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to parse config file.</source>
        <translation>設定檔解析失敗。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Synchronize version and time...</source>
        <translation>正在同步版本與時間...</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Sync time...</source>
        <translation>正在同步時間...</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Get model...</source>
        <translation>正在取得型號...</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Get version...</source>
        <translation>正在取得版本...</translation>
    </message>
    <message>
        <location line="+7"/>
        <location line="+8"/>
        <location line="+8"/>
        <location line="+13"/>
        <location filename="../src/machine/session/MachineControllerCalibration.cpp" line="+207"/>
        <source>Ready</source>
        <translation>就緒</translation>
    </message>
    <message>
        <location filename="../src/machine/session/MachineControllerCalibration.cpp" line="-122"/>
        <location line="+38"/>
        <location line="+14"/>
        <source>The machine is not connected.</source>
        <translation>機器未連線。</translation>
    </message>
    <message>
        <location line="-45"/>
        <source>Machine initialization is still in progress. Please wait before recognition.</source>
        <translation>機器仍在初始化，請稍後再進行辨識。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Another file transfer is in progress. Please retry recognition after it finishes.</source>
        <translation>另一個檔案傳輸正在進行，請在其完成後重試辨識。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Cannot create the local calibration directory. Recognition is unavailable.</source>
        <translation>無法建立本機校正目錄，辨識無法使用。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Failed to start camera parameter download.</source>
        <translation>無法開始下載相機參數。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Failed to start calibration result download.</source>
        <translation>無法開始下載校正結果。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>The machine raised an alarm, so the calibration download was stopped.</source>
        <translation>機器發出了警報，標定檔案下載已停止。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine raised an alarm, so the calibration download was stopped: %1</source>
        <translation>機器發出了警報，標定檔案下載已停止：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The machine could not open a calibration JSON file. Recognition is unavailable.
%1</source>
        <translation>機器無法開啟校正 JSON 檔案，辨識無法使用。
%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to download calibration files.</source>
        <translation>校正檔案下載失敗。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Invalid camera parameter JSON. Recognition is unavailable.</source>
        <translation>相機參數 JSON 無效，辨識無法使用。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Invalid calibration result JSON. Recognition is unavailable.</source>
        <translation>校正結果 JSON 無效，辨識無法使用。</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>Calibration download was interrupted.</source>
        <translation>校正檔案下載已中斷。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Downloading %1... %2%</source>
        <translation>正在下載 %1... %2%</translation>
    </message>
    <message>
        <location filename="../src/machine/session/MachineControllerMaintenance.cpp" line="+139"/>
        <source>Could not read or initialize the maintenance settings file.</source>
        <translation>無法讀取或初始化維護設定檔。</translation>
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
        <translation>程式</translation>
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
        <translation>表單</translation>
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
        <translation>設定原點</translation>
    </message>
    <message>
        <location line="-9"/>
        <location line="+24"/>
        <source>Auto Probe</source>
        <translation>自動探測</translation>
    </message>
    <message>
        <location line="-23"/>
        <source>Assist Options</source>
        <translation>輔助選項</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+548"/>
        <source>Run</source>
        <translation>執行</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="-354"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+110"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+469"/>
        <source>Anchor1</source>
        <translation>定位塊1</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+1"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+2"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-3"/>
        <source>Anchor2</source>
        <translation>定位塊2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Custom</source>
        <translation>自訂</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Standard Jaw Setup</source>
        <translation>標準卡爪安裝</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reverse Jaw Setup</source>
        <translation>反向卡爪安裝</translation>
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
        <translation>相對於：</translation>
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
        <translation>與 CAM 相同</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Origin with 3D Probe</source>
        <translation>用 3D 探針設定原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+7"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+139"/>
        <location line="+8"/>
        <source>Apply Settings</source>
        <translation>套用設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto-Scan Machining Area (Before Machining)</source>
        <translation>自動掃描加工區域（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Now</source>
        <translation>立即掃描</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set the work origin when starting a new job, changing the workpiece, or re-fixturing to align the toolpath correctly.</source>
        <translation>開始新任務、更換工件或重新裝夾時請設定工件原點，以便刀路正確對齊。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirming will immediately overwrite the current work origin. In 4-axis mode, the Y-axis offset will automatically reset to 0. Before continuing, ensure sufficient clearance between the tool, stock, and chuck jaws throughout all movement and rotation to prevent collisions.</source>
        <translation>確認後將立即覆蓋目前工件原點。在四軸模式下，Y 軸偏移會自動重設為 0。繼續之前，請確保在所有移動和旋轉過程中刀具、毛坯與卡爪之間留有足夠間隙，以防碰撞。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Auto Workpiece Leveling (Before Machining)</source>
        <translation>自動工件調平（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Level Now</source>
        <translation>立即調平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clearance Height:</source>
        <translation>安全高度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X Points:</source>
        <translation>X 點數：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y Points:</source>
        <translation>Y 點數：</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+10"/>
        <source>Recommended</source>
        <translation>建議值</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Enable Auto Leveling for uneven surfaces or shallow cuts (&lt;0.5 mm), especially for fine machining such as PCB and engraving bi-color sheet.</source>
        <translation>表面不平或淺切削（&lt;0.5 mm）時請啟用自動調平，尤其適用於 PCB、雙色板雕刻等精細加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Z-Height Probing (Before Machining)</source>
        <translation>自動 Z 高度探測（加工前）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Now</source>
        <translation>立即探測</translation>
    </message>
    <message>
        <location line="+2"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+30"/>
        <source>Path Origin</source>
        <translation>路徑原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+29"/>
        <location filename="../src/jobui/MachiningTaskManager.cpp" line="+293"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+0"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="-25"/>
        <source>Run Z Height Probe when starting a new job or re-fixturing a workpiece to ensure accurate Z zero setting.</source>
        <translation>開始新任務或重新裝夾工件時請執行 Z 高度探測，以確保 Z 零點準確。</translation>
    </message>
    <message>
        <location line="+3"/>
        <location line="+27"/>
        <source>Auto Vacuum</source>
        <translation>自動吸塵</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto ExtOut</source>
        <translation>自動外部輸出</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto Blow</source>
        <translation>自動吹氣</translation>
    </message>
    <message>
        <location line="-26"/>
        <location line="+27"/>
        <source>Auto Bed Clean</source>
        <translation>自動清潔台面</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Anti-Static </source>
        <translation>靜電消除 </translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+27"/>
        <source>Auto Time-Lapse</source>
        <translation>自動縮時攝影</translation>
    </message>
    <message>
        <location line="-26"/>
        <source>Auto MQL</source>
        <translation>自動微量潤滑</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatically removes dust during machining.</source>
        <translation>加工時自動清除粉塵。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically enable external devices.</source>
        <translation>自動啟用外部裝置。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Clears chips from the cutting area.</source>
        <translation>清除切削區域的切屑。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cleans the work bed after machining.</source>
        <translation>加工後清潔工作台。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reduces static dust buildup on non-metal materials.</source>
        <translation>減少非金屬材料上的靜電積塵。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically records the machining process.</source>
        <translation>自動錄製加工過程。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatically supplies Minimum Quantity Lubrication oil mist during machining.</source>
        <translation>加工時自動供給微量潤滑油霧。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scan Margin</source>
        <translation>掃描邊界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自動調平</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Z Probe</source>
        <translation>自動 Z 探測</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Anti-Static</source>
        <translation>靜電消除</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Confirm all settings before starting machining. You can stop the job at any time, adjust parameters, and restart if needed.</source>
        <translation>開始加工前請確認所有設定。您可以隨時停止任務、調整參數，並在需要時重新開始。</translation>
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
        <translation>外齒夾持</translation>
    </message>
    <message>
        <location line="-79"/>
        <location line="+80"/>
        <source>Inner-Tooth Clamping</source>
        <translation>內齒夾持</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Securely clamp the stock with the chuck jaws. For stock size under 20 mm, Standard Jaw Setup is recommended; for 20-35 mm, use Reverse Jaw Setup with Inner-Tooth Clamping; for over 35 mm, use Reverse Jaw Setup with Outer-Tooth Clamping.</source>
        <translation>請用卡爪牢固夾緊毛坯。毛坯尺寸小於 20 mm 時建議使用標準卡爪安裝；20-35 mm 時使用反向卡爪安裝並內齒夾持；大於 35 mm 時使用反向卡爪安裝並外齒夾持。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Place the stock on the work bed and secure it firmly. We recommend using the anchor system and L-Bracket for quick and accurate positioning.</source>
        <translation>將毛坯放在工作台上並牢固固定。建議使用定位塊系統和 L 形支架，以便快速準確地定位。</translation>
    </message>
    <message>
        <location line="+9"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="-146"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-29"/>
        <source>Current Pos</source>
        <translation>目前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="-5"/>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="+1"/>
        <source>4Axis Origin</source>
        <translation>四軸原點</translation>
    </message>
    <message>
        <location line="+5"/>
        <location filename="../src/jobui/MachiningTaskManagerOrigin.cpp" line="+313"/>
        <source>Setting...</source>
        <translation>設定中...</translation>
    </message>
    <message>
        <location line="+287"/>
        <source>The work origin has been modified but not applied yet.

Warning: the new origin is closer to the rotary chuck than the recommended clearance. If the toolpath reaches this area, the tool may hit the chuck or the jaws.

Apply the new origin before leaving this page?</source>
        <translation>工件原點已修改但尚未套用。

警告：新原點與旋轉夾頭的距離小於建議間隙。如果刀路到達該區域，刀具可能撞到夾頭或卡爪。

離開此頁前是否套用新原點？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The work origin has been modified but not applied yet.
Apply the new origin before leaving this page?</source>
        <translation>工件原點已修改但尚未套用。
離開此頁前是否套用新原點？</translation>
    </message>
    <message>
        <location line="+49"/>
        <source>Confirm</source>
        <translation>確認</translation>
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
        <translation>碰撞風險</translation>
    </message>
    <message>
        <location line="-31"/>
        <source>The work origin is closer to the rotary chuck than the recommended clearance. If the toolpath reaches this area, the tool may hit the chuck or the jaws.

Apply this work origin anyway?</source>
        <translation>工件原點與旋轉夾頭的距離小於建議間隙。如果刀路到達該區域，刀具可能撞到夾頭或卡爪。

仍要套用此工件原點嗎？</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The toolpath machining area overlaps the tool rack warning area. The spindle housing may collide with the tool rack during machining.
Check the stock position and tool length to make sure there is enough clearance.
Select Ignore to accept this risk and continue the current operation. Select Cancel or close this dialog to stop the current operation and return to the current page to check or adjust the setup.</source>
        <translation>刀路加工區域與刀庫警告區域重疊，加工時主軸外殼可能與刀庫碰撞。
請檢查毛坯位置和刀具長度，確保留有足夠間隙。
選擇「忽略」接受此風險並繼續目前操作；選擇「取消」或關閉此對話框以停止目前操作，返回目前頁面檢查或調整設定。</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>The current toolpath is closer to the rotary chuck than the recommended clearance. The tool may hit the chuck or the jaws.

Apply automatic clearance?</source>
        <translation>目前刀路與旋轉夾頭的距離小於建議間隙，刀具可能撞到夾頭或卡爪。

是否套用自動避讓間隙？</translation>
    </message>
    <message>
        <location line="+126"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Failed to set work origin. Please retry.</source>
        <translation>設定工件原點失敗，請重試。</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachiningTaskManagerProbe.cpp" line="-11"/>
        <source>On</source>
        <translation>開</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Off</source>
        <translation>關</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+22"/>
        <source>(%1, %2) from %3</source>
        <translation>(%1, %2) 相對於 %3</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>X Points:%1  Y Points: %2  Height: %3</source>
        <translation>X 點數:%1  Y 點數: %2  高度: %3</translation>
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
        <translation>軟體有更新的版本，您可以下載新版本使用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Firmware update is available.</source>
        <translation>有可用的韌體更新。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Network Error</source>
        <translation>網路錯誤</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Currently not connected to the Internet, please check your network settings.</source>
        <translation>目前未連線至網際網路，請檢查網路設定。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network configuration is not activated.</source>
        <translation>網路設定未啟用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing customer database successfully!</source>
        <translation>客戶資料庫同步成功！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Synchronizing customer database failed!</source>
        <translation>客戶資料庫同步失敗！</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>G-code export</source>
        <translation>G 代碼匯出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code file written:
%1</source>
        <translation>G 代碼檔案已寫入：
%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machine</source>
        <translation>機器</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The machine has run more than 50 hours since its last maintenance. Clean it, lubricate the guide rails and lead screws, and check the belts.</source>
        <translation>機器自上次保養以來已運行超過 50 小時。請清潔機器，潤滑導軌和絲桿，並檢查皮帶。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Maintenance done</source>
        <translation>已完成保養</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The maintenance could not be recorded.</source>
        <translation>無法記錄此次保養。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The spindle is overheating. Lower the load, or stop the job and let the spindle cool down.</source>
        <translation>主軸過熱。請降低負載，或停止任務讓主軸冷卻。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Got it</source>
        <translation>知道了</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowProject.cpp" line="+41"/>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save File</source>
        <translation>儲存檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project Failed</source>
        <translation>開啟專案失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Project</source>
        <translation>開啟專案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Opening %1...</source>
        <translation>正在開啟 %1...</translation>
    </message>
    <message>
        <location filename="../src/app/internal/MainWindowTexts.h" line="+12"/>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowProject.cpp" line="+4"/>
        <source>Save Project Failed</source>
        <translation>儲存專案失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open Model Failed</source>
        <translation>開啟模型失敗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot read the model file: %1</source>
        <translation>無法讀取模型檔案：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No machining mode supports this file for the requested axis configuration: %1</source>
        <translation>在所要求的軸配置下，沒有加工模式支援此檔案：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No model could be imported from: %1</source>
        <translation>無法從以下檔案匯入模型：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unknown File Type</source>
        <translation>未知的檔案類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FenrikStudio cannot tell what &quot;%1&quot; holds: its name has no extension. It opens FenrikStudio projects (.fks), models, drawings and pictures (%2), PCB fabrication files and G-code programs. Add the file&apos;s extension to its name and open it again.</source>
        <translation>FenrikStudio 無法判斷「%1」的內容：檔名沒有副檔名。FenrikStudio 可以開啟 FenrikStudio 專案（.fks）、模型、向量圖和圖片（%2）、PCB 製造檔案以及 G 代碼程式。請在檔名後加上正確的副檔名，然後重新開啟。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Choose a Machining Mode</source>
        <translation>選擇加工模式</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose a Machining Mode - %1</source>
        <translation>選擇加工模式 - %1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recovery Notification</source>
        <translation>復原通知</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The program didn&apos;t exit normally last time. Restore the auto-saved file?</source>
        <translation>程式上次未正常結束。是否復原自動儲存的檔案？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Recovery Failed</source>
        <translation>復原失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restore Project</source>
        <translation>復原專案</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Restoring the auto-saved project...</source>
        <translation>正在復原自動儲存的專案...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/app/MainWindowUi.cpp" line="+176"/>
        <source>Quit</source>
        <translation>結束</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Are you sure to quit this application?</source>
        <translation>確定要結束此應用程式嗎？</translation>
    </message>
    <message>
        <location filename="../src/app/MainWindowSettings.cpp" line="+17"/>
        <source>Modify display scale will restart the program, are you sure to modify?</source>
        <translation>修改顯示縮放將重新啟動程式，確定要修改嗎？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The language setting will take effect the next time the application starts.</source>
        <translation>語言設定將在下次啟動應用程式時生效。</translation>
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
        <translation>未定義</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tips</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do you want to save the current project?</source>
        <translation>是否儲存目前的專案？</translation>
    </message>
    <message>
        <location line="+1"/>
        <location filename="../src/app/MainWindowUi.cpp" line="+5"/>
        <source>Save</source>
        <translation>儲存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Do not save</source>
        <translation>不儲存</translation>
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
        <translation>新增</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Open</source>
        <translation>開啟</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>SaveAs</source>
        <translation>另存新檔</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material Lib</source>
        <translation>材料庫</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MaterialLib</source>
        <translation>材料庫</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Lib</source>
        <translation>刀具庫</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Simplified Chinese</source>
        <translation>簡體中文</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+1"/>
        <source>Traditional Chinese</source>
        <translation>繁體中文</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Japanese</source>
        <translation>日文</translation>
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
        <translation>關於</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dark</source>
        <translation>深色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Light</source>
        <translation>淺色</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>System</source>
        <translation>跟隨系統</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>CAM</source>
        <translation>加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preview</source>
        <translation>預覽</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device</source>
        <translation>裝置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Project</source>
        <translation>專案</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Language</source>
        <translation>語言</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Display Scale</source>
        <translation>顯示縮放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Developer Tools</source>
        <translation>開發者工具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RFT Tag Tools...</source>
        <translation>RFT 標籤工具...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diagnostics Workbench</source>
        <translation>診斷工作台</translation>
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
        <translation>此操作將永久刪除該群組及其所有資料，且無法復原。確認刪除嗎？</translation>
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
        <translation>資訊</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Material Library</source>
        <translation>材料庫</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Material List:</source>
        <translation>材料列表：</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Add</source>
        <translation>新增</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Material Specifications:</source>
        <translation>材料規格：</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Material Name</source>
        <translation>材料名稱</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cuboid</source>
        <translation>長方體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cylinder</source>
        <translation>圓柱體</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Material Shape</source>
        <translation>材料形狀</translation>
    </message>
    <message>
        <location line="+13"/>
        <location line="+155"/>
        <source>Length(X)</source>
        <translation>長度(X)</translation>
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
        <translation>寬度(Y)</translation>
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
        <translation>直徑(D)</translation>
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
        <translation>套用</translation>
    </message>
    <message>
        <location line="+53"/>
        <source>Add a stock size to this material</source>
        <translation>為此材料新增規格</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add a material of your own to this category</source>
        <translation>在此類別中新增自訂材料</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose a category to add a material, or one of your own materials to add a stock size</source>
        <translation>選擇一個類別以新增材料，或選擇自訂材料以新增規格</translation>
    </message>
    <message>
        <location line="+85"/>
        <source>Length(L)</source>
        <translation>長度(L)</translation>
    </message>
    <message>
        <location line="+51"/>
        <location line="+4"/>
        <source>new material specifications</source>
        <translation>新材料規格</translation>
    </message>
    <message>
        <location line="+32"/>
        <source>Please enter a name !</source>
        <translation>請輸入名稱！</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>This action cannot be undone. Delete this item?</source>
        <translation>此操作無法復原。刪除此項？</translation>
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
        <translation>物件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create</source>
        <translation>創建</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move</source>
        <translation>移動</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move(M)</source>
        <translation>移動(M)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>M</source>
        <translation>M</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Rotation</source>
        <translation>旋轉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Rotation(R)</source>
        <translation>旋轉(R)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>R</source>
        <translation>R</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Scale</source>
        <translation>縮放</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale(S)</source>
        <translation>縮放(S)</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Array</source>
        <translation>陣列</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Trace</source>
        <translation>追蹤</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Mirror</source>
        <translation>鏡像</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Undo</source>
        <translation>撤銷</translation>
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
        <translation>標題</translation>
    </message>
</context>
<context>
    <name>MessageDrawer</name>
    <message>
        <location filename="../src/widgets/MessageDrawer.cpp" line="+299"/>
        <source>Visit the Fenrik website</source>
        <translation>訪問 Fenrik 官網</translation>
    </message>
    <message>
        <location line="-168"/>
        <source>Show All</source>
        <translation>顯示全部</translation>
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
        <translation>下載</translation>
    </message>
</context>
<context>
    <name>MirrorDlg</name>
    <message>
        <location filename="../src/editing/MirrorDlg.cpp" line="+55"/>
        <source>Mirror</source>
        <translation>鏡像</translation>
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
        <translation>物件中心</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock Center</source>
        <translation>毛胚中心</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create Copy</source>
        <translation>建立副本</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>ModeSelectorWidget</name>
    <message>
        <location filename="../src/operations/ModeSelectorWidget.cpp" line="+26"/>
        <source>Unavailable for the selected file or axis configuration.</source>
        <translation>不適用於所選檔案或軸配置。</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>2D Vector Machining</source>
        <translation>2D 向量加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import vector graphics for pocketing, cutouts, contouring, and more. Ideal for signs, fine lettering, patterns, and similar projects.(Supports DXF, SVG, JPG, BMP, and PNG files)</source>
        <translation>匯入向量圖形，用於挖槽、切割、輪廓加工等。適用於招牌、精細文字、圖案等類似專案。（支援 DXF、SVG、JPG、BMP 和 PNG 檔案）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>3D Model Machining</source>
        <translation>3D 模型加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for planar, surface, contour, and other machining operations. Ideal for mechanical parts, product prototypes, molds, and similar projects.(Supports STEP, STP files)</source>
        <translation>匯入 3D 模型，用於平面、曲面、輪廓等加工操作。適用於機械零件、產品原型、模具等類似專案。（支援 STEP、STP 檔案）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>3-Axis Relief Carving</source>
        <translation>三軸浮雕雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for relief carving. Ideal for portraits, artistic patterns, decorative panels, and similar projects.(Supports STL, STEP, STP, and OBJ files)</source>
        <translation>匯入 3D 模型進行浮雕雕刻。適用於人像、藝術圖案、裝飾面板等類似專案。（支援 STL、STEP、STP 和 OBJ 檔案）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>4-Axis Rotary Carving</source>
        <translation>四軸旋轉雕刻</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models for continuous rotary carving. Ideal for figures, animals, ornaments, cylindrical workpieces, and similar projects.(Supports STL, STEP, STP, and OBJ files)</source>
        <translation>匯入 3D 模型進行連續旋轉雕刻。適用於人物、動物、飾品、圓柱形工件等類似專案。（支援 STL、STEP、STP 和 OBJ 檔案）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Laser Engraving &amp; Cutting</source>
        <translation>雷射雕刻與切割</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import vector graphics or images for engraving, marking, and cutting. Ideal for text, patterns, signs, thin sheets, and similar projects.(Supports DXF, SVG, JPG, BMP, and PNG files)</source>
        <translation>匯入向量圖形或圖片，用於雕刻、打標和切割。適用於文字、圖案、招牌、薄板等類似專案。（支援 DXF、SVG、JPG、BMP 和 PNG 檔案）</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Machining PCB</source>
        <translation>PCB 加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Compatible with Gerber files</source>
        <translation>相容 Gerber 檔案</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Custom 3-Axis Machining</source>
        <translation>自訂三軸加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 2D or 3D models and freely configure machining strategies. Ideal for complex parts, specialized processes, and advanced machining projects.</source>
        <translation>匯入 2D 或 3D 模型並自由設定加工策略。適用於複雜零件、特殊製程和進階加工專案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>3-Axis</source>
        <translation>三軸</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Custom 4-Axis Machining</source>
        <translation>自訂四軸加工</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Import 3D models and freely configure 4-axis machining strategies. Ideal for complex rotary parts, full 3D carvings, and advanced machining projects.</source>
        <translation>匯入 3D 模型並自由設定四軸加工策略。適用於複雜迴轉零件、全 3D 雕刻和進階加工專案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>4-Axis</source>
        <translation>四軸</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>Guided Mode</source>
        <translation>引導模式</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Custom Mode</source>
        <translation>自訂模式</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Choose a Machining Mode</source>
        <translation>選擇加工模式</translation>
    </message>
</context>
<context>
    <name>ModelLoader</name>
    <message>
        <location filename="../src/import/internal/FileErrorText.cpp" line="+10"/>
        <source>The path is a folder, not a file. Choose a file inside it.</source>
        <translation>該路徑是資料夾，不是檔案。請選擇其中的檔案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>You may not read this file. Ask its owner to share it, or copy it to a folder of yours.</source>
        <translation>您無權讀取此檔案。請讓檔案擁有者分享給您，或將其複製到您自己的資料夾。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is no longer there. It may have been moved or deleted.</source>
        <translation>檔案已不在原處，可能已被移動或刪除。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is a link that leads in a circle. Choose the file it should lead to.</source>
        <translation>該檔案是循環指向自身的連結。請選擇它應指向的檔案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file&apos;s path is too long. Move the file to a shorter path.</source>
        <translation>檔案路徑過長。請將檔案移到路徑較短的位置。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The disk could not be read. Check the drive, or copy the file to another disk.</source>
        <translation>無法讀取磁碟。請檢查磁碟機，或將檔案複製到其他磁碟。</translation>
    </message>
    <message>
        <location line="+12"/>
        <location filename="../src/import/ModelImport.cpp" line="+165"/>
        <source>The file cannot be read: %1</source>
        <translation>無法讀取檔案：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The file is too large to import.</source>
        <translation>檔案過大，無法匯入。</translation>
    </message>
    <message>
        <location filename="../src/import/dxf/DxfImport.cpp" line="+148"/>
        <source>The DXF drawing cannot be read.</source>
        <translation>無法讀取該 DXF 圖紙。</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>The DXF drawing places its blocks so often that it would hold more than %L1 objects; it was not imported.</source>
        <translation>DXF 圖紙中的圖塊插入次數過多，將包含超過 %L1 個物件；未匯入該圖紙。</translation>
    </message>
    <message>
        <location line="-73"/>
        <source>The drawing holds more than can be imported; what came after the limit was left out. Split the drawing to import the rest.</source>
        <translation>圖紙內容超出可匯入的上限，超出部分已略去。請拆分圖紙後匯入其餘部分。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Entities of these kinds are not imported: %1. Explode them into lines, arcs or polylines in the drawing program to import them.</source>
        <translation>以下類型的圖元未匯入：%1。請在繪圖軟體中將其分解為直線、圓弧或聚合線後再匯入。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Entities with invalid values were left out: %L1.</source>
        <translation>已略去數值無效的圖元：%L1 個。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Block insertions that place a block inside itself or nest too deep were left out: %L1.</source>
        <translation>已略去自身巢狀或巢狀過深的圖塊插入：%L1 個。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Scaled block insertions were placed at the block&apos;s drawn size: %L1.</source>
        <translation>帶縮放的圖塊插入已按圖塊的原始尺寸放置：%L1 個。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Splines with weights were drawn without them: %L1.</source>
        <translation>帶權重的雲形線已按無權重繪製：%L1 條。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Texts were left out because no font for them is installed: %L1.</source>
        <translation>因未安裝所需字型，已略去文字：%L1 處。</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>The DXF drawing holds nothing that can be imported.</source>
        <translation>該 DXF 圖紙中沒有可匯入的內容。</translation>
    </message>
    <message>
        <location filename="../src/import/mesh/MeshFile.cpp" line="+118"/>
        <source>The model file cannot be read: %1</source>
        <translation>無法讀取模型檔案：%1</translation>
    </message>
    <message>
        <location line="+180"/>
        <source>The file holds no triangles.</source>
        <translation>檔案中沒有三角面。</translation>
    </message>
    <message>
        <location filename="../src/import/picture/PictureImport.cpp" line="+29"/>
        <source>The picture cannot be read.</source>
        <translation>無法讀取圖片。</translation>
    </message>
    <message>
        <location filename="../src/import/step/StepImport.cpp" line="+56"/>
        <source>The STEP file is empty.</source>
        <translation>STEP 檔案是空的。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The STEP file cannot be opened.</source>
        <translation>無法開啟 STEP 檔案。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file is not a readable STEP file.</source>
        <translation>該檔案不是可讀取的 STEP 檔案。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The STEP file holds no shapes to import.</source>
        <translation>STEP 檔案中沒有可匯入的形狀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The shapes of the STEP file cannot be converted.</source>
        <translation>無法轉換 STEP 檔案中的形狀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The STEP file holds no geometry.</source>
        <translation>STEP 檔案中沒有幾何資料。</translation>
    </message>
    <message>
        <location filename="../src/import/trace/TraceImport.cpp" line="+26"/>
        <source>The picture cannot be traced.</source>
        <translation>無法描摹圖片。</translation>
    </message>
    <message>
        <location filename="../src/import/step/StepImport.cpp" line="-11"/>
        <source>The STEP file nests its lists deeper than %1 levels and is not read.</source>
        <translation>STEP 檔案的清單巢狀超過 %1 層，不予讀取。</translation>
    </message>
    <message>
        <location filename="../src/import/mesh/MeshFile.cpp" line="-188"/>
        <source>This kind of file cannot be imported. Import STL, OBJ or STEP models, DXF or SVG drawings or pictures; export a model made in another program as STL or STEP first.</source>
        <translation>無法匯入此類檔案。請匯入 STL、OBJ 或 STEP 模型、DXF 或 SVG 向量圖或圖片；在其他程式中製作的模型請先匯出為 STL 或 STEP。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file is taken for an STL model but is not one that can be read. Export the model again as STL from the program that made it.</source>
        <translation>該檔案被識別為 STL 模型，但無法讀取。請在製作該模型的程式中重新匯出為 STL。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The file holds coordinates that are not finite numbers.</source>
        <translation>檔案中含有不是有限數值的座標。</translation>
    </message>
    <message>
        <location line="+215"/>
        <source>The STL file cannot be read to its end.</source>
        <translation>無法完整讀取 STL 檔案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is not a readable STL file.</source>
        <translation>該檔案不是可讀取的 STL 檔案。</translation>
    </message>
</context>
<context>
    <name>MoveDlg</name>
    <message>
        <location filename="../src/editing/MoveDlg.cpp" line="+67"/>
        <source>Move(M)</source>
        <translation>移動(M)</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>Top</source>
        <translation>頂部</translation>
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
        <translation>快速對齊毛胚</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+122"/>
        <source>Center to Center</source>
        <translation>中心對齊</translation>
    </message>
    <message>
        <location line="-60"/>
        <location line="+41"/>
        <source>Exit C2C Mode</source>
        <translation>退出中心對齊</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Step 1: Please select original reference graphic.</source>
        <translation>第 1 步：請選擇原參考圖形。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>Step 2: Please select target graphic.</source>
        <translation>第 2 步：請選擇目標圖形。</translation>
    </message>
</context>
<context>
    <name>MyMessageBox</name>
    <message>
        <location filename="../src/widgets/MyMessageBox.cpp" line="+41"/>
        <source>Ok</source>
        <translation>確認</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>SaveAll</source>
        <translation>全部儲存</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open</source>
        <translation>打開</translation>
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
        <translation>應用</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Retry</source>
        <translation>重試</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignore</source>
        <translation>忽略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Discard</source>
        <translation>丟棄</translation>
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
        <translation>幫助</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>復位</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RestoreDefaults</source>
        <translation>恢復默認設置</translation>
    </message>
</context>
<context>
    <name>ObjectChooserRow</name>
    <message numerus="yes">
        <location filename="../src/schemeui/ObjectChooserRow.cpp" line="+51"/>
        <source>%n object(s) chosen</source>
        <translation>
            <numerusform>已選擇 %n 個物件</numerusform>
        </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Objects</source>
        <translation>選擇物件</translation>
    </message>
</context>
<context>
    <name>ObjectDlg</name>
    <message>
        <location filename="../src/editing/internal/ObjectListCommands.cpp" line="+17"/>
        <source>Layer</source>
        <translation>圖層</translation>
    </message>
    <message>
        <location filename="../src/editing/ObjectDlg.cpp" line="+165"/>
        <source>Object list</source>
        <translation>物件列表</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Model</source>
        <translation>模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Layers</source>
        <translation>圖層</translation>
    </message>
</context>
<context>
    <name>OpenLinkHandler</name>
    <message>
        <location filename="../src/app/StartupOpenLink.cpp" line="+35"/>
        <location line="+7"/>
        <location line="+24"/>
        <source>Download file</source>
        <translation>下載檔案</translation>
    </message>
    <message>
        <location line="-30"/>
        <source>The link was not opened: its address contains a user name or password.</source>
        <translation>未開啟該連結：其位址包含使用者名稱或密碼。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Download &quot;%1&quot; from %2?</source>
        <translation>是否從 %2 下載「%1」？</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Open file</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Open the downloaded file &quot;%1&quot;?</source>
        <translation>是否開啟已下載的檔案「%1」？</translation>
    </message>
</context>
<context>
    <name>OperationBounds</name>
    <message>
        <location filename="../src/workarea/OperationBounds.cpp" line="+15"/>
        <source>The tool diameter of &quot;%1&quot; is %2 mm. It must be between %3 mm and %4 mm.</source>
        <translation>刀具「%1」的直徑為 %2 mm，必須在 %3 mm 到 %4 mm 之間。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The step-over of &quot;%1&quot; is %2 mm (%3 % of its cutting diameter). It must be at least %4 % of the cutting diameter and at least %5 mm.</source>
        <translation>刀具「%1」的步距為 %2 mm（切削直徑的 %3 %）。步距必須至少為切削直徑的 %4 %，且不小於 %5 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-over of &quot;%1&quot; (%2 mm) makes %3 passes across the %4 mm region; at most %5 are made. The step-over must be at least %6 mm here.</source>
        <translation>刀具「%1」的步距（%2 mm）在 %4 mm 的區域內需要 %3 道刀路，最多只能產生 %5 道。此處步距必須至少為 %6 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-down of &quot;%1&quot; (%2 mm) makes %3 layers down the %4 mm depth; at most %5 are made. The step-down must be at least %6 mm here.</source>
        <translation>刀具「%1」的下刀深度（%2 mm）在 %4 mm 的深度內需要 %3 層，最多只能產生 %5 層。此處下刀深度必須至少為 %6 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The step-over of &quot;%1&quot; (%2 mm) makes %3 passes across the %4 mm region on each of its %5 layers, %6 in all; at most %7 are made. Use a larger step-over or step-down.</source>
        <translation>「%1」的步距（%2 mm）在 %4 mm 的區域內每層產生 %3 道，共 %5 層，總計 %6 道；最多只產生 %7 道。請加大步距或步深。</translation>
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
        <translation>凸台/塊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boss/Block-X</source>
        <translation>凸台/塊-X</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boss/Block-Y</source>
        <translation>凸台/塊-Y</translation>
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
        <translation>探針直徑：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Z Offset: Probe tip-to-surface distance during edge probing.
Note: Note: Please make sure the 3D Probe is stably positioned.</source>
        <translation>Z 偏移：探測邊緣時探針尖端到表面的距離。
注意：請確保 3D 探針安裝穩固。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Note1:First, move the 3D probe inside the Bore/Pocket, ensuring the bottom of the probe is lower than the top surface of the Bore/Pocket.
Note2: Please make sure the 3D Probe is stably positioned.</source>
        <translation>注意1：先將 3D 探針移入孔/型腔內，確保探針底部低於孔/型腔的頂面。
注意2：請確保 3D 探針安裝穩固。</translation>
    </message>
    <message>
        <location line="+131"/>
        <source>3D Probe Config</source>
        <translation>3D 探針設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside Corner Picking</source>
        <translation>外角拾取</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside Corner Picking</source>
        <translation>內角拾取</translation>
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
        <translation>確定</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>The probe cycle was not started: the machine is not connected.</source>
        <translation>探測未開始：機器未連線。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The probe cycle could not be sent to the machine.</source>
        <translation>無法將探測命令傳送到機器。</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgAutoLevelingDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgAutoLevelingDlg.cpp" line="+141"/>
        <source>Dialog</source>
        <translation>對話方塊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling Config</source>
        <translation>自動調平設定</translation>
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
        <translation>間距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Points</source>
        <translation>點數</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgWorkOriginDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgWorkOriginDlg.cpp" line="+158"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operation details</source>
        <translation>操作詳情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto-Set By Offset</source>
        <translation>依偏移自動設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set By XYZ Probe</source>
        <translation>透過 XYZ 探針設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor1</source>
        <translation>定位塊1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor2</source>
        <translation>定位塊2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Pos</source>
        <translation>目前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4Axis Origin</source>
        <translation>四軸原點</translation>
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
        <translation>注意：按下確定後將立即設定工件原點。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Height:</source>
        <translation>探針高度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Diameter:</source>
        <translation>刀具直徑：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Note. Please make sure the probe is stably positioned and the magnethead is 
attached to the tool</source>
        <translation>注意：請確保探針放置穩固，且磁頭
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
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsCfgZProbeDlg</name>
    <message>
        <location filename="../src/jobui/OperationDetailsCfgZProbeDlg.cpp" line="+87"/>
        <source>Dialog</source>
        <translation>對話方塊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Probe Config</source>
        <translation>Z 探測設定</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Origin</source>
        <translation>路徑原點</translation>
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
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>OperationDetailsDlg</name>
    <message>
        <location filename="../src/jobui/internal/OperationDetailsRows.h" line="+22"/>
        <source>Auto Vacuum</source>
        <translation>自動吸塵</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto ExtOut</source>
        <translation>自動外部輸出</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Blow</source>
        <translation>自動吹氣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto Bed Clean</source>
        <translation>自動清潔台面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Anti-Static </source>
        <translation>靜電消除 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Auto DelayRecord</source>
        <translation>自動延時錄影</translation>
    </message>
    <message>
        <location filename="../src/jobui/OperationDetailsDlg.cpp" line="+76"/>
        <source>Operation Details</source>
        <translation>操作詳情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Operation details</source>
        <translation>操作詳情</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set Work Origin</source>
        <translation>設定工件原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scan Margin</source>
        <translation>掃描邊框</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+291"/>
        <source>Auto Z Probe</source>
        <translation>自動Z軸探測</translation>
    </message>
    <message>
        <location line="-290"/>
        <source>Auto Leveling</source>
        <translation>自動調平</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Config</source>
        <translation>設定</translation>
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
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+15"/>
        <location line="+359"/>
        <location line="+10"/>
        <source>Run</source>
        <translation>執行</translation>
    </message>
    <message>
        <location line="-378"/>
        <source>Do Margin</source>
        <translation>掃描邊框</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do ZProbe</source>
        <translation>Z軸探測</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Do Leveling</source>
        <translation>執行調平</translation>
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
        <translation>目前為四軸加工模式，偵測到Y軸原點偏移不為0。是否重設為0？</translation>
    </message>
    <message>
        <location line="+148"/>
        <location line="+45"/>
        <source>(%1, %2) from </source>
        <translation>(%1, %2) 相對於 </translation>
    </message>
    <message>
        <location line="-30"/>
        <source>The path origin is not known until a G-code program is loaded. The Z probe point was not changed.</source>
        <translation>載入G代碼程式之前路徑原點未知。Z軸探測點未變更。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>(0, 0) from Path Origin</source>
        <translation>(0, 0) 相對於路徑原點</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Path Origin</source>
        <translation>路徑原點</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>X Points:%1 Y Points: %2 Height: %3</source>
        <translation>X點數：%1 Y點數：%2 高度：%3</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Load a G-code program before running a job.</source>
        <translation>執行任務前請先載入G代碼程式。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>These settings cannot be sent: the program must lie within the machine&apos;s work area, the Z probe point within the program, and the levelling grid needs 2 to %1 points per axis and a positive height.</source>
        <translation>無法傳送這些設定：程式必須位於機器工作區域內，Z軸探測點必須位於程式範圍內，調平網格每個方向需要2到%1個點，且高度必須為正。</translation>
    </message>
</context>
<context>
    <name>PCBAlignmentController</name>
    <message>
        <location filename="../src/workarea/board/PCBAlignmentControllerBottomSide.cpp" line="+331"/>
        <source>Bottom aligned to Top reference: X %1 mm, Y %2 mm.</source>
        <translation>底面已對齊到頂面參考：X %1 mm，Y %2 mm。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbAlignmentDecision.cpp" line="+131"/>
        <source>Aligned automatically using the shared Top reference: X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用共用頂層參考自動對齊：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Automatic alignment verification failed (residual %1 mm, tolerance %2 mm). Please align manually.</source>
        <translation>自動對齊驗證失敗（殘差 %1 mm，公差 %2 mm）。請手動對齊。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbRegistrationPinLayout.cpp" line="+14"/>
        <source>Registration pins require rectangular stock.</source>
        <translation>定位銷需要矩形毛胚。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The stock dimensions are invalid. Registration pins are unavailable.</source>
        <translation>毛胚尺寸無效，無法使用定位銷。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Using rectangular stock: %1 x %2 mm. Offsets are measured inward from the stock edges.</source>
        <translation>使用矩形毛胚：%1 x %2 mm。偏移量從毛胚邊緣向內測量。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>X offset must be between %1 and %2 mm for the current stock.</source>
        <translation>對於目前毛胚，X 偏移必須在 %1 到 %2 mm 之間。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Y offset must be between %1 and %2 mm for the current stock.</source>
        <translation>對於目前毛胚，Y 偏移必須在 %1 到 %2 mm 之間。</translation>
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
        <translation>請選擇底面參考物件。</translation>
    </message>
    <message>
        <location line="-206"/>
        <location line="+195"/>
        <source>Automatic alignment has not been run.</source>
        <translation>尚未執行自動對齊。</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>PCB Alignment</source>
        <translation>PCB 對齊</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Place the current PCB objects at the required machining position.</source>
        <translation>將目前 PCB 物件放到所需的加工位置。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Use the Move tool to adjust the current-side objects. Registration-pin offsets remain relative to the stock.</source>
        <translation>使用移動工具調整目前面的物件。定位銷偏移量始終相對於毛坯。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Adjust Current Side</source>
        <translation>調整目前面</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Adjust Bottom Objects</source>
        <translation>調整底面物件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place the bottom PCB objects at the required machining position.</source>
        <translation>將底面 PCB 物件放到所需的加工位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1. Bottom layers are placed on the Bottom machining coordinate and shown from the machining side.
2. Gray Top layers are shown as a fixed alignment reference.
3. Use Automatic Alignment or the Move tool to align the bottom objects to the PCB datum.
4. Use Center to center alignment to align all Bottom objects by selecting a Bottom reference, then a Top reference.
5. Use Mirror only when an additional manual orientation correction is required.</source>
        <translation>1. 底面圖層放在底面加工座標上，並從加工面顯示。
2. 灰色的頂面圖層作為固定的對齊參考顯示。
3. 使用自動對齊或移動工具將底面物件對齊到 PCB 基準。
4. 使用中心對中心對齊：先選擇一個底面參考，再選擇一個頂面參考，即可整體對齊所有底面物件。
5. 僅在需要額外手動校正方向時使用鏡像。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Adjust Top Objects</source>
        <translation>調整頂面物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adjust Current Side (Bottom)</source>
        <translation>調整目前面（底面）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Adjust Current Side (Top)</source>
        <translation>調整目前面（頂面）</translation>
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
        <translation>頂面物件對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the current-side PCB objects while registration-pin offsets remain relative to the stock.</source>
        <translation>移動目前面的 PCB 物件，定位銷偏移量仍相對於毛坯。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Finish moving top objects</source>
        <translation>完成移動頂面物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move top objects</source>
        <translation>移動頂面物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+38"/>
        <source>Click elsewhere to finish. Press Esc to cancel.</source>
        <translation>按一下其他位置完成，按 Esc 取消。</translation>
    </message>
    <message>
        <location line="-35"/>
        <source>Automatic Alignment</source>
        <translation>自動對齊</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Run Automatic Alignment Again</source>
        <translation>重新執行自動對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Center Alignment</source>
        <translation>底面中心對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Bottom reference, then a Top reference to move all Bottom objects together in XY.</source>
        <translation>先選擇一個底面參考，再選擇一個頂面參考，所有底面物件將在 XY 方向上一起移動。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Exit center alignment</source>
        <translation>結束中心對齊</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Center to center alignment</source>
        <translation>中心對中心對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Top reference object.</source>
        <translation>請選擇頂面參考物件。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top Reference Display</source>
        <translation>頂面參考顯示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Show or hide the gray Top objects while aligning Bottom layers.</source>
        <translation>對齊底面圖層時顯示或隱藏灰色的頂面物件。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Top objects</source>
        <translation>顯示頂面物件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Double-sided Dowel Pins</source>
        <translation>雙面定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Two pins are positioned from the stock edges and mirrored about the vertical centerline of the stock.</source>
        <translation>兩個定位銷從毛坯邊緣定位，並以毛坯的垂直中心線鏡像。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Create registration pins</source>
        <translation>建立定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Create dowel pins</source>
        <translation>建立定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter</source>
        <translation>直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Registration pin diameter</source>
        <translation>定位銷直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>X inset from stock sides</source>
        <translation>距毛坯側邊的 X 內縮</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Y inset from stock front</source>
        <translation>距毛坯前邊的 Y 內縮</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Pick left pin position</source>
        <translation>選取左定位銷位置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Finish moving Dowel Pins</source>
        <translation>完成移動定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move Dowel Pins</source>
        <translation>移動定位銷</translation>
    </message>
</context>
<context>
    <name>PCBLayerMappingPanel</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerMappingPanel.cpp" line="+43"/>
        <source>Top</source>
        <translation>頂面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copper</source>
        <translation>銅層</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen</source>
        <translation>絲印層</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill</source>
        <translation>鑽孔</translation>
    </message>
    <message>
        <location line="+492"/>
        <source>Hide all files</source>
        <translation>隱藏全部檔案</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show all files</source>
        <translation>顯示全部檔案</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Hide this file</source>
        <translation>隱藏此檔案</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show this file</source>
        <translation>顯示此檔案</translation>
    </message>
    <message>
        <location line="+22"/>
        <location line="+1"/>
        <source>PCB Layer Mapping</source>
        <translation>電路板圖層對應</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Review each imported file and assign its board side and layer type.</source>
        <translation>檢查每個匯入的檔案，並為其指定電路板面與圖層類型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>0 files  ·  0 need review</source>
        <translation>0 個檔案  ·  0 個待檢查</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Use Back to return to file import.</source>
        <translation>點選「上一步」可返回檔案匯入。</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Delete this PCB file</source>
        <translation>刪除此電路板檔案</translation>
    </message>
    <message>
        <location line="-192"/>
        <source>Outline conflict</source>
        <translation>板框衝突</translation>
    </message>
    <message>
        <location line="-355"/>
        <source>Shared</source>
        <translation>共用</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Soldermask</source>
        <translation>防焊層</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Solderpaste</source>
        <translation>錫膏層</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outline</source>
        <translation>板框</translation>
    </message>
    <message>
        <location line="+348"/>
        <source>Unmapped</source>
        <translation>未對應</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Only one Outline source is allowed. Also mapped as Outline: %1</source>
        <translation>只允許一個板框來源。同樣對應為板框的檔案：%1</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Outline is already assigned to: %1. Change that mapping or remove the file first.</source>
        <translation>板框已指定給：%1。請先修改該對應或移除該檔案。</translation>
    </message>
    <message>
        <location line="-49"/>
        <source>%1 files  ·  %2 unmapped</source>
        <translation>%1 個檔案  ·  %2 個未對應</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 files</source>
        <translation>%1 個檔案</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Only one file can be mapped as Outline. Change the layer type or remove the extra files: %1</source>
        <translation>只能有一個檔案對應為板框。請變更圖層類型或移除多餘的檔案：%1</translation>
    </message>
    <message>
        <location line="+202"/>
        <source>No PCB files have been added.</source>
        <translation>尚未加入 PCB 檔案。</translation>
    </message>
</context>
<context>
    <name>PCBStrategyWidget</name>
    <message>
        <location filename="../src/workarea/board/PCBStrategyWidget.cpp" line="+353"/>
        <source>%1 processes  ·  %2 enabled</source>
        <translation>%1 個工序  ·  已啟用 %2 個</translation>
    </message>
    <message>
        <location line="+159"/>
        <source>Duplicate holes</source>
        <translation>重複孔</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ignored %1 duplicate holes.
Round holes: %2; slots: %3.
Duplicate holes will be machined only once. Original files and layers are preserved.</source>
        <translation>已忽略 %1 個重複孔。
圓孔：%2；槽孔：%3。
重複孔只會加工一次。原始檔案和圖層保持不變。</translation>
    </message>
    <message>
        <location line="+79"/>
        <source>PCB Machining Strategy</source>
        <translation>PCB 加工策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drilling Strategy</source>
        <translation>鑽孔策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable drilling processes and assign suitable tools to each hole group.</source>
        <translation>啟用鑽孔工序，並為每個孔組分配合適的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Machining Strategy</source>
        <translation>底面加工策略</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable the bottom-side PCB processes and assign their tools.</source>
        <translation>啟用底面的 PCB 工序並分配刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top Machining Strategy</source>
        <translation>頂面加工策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable the top-side PCB processes and assign their tools.</source>
        <translation>啟用頂面的 PCB 工序並分配刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>0 processes</source>
        <translation>0 個工序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No machining layers are available for this side.</source>
        <translation>此面沒有可加工的圖層。</translation>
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
        <translation>頂面</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+78"/>
        <source>Unassigned holes — add or change tools before calculating.</source>
        <translation>未分配的孔——計算前請新增或更換刀具。</translation>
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
        <translation>沒有已分配的孔</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+36"/>
        <source>Copper Layer</source>
        <translation>銅層</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Solder Mask Opening</source>
        <translation>防焊開窗</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen Laser</source>
        <translation>絲印雷射</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+242"/>
        <source>Dowel Pins</source>
        <translation>定位銷</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+240"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-240"/>
        <source>Outline Layer</source>
        <translation>外形層</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+2"/>
        <source>PCB Layer</source>
        <translation>PCB 圖層</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCards.cpp" line="+45"/>
        <source>Round holes and routed slots are grouped by finished diameter or slot width.</source>
        <translation>圓孔和銑槽按成品直徑或槽寬分組。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Board contour machining (toolpath generation is reserved for the last stage).</source>
        <translation>板框加工（刀路在最後階段產生）。</translation>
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
        <translation>選擇</translation>
    </message>
    <message>
        <location line="-11"/>
        <source>%1 Objects</source>
        <translation>%1 個物件</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Selected</source>
        <translation>已選擇</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCards.cpp" line="+135"/>
        <source>Show current layer only</source>
        <translation>僅顯示目前圖層</translation>
    </message>
    <message>
        <location line="+31"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-189"/>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-147"/>
        <source>Enable laser processing</source>
        <translation>啟用雷射加工</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+45"/>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+208"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+0"/>
        <source>Enable machining</source>
        <translation>啟用加工</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+36"/>
        <location line="+197"/>
        <source>End Depth</source>
        <translation>結束深度</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="+26"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="-144"/>
        <source>Enable Tab</source>
        <translation>啟用連接橋</translation>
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
        <translation>新增第二把刀具</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="+129"/>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+30"/>
        <source>Delete tool</source>
        <translation>刪除刀具</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyProcessCards.cpp" line="+1"/>
        <source>Delete this tool from the machining strategy?</source>
        <translation>從加工策略中刪除此刀具？</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>The tool library has no solder mask remover: an engraving tool named &quot;Solder Mask Remover&quot;, or one in a tool group named &quot;Solder Mask Removal&quot;. Add one in the tool library, or switch this process off.</source>
        <translation>刀具庫中沒有阻焊層去除刀：名稱含「阻焊層去除刀」或「Solder Mask Remover」的雕刻刀，或位於名為「阻焊層去除刀」或「Solder Mask Removal」的刀具組中的雕刻刀。請在刀具庫中新增一把，或關閉此工序。</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Confirm the board outline first: the copper tools are chosen once it is set.</source>
        <translation>請先確認板框：確認後再選擇銅層刀具。</translation>
    </message>
    <message>
        <location line="+83"/>
        <source>Hole diameters are unavailable; the source-level drill strategy is saved.</source>
        <translation>孔徑不可用；已儲存檔案級鑽孔策略。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Processing mode</source>
        <translation>加工模式</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Line</source>
        <translation>線條</translation>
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
        <translation>雷射功率</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Line interval</source>
        <translation>線間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bidirectional fill</source>
        <translation>雙向填充</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Scan angle</source>
        <translation>掃描角度</translation>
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
        <translation>遍數</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyDrillCards.cpp" line="-148"/>
        <source>Drill Layer</source>
        <translation>鑽孔層</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Reset drill tools: restore default tools for ordinary holes on this side</source>
        <translation>重設鑽孔刀具：為此面的一般孔恢復預設刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+265"/>
        <source>Reset drill tools</source>
        <translation>重設鑽孔刀具</translation>
    </message>
    <message>
        <location line="-205"/>
        <source>Add tool</source>
        <translation>新增刀具</translation>
    </message>
    <message>
        <location line="+133"/>
        <location line="+50"/>
        <location line="+11"/>
        <source>Drill tools</source>
        <translation>鑽孔刀具</translation>
    </message>
    <message>
        <location line="-7"/>
        <source>Delete drill tool</source>
        <translation>刪除鑽孔刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete this tool? Its holes will be reassigned to the remaining tools. Holes without a suitable tool will be marked unassigned.</source>
        <translation>刪除此刀具？它的孔將重新分配給其餘刀具，沒有合適刀具的孔將標記為未分配。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Restore the system-recommended tools for ordinary holes on this side? Manual tool changes will be cleared. Dowel Pins will keep their settings.</source>
        <translation>為此面的一般孔恢復系統推薦的刀具？手動更換的刀具將被清除，定位銷保留其設定。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyOutlineCards.cpp" line="-208"/>
        <source>Board Outline Setup</source>
        <translation>板框設定</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A mapped Outline layer is available. Use it directly as a single line, or select two nested contours to create a centerline.</source>
        <translation>已有對應的外形層。可直接將其用作單線，或選擇兩條巢狀輪廓產生中心線。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No mapped Outline layer is available. Choose the source file that contains the board contour.</source>
        <translation>沒有對應的外形層。請選擇包含板框輪廓的來源檔案。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Use this outline</source>
        <translation>使用此板框</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Board-outline source</source>
        <translation>板框來源</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>Board-outline mode</source>
        <translation>板框模式</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Single line</source>
        <translation>單線</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Double line</source>
        <translation>雙線</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>Use the selected contours</source>
        <translation>使用所選輪廓</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cancel the selection</source>
        <translation>取消選擇</translation>
    </message>
    <message>
        <location line="+74"/>
        <source>Manually selected %1 board outline</source>
        <translation>手動選擇的%1板框</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set the board outline in the setup section before machining.</source>
        <translation>加工前請在設定部分設定板框。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set the board outline on the %1 strategy page before machining.</source>
        <translation>加工前請在%1策略頁設定板框。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBStrategyCopperTools.cpp" line="+220"/>
        <source>The chosen engraving tool cuts %1 mm at a depth of %2 mm and does not isolate every copper feature.</source>
        <translation>所選雕刻刀具在 %2 mm 深度下切寬 %1 mm，無法隔離所有銅層特徵。</translation>
    </message>
</context>
<context>
    <name>PCBWorkflowController</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerPlacement.cpp" line="+26"/>
        <source>The PCB scene is not available, so the mapped layers could not be placed.</source>
        <translation>PCB 場景無法使用，無法放置已對應的圖層。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB layer %1 does not have a valid execution side.</source>
        <translation>PCB 圖層 %1 沒有有效的加工面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The scene objects for PCB layer %1 could not be resolved.</source>
        <translation>無法找到 PCB 圖層 %1 的場景物件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB scene object is mapped to both Top and Bottom.</source>
        <translation>一個 PCB 場景物件同時對應到了頂面和底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Top or Bottom machining coordinate could not be created.</source>
        <translation>無法建立頂面或底面加工座標系。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Top or Bottom machining coordinate is missing from the scene.</source>
        <translation>場景中缺少頂面或底面加工座標系。</translation>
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
        <translation>無法將 PCB 圖層放置到其對應的板面上。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Generate Toolpath Failed!</source>
        <translation>產生刀路失敗！</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The copper is being analysed to choose its tools: Generate Path waits until it is done.</source>
        <translation>正在分析銅層以選擇刀具：產生路徑將等待分析完成。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBWorkflowControllerSources.cpp" line="+1"/>
        <source>This action cannot be undone. Delete PCB file &quot;%1&quot;?</source>
        <translation>此操作無法復原。是否刪除 PCB 檔案「%1」？</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBImportDriver.cpp" line="+43"/>
        <source>This PCB project is read-only.</source>
        <translation>此 PCB 專案為唯讀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Restored missing Gerber sublayers (existing layers were kept):</source>
        <translation>已還原缺少的 Gerber 子圖層（現有圖層保持不變）：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Skipped duplicate files: already imported into this project.</source>
        <translation>已略過重複檔案：它們已匯入此專案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Empty files: no drawable geometry was found.</source>
        <translation>空檔案：找不到可繪製的幾何圖形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot create the temporary extraction directory.</source>
        <translation>無法建立暫存解壓縮目錄。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1: Multiple identical sources; skipped without restoring layers.</source>
        <translation>%1：有多個相同的來源；已略過，未還原圖層。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The Gerber sublayers could not be identified safely; no layers were restored.</source>
        <translation>無法安全辨識 Gerber 子圖層；未還原任何圖層。</translation>
    </message>
    <message>
        <location line="+69"/>
        <source>The source file is unreadable or has changed since import; missing layers were not restored.</source>
        <translation>來源檔案無法讀取或自匯入後已變更；未還原缺少的圖層。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No Gerber geometry was found; missing layers were not restored.</source>
        <translation>找不到 Gerber 幾何圖形；未還原缺少的圖層。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The existing Gerber layers have been regrouped; automatic restoration is unavailable.</source>
        <translation>現有 Gerber 圖層已重新分組；無法自動還原。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The existing Gerber sublayer identity is missing or ambiguous; no layers were restored.</source>
        <translation>現有 Gerber 子圖層的識別缺少或不明確；未還原任何圖層。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The placement of the existing Gerber layers could not be determined.</source>
        <translation>無法確定現有 Gerber 圖層的位置。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The existing Gerber layers are in different coordinates; no layers were restored.</source>
        <translation>現有 Gerber 圖層位於不同的座標系中；未還原任何圖層。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>This file no longer contains an originally imported Gerber sublayer.</source>
        <translation>此檔案已不再包含最初匯入的某個 Gerber 子圖層。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBWorkflowControllerImport.cpp" line="+28"/>
        <source>PCB import</source>
        <translation>PCB 匯入</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file with the same name but different contents is already imported.</source>
        <translation>已匯入一個同名但內容不同的檔案。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A file with the same name is already imported. Its contents could not be verified.</source>
        <translation>已匯入一個同名檔案，無法核對其內容。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Existing file</source>
        <translation>現有檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Incoming file</source>
        <translation>新匯入檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Keep both</source>
        <translation>保留兩者</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Skip new file</source>
        <translation>略過新檔案</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBSharedOutline.cpp" line="+20"/>
        <source>The Top or Bottom machining coordinate is unavailable for the shared PCB Outline.</source>
        <translation>共用的 PCB 外形無法使用頂面或底面加工座標。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The shared PCB Outline source could not be resolved.</source>
        <translation>無法解析共用的 PCB 外形檔案。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The shared PCB Outline could not be copied to the Bottom side.</source>
        <translation>無法將共用的 PCB 外形複製到底面。</translation>
    </message>
    <message>
        <location filename="../src/pcb/PcbAutoAlignment.cpp" line="+10"/>
        <source>Automatic alignment requires PCB objects on both sides. Please align manually.</source>
        <translation>自動對齊需要兩面都有 PCB 物件，請手動對齊。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The original PCB reference is unavailable. Please align manually.</source>
        <translation>原始 PCB 參考不可用，請手動對齊。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB layers on the same side have different placements or no original geometry. Please align manually.</source>
        <translation>同一面的 PCB 圖層位置不同或沒有原始幾何，請手動對齊。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top and Bottom have different rotation or scale. Please align manually.</source>
        <translation>頂面與底面的旋轉或縮放不同，請手動對齊。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBDerivedGraphics.cpp" line="+25"/>
        <source>PCB registration pins</source>
        <translation>PCB 定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB outline</source>
        <translation>PCB 外形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB top outline</source>
        <translation>PCB 頂面外形</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB bottom outline</source>
        <translation>PCB 底面外形</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBBoardCopperPieces.cpp" line="+162"/>
        <source>one copper shape was cut at the edge</source>
        <translation>1 個銅形狀在板邊處被截斷</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 copper shapes were cut at the edge</source>
        <translation>%1 個銅形狀在板邊處被截斷</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>one copper shape lying outside the board was left out</source>
        <translation>1 個位於板外的銅形狀被略去</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 copper shapes lying outside the board were left out</source>
        <translation>%1 個位於板外的銅形狀被略去</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>%1 and %2</source>
        <translation>%1，%2</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Copper crosses the board edge: %1. Only the copper inside the board is machined.</source>
        <translation>銅層越過了板邊：%1。只加工板內的銅。</translation>
    </message>
</context>
<context>
    <name>PathControlHeaderWgt</name>
    <message>
        <location filename="../src/operations/PathControlHeaderWgt.cpp" line="+29"/>
        <source>Form</source>
        <translation>表單</translation>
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
        <translation>鑽尖起始深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Start Depth</source>
        <translation>起始深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Tip End Depth</source>
        <translation>鑽尖結束深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer Depth</source>
        <translation>倒角深度</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth</source>
        <translation>結束深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>End Depth:Select the lowest position of the object</source>
        <translation>結束深度：選擇物件的最低位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tip Depth Offset</source>
        <translation>刀尖深度偏移</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>End Depth Offset</source>
        <translation>結束深度偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Depth Offset</source>
        <translation>深度偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Last Layer Depth</source>
        <translation>最後一層深度</translation>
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
        <translation> | 結束深度:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Last Layer Depth:</source>
        <translation> | 最後一層深度:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source> | Max Depth:</source>
        <translation> | 最大深度:</translation>
    </message>
    <message>
        <location line="+14"/>
        <source> | End Depth Offset:</source>
        <translation> | 結束深度偏移:</translation>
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
        <translation>分層策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+89"/>
        <source>Equal-Interval</source>
        <translation>等間距</translation>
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
        <translation>退刀層深</translation>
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
        <translation>斜線下刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance</source>
        <translation>下刀距離</translation>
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
        <translation>自動角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Z Height</source>
        <translation>起始 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set as the default value</source>
        <translation>設為預設值</translation>
    </message>
    <message>
        <location line="+80"/>
        <source>No Ramping Strategy</source>
        <translation>無下刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance:</source>
        <translation>下刀距離:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Ramping Angle:Auto</source>
        <translation> | 下刀角度:自動</translation>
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
        <translation>無</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fixed Z Height</source>
        <translation>固定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Relative Retract Distance</source>
        <translation>相對退刀距離</translation>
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
        <translation>相對退刀距離::</translation>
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
        <translation>啟用起始位置</translation>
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
        <translation>加工限制邊界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Boundary Offset</source>
        <translation>邊界偏移</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Strategy</source>
        <translation>路徑策略</translation>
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
        <translation>切削順序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Containment</source>
        <translation>刀具範圍</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Model Boundary</source>
        <translation>模型邊界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Material Boundary</source>
        <translation>材料邊界</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selected Vector(s)</source>
        <translation>所選向量</translation>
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
        <translation>由內向外</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside To Inside</source>
        <translation>由外向內</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Front To Back</source>
        <translation>由前向後</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back To Front</source>
        <translation>由後向前</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+2"/>
        <location line="+11"/>
        <source>Inside</source>
        <translation>內側</translation>
    </message>
    <message>
        <location line="-12"/>
        <location line="+2"/>
        <location line="+11"/>
        <source>Outside</source>
        <translation>外側</translation>
    </message>
    <message>
        <location line="-10"/>
        <source>On Vector</source>
        <translation>在向量上</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Multilayer</source>
        <translation>多層</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Repeat</source>
        <translation>重複</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Conventional</source>
        <translation>逆銑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Climb</source>
        <translation>順銑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>按選擇</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Inside Out</source>
        <translation>由內向外</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Outside In</source>
        <translation>由外向內</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>OnLine</source>
        <translation>在線上</translation>
    </message>
    <message>
        <location line="+143"/>
        <source> | Cutting Direction:Climb</source>
        <translation> | 切削方向:順銑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional</source>
        <translation> | 切削方向:逆銑</translation>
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
        <translation> | 切削順序:</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>Position:Out | Offset:</source>
        <translation>位置:外側 | 偏移:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Position:In | Offset:</source>
        <translation>位置:內側 | 偏移:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Position:On Vector </source>
        <translation>位置:在向量上 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Climb | Cutting Order:</source>
        <translation> | 切削方向:順銑 | 切削順序:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional | Cutting Order:</source>
        <translation> | 切削方向:逆銑 | 切削順序:</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Limit Boundary Type:</source>
        <translation>限制邊界類型:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Boundary Offset:</source>
        <translation> | 邊界偏移:</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+4"/>
        <source>| Tool Containment:</source>
        <translation>| 刀具範圍:</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Offset </source>
        <translation>偏移 </translation>
    </message>
    <message>
        <location line="+2"/>
        <source> |layer:</source>
        <translation> |層數:</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Repeat</source>
        <translation> | 重複</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Position:Out</source>
        <translation>位置:外側</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Position:In</source>
        <translation>位置:內側</translation>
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
        <translation>螺紋類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Internal</source>
        <translation>內螺紋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺紋</translation>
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
        <translation>切削順序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>Thread Diameter </source>
        <translation>螺紋直徑 </translation>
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
        <translation> | 內螺紋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | External</source>
        <translation> | 外螺紋</translation>
    </message>
</context>
<context>
    <name>PathTitleWidget</name>
    <message>
        <location filename="../src/sections/PathTitleWidget.cpp" line="+32"/>
        <source>Form</source>
        <translation>窗體</translation>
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
        <translation>新增刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Choose Tool</source>
        <translation>選擇刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter</source>
        <translation>直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Angle</source>
        <translation>螺紋角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Size</source>
        <translation>螺紋規格</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Thread Pitch</source>
        <translation>螺距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drill Diameter</source>
        <translation>鑽孔直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Over</source>
        <translation>行距</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Multiple Depths</source>
        <translation>分層加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Step Down</source>
        <translation>切深</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Note: The tool will cut directly to the maximum depth, only suitable for finishing passes after roughing.</source>
        <translation>注意：刀具將直接切削到最大深度，僅適用於粗加工後的精加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Feed Rate</source>
        <translation>進給速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Plunge Rate</source>
        <translation>下刀速度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Spindle speed</source>
        <translation>主軸轉速</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具編號</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Side Allowance</source>
        <translation>側面餘量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom Allowance</source>
        <translation>底面餘量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pocket</source>
        <translation>挖槽</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top to bottom: Rough, Middle, Finish. Use arrows to reorder.</source>
        <translation>從上到下：粗加工、中加工、精加工。用箭頭調整順序。</translation>
    </message>
    <message>
        <location filename="../src/sections/PathToolWidgetTools.cpp" line="+154"/>
        <source>The selected tool type is incorrect, please select again.</source>
        <translation>所選刀具類型不正確，請重新選擇。</translation>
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
        <translation>V刀路徑需要一把V刀。</translation>
    </message>
    <message>
        <location line="+44"/>
        <source>4-Axis</source>
        <translation>四軸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This scheme uses three tools: Rough, Middle, Finish.</source>
        <translation>此方案使用三把刀具：粗加工、中加工、精加工。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select up to two tools!</source>
        <translation>最多選擇兩把刀具！</translation>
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
        <translation>未選擇刀具</translation>
    </message>
    <message>
        <location line="+133"/>
        <source>Please select a tool before generating the toolpath.</source>
        <translation>產生刀具路徑前請先選擇刀具。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Different tools are using the same tool number. Do you want to continue?</source>
        <translation>不同的刀具使用了相同的刀具編號。是否繼續？</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Changing the tool number will also update %1 other toolpath(s) using the same tool. Do you want to continue?</source>
        <translation>更改刀具編號還將更新使用同一刀具的其他 %1 條刀具路徑。是否繼續？</translation>
    </message>
    <message>
        <location filename="../src/sections/PathToolWidget.cpp" line="+152"/>
        <source>Side Allowance : </source>
        <translation>側面餘量 : </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom Allowance : </source>
        <translation>底面餘量 : </translation>
    </message>
</context>
<context>
    <name>PcbAlignment</name>
    <message>
        <location filename="../src/pcb/PcbAlignmentDecision.cpp" line="-127"/>
        <source>Automatic alignment requires a mapped PCB Outline or an inferred largest closed contour on both sides.</source>
        <translation>自動對齊需要兩面都有已對應的 PCB 外形或推斷出的最大封閉輪廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Automatic alignment found invalid PCB outline datum coordinates.</source>
        <translation>自動對齊發現 PCB 外形基準座標無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatic alignment found invalid PCB outline datum dimensions.</source>
        <translation>自動對齊發現 PCB 外形基準尺寸無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top and Bottom PCB outline datums do not have compatible dimensions (difference %1 mm, allowed %2 mm). Please align manually.</source>
        <translation>頂層和底層 PCB 外形基準的尺寸不一致（相差 %1 mm，允許 %2 mm）。請手動對齊。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aligned automatically using side-specific PCB outline datums (including an inferred contour): X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用各面的 PCB 外形基準（含推斷的輪廓）自動對齊：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Aligned automatically using side-specific mapped PCB outlines: X %1 mm, Y %2 mm (tolerance %3 mm).</source>
        <translation>已使用各面已對應的 PCB 外形自動對齊：X %1 mm，Y %2 mm（公差 %3 mm）。</translation>
    </message>
</context>
<context>
    <name>PcbClearanceAnalysis</name>
    <message>
        <location filename="../src/pcb/PcbCopperContours.cpp" line="+19"/>
        <source>PCB clearance analysis cannot access the current scene.</source>
        <translation>PCB 間隙分析無法存取目前場景。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object is no longer available.</source>
        <translation>某個 PCB 間隙分析物件已無法使用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PCB clearance analysis did not find any usable contours.</source>
        <translation>PCB 間隙分析未找到任何可用輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis requires closed 2D line geometry.</source>
        <translation>PCB 間隙分析需要封閉的二維線幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object does not contain a closed contour.</source>
        <translation>某個 PCB 間隙分析物件不包含封閉輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A PCB clearance analysis object does not contain a usable contour.</source>
        <translation>某個 PCB 間隙分析物件不包含可用輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis found an open or unpaired branched contour.</source>
        <translation>PCB 間隙分析發現了開放或未配對的分支輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis could not reconstruct a closed contour.</source>
        <translation>PCB 間隙分析無法重建封閉輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PCB clearance analysis did not find any closed contours.</source>
        <translation>PCB 間隙分析未找到任何封閉輪廓。</translation>
    </message>
</context>
<context>
    <name>PcbCopperAnalysis</name>
    <message>
        <location filename="../src/pcb/internal/AnalysisTexts.h" line="+14"/>
        <source>Select a Top or Bottom side for PCB clearance analysis.</source>
        <translation>請為 PCB 間隙分析選擇頂面或底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a Top or Bottom side for PCB coverage analysis.</source>
        <translation>請為 PCB 覆蓋分析選擇頂面或底面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set a valid maximum relevant PCB tool width.</source>
        <translation>請設定有效的 PCB 刀具最大相關寬度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set a valid minimum-tool trigger width below the maximum relevant width.</source>
        <translation>請設定一個小於最大相關寬度的有效最小刀具觸發寬度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 copper geometry is available for clearance analysis.</source>
        <translation>沒有可用於間隙分析的有效%1銅層幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for %1 clearance analysis.</source>
        <translation>沒有可用於%1間隙分析的有效 PCB 外形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB copper geometry leaves no machinable clearance region.</source>
        <translation>%1 PCB 銅層幾何沒有留下可加工的間隙區域。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB copper isolation route widths could not be measured.</source>
        <translation>無法測量%1 PCB 銅層隔離路徑的寬度。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set a valid PCB coverage tool diameter.</source>
        <translation>請設定有效的 PCB 覆蓋刀具直徑。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No valid %1 copper geometry is available for coverage analysis.</source>
        <translation>沒有可用於覆蓋分析的有效%1銅層幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for %1 coverage analysis.</source>
        <translation>沒有可用於%1覆蓋分析的有效 PCB 外形。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The %1 PCB outline does not contain a measurable board area.</source>
        <translation>%1 PCB 外形不包含可量測的板面積。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Top</source>
        <translation>頂面</translation>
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
        <translation>尚未指定銅層加工面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select a machining tool for the %1 copper layer.</source>
        <translation>請為%1銅層選擇加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>A selected %1 copper tool is no longer available.</source>
        <translation>所選的一把%1銅層刀具已無法使用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid PCB outline is available for the %1 copper pocket. Map an Outline file or confirm a manual board outline.</source>
        <translation>沒有可用於%1銅層挖槽的有效 PCB 板框。請對應板框檔案或確認手動板框。</translation>
    </message>
</context>
<context>
    <name>PcbCopperToolRecommendation</name>
    <message>
        <location filename="../src/pcb/PcbCopperToolRecommendation.cpp" line="+14"/>
        <source>Confirm the PCB outline before recommending copper tools.</source>
        <translation>推薦銅層刀具前，請先確認 PCB 外形。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No engraving tool fits the minimum %1 mm copper clearance at a depth of %2 mm.</source>
        <translation>沒有雕刻刀具適合在 %2 mm 深度下的最小 %1 mm 銅層間隙。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The 1.0 mm Corn tool was not found; only the engraving tool was recommended.</source>
        <translation>未找到 1.0 mm 玉米銑刀；僅推薦了雕刻刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No engraving tool isolates every copper feature: a copper gap of %1 mm was found, narrower than the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>沒有雕刻刀具能隔離所有銅層特徵：發現一處 %1 mm 的銅層間隙，窄於推薦的雕刻刀具所需的 %2 mm（其在 %4 mm 深度下的切寬 %3 mm 加上 %5 mm 餘量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No engraving tool isolates every copper feature, though the narrowest copper gap measured, %1 mm, holds the %2 mm the recommended engraving tool needs (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>沒有雕刻刀具能隔離所有銅層特徵，儘管測得的最窄銅層間隙 %1 mm 容得下推薦的雕刻刀具所需的 %2 mm（其在 %4 mm 深度下的切寬 %3 mm 加上 %5 mm 餘量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No engraving tool isolates every copper feature, though no copper gap narrower than %1 mm was found; the recommended engraving tool needs %2 mm (its %3 mm cut at a depth of %4 mm plus a %5 mm margin).</source>
        <translation>沒有雕刻刀具能隔離所有銅層特徵，儘管未發現窄於 %1 mm 的銅層間隙；推薦的雕刻刀具需要 %2 mm（其在 %4 mm 深度下的切寬 %3 mm 加上 %5 mm 餘量）。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The PCB copper depth must be greater than 0 mm and at most the %1 mm board thickness.</source>
        <translation>PCB 銅層深度必須大於 0 mm 且不超過 %1 mm 的板厚。</translation>
    </message>
</context>
<context>
    <name>PcbDrillPlan</name>
    <message>
        <location filename="../src/pcb/PcbDrillPlan.cpp" line="+16"/>
        <source>Some holes are unassigned. Add or change tools in Drill Layer before calculating.</source>
        <translation>有孔尚未分配刀具。請先在鑽孔層中新增或更換刀具，再進行計算。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 %2 mm drilling group</source>
        <translation>%1 %2 mm 鑽孔組</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>%1 %2 mm corn-cutter group</source>
        <translation>%1 %2 mm 玉米銑刀組</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The feature information for %1 is invalid.</source>
        <translation>%1的孔特徵資訊無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>An invalid hole feature is present in %1.</source>
        <translation>%1中存在無效的孔特徵。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set a valid positive end depth for Dowel Pins.</source>
        <translation>請為定位銷設定有效的正結束深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The Dowel Pins end depth must be at most %1 mm: the board and %2 mm of spoil board below it.</source>
        <translation>定位銷結束深度不能超過 %1 mm：即板厚加其下方 %2 mm 的墊板。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The Dowel Pins end depth of %1 mm passes the %2 mm flutes of &quot;%3&quot;: the drill would pack its chips in the hole and break. Set an end depth of at most %2 mm, or choose a drill with longer flutes.</source>
        <translation>定位銷結束深度 %1 mm 超過了「%3」的 %2 mm 刃長：鑽頭會把切屑堵在孔內而折斷。請將結束深度設為不超過 %2 mm，或選用刃長更長的鑽頭。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A Drill tool can only drill round holes with matching diameters. Reassign tools in Drill Layer before calculating.</source>
        <translation>鑽頭只能鑽直徑相符的圓孔。請先在鑽孔層中重新分配刀具，再進行計算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A tool no longer matches its assigned holes. Reassign tools in Drill Layer before calculating.</source>
        <translation>某把刀具已不再適合分配給它的孔。請先在鑽孔層中重新分配刀具，再進行計算。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A non-round hole cannot use the rounded small-hole drilling group.</source>
        <translation>非圓孔不能使用圓整小孔鑽孔組。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid geometry is available for a %1 mm feature in %2.</source>
        <translation>%2中 %1 mm 的孔特徵沒有有效幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid geometry is available for %1.</source>
        <translation>%1沒有有效幾何。</translation>
    </message>
</context>
<context>
    <name>PcbDrillToolEntries</name>
    <message>
        <location filename="../src/pcb/PcbDrillToolEntries.cpp" line="+18"/>
        <source>This system-recommended drill entry is protected from deletion, including after a tool change.</source>
        <translation>此系統推薦的鑽孔刀具條目受保護，無法刪除（更換刀具後仍受保護）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Keep at least one tool while ordinary holes are present.</source>
        <translation>存在普通孔時，請至少保留一把刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select a tool with a valid cutting diameter.</source>
        <translation>請選擇切削直徑有效的刀具。</translation>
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
        <translation>該檔案包含二進位資料，而不是 Gerber 或 Excellon 鑽孔檔案的文字。請將鑽孔資料匯出為 Excellon 文字。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file holds drill hits but no tool sizes (no M48 header and no C values), so the holes have no diameter. Import the drill file that includes its tool table.</source>
        <translation>該檔案包含鑽孔點但沒有刀具尺寸（沒有 M48 檔頭，也沒有 C 值），因此孔沒有直徑。請匯入包含刀具表的鑽孔檔案。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The file is a drill report, not a drill file. Import the drill file it describes instead.</source>
        <translation>該檔案是鑽孔報告，而不是鑽孔檔案。請改為匯入它所描述的鑽孔檔案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file holds neither Gerber nor Excellon drill data.</source>
        <translation>該檔案既不包含 Gerber 資料，也不包含 Excellon 鑽孔資料。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>The format statement gives no zero suppression: leading zeros were taken as omitted. Check the positions.</source>
        <translation>格式語句未指明零省略方式：已按省略前導零讀取。請檢查位置。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>%1 of D%2 (macro %3)</source>
        <translation>D%2（巨集 %3）中 %1 個</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Some aperture macro primitives work out to values beyond the range the reader takes, or to no number, so they were left out and the layer lacks their shapes. Left out: %1. Check the layer against its design.</source>
        <translation>部分光圈巨集圖元的計算結果超出讀取器可接受的數值範圍，或不是數字，因此已被捨去，該層缺少它們的形狀。捨去：%1。請對照設計檢查該層。</translation>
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
        <translation>該鑽孔檔案沒有檔頭（M48）：其刀具和單位是從鑽孔行中讀取的。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>The drill file has no header (M48) and does not give its units. Its tool sizes only make sense in millimetres, so it was read in millimetres, format %1 with leading zeros omitted. Check the hole positions.</source>
        <translation>該鑽孔檔案沒有檔頭（M48），也未給出單位。其刀具尺寸只有以公釐計才合理，因此按公釐讀取，格式 %1，省略前導零。請檢查孔的位置。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The drill file has no header (M48) and does not give its units. It was read in inches, format %1 with leading zeros omitted, the defaults of such files. Check the hole positions.</source>
        <translation>該鑽孔檔案沒有檔頭（M48），也未給出單位。已按此類檔案的預設值讀取：英吋，格式 %1，省略前導零。請檢查孔的位置。</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Line %1 (%2): a number is out of range.</source>
        <translation>第 %1 行（%2）：數字超出範圍。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Line %1 (%2): a number is malformed.</source>
        <translation>第 %1 行（%2）：數字格式錯誤。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>A tool of the drill header has no diameter (no C value).</source>
        <translation>鑽孔檔頭中的一個刀具沒有直徑（缺少 C 值）。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The file cannot be read: %1</source>
        <translation>無法讀取檔案：%1</translation>
    </message>
    <message>
        <location line="+113"/>
        <source>The file is empty.</source>
        <translation>該檔案為空。</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>The file is a drill file in Gerber form, but it holds more than round holes and slots, so it cannot be drilled.</source>
        <translation>該檔案是 Gerber 格式的鑽孔檔案，但其中不只包含圓孔和槽孔，因此無法鑽孔。</translation>
    </message>
    <message>
        <location line="+31"/>
        <source>The file cannot be opened.</source>
        <translation>無法開啟該檔案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file is larger than 64 MiB.</source>
        <translation>該檔案大於 64 MiB。</translation>
    </message>
</context>
<context>
    <name>PcbGeneratedOutline</name>
    <message>
        <location filename="../src/pcb/PcbGeneratedOutline.cpp" line="+101"/>
        <source>No board outline is selected. Select contour objects in the canvas, then use the current selection.</source>
        <translation>未選擇板框。請在畫布中選擇輪廓物件，然後使用目前選擇。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The board-outline mode is disabled.</source>
        <translation>板框模式已停用。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The board-outline mode is not Double line.</source>
        <translation>板框模式不是雙線。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select exactly one closed contour object for the single-line board outline.</source>
        <translation>請為單線板框選擇恰好一個封閉輪廓物件。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select exactly two closed contour objects for the double-line board outline.</source>
        <translation>請為雙線板框選擇恰好兩個封閉輪廓物件。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The PCB scene is not available.</source>
        <translation>PCB 場景不可用。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The selected contour does not contain enough usable edges.</source>
        <translation>所選輪廓沒有足夠的可用邊。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The generated centerline does not contain enough usable edges.</source>
        <translation>生成的中心線沒有足夠的可用邊。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>A single closed board contour is selected.</source>
        <translation>已選擇一個封閉板框輪廓。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>A mirrored single-line board contour is available.</source>
        <translation>已有鏡像的單線板框輪廓。</translation>
    </message>
</context>
<context>
    <name>PcbGenerationDriver</name>
    <message>
        <location filename="../src/pcb/PcbGenerationDriver.cpp" line="+22"/>
        <source>Copper</source>
        <translation>銅層</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>STEP%1_%2</source>
        <translation>步驟%1_%2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The board&apos;s layers are not available in the work area.</source>
        <translation>工作區中沒有該電路板的圖層。</translation>
    </message>
</context>
<context>
    <name>PcbGenerationPlan</name>
    <message>
        <location filename="../src/pcb/PcbGenerationPlan.cpp" line="+13"/>
        <source>Enable at least one PCB machining process.</source>
        <translation>請至少啟用一項 PCB 加工工序。</translation>
    </message>
</context>
<context>
    <name>PcbImportMessages</name>
    <message>
        <location filename="../src/pcb/PcbImportMessages.cpp" line="+31"/>
        <source>Further import messages were omitted.</source>
        <translation>其餘匯入訊息已省略。</translation>
    </message>
</context>
<context>
    <name>PcbLaserOperations</name>
    <message>
        <location filename="../src/pcb/PcbLaserOperations.cpp" line="+14"/>
        <source>The silkscreen laser processing side is not assigned.</source>
        <translation>尚未指定絲印雷射加工面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Silkscreen</source>
        <translation>絲印</translation>
    </message>
</context>
<context>
    <name>PcbLayerGeometry</name>
    <message>
        <location filename="../src/workarea/board/PCBLayerGeometry.cpp" line="+20"/>
        <source>No valid %1 silkscreen geometry is available for laser processing.</source>
        <translation>沒有可用於雷射加工的有效%1絲印幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 Copper pad geometry is available for solder mask opening.</source>
        <translation>沒有可用於防焊開窗的有效%1銅層焊墊幾何。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid %1 solder mask opening geometry is available.</source>
        <translation>沒有可用的有效%1防焊開窗幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid %1 copper basic geometry is available.</source>
        <translation>沒有可用的有效%1銅層基礎幾何。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top</source>
        <translation>頂面</translation>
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
        <translation>生成機械加工刀路前，請設定有效的 PCB 板材厚度。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid hole or slot groups are available for the enabled Drill process.</source>
        <translation>已啟用的鑽孔工序沒有可用的孔或槽孔組。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Enable manual PCB Outline machining on only one side.</source>
        <translation>請只在一面啟用手動 PCB 板框加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>%1 board outline</source>
        <translation>%1板框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No valid geometry is available for the %1 board outline.</source>
        <translation>%1板框沒有有效幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid double-line center contour is available for %1.</source>
        <translation>%1沒有有效的雙線中心輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid manual board-outline geometry is available for %1.</source>
        <translation>%1沒有有效的手動板框幾何。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drill %1 mm</source>
        <translation>鑽孔 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hole Pocket %1 mm</source>
        <translation>孔銑削 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Dowel Pins</source>
        <translation>定位銷</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Slot %1 mm</source>
        <translation>槽銑削 %1 mm</translation>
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
        <translation>頂面</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Bottom</source>
        <translation>底面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select a machining tool for %1.</source>
        <translation>請為%1選擇加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected tool for %1 is no longer available.</source>
        <translation>為%1選擇的刀具已不可用。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineCenterline</name>
    <message>
        <location filename="../src/pcb/PcbOutlineCenterline.cpp" line="+16"/>
        <source>The two selected contours must be nested without crossing each other.</source>
        <translation>所選的兩條輪廓必須互相嵌套且不交叉。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The spacing between the selected contours is too small to form a centerline.</source>
        <translation>所選輪廓之間的間距太小，無法產生中心線。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The spacing between the two contours is not sufficiently uniform (maximum deviation %1 mm; allowed %2 mm).</source>
        <translation>兩條輪廓之間的間距不夠均勻（最大偏差 %1 mm；允許 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The two contours do not produce one unambiguous centerline.</source>
        <translation>兩條輪廓無法產生唯一明確的中心線。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The generated centerline does not form a usable closed contour.</source>
        <translation>產生的中心線不能構成可用的封閉輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The generated centerline does not stay midway between both contours (maximum deviation %1 mm; allowed %2 mm).</source>
        <translation>產生的中心線未保持在兩條輪廓的正中間（最大偏差 %1 mm；允許 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>A centerline was generated between the two selected contours (spacing %1 mm).</source>
        <translation>已在所選的兩條輪廓之間產生中心線（間距 %1 mm）。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineContour</name>
    <message>
        <location filename="../src/pcb/PcbOutlineContour.cpp" line="+17"/>
        <source>The selected object is not line geometry.</source>
        <translation>所選物件不是線條幾何。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected object does not contain a closed contour.</source>
        <translation>所選物件不包含封閉輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Each selected double-line object must be one unbranched closed contour.</source>
        <translation>每個所選雙線物件必須是一條無分支的封閉輪廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Each selected double-line object must contain exactly one closed contour.</source>
        <translation>每個所選雙線物件必須只包含一條封閉輪廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The selected contour has no usable enclosed area.</source>
        <translation>所選輪廓沒有可用的封閉面積。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineDatums</name>
    <message>
        <location filename="../src/pcb/PcbOutlineDatums.cpp" line="+17"/>
        <source>The PCB scene is not available.</source>
        <translation>PCB 場景不可用。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Automatic alignment could not reconstruct closed-contour candidates on both PCB sides.</source>
        <translation>自動對齊無法在 PCB 兩面重建封閉輪廓候選。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Matched Top/Bottom PCB outline datums (dimension difference %1 mm, allowed %2 mm).</source>
        <translation>已匹配頂面/底面 PCB 外形基準（尺寸差 %1 mm，允許 %2 mm）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No compatible Top/Bottom PCB outline pair was found (best dimension difference %1 mm, allowed %2 mm). Please align manually.</source>
        <translation>未找到相容的頂面/底面 PCB 外形對（最佳尺寸差 %1 mm，允許 %2 mm）。請手動對齊。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Using matched PCB Outline: %1</source>
        <translation>使用匹配的 PCB 外形：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Using a matched closed contour from %1 (inferred).</source>
        <translation>使用來自 %1 的匹配封閉輪廓（推斷）。</translation>
    </message>
    <message>
        <location filename="../src/workarea/board/PCBOutlineDatums.cpp" line="+17"/>
        <source>Using mapped PCB Outline: %1</source>
        <translation>使用已映射的 PCB 外形：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No Outline layer is mapped. Using the largest closed contour from %1 (inferred).</source>
        <translation>未映射外形層。使用來自 %1 的最大封閉輪廓（推斷）。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No mapped Outline or usable closed contour was found. Registration pins are unavailable.</source>
        <translation>未找到已映射的外形或可用的封閉輪廓。定位銷不可用。</translation>
    </message>
</context>
<context>
    <name>PcbOutlineState</name>
    <message>
        <location filename="../src/pcb/PcbOutlineState.cpp" line="+558"/>
        <source>Manual board-outline selection is not used on this page.</source>
        <translation>此頁面不使用手動選擇板框。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select a board-outline source layer first.</source>
        <translation>請先選擇板框來源圖層。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select exactly two closed PCB contours in the canvas first.</source>
        <translation>請先在畫布中選擇恰好兩個封閉 PCB 輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select exactly one closed PCB contour in the canvas first.</source>
        <translation>請先在畫布中選擇恰好一個封閉 PCB 輪廓。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The current selection does not contain a usable closed contour.</source>
        <translation>目前選擇不包含可用的封閉輪廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The selected contour cannot be referenced.</source>
        <translation>無法引用所選輪廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>selected PCB object</source>
        <translation>所選 PCB 物件</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No usable closed board contour was found.</source>
        <translation>未找到可用的封閉板框輪廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This outline is saved. Enable Use this outline to make it active.</source>
        <translation>此板框已儲存。啟用「使用此板框」使其生效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Enable Use this outline before selecting a board contour on this side.</source>
        <translation>在此面選擇板框輪廓之前，請先啟用「使用此板框」。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Outline machining is enabled on the Top strategy page. Disable it there to configure machining on the Bottom side.</source>
        <translation>頂面策略頁已啟用板框加工。請在那裡停用它，才能在底面設定加工。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The mapped Outline layer is used directly as a single-line board contour.</source>
        <translation>已對應的板框圖層直接用作單線板框輪廓。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Select exactly two nested closed contours, then use the current selection to create their centerline.</source>
        <translation>請選擇恰好兩個巢狀的封閉輪廓，然後使用目前選擇生成它們的中心線。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>A single closed board contour is selected.</source>
        <translation>已選擇一個封閉板框輪廓。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No board outline is selected. Select contour objects in the canvas, then use the current selection.</source>
        <translation>未選擇板框。請在畫布中選擇輪廓物件，然後使用目前選擇。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No usable closed board contour was found. Select exactly one closed contour in the canvas.</source>
        <translation>未找到可用的封閉板框輪廓。請在畫布中選擇恰好一個封閉輪廓。</translation>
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
        <translation>產生刀路</translation>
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
        <translation>頂面</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen laser speed between 0.01 and 99999.99 mm/min.</source>
        <translation>請將%1絲印雷射速度設定在 0.01 到 99999.99 mm/min 之間。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen laser power between 0 and 100 percent.</source>
        <translation>請將%1絲印雷射功率設定在 0 到 100% 之間。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen line interval between 0.01 and 99.99 mm.</source>
        <translation>請將%1絲印線間距設定在 0.01 到 99.99 mm 之間。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen scan angle between -180 and 180 degrees.</source>
        <translation>請將%1絲印掃描角度設定在 -180 到 180 度之間。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Set the %1 silkscreen Z offset between 0 and 99.99 mm.</source>
        <translation>請將%1絲印 Z 偏移設定在 0 到 99.99 mm 之間。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Set the %1 silkscreen pass count between 1 and 99.</source>
        <translation>請將%1絲印加工次數設定在 1 到 99 之間。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The PCB silkscreen laser mode must be Line.</source>
        <translation>PCB 絲印雷射模式必須為線條。</translation>
    </message>
</context>
<context>
    <name>PcbSolderMaskOperations</name>
    <message>
        <location filename="../src/pcb/PcbSolderMaskOperations.cpp" line="+16"/>
        <source>The solder mask machining side is not assigned.</source>
        <translation>尚未指定防焊層加工面。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select a machining tool for the %1 solder mask opening.</source>
        <translation>請為%1防焊開窗選擇加工刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected %1 solder mask tool is no longer available.</source>
        <translation>所選的%1防焊刀具已無法使用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The PCB solder mask depth must be greater than 0 mm and at most the %1 mm board thickness.</source>
        <translation>PCB 防焊開窗深度必須大於 0 mm 且不超過 %1 mm 的板厚。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Solder Mask</source>
        <translation>防焊開窗</translation>
    </message>
</context>
<context>
    <name>PcbZipArchive</name>
    <message>
        <location filename="../src/pcb/PcbZipArchive.cpp" line="+119"/>
        <source>Cannot open the ZIP file.</source>
        <translation>無法開啟 ZIP 檔案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The ZIP file is invalid or contains more than %1 entries.</source>
        <translation>ZIP 檔案無效或包含超過 %1 個項目。</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cannot read the ZIP file directory.</source>
        <translation>無法讀取 ZIP 檔案目錄。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The ZIP contains an unsafe path or a special file: %1</source>
        <translation>ZIP 中包含不安全的路徑或特殊檔案：%1</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Encrypted ZIP files are not supported.</source>
        <translation>不支援加密的 ZIP 檔案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unsupported ZIP compression method: %1</source>
        <translation>不支援的 ZIP 壓縮方式：%1</translation>
    </message>
    <message>
        <location line="-134"/>
        <source>The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total).</source>
        <translation>ZIP 超出解壓縮限制（每個檔案 64 MiB，總計 256 MiB）。</translation>
    </message>
    <message>
        <location line="+147"/>
        <source>The ZIP contains duplicate or empty file paths: %1</source>
        <translation>ZIP 中包含重複或空白的檔案路徑：%1</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>Cannot create the temporary extraction directory.</source>
        <translation>無法建立暫存解壓縮目錄。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Cannot extract ZIP entry: %1</source>
        <translation>無法解壓縮 ZIP 項目：%1</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Cannot completely extract ZIP entry: %1</source>
        <translation>無法完整解壓縮 ZIP 項目：%1</translation>
    </message>
    <message>
        <location line="-185"/>
        <source>ZIP entry is damaged or could not be written: %1</source>
        <translation>ZIP 項目已損毀或無法寫入：%1</translation>
    </message>
    <message>
        <location line="+204"/>
        <source>The ZIP file directory is damaged.</source>
        <translation>ZIP 檔案目錄已損毀。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The ZIP contains no supported Gerber or drill files. Nested ZIP files are not imported.</source>
        <translation>ZIP 中沒有支援的 Gerber 或鑽孔檔案。不會匯入巢狀的 ZIP 檔案。</translation>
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
        <translation>結束深度</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="+204"/>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Please select objects</source>
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>Pocket3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Pocket3DPathWgt.cpp" line="+24"/>
        <source>Allowance</source>
        <translation>餘量</translation>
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
        <translation>表單</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Objects</source>
        <translation>物件</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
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
        <translation>請選擇物件</translation>
    </message>
    <message>
        <location line="+43"/>
        <source>no tool in the library fits the small holes</source>
        <translation>刀具庫中沒有適合這些小孔的刀具</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Missing tool (%1)</source>
        <translation>缺失的刀具（%1）</translation>
    </message>
    <message>
        <location line="+76"/>
        <source>Unselected holes smaller than 3.2 mm require a Small Hole Tool. Click Recommended tools and select the small-hole cutter.</source>
        <translation>未選擇的小於 3.2 mm 的孔需要小孔刀具。請點擊「推薦刀具」並選擇小孔刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unselected holes smaller than 3.2 mm require a Small Hole Tool, and Recommended tools found none:
%1
Add a small tool to the tool library, or choose one in the Small Hole Tool row.</source>
        <translation>未選取的小於 3.2 mm 的孔需要小孔刀具，而推薦刀具未找到任何刀具：
%1
請在刀具庫中新增一把小刀具，或在「小孔刀具」一列中選擇一把。</translation>
    </message>
</context>
<context>
    <name>PreviewWidget</name>
    <message>
        <location filename="../src/operations/PreviewWidget.cpp" line="+30"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Preview Path</source>
        <translation>預覽刀路</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Display Setting</source>
        <translation>顯示設定</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Display Texture</source>
        <translation>顯示紋理</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Material</source>
        <translation>顯示材料</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Tool</source>
        <translation>顯示刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Quick Render</source>
        <translation>快速渲染</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Model</source>
        <translation>顯示模型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Display Tool Path</source>
        <translation>顯示刀路</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Exit Preview</source>
        <translation>退出預覽</translation>
    </message>
    <message>
        <location line="+39"/>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <location line="+0"/>
        <source> | </source>
        <translation> | </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Show Setting:</source>
        <translation>顯示設定：</translation>
    </message>
</context>
<context>
    <name>Probe3DProgressDlg</name>
    <message>
        <location filename="../src/jobui/Probe3DProgressDlg.cpp" line="+60"/>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Probing in Progress</source>
        <translation>正在探測</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing in progress. Do not operate the machine.</source>
        <translation>正在探測，請勿操作機器。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Probing Complete</source>
        <translation>探測完成</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing completed. The work origin has been updated.</source>
        <translation>探測已完成，工件原點已更新。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Probing Failed</source>
        <translation>探測失敗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probing was not completed. The work origin remains unchanged.</source>
        <translation>探測未完成，工件原點保持不變。</translation>
    </message>
</context>
<context>
    <name>Probe3DTaskManager</name>
    <message>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+20"/>
        <location filename="../src/recognition/WorkpieceRecognition.cpp" line="+49"/>
        <source>Workpiece recognition failed.</source>
        <translation>工件辨識失敗。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unsupported recognition probe type.</source>
        <translation>不支援的辨識探測類型。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The algorithm did not return a valid recognition image.</source>
        <translation>演算法未傳回有效的辨識影像。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected recognition point has no verified machine X, Y and Z coordinates.</source>
        <translation>所選辨識點沒有經過驗證的機器 X、Y 和 Z 座標。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>%1 / Workpiece %2 / Feature %3 / %4</source>
        <translation>%1 / 工件 %2 / 特徵 %3 / %4</translation>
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
        <translation>X&amp;Y 軸</translation>
    </message>
    <message>
        <location line="-5"/>
        <location line="+3"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>X Axis</source>
        <translation>X 軸</translation>
    </message>
    <message>
        <location line="-18"/>
        <source>3D Probe</source>
        <translation>3D 探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3D Probe Rod</source>
        <translation>3D 探針桿</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Manual Tool Setting</source>
        <translation>手動對刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Boss Corner</source>
        <translation>尋找凸台角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Pocket Corner</source>
        <translation>尋找型腔角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Boss Center</source>
        <translation>尋找凸台中心</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Find Pocket Center</source>
        <translation>尋找型腔中心</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+3"/>
        <location filename="../src/jobui/MachineRecognition.cpp" line="+1"/>
        <source>Y Axis</source>
        <translation>Y 軸</translation>
    </message>
    <message>
        <location line="+210"/>
        <source>Select a Setup Tool</source>
        <translation>選擇設定工具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Probe Diameter:</source>
        <translation>探針直徑：</translation>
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
        <translation>側面探測深度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognize Workpiece</source>
        <translation>辨識工件</translation>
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
        <translation>一般</translation>
    </message>
    <message>
        <location line="+172"/>
        <source>No workpiece was detected.</source>
        <translation>未偵測到工件。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Some regions could not be confirmed. Only confirmed points can be selected.</source>
        <translation>部分區域無法確認。只能選擇已確認的點。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Workpiece recognition completed.</source>
        <translation>工件辨識完成。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No confirmed points match the selected probe type.</source>
        <translation>沒有與所選探測類型相符的已確認點。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unconfirmed / Workpiece %1 / Feature %2: %3</source>
        <translation>未確認 / 工件 %1 / 特徵 %2：%3</translation>
    </message>
    <message>
        <location filename="../src/recognition/WorkpieceRecognition.cpp" line="-16"/>
        <source>Supply two calibration JSON files or two complete JSON documents, without mixing them.</source>
        <translation>請提供兩個標定 JSON 檔案或兩份完整的 JSON 文件，不要混用。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cannot read calibration JSON: %1</source>
        <translation>無法讀取標定 JSON：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibration JSON: %1</source>
        <translation>標定 JSON 無效：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>the document is larger than 1 MiB</source>
        <translation>文件超過 1 MiB</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unsupported, invalid or demonstration calibration JSON.</source>
        <translation>標定 JSON 不受支援、無效或僅用於示範。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Invalid calibration matrices, capture orientation or baseline.</source>
        <translation>標定矩陣、拍攝方向或基線無效。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibration image size.</source>
        <translation>標定影像尺寸無效。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Invalid calibrated capture positions.</source>
        <translation>標定的拍攝位置無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calibration must contain two distinct capture positions.</source>
        <translation>標定必須包含兩個不同的拍攝位置。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognition frames must match the calibration resolution and capture Y positions (within 0.01 mm).</source>
        <translation>辨識影像必須與標定解析度及拍攝 Y 位置一致（誤差不超過 0.01 mm）。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Workpiece recognition failed: %1</source>
        <translation>工件辨識失敗：%1</translation>
    </message>
    <message>
        <location filename="../src/jobui/internal/Probe3DCases.cpp" line="+9"/>
        <source>Move the probe above the red dot, about 5mm above the boss surface and about 5mm from the corner to be probed.</source>
        <translation>將探針移到紅點上方，距凸台表面約 5mm，距待測角約 5mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move the probe above the red dot, about 5mm above the workpiece surface. The red dot is located near the inner corner to be probed, keeping a safe distance from the pocket edge.</source>
        <translation>將探針移到紅點上方，距工件表面約 5mm。紅點位於待測內角附近，與型腔邊緣保持安全距離。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Probe is centered in the pocket, at least 2 mm below the pocket edge.</source>
        <translation>探針位於型腔中心，至少低於型腔邊緣 2 mm。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Place the tool setter at the lower-left corner of the workpiece. Position the probe inside the tool setter near the corner to be probed, approximately 5 mm from each edge.</source>
        <translation>將對刀儀放在工件左下角。將探針置於對刀儀內靠近待測角處，距各邊約 5 mm。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Probe the top surface to set Z height</source>
        <translation>探測頂面以確定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along X− and X+, lower by the set distance, and probe both edges.</source>
        <translation>沿 X− 和 X+ 移動設定距離，下降設定距離，探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along Y− and Y+, lower by the set distance, and probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移動設定距離，下降設定距離，探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move the set distance along Y− and Y+, lower by the set distance,and probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移動設定距離，下降設定距離，探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along X− and X+,probe both edges.</source>
        <translation>沿 X− 和 X+ 移動設定距離，探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move the set distance along Y− and Y+,probe both edges.</source>
        <translation>沿 Y− 和 Y+ 移動設定距離，探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Probe the top of the boss to set Z height</source>
        <translation>探測凸台頂面以確定 Z 高度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move out along X by the set distance, lower to the set depth, then probe the edge</source>
        <translation>沿 X 向外移動設定距離，下降到設定深度，然後探測邊緣</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Reset position, move out along Y by the set distance, lower to the set depth, then probe the edge</source>
        <translation>回到起始位置，沿 Y 向外移動設定距離，下降到設定深度，然後探測邊緣</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Probe the top of the pocket to set Z height.</source>
        <translation>探測型腔頂面以確定 Z 高度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Move along the X and Y axes by the set offsets, lower to the set probing depth, and probe both edges.</source>
        <translation>沿 X、Y 軸移動設定偏移，下降到設定探測深度，探測兩條邊緣。</translation>
    </message>
    <message>
        <location line="+48"/>
        <source>Probe the bottom surface of the tool setter to determine the Z-axis height.</source>
        <translation>探測對刀儀底面以確定 Z 軸高度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Move along the X and Y axes by the specified offset distances, then probe the two side edges.</source>
        <translation>沿 X、Y 軸移動指定偏移距離，然後探測兩側邊緣。</translation>
    </message>
    <message>
        <location line="+34"/>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="+218"/>
        <location line="+82"/>
        <source>Tool Confirmation</source>
        <translation>刀具確認</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+16"/>
        <source>Confirm &amp;&amp; Continue</source>
        <translation>確認並繼續</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Confirm that the current spindle tool is the 3D probe.Click the button below only after verification. If not, change to the 3D probe first.</source>
        <translation>請確認目前主軸刀具為 3D 探針。確認無誤後再點擊下方按鈕；如不是，請先更換為 3D 探針。</translation>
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
        <translation>已更換並繼續</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Please load the 3D probe first! 
The 3D probing operation can only be performed after replacing the current tool with the 3D probe. 
You can only view the probing parameters at this time.</source>
        <translation>請先裝上 3D 探針！
只有將目前刀具更換為 3D 探針後才能進行 3D 探測。
現在只能檢視探測參數。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>3D probe will be changed automatically! 
After clicking &quot;OK&quot;, the system will automatically execute the tool change procedure to replace the current tool with the 3D probe. 
Please confirm that the 3D probe is correctly positioned in the tool holder before proceeding.</source>
        <translation>將自動更換為 3D 探針！
點擊「確定」後，系統將自動執行換刀，把目前刀具換成 3D 探針。
繼續前請確認 3D 探針已正確放在刀座中。</translation>
    </message>
    <message>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="-200"/>
        <source>Form</source>
        <translation>3D 探測</translation>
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
        <translation>執行</translation>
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
        <translation>1/3 探測位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2/3 Preparation</source>
        <translation>2/3 準備</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3/3 Probing sequence</source>
        <translation>3/3 探測過程</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>1/4 Select Probe Type</source>
        <translation>1/4 選擇探測類型</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2/4 Probing Position</source>
        <translation>2/4 探測位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>3/4 Preparation</source>
        <translation>3/4 準備</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4/4 Probing sequence</source>
        <translation>4/4 探測過程</translation>
    </message>
    <message>
        <location filename="../src/jobui/MachineRecognitionDialog.cpp" line="+34"/>
        <source>Unconfirmed</source>
        <translation>未確認</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Experimental result</source>
        <translation>實驗性結果</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Height touches the search boundary</source>
        <translation>高度觸及搜尋邊界</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine coordinates are for demonstration only</source>
        <translation>機器座標僅供示範</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Points are located on the surrounding top rim.</source>
        <translation>點位於周邊頂部邊沿上。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Center derived from the rectangle corners.</source>
        <translation>中心由矩形角點推算得出。</translation>
    </message>
    <message>
        <location line="+70"/>
        <location filename="../src/jobui/Probe3DRecognition.cpp" line="+125"/>
        <source>Machine Recognition</source>
        <translation>機器辨識</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Recognition Points</source>
        <translation>辨識點</translation>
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
        <translation>確認</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No recognition points</source>
        <translation>無辨識點</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>P%1. %2</source>
        <translation>P%1. %2</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Recognizing workpieces...</source>
        <translation>正在辨識工件...</translation>
    </message>
    <message>
        <location line="+119"/>
        <source>Waiting for recognition image</source>
        <translation>等待辨識影像</translation>
    </message>
    <message>
        <location filename="../src/jobui/Probe3DTaskManager.cpp" line="+2"/>
        <source>When probing with the 3D Probe Rod, the base plate must be made of a conductive material.</source>
        <translation>使用 3D 探針桿探測時，底板必須是導電材料。</translation>
    </message>
    <message>
        <location line="+75"/>
        <source>Confirmed</source>
        <translation>已確認</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm that the current spindle tool is a 3.175 mm diameter carbide rod. Click the button below only after verification. If not, install the carbide rod first.</source>
        <translation>請確認目前主軸刀具為直徑 3.175 mm 的硬質合金棒。確認無誤後再點擊下方按鈕；如不是，請先安裝硬質合金棒。</translation>
    </message>
    <message>
        <location line="+240"/>
        <source>Start probing</source>
        <translation>開始探測</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Make sure the current spindle tool is the Carbide Rod.The machine will start probing immediately, and the detected corner position will overwrite the current work origin.</source>
        <translation>請確認目前主軸刀具為硬質合金棒。機器將立即開始探測，探測到的角位置將覆蓋目前工件原點。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Make sure the current spindle tool is the 3D probe. The machine will start probing immediately, and the detected corner position will overwrite the current work origin.</source>
        <translation>請確認目前主軸刀具為 3D 探針。機器將立即開始探測，探測到的角位置將覆蓋目前工件原點。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm &amp;&amp; Start</source>
        <translation>確認並開始</translation>
    </message>
</context>
<context>
    <name>ProgramExport</name>
    <message>
        <location filename="../src/workarea/ProgramExport.cpp" line="-183"/>
        <source>4-Axis</source>
        <translation>四軸</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate and export one complete 4-axis scheme at a time.</source>
        <translation>請一次只計算並匯出一個完整的四軸方案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Operation &quot;%1&quot; has no calculated toolpath.</source>
        <translation>操作「%1」沒有已計算的刀路。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The %1 of operation &quot;%2&quot; is %3 mm, not above the top of the stock (%4 mm): its rapid moves would run through the stock and the part. Raise it in the operation&apos;s Safe Position section and calculate again.</source>
        <translation>操作「%2」的%1為 %3 mm，不高於毛坯頂面（%4 mm）：其快速移動會穿過毛坯和零件。請在該操作的「安全位置」中調高此高度，然後重新計算。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The tools of operation &quot;%1&quot; changed after its toolpath was calculated. Calculate it again before exporting.</source>
        <translation>操作「%1」的刀具在刀路計算後已被修改。請在匯出前重新計算。</translation>
    </message>
</context>
<context>
    <name>ProjectBasicInfoLabelsWgt</name>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoLabelsWgt.cpp" line="+48"/>
        <location line="+7"/>
        <source>SetUp</source>
        <translation>設定</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Device Model:</source>
        <translation>設備型號：</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>SC Diameter :</source>
        <translation>夾頭直徑：</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Stock Material : </source>
        <translation>毛坯材料：</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Stock Shape :</source>
        <translation>毛坯形狀：</translation>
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
        <translation>圓棒</translation>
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
        <translation>設定</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Device</source>
        <translation>設備</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Device Model</source>
        <translation>設備型號</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Spindle Collet Diameter</source>
        <translation>主軸夾頭直徑</translation>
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
        <translation>毛坯形狀</translation>
    </message>
    <message>
        <location line="+36"/>
        <location filename="../src/schemeui/ProjectBasicInfoWidgetStock.cpp" line="+241"/>
        <source>Length (X)</source>
        <translation>長度(X)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Width(Y)</source>
        <translation>寬度(Y)</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Swap length and width</source>
        <translation>交換長度和寬度</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Diameter(D)</source>
        <translation>直徑(D)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Height(Z)</source>
        <translation>高度(Z)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Open File</source>
        <translation>開啟檔案</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Click to load or drag and drop the model file</source>
        <translation>點擊載入或拖放模型檔案</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select one or more files</source>
        <translation>可選擇一個或多個檔案</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>Enable Tailstock</source>
        <translation>啟用尾座</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>Quick Align</source>
        <translation>快速對齊</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Top Center Align</source>
        <translation>頂部置中對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Center Align</source>
        <translation>置中對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Bottom Center Align</source>
        <translation>底部置中對齊</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Automatic scaling</source>
        <translation>自動縮放</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Apply</source>
        <translation>套用</translation>
    </message>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoWidgetStock.cpp" line="-154"/>
        <source>other</source>
        <translation>其他</translation>
    </message>
    <message>
        <location line="+154"/>
        <source>Length (L)</source>
        <translation>長度(L)</translation>
    </message>
    <message>
        <location filename="../src/schemeui/ProjectBasicInfoWidget.cpp" line="+249"/>
        <source>Device Model : </source>
        <translation>設備型號：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Spindle Collet Diameter : </source>
        <translation>主軸夾頭直徑：</translation>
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
        <translation>形狀：</translation>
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
        <translation>無法建立目標資料夾。</translation>
    </message>
    <message>
        <location line="-75"/>
        <source>Unable to save to the selected location. You do not have write permission.</source>
        <translation>無法儲存到所選位置，您沒有寫入權限。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is being used by another program. Please close it and try again.</source>
        <translation>該檔案正被其他程式使用，請關閉後重試。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Not enough disk space to save the project.</source>
        <translation>磁碟空間不足，無法儲存專案。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Save was interrupted.</source>
        <translation>儲存被中斷。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to create the project file.</source>
        <translation>建立專案檔案失敗。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Failed to save the project.</source>
        <translation>儲存專案失敗。</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>The scene could not be written: %1</source>
        <translation>無法寫入場景：%1</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The scene could not be read: %1</source>
        <translation>無法讀取場景：%1</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The project file holds a part too large to open. The file may be damaged.</source>
        <translation>專案檔案中有部分內容過大，無法開啟。檔案可能已損毀。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The project file unpacks to more data than a project can hold. The file may be damaged.</source>
        <translation>專案檔案解壓後的資料超出專案所能容納的大小。檔案可能已損毀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The disk is full. Free some space and open the project again.</source>
        <translation>磁碟已滿。請釋放一些空間後重新開啟專案。</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Project save path is empty</source>
        <translation>專案儲存路徑為空</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Failed to create temporary directory for saving.</source>
        <translation>建立儲存用的暫存目錄失敗。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Save Bin File Error!</source>
        <translation>儲存二進位檔案出錯！</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+172"/>
        <location filename="../src/project/ProjectManagerRecent.cpp" line="+78"/>
        <location line="+24"/>
        <source>Project file path is empty</source>
        <translation>專案檔案路徑為空</translation>
    </message>
    <message>
        <location line="-436"/>
        <source>Failed to extract project file, the file may be corrupted</source>
        <translation>解壓專案檔案失敗，檔案可能已損毀</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>The project thumbnail is too large.</source>
        <translation>專案縮圖過大。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The file &quot;%1&quot; is empty: it holds no FenrikStudio project. It may have been cut short while it was copied or saved. Open another copy of the project, or the auto-saved project if one is offered at start.</source>
        <translation>檔案「%1」是空的，其中沒有 FenrikStudio 專案。它可能在複製或儲存時被截斷。請開啟該專案的其他副本，或在啟動時提供的自動儲存專案。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The file &quot;%1&quot; is not a FenrikStudio project. Open a project saved by FenrikStudio (.fks); to bring a model, drawing or picture in, start a project and use Import in the work area.</source>
        <translation>檔案「%1」不是 FenrikStudio 專案。請開啟由 FenrikStudio 儲存的專案（.fks）；如需匯入模型、向量圖或圖片，請新增專案，然後在工作區中使用「匯入」。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Project file content is incomplete or corrupted</source>
        <translation>專案檔案內容不完整或已損毀</translation>
    </message>
    <message>
        <location line="+302"/>
        <source>Failed to read project configuration, the project file may be corrupted</source>
        <translation>讀取專案設定失敗，專案檔案可能已損毀</translation>
    </message>
    <message>
        <location line="-317"/>
        <source>Failed to extract project thumbnail, the project file may be corrupted</source>
        <translation>擷取專案縮圖失敗，專案檔案可能已損毀</translation>
    </message>
    <message>
        <location line="+445"/>
        <source>Project thumbnail data is empty</source>
        <translation>專案縮圖資料為空</translation>
    </message>
    <message>
        <location line="-442"/>
        <source>Failed to decode project thumbnail image</source>
        <translation>解碼專案縮圖失敗</translation>
    </message>
    <message>
        <location filename="../src/project/ProjectManagerAutoSave.cpp" line="+155"/>
        <source>No auto-saved project file found</source>
        <translation>找不到自動儲存的專案檔案</translation>
    </message>
    <message>
        <location line="-133"/>
        <source>Failed to read auto-saved project, the file may be corrupted</source>
        <translation>讀取自動儲存的專案失敗，檔案可能已損毀</translation>
    </message>
    <message>
        <location filename="../src/project/ProjectManagerRecent.cpp" line="+5"/>
        <source>Unable to delete the project file: %1</source>
        <translation>無法刪除專案檔案：%1</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <location filename="../src/toolrec/internal/ToolrecTexts.h" line="+46"/>
        <source>Some tool roles failed to recommend a matching tool.</source>
        <translation>部分刀具角色未能推薦到匹配的刀具。</translation>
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
        <translation>刀具推薦失敗。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Recommendation</source>
        <translation>刀具推薦</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No hole object selected, automatic tool recommendation is not available! Please re-select the object or manually select a tool.</source>
        <translation>未選擇孔物件，無法自動推薦刀具！請重新選擇物件或手動選擇刀具。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Smallest selected hole: %1 mm</source>
        <translation>選取的最小孔：%1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Machining depth: %1 mm</source>
        <translation>加工深度：%1 mm</translation>
    </message>
    <message>
        <location filename="../src/toolrec/OperationToolChoice.cpp" line="+18"/>
        <source>No chamfer tool has flute length greater than machining depth.</source>
        <translation>沒有刃長大於加工深度的倒角刀。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unknown machining model.</source>
        <translation>未知的加工方式。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tools of the required type found in the filtered library.</source>
        <translation>篩選後的刀庫中沒有所需類型的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No drill matches the minimum hole diameter.</source>
        <translation>沒有與最小孔徑相符的鑽頭。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tool diameter is less than the minimum hole diameter.</source>
        <translation>沒有直徑小於最小孔徑的刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No tool has flute length greater than machining depth.</source>
        <translation>沒有刃長大於加工深度的刀具。</translation>
    </message>
    <message>
        <location filename="../src/toolrec/OperationToolChoice3D.cpp" line="+18"/>
        <source>Unable to compute machining depth from the stock height.</source>
        <translation>無法根據毛坯高度計算加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute machining depth from the selected objects.</source>
        <translation>無法根據所選物件計算加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute hole depth from the current selection.</source>
        <translation>無法根據目前選擇計算孔深。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to compute hole diameter from the current selection.</source>
        <translation>無法根據目前選擇計算孔徑。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid vertical face found for the current selection.</source>
        <translation>目前選擇中未找到有效的豎直面。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No valid selection bounding box for 3D tool recommendation.</source>
        <translation>所選物件沒有可用於三維刀具推薦的有效包圍盒。</translation>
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
        <translation>頂部避讓刀具</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to analyze Pocket Rough hole features.</source>
        <translation>無法分析型腔粗加工的孔特徵。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some holes could not be classified reliably. Please check overlapping or ambiguous hole geometry.</source>
        <translation>部分孔無法可靠分類。請檢查重疊或不明確的孔幾何。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Unable to determine the minimum size of the large-hole group.</source>
        <translation>無法確定大孔組的最小尺寸。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the large-hole group.</source>
        <translation>無法確定大孔組的加工深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unable to determine the machining depth of the Pocket Rough processing surfaces.</source>
        <translation>無法確定型腔粗加工面的加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The selected top-facing surfaces have no material removal depth relative to the stock top.</source>
        <translation>所選朝上的面相對毛坯頂面沒有去除深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No top-facing Pocket Rough machining feature was found for the current selection.</source>
        <translation>目前選擇中未找到朝上的型腔粗加工特徵。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine suitable Main Tool diameters for all selected models.</source>
        <translation>無法確定適用於所有所選模型的主刀具直徑。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No recommended Main Tool diameter can machine all selected models.</source>
        <translation>沒有推薦的主刀具直徑能夠加工所有所選模型。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Unable to analyze small-hole features.</source>
        <translation>無法分析小孔特徵。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some holes could not be classified reliably.</source>
        <translation>部分孔無法可靠分類。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No unselected small holes require a separate tool.</source>
        <translation>沒有需要單獨刀具的未選小孔。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Some small-hole machining geometry is incomplete. Please check the model and hole selection.</source>
        <translation>部分小孔加工幾何不完整。請檢查模型和孔的選擇。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the minimum small-hole size.</source>
        <translation>無法確定最小的小孔尺寸。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the small holes.</source>
        <translation>無法確定小孔的加工深度。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>The smallest hole is too small for contour machining.</source>
        <translation>最小的孔太小，無法進行輪廓加工。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to determine the machining depth of the top-clearance pocket.</source>
        <translation>無法確定頂部避讓型腔的加工深度。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No tools found for the current chuck diameter and workpiece material. Please check project settings or add tools in the tool library.</source>
        <translation>未找到適合目前夾頭直徑和工件材料的刀具。請檢查專案設定或在刀庫中新增刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>No Flat End tools match the workpiece material type for the top-clearance pocket.</source>
        <translation>沒有與工件材料類型相符、可用於頂部避讓型腔的平底刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No 3.175 mm Flat End tool is available for the top-clearance pocket.</source>
        <translation>沒有可用於頂部避讓型腔的 3.175 mm 平底刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The available 3.175 mm Flat End tools do not have enough flute length. A flute length of at least %1 mm is required.</source>
        <translation>可用的 3.175 mm 平底刀刃長不足，至少需要 %1 mm 的刃長。</translation>
    </message>
    <message>
        <location filename="../src/toolrec/ThreadToolChoice.cpp" line="+15"/>
        <source>Opening tool slot is not active for the current thread settings.</source>
        <translation>目前螺紋設定下未啟用開孔刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Milling opening tool should use ToolRecommendationAPI.</source>
        <translation>銑削開孔刀具應透過刀具推薦選擇。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pre-drill diameter is unavailable. Select a thread tool first.</source>
        <translation>預鑽孔直徑不可用。請先選擇螺紋刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>No drill tool matches pre-drill diameter and flute length requirements.</source>
        <translation>沒有鑽頭符合預鑽孔直徑和刃長要求。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No thread tool has flute length greater than machining depth.</source>
        <translation>沒有刃長大於加工深度的螺紋刀。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The selected objects have different specifications, automatic tool recommendation is not available! Please re-select the object or manually select a tool.</source>
        <translation>所選物件規格不同，無法自動推薦刀具！請重新選擇物件或手動選擇刀具。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No threading tool meets the following conditions: its flute length is greater than the machining depth, and its diameter matches the selected hole(s).</source>
        <translation>沒有螺紋刀同時滿足以下條件：刃長大於加工深度，且直徑與所選孔相符。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No milling tool has flute length greater than machining depth and diameter less than pre-drill diameter.</source>
        <translation>沒有刃長大於加工深度且直徑小於預鑽孔直徑的銑刀。</translation>
    </message>
    <message>
        <location filename="../src/jobui/DiagramRenderer.cpp" line="+33"/>
        <source>Warning Area</source>
        <translation>警告區域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpath Area</source>
        <translation>刀路區域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Target Area</source>
        <translation>目標區域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Work Origin</source>
        <translation>工件原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Z Probe</source>
        <translation>Z 軸探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自動調平</translation>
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
        <translation>壓縮已取消。</translation>
    </message>
</context>
<context>
    <name>Relief4AxisPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Relief4AxisPathWgt.cpp" line="+21"/>
        <source>Top to bottom: Rough, Middle, Finish.</source>
        <translation>從上到下依次為：粗加工、半精加工、精加工。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>4-Axis Rough / Middle / Finish</source>
        <translation>四軸粗加工 / 半精加工 / 精加工</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>Select exactly three tools in Rough, Middle, Finish order.</source>
        <translation>請按粗加工、半精加工、精加工的順序恰好選擇三把刀具。</translation>
    </message>
</context>
<context>
    <name>Relief4DSchemeWgt</name>
    <message>
        <location filename="../src/schemeui/Relief4DSchemeWgt.cpp" line="+237"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>4-Axis Relief </source>
        <translation>四軸浮雕 </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Description of applicable scenarios for 4-axis relief</source>
        <translation>四軸浮雕的適用場景說明</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D models to automatically generate 4-axis rotary carving toolpaths.</source>
        <translation>選擇一個或多個三維模型，自動產生四軸旋轉雕刻刀路。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Stock holding length</source>
        <translation>夾持長度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Workpiece Reference Position</source>
        <translation>工件基準位置</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Front-mounted chuck</source>
        <translation>夾頭正裝</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chuck Reverse Mounting - Inner Side</source>
        <translation>夾頭反裝 - 內側</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chuck Reverse Mounting - Middle</source>
        <translation>夾頭反裝 - 中間</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Chuck Reverse Mounting - Outer Side</source>
        <translation>夾頭反裝 - 外側</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Choose Objects</source>
        <translation>選擇物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Tab</source>
        <translation>自動連接筋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cone frustum Size：</source>
        <translation>圓台尺寸：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter1:</source>
        <translation>直徑1：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Diameter2:</source>
        <translation>直徑2：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Length:</source>
        <translation>長度：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Tailstock</source>
        <translation>啟用尾座</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Smoothing: On/Off</source>
        <translation>平滑：開/關</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate Tools</source>
        <translation>計算刀具</translation>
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
        <translation>主軸夾頭可夾持的刀具中，沒有刃長達到雕刻深度 %1 mm 的刀具。推薦：%2，其刃長可達 %3 mm。
請檢查粗加工刀具，或在專案設定中勾選更大的夾頭以使用更長的刀具。</translation>
    </message>
    <message>
        <location line="+66"/>
        <source>Please calculate tools first.</source>
        <translation>請先計算刀具。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Rough machining can use at most one tool.</source>
        <translation>粗加工最多只能使用一把刀具。</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>error</source>
        <translation>錯誤</translation>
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
        <translation>餘量</translation>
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
        <translation>殘料加工</translation>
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
        <translation>全選</translation>
    </message>
    <message>
        <location line="+71"/>
        <source>No Rest Material Path</source>
        <translation>無殘料刀路</translation>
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
        <translation>%1：需要推薦刀具。</translation>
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
        <translation>3D輪廓-</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>Rotary Carving-</source>
        <translation>旋轉雕刻-</translation>
    </message>
</context>
<context>
    <name>RenameWidget</name>
    <message>
        <location filename="../src/control/internal/ControlTexts.h" line="+4"/>
        <source>Rename</source>
        <translation>重新命名</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>OK</source>
        <translation>確定</translation>
    </message>
</context>
<context>
    <name>RftDebugDialog</name>
    <message>
        <location filename="../src/rft/RftDebugDialog.cpp" line="+39"/>
        <source>RFT protocol debugging</source>
        <translation>RFT 協議調試</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Device information not queried yet</source>
        <translation>尚未查詢設備信息</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Inventory and lighting</source>
        <translation>盤存與點燈</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>RF parameters and device information</source>
        <translation>射頻參數與設備信息</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wired and Bluetooth provisioning</source>
        <translation>有線與藍牙配網</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Firmware upgrade</source>
        <translation>固件升級</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>RFT device connection</source>
        <translation>RFT 設備連接</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network</source>
        <translation>網絡連接</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Wired</source>
        <translation>有線連接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Connection mode</source>
        <translation>連接方式</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Address and port</source>
        <translation>網絡地址與端口</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Refresh wired devices</source>
        <translation>刷新有線設備</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Wired devices</source>
        <translation>有線設備</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Discover network devices</source>
        <translation>發現網絡設備</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Network devices</source>
        <translation>網絡設備</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Connect</source>
        <translation>連接</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Disconnect</source>
        <translation>斷開</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+291"/>
        <source>Not connected</source>
        <translation>未連接</translation>
    </message>
    <message>
        <location line="-278"/>
        <location line="+398"/>
        <source>Inventory</source>
        <translation>盤存</translation>
    </message>
    <message>
        <location line="-397"/>
        <source>Read cache</source>
        <translation>讀取緩存</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Start lighting</source>
        <translation>開始點燈</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Select a tag first</source>
        <translation>請先選擇標籤</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Stop lighting</source>
        <translation>停止點燈</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>No complete inventory result yet</source>
        <translation>尚無完整盤存結果</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Lighting state not confirmed</source>
        <translation>點燈狀態未確認</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Power (dBm)</source>
        <translation>功率（分貝毫瓦）</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Set power</source>
        <translation>設置功率</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query power</source>
        <translation>查詢功率</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>US band</source>
        <translation>美國頻段</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>EU band</source>
        <translation>歐洲頻段</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>China band</source>
        <translation>中國頻段</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set band</source>
        <translation>設置頻段</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Query band</source>
        <translation>查詢頻段</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Write serial (once)</source>
        <translation>首次寫入序列號</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query device information</source>
        <translation>查詢設備信息</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The product serial can be written only once. Power and band operations need an idle reader. Reconnecting cannot confirm the lighting state.</source>
        <translation>產品序列號只能寫入一次。功率和頻段操作要求讀寫器空閒。重新連接不能確認點燈狀態。</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Network name</source>
        <translation>網絡名稱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Password</source>
        <translation>密碼</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Provision over the wired connection</source>
        <translation>通過有線連接配網</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Scan Bluetooth devices</source>
        <translation>掃描藍牙設備</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Connect Bluetooth</source>
        <translation>連接藍牙</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Disconnect Bluetooth</source>
        <translation>斷開藍牙</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Scan Wi-Fi networks</source>
        <translation>掃描無線網絡</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Provision over Bluetooth</source>
        <translation>通過藍牙配網</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Query Bluetooth provisioning state</source>
        <translation>查詢藍牙配網狀態</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Disconnect Wi-Fi</source>
        <translation>斷開無線網絡</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Hold the device button for at least 3 s and release it before 10 s to open a 120 s provisioning window.</source>
        <translation>長按設備按鍵達到 3 秒後、10 秒前鬆開，進入 120 秒配網窗口。</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>Choose application firmware</source>
        <translation>選擇應用固件</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Upload and verify</source>
        <translation>上傳並校驗</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Apply firmware and restart</source>
        <translation>應用固件並重啟</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Apply firmware</source>
        <translation>應用固件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Switch this device to the verified new firmware and restart it?</source>
        <translation>是否切換至已校驗的新固件並重啟此設備？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Cancel upgrade</source>
        <translation>取消升級</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Query upgrade state</source>
        <translation>查詢升級狀態</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Finish the post-restart check</source>
        <translation>完成重啟核實</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Confirm the upgrade check</source>
        <translation>確認升級核實結果</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Have the device identity, the running version and any rollback been checked?
Confirming clears the local pending check and sends no further apply command.</source>
        <translation>是否已核對設備身份、實際運行版本及回滾情況？
確認後將清除本地待核實狀態，不會再次發送應用升級命令。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Upgrade not started</source>
        <translation>尚未開始升級</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Clear log</source>
        <translation>清空日誌</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Export log</source>
        <translation>導出日誌</translation>
    </message>
    <message>
        <location line="+38"/>
        <source>, signal strength %1 dBm</source>
        <translation>，訊號強度 %1 分貝毫瓦</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>Unknown band code: %1</source>
        <translation>未知頻段代碼：%1</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Wired provisioning succeeded, device address: %1; switch the connection mode by hand for a network connection</source>
        <translation>有線配網成功，設備地址：%1；如需網絡連接，請手動切換連接方式</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>First product serial write</source>
        <translation>首次寫入產品序列號</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Device: %1
Serial: %2
It cannot be changed once written. Write it?</source>
        <translation>設備：%1
序列號：%2
寫入後無法修改，是否寫入？</translation>
    </message>
    <message>
        <location line="+21"/>
        <source>Connecting…</source>
        <translation>正在連接……</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>Log files (*.log)</source>
        <translation>日誌文件 (*.log)</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Export RFT log</source>
        <translation>導出 RFT 日誌</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The log file cannot be written; check the path and permissions</source>
        <translation>日誌文件無法寫入，請檢查保存路徑和權限</translation>
    </message>
    <message>
        <location line="+15"/>
        <source>Choose a wired RFT device first</source>
        <translation>請先選擇有線連接的 RFT 設備</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Enter a valid device network address</source>
        <translation>請輸入有效的設備網絡地址</translation>
    </message>
    <message>
        <location line="+19"/>
        <source>No accessible wired RFT device found; check the driver and other programs holding it</source>
        <translation>未找到可訪問的 RFT 有線設備，請檢查驅動及其他程序佔用情況</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>%1: %2 tags, %3%4</source>
        <translation>%1：%2 個標籤，%3%4</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cache snapshot</source>
        <translation>緩存快照</translation>
    </message>
    <message>
        <location line="+4"/>
        <source> (capacity limit reached, more tags may be present)</source>
        <translation>（已達到容量上限，現場可能還有其他標籤）</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>Choose the RFT application firmware</source>
        <translation>選擇 RFT 應用固件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Application firmware (*.bin)</source>
        <translation>應用固件 (*.bin)</translation>
    </message>
    <message>
        <location line="+11"/>
        <location line="+5"/>
        <source>The application firmware cannot be read, or the file exceeds 2 MiB</source>
        <translation>無法讀取應用固件，或文件大小超過 2 兆字節</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Target device: %1
Version: %2
Bytes: %3
Check value: %4
Upload and verify?</source>
        <translation>目標設備：%1
版本：%2
字節數：%3
校驗值：%4
是否上傳並校驗？</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Upload firmware</source>
        <translation>上傳固件</translation>
    </message>
</context>
<context>
    <name>RotateDlg</name>
    <message>
        <location filename="../src/editing/RotateDlg.cpp" line="+27"/>
        <source>Rotation(R)</source>
        <translation>旋轉(R)</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Global</source>
        <translation>全域</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Relative</source>
        <translation>相對</translation>
    </message>
    <message>
        <location line="+55"/>
        <source>Restore Initial Orientation</source>
        <translation>恢復初始方向</translation>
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
        <translation>邊界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Model Boundary</source>
        <translation>模型邊界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Material Boundary</source>
        <translation>材料邊界</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Selected Vectors</source>
        <translation>所選向量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Boundary Offset</source>
        <translation>邊界偏移</translation>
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
        <translation>旋轉雕刻</translation>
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
        <translation>縮放(S)</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Lock ratio</source>
        <translation>鎖定比例</translation>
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
        <translation>工作區為空，請先載入模型再繼續。</translation>
    </message>
</context>
<context>
    <name>SchemeStepWidget</name>
    <message>
        <location filename="../src/schemeui/SchemeStepWidget.cpp" line="+61"/>
        <source>Create Pockets</source>
        <translation>建立挖槽</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Pocket Path</source>
        <translation>新增挖槽路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Machine the interior areas of selected closed shapes. You can create multiple pocket toolpaths and assign different tools, cutting depths, and other parameters to each shape.</source>
        <translation>加工所選封閉圖形的內部區域。可以建立多條挖槽刀路，並為每個圖形分別設定刀具、切削深度等參數。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+62"/>
        <location line="+7"/>
        <source>Create Contours</source>
        <translation>建立輪廓</translation>
    </message>
    <message>
        <location line="-68"/>
        <location line="+62"/>
        <location line="+7"/>
        <source>Add Contour Path</source>
        <translation>新增輪廓路徑</translation>
    </message>
    <message>
        <location line="-67"/>
        <source>Machine along the contours of selected shapes. You can create multiple contour toolpaths and configure the tool, cutting depth, and other machining parameters for each shape.</source>
        <translation>沿所選圖形的輪廓加工。可以建立多條輪廓刀路，並為每個圖形設定刀具、切削深度等加工參數。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+78"/>
        <source>Create Holes</source>
        <translation>建立孔</translation>
    </message>
    <message>
        <location line="-77"/>
        <location line="+78"/>
        <source>Add Hole Path</source>
        <translation>新增孔路徑</translation>
    </message>
    <message>
        <location line="-76"/>
        <source>Drill selected circular features. You can create multiple drilling toolpaths and configure the tool, hole depth, and other machining parameters for each hole.</source>
        <translation>鑽削所選圓形特徵。可以建立多條鑽孔刀路，並為每個孔設定刀具、孔深等加工參數。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Create Laser Image</source>
        <translation>建立雷射圖像</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Laser Image Path</source>
        <translation>新增雷射圖像路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more images to automatically generate laser engraving toolpaths.</source>
        <translation>選擇一個或多個圖像，自動產生雷射雕刻路徑。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Create Laser Vector</source>
        <translation>建立雷射向量</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Laser Vector Path</source>
        <translation>新增雷射向量路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more vector shapes to automatically generate laser vector toolpaths.</source>
        <translation>選擇一個或多個向量圖形，自動產生雷射向量路徑。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Create Finishing</source>
        <translation>建立精加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Finishing Path</source>
        <translation>新增精加工路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D relief models to automatically generate finishing toolpaths.</source>
        <translation>選擇一個或多個三維浮雕模型，自動產生精加工刀路。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Create Roughing</source>
        <translation>建立粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add Roughing Path</source>
        <translation>新增粗加工路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D relief models to automatically generate roughing toolpaths.</source>
        <translation>選擇一個或多個三維浮雕模型，自動產生粗加工刀路。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Finishing</source>
        <translation>三維精加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add 3D Finishing Path</source>
        <translation>新增三維精加工路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D slopes/curves surfaces to generate 3D finishing toolpaths and improve the surface quality of slopes and curved surfaces.</source>
        <translation>選擇一個或多個三維斜面/曲面，產生三維精加工刀路，提高斜面與曲面的表面品質。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Roughing</source>
        <translation>三維粗加工</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Add 3D Roughing Path</source>
        <translation>新增三維粗加工路徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select one or more 3D bodies to generate 3D roughing toolpaths, leaving stock on sloped and curved surfaces for finishing.</source>
        <translation>選擇一個或多個三維實體，產生三維粗加工刀路，並在斜面與曲面上留出精加工餘量。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Select one or more 3D relief models to automatically generate outer contour cutting toolpaths.</source>
        <translation>選擇一個或多個三維浮雕模型，自動產生外輪廓切割刀路。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Select one or more 3D bodies to automatically generate outer contour toolpaths.</source>
        <translation>選擇一個或多個三維實體，自動產生外輪廓刀路。</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+17"/>
        <source>Create Threads</source>
        <translation>建立螺紋</translation>
    </message>
    <message>
        <location line="-16"/>
        <location line="+17"/>
        <source>Add Thread Path</source>
        <translation>新增螺紋路徑</translation>
    </message>
    <message>
        <location line="-15"/>
        <source>Machine threads on selected circular features, with the option to create pilot holes beforehand. You can create multiple thread toolpaths and configure the thread specifications, tools for each one.</source>
        <translation>在所選圓形特徵上加工螺紋，可選擇預先加工底孔。可以建立多條螺紋刀路，並為每條設定螺紋規格與刀具。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Select one or more holes to generate drilling toolpaths. Holes smaller than 3.2 mm in diameter must be machined in this step, as they will be ignored in later steps.</source>
        <translation>選擇一個或多個孔，產生鑽孔刀路。直徑小於 3.2 mm 的孔必須在此步驟加工，後續步驟將忽略它們。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Select one or more holes for thread milling, with the option to drill pilot holes first. You can create multiple thread-milling toolpaths and set the thread size, tool, and machining parameters for each.</source>
        <translation>選擇一個或多個孔進行螺紋銑削，可選擇先鑽底孔。可以建立多條螺紋銑削刀路，並為每條設定螺紋尺寸、刀具與加工參數。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>2D Chamfer</source>
        <translation>二維倒角</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>3D Chamfer</source>
        <translation>三維倒角</translation>
    </message>
    <message>
        <location line="+33"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>TextLabel</source>
        <translation>文字標籤</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>detail：</source>
        <translation>詳情：</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Add Path</source>
        <translation>新增路徑</translation>
    </message>
    <message>
        <location line="+60"/>
        <source>2D Pocket-</source>
        <translation>二維挖槽-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Drilling-</source>
        <translation>二維鑽孔-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Contour-</source>
        <translation>二維輪廓-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>2D Thread-</source>
        <translation>二維螺紋-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Laser Image-</source>
        <translation>雷射圖像-</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Laser Vector-</source>
        <translation>雷射向量-</translation>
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
        <translation>三維精加工-</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>3D Roughing-</source>
        <translation>三維粗加工-</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>3D Drill-</source>
        <translation>3D鑽孔-</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>3D Thread-</source>
        <translation>3D螺紋-</translation>
    </message>
    <message>
        <location line="+5"/>
        <location line="+2"/>
        <source>3D Contour-</source>
        <translation>3D輪廓-</translation>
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
        <translation>錯誤</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>At least one toolpath is required!</source>
        <translation>至少需要一條刀路！</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>This action cannot be undone. Are you sure you want to delete?</source>
        <translation>此操作無法復原。確定要刪除嗎？</translation>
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
        <translation>%1：請選擇物件。</translation>
    </message>
    <message>
        <location line="-246"/>
        <location line="+10"/>
        <location line="+9"/>
        <location line="+11"/>
        <source>%1: Data error, start depth must be less than end depth.</source>
        <translation>%1：資料錯誤，起始深度必須小於結束深度。</translation>
    </message>
    <message>
        <location line="-28"/>
        <source>%1: At least one recommended tool is required.</source>
        <translation>%1：至少需要一把推薦刀具。</translation>
    </message>
    <message>
        <location line="+19"/>
        <location line="+227"/>
        <source>%1: Recommended thread tool is required.</source>
        <translation>%1：需要推薦螺紋刀具。</translation>
    </message>
    <message>
        <location line="-224"/>
        <location line="+227"/>
        <source>%1: Recommended opening tool is required.</source>
        <translation>%1：需要推薦開孔刀具。</translation>
    </message>
    <message>
        <location line="-149"/>
        <location line="+99"/>
        <source>Please select OBJECTS before generating the toolpath.</source>
        <translation>產生刀路前請先選擇物件。</translation>
    </message>
    <message>
        <location line="-97"/>
        <location line="+99"/>
        <source>Please select a TOOL before generating the toolpath.</source>
        <translation>產生刀路前請先選擇刀具。</translation>
    </message>
    <message>
        <location line="-95"/>
        <source>Please select a milling opening tool before generating the thread toolpath.</source>
        <translation>產生螺紋刀路前請先選擇銑削開孔刀具。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Please select a drilling tool before generating the thread toolpath.</source>
        <translation>產生螺紋刀路前請先選擇鑽孔刀具。</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>[%1] contains finishing surfaces from a model that is not included in 3D Pocket Roughing.
Continuing may machine stock that has not been roughed. Continue to the next step?</source>
        <translation>[%1] 包含的精加工面所屬模型未包含在三維挖槽粗加工中。
繼續可能會加工尚未粗加工的餘料。是否繼續下一步？</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>%1: %2</source>
        <translation>%1：%2</translation>
    </message>
    <message>
        <location line="+25"/>
        <source>%1: Recommended milling opening tool is required.</source>
        <translation>%1：需要推薦銑削開孔刀具。</translation>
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
        <translation>%1：需要推薦刀具。</translation>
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
        <translation>產生刀路</translation>
    </message>
    <message>
        <location line="+65"/>
        <source>At least one roughing tool is required before generating toolpaths.
Please calculate roughing tools on the scheme page first.</source>
        <translation>產生刀路前至少需要一把粗加工刀具。
請先在方案頁面計算粗加工刀具。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Please select objects before generating toolpaths.</source>
        <translation>產生刀路前請先選擇物件。</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Tip</source>
        <translation>提示</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Unable to generate the toolpath. Please check the required inputs.</source>
        <translation>無法產生刀路，請檢查必填輸入。</translation>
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
        <translation>繼續之前至少需要一把刀具。
請先在目前方案頁面計算刀具。</translation>
    </message>
</context>
<context>
    <name>SchemeStrategy</name>
    <message>
        <location filename="../src/schemeui/SchemeStrategy.cpp" line="+120"/>
        <source>Cannot read the default parameters: %1</source>
        <translation>無法讀取預設參數：%1</translation>
    </message>
</context>
<context>
    <name>SchemeToolAdvisor</name>
    <message>
        <location filename="../src/schemeui/SchemeToolAdvisor.cpp" line="+56"/>
        <source>Tool recommendation failed.</source>
        <translation>刀具推薦失敗。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tool Recommendation</source>
        <translation>刀具推薦</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Calculating...</source>
        <translation>計算中...</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Calculation Processing...</source>
        <translation>正在計算...</translation>
    </message>
</context>
<context>
    <name>SelectObject3DCard</name>
    <message>
        <location filename="../src/selection/SelectObject3DCard.cpp" line="+97"/>
        <source>Select</source>
        <translation>選擇</translation>
    </message>
    <message>
        <location line="+96"/>
        <location line="+137"/>
        <location line="+20"/>
        <source>Select Objects</source>
        <translation>選擇物件</translation>
    </message>
    <message>
        <location line="-140"/>
        <source>Auto chain-select adjacent surfaces</source>
        <translation>自動連選相鄰曲面</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Same surface height, same horizontal position, and same feature.</source>
        <translation>相同曲面高度、相同水平位置、相同特徵。</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Auto-select same height</source>
        <translation>自動選擇相同高度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a face to select faces at the same height.</source>
        <translation>點擊一個面，選擇相同高度的面。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Auto-select same size</source>
        <translation>自動選擇相同尺寸</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Click a face to select faces with the same bounding box size.</source>
        <translation>點擊一個面，選擇包圍盒尺寸相同的面。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Select All Curved Surfaces</source>
        <translation>選擇全部曲面</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Select All Inclined Surfaces</source>
        <translation>選擇全部斜面</translation>
    </message>
    <message>
        <location line="+26"/>
        <location line="+72"/>
        <source>Same Diameter</source>
        <translation>相同直徑</translation>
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
        <translation>選擇孔物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Same diameter</source>
        <translation>相同直徑</translation>
    </message>
    <message>
        <location line="+22"/>
        <source>2D Pocket</source>
        <translation>2D 型腔</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2D Thread</source>
        <translation>2D 螺紋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>2D Drill</source>
        <translation>2D 鑽孔</translation>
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
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>target:</source>
        <translation>目標:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>復位</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetLaserWdg</name>
    <message>
        <location line="+323"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Enable Laser:</source>
        <translation>啟用雷射:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Laser Test:</source>
        <translation>雷射測試:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>復位</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetPrincipalAxisTLOWdg</name>
    <message>
        <location filename="../src/monitor/SetControlPatemetPrincipalAxisTLOWdg.cpp" line="+167"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>TLO:</source>
        <translation>刀長補償:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WP:</source>
        <translation>WP:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Change...</source>
        <translation>換刀...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calibrate</source>
        <translation>校準</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Drop</source>
        <translation>卸刀</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set...</source>
        <translation>設定...</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tool:%1</source>
        <translation>刀具:%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Empty</source>
        <translation>無刀</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Probe</source>
        <translation>探針</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>3D Probe</source>
        <translation>3D 探針</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Laser</source>
        <translation>雷射</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Other Tool</source>
        <translation>其他刀具</translation>
    </message>
    <message>
        <location line="+128"/>
        <source>Input</source>
        <translation>輸入</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Input Tool Number</source>
        <translation>輸入刀具編號</translation>
    </message>
</context>
<context>
    <name>SetControlPatemetPrincipalAxisWdg</name>
    <message>
        <location filename="../src/monitor/SetPointDrawers.cpp" line="-172"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Scale:</source>
        <translation>倍率:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>target:</source>
        <translation>目標:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Temp:</source>
        <translation>溫度:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Vacuum</source>
        <translation>自動吸塵</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto ExtOut</source>
        <translation>自動外部輸出</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Reset</source>
        <translation>復位</translation>
    </message>
</context>
<context>
    <name>SetCoordinateDlg</name>
    <message>
        <location filename="../src/operations/SetCoordinateDlg.cpp" line="+128"/>
        <source>Set Origin Point</source>
        <translation>設定原點</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set top origin point:</source>
        <translation>設定頂面原點：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Set stock surface visibility</source>
        <translation>設定毛坯面可見性</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Top</source>
        <translation>頂面</translation>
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
        <translation>確定</translation>
    </message>
    <message>
        <location line="+47"/>
        <source>At least one perspective is required!</source>
        <translation>至少需要一個視角！</translation>
    </message>
</context>
<context>
    <name>SetPointWdg</name>
    <message>
        <location filename="../src/monitor/SetPointWdg.cpp" line="+132"/>
        <source>Dialog</source>
        <translation>對話框</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Set %1</source>
        <translation>設定%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto Leveling</source>
        <translation>自動調平</translation>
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
        <translation>快速移動</translation>
    </message>
</context>
<context>
    <name>SimulationControls</name>
    <message>
        <location filename="../src/operations/SimulationControls.cpp" line="+47"/>
        <source>Idle</source>
        <translation>閒置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCode Ready (Paused)</source>
        <translation>G代碼已就緒（已暫停）</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Load GCode first</source>
        <translation>請先載入G代碼</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>GCode Loading</source>
        <translation>正在載入G代碼</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Loading stock</source>
        <translation>正在載入毛坯</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Stock ready</source>
        <translation>毛坯已就緒</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Preparing tool collision data</source>
        <translation>正在準備刀具碰撞資料</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Milling</source>
        <translation>銑削中</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Paused</source>
        <translation>已暫停</translation>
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
        <translation>較慢</translation>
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
        <translation>已選擇檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Select an NC file first</source>
        <translation>請先選擇 NC 檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The NC file cannot be read</source>
        <translation>無法讀取該 NC 檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>The NC file is too large</source>
        <translation>該 NC 檔案過大</translation>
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
        <translation>主光強度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Fill Light Intensity</source>
        <translation>補光強度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ambient Intensity</source>
        <translation>環境光強度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Wrap Diffuse</source>
        <translation>包覆漫反射</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Milling Simulation</source>
        <translation>銑削模擬</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Pause</source>
        <translation>暫停</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Step</source>
        <translation>單步</translation>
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
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+30"/>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>None</source>
        <translation>無</translation>
    </message>
    <message>
        <location line="+20"/>
        <source>Only traversed toolpath</source>
        <translation>僅顯示已走過的刀路</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Volume Lighting</source>
        <translation>體積光照</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>Select NC File</source>
        <translation>選擇 NC 檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>G-code files (%1)</source>
        <translation>G 代碼檔案 (%1)</translation>
    </message>
    <message>
        <location line="+161"/>
        <source>Toolpath Tools: no tools loaded</source>
        <translation>刀路刀具：未載入刀具</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Toolpath Tools</source>
        <translation>刀路刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Toolpaths: no toolpath numbers loaded</source>
        <translation>刀路：未載入刀路編號</translation>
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
        <translation>1. 選擇 NC 檔案</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>2. Start Milling</source>
        <translation>2. 開始銑削</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Toolpath</source>
        <translation>隱藏刀路</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Toolpath</source>
        <translation>顯示刀路</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Hide Dexel View</source>
        <translation>隱藏 Dexel 視圖</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Show Dexel View</source>
        <translation>顯示 Dexel 視圖</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Resume Milling</source>
        <translation>繼續銑削</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Pause Milling</source>
        <translation>暫停銑削</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Selected file: %1</source>
        <translation>已選檔案：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>&lt;none&gt;</source>
        <translation>&lt;無&gt;</translation>
    </message>
    <message>
        <location line="-20"/>
        <source>Status: %1</source>
        <translation>狀態：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Move %1 of %2</source>
        <translation>第 %1 步，共 %2 步</translation>
    </message>
    <message>
        <location line="-417"/>
        <source>3D preview unavailable: %1</source>
        <translation>3D 預覽無法使用：%1</translation>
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
        <translation>CPU 上的 3D 預覽（GPU 預覽失敗：%1）</translation>
    </message>
</context>
<context>
    <name>SimulationView</name>
    <message>
        <location filename="../src/operations/SimulationView.cpp" line="+328"/>
        <source>the graphics card&apos;s preview could not be started</source>
        <translation>顯示卡預覽無法啟動</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the graphics card&apos;s preview took too long to start</source>
        <translation>顯示卡預覽啟動逾時</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the graphics card&apos;s preview stopped working</source>
        <translation>顯示卡預覽已停止運作</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the OpenGL display cannot draw the stock</source>
        <translation>OpenGL 顯示無法繪製毛坯</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>the stock cannot be simulated</source>
        <translation>無法模擬毛坯</translation>
    </message>
</context>
<context>
    <name>StlFile</name>
    <message>
        <location filename="../src/import/mesh/StlFile.cpp" line="+91"/>
        <source>A line mesh has no facets to write.</source>
        <translation>線網格沒有可寫入的面片。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>The mesh ends in an incomplete triangle.</source>
        <translation>網格以不完整的三角形結尾。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>The mesh refers to a vertex it does not have.</source>
        <translation>網格引用了不存在的頂點。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The mesh has a coordinate that is not a finite number.</source>
        <translation>網格中有座標不是有限數值。</translation>
    </message>
</context>
<context>
    <name>SvgLoader</name>
    <message>
        <location filename="../src/import/svg/SvgImport.cpp" line="+27"/>
        <source>The SVG file is damaged: %1</source>
        <translation>SVG 檔案已損壞：%1</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The file is not an SVG drawing.</source>
        <translation>該檔案不是 SVG 圖形。</translation>
    </message>
    <message>
        <location line="+4"/>
        <location line="+46"/>
        <source>The SVG drawing is too large to import.</source>
        <translation>SVG 圖形太大，無法匯入。</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>Elements of these kinds are not imported: %1. Convert them to paths in the drawing program to import them.</source>
        <translation>以下類型的元素未匯入：%1。請在繪圖軟體中將其轉換為路徑後再匯入。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>The font &quot;%1&quot; is not installed; its text was drawn with &quot;%2&quot; instead. Install the font or convert the text to paths to keep its shape.</source>
        <translation>未安裝字型「%1」，其文字已改用「%2」繪製。請安裝該字型，或將文字轉換為路徑以保留原有字形。</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Texts whose letters are rotated one by one were drawn upright: %L1.</source>
        <translation>逐字旋轉的文字已按正向繪製：%L1 處。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Characters beyond what the import draws were left out: %L1.</source>
        <translation>超出匯入上限的字元已略去：%L1 個。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Texts were left out because no fonts are available: %L1.</source>
        <translation>因沒有可用字型，已略去文字：%L1 處。</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>The SVG file cannot be read.</source>
        <translation>無法讀取 SVG 檔案。</translation>
    </message>
    <message>
        <location line="+52"/>
        <source>The SVG drawing has no paths to import.</source>
        <translation>SVG 圖形中沒有可匯入的路徑。</translation>
    </message>
</context>
<context>
    <name>TangentialCutPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/TangentialCutPathWgt.cpp" line="+26"/>
        <location line="+1"/>
        <source>Tabs</source>
        <translation>連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No Tabs</source>
        <translation>無連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Auto Tabs</source>
        <translation>自動連接筋</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Custom Tabs</source>
        <translation>自訂連接筋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Shape</source>
        <translation>連接筋形狀</translation>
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
        <translation>連接筋佈局</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Distance</source>
        <translation>距離</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Number</source>
        <translation>數量</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Count</source>
        <translation>連接筋數量</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Tab Distance</source>
        <translation>連接筋間距</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Width</source>
        <translation>連接筋寬度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Tab Thickness</source>
        <translation>連接筋厚度</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>2D Contour</source>
        <translation>2D 輪廓</translation>
    </message>
</context>
<context>
    <name>Thread2DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Thread2DPathWgt.cpp" line="+22"/>
        <source>Thread</source>
        <translation>螺紋</translation>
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
        <translation>螺紋角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hole Diameter</source>
        <translation>孔徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Diameter</source>
        <translation>螺紋直徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Conventional</source>
        <translation>逆銑</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Climb</source>
        <translation>順銑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear the Hole First</source>
        <translation>先清除孔內材料</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>2D Thread</source>
        <translation>2D 螺紋</translation>
    </message>
</context>
<context>
    <name>Thread2DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Thread2DSchemeItemWgt.cpp" line="+55"/>
        <source>Thread start depth</source>
        <translation>螺紋起始深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Thread end depth</source>
        <translation>螺紋結束深度</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Internal</source>
        <translation>內螺紋</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>External</source>
        <translation>外螺紋</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread type</source>
        <translation>螺紋類型</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+48"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="-40"/>
        <source>Threaded Knife Specifications</source>
        <translation>螺紋刀規格</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Pilot hole diameter:</source>
        <translation>底孔直徑：</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>0 mm</source>
        <translation>0 mm</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Set the drilling path</source>
        <translation>設定鑽孔路徑</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Select the drilling method</source>
        <translation>選擇開孔方式</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Milling Cuts</source>
        <translation>銑削</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Drill bit</source>
        <translation>鑽頭</translation>
    </message>
    <message>
        <location line="+277"/>
        <source>No suitable drill tool found.</source>
        <translation>未找到合適的鑽頭。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>
Switched to milling pocket opening.</source>
        <translation>
已切換為銑削開孔。</translation>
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
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>Thread3DPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/Thread3DPathWgt.cpp" line="+23"/>
        <source>Thread</source>
        <translation>螺紋</translation>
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
        <translation>螺紋角度</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Hole Diameter</source>
        <translation>孔徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Thread Diameter</source>
        <translation>螺紋直徑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Cutting Direction</source>
        <translation>切削方向</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Conventional</source>
        <translation>逆銑</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Climb</source>
        <translation>順銑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Clear the Hole First</source>
        <translation>先清除孔內材料</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>3D Thread</source>
        <translation>3D 螺紋</translation>
    </message>
</context>
<context>
    <name>Thread3DSchemeItemWgt</name>
    <message>
        <location filename="../src/schemeui/Thread3DSchemeItemWgt.cpp" line="+53"/>
        <source>Form</source>
        <translation>視窗</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>Objects</source>
        <translation>物件</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+51"/>
        <source>Recommended tools</source>
        <translation>推薦刀具</translation>
    </message>
    <message>
        <location line="-44"/>
        <source>Threaded cutter specifications</source>
        <translation>螺紋刀規格</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>Pilot hole diameter:</source>
        <translation>底孔直徑：</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>Set the drilling path</source>
        <translation>設定鑽孔路徑</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Select the drilling method</source>
        <translation>選擇開孔方式</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Milling Cuts</source>
        <translation>銑削</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Drill Bit</source>
        <translation>鑽頭</translation>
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
        <translation>請選擇物件</translation>
    </message>
</context>
<context>
    <name>TimelapsePreviewDlg</name>
    <message>
        <location filename="../src/camera/TimelapsePreviewDlg.cpp" line="+47"/>
        <source>Timelapse preview</source>
        <translation>縮時攝影預覽</translation>
    </message>
    <message>
        <location line="+378"/>
        <location line="+7"/>
        <source>Preview Error</source>
        <translation>預覽錯誤</translation>
    </message>
    <message>
        <location line="-7"/>
        <location line="+7"/>
        <source>Error message: %1</source>
        <translation>錯誤訊息：%1</translation>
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
        <translation>下載</translation>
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
        <translation>批次分配</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool Number</source>
        <translation>刀具編號</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Tool Name</source>
        <translation>刀具名稱</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
</context>
<context>
    <name>ToolNumberEditWidget</name>
    <message>
        <location filename="../src/operations/ToolNumberEditWidget.cpp" line="+87"/>
        <source>Confirm</source>
        <translation>確認</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>Edit</source>
        <translation>編輯</translation>
    </message>
</context>
<context>
    <name>ToolReach</name>
    <message>
        <location filename="../src/workarea/ToolReach.cpp" line="+16"/>
        <source>&quot;%1&quot; is a drill: it cuts straight down only and breaks when it is moved sideways. Choose a milling tool for this operation.</source>
        <translation>「%1」是鑽頭：它只能垂直向下切削，橫向移動時會折斷。請為此操作選擇銑刀。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>The cut goes %1 mm deep, but the flutes of &quot;%2&quot; are only %3 mm long: above them its shank would rub the material. Choose a tool whose flutes are longer than %1 mm, or cut less deep.</source>
        <translation>切削深度為 %1 mm，但「%2」的刃長只有 %3 mm：刃部以上的刀柄會摩擦材料。請選擇刃長超過 %1 mm 的刀具，或減小切削深度。</translation>
    </message>
</context>
<context>
    <name>ToolRecommendationAPI</name>
    <message>
        <location filename="../src/toolrec/internal/ToolrecTexts.h" line="-56"/>
        <source>Tools are available, but none satisfy the recommendation rules for this toolpath.
Try adjusting the stock blank size, model dimensions, or machining-related parameters, then run tool recommendation again.</source>
        <translation>有可用刀具，但沒有刀具滿足此刀路的推薦規則。
請調整毛坯尺寸、模型尺寸或加工相關參數後重新推薦刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>No tools found for the current chuck diameter and workpiece material. 
Please check project settings or add tools in the tool library.</source>
        <translation>未找到適合目前夾頭直徑和工件材料的刀具。
請檢查專案設定或在刀庫中新增刀具。</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Recommendation rules file is missing or invalid.</source>
        <translation>推薦規則檔案遺失或無效。</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to parse tool recommendation result.</source>
        <translation>無法解析刀具推薦結果。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Project information is incomplete. Please set chuck diameter and workpiece material first.</source>
        <translation>專案資訊不完整。請先設定夾頭直徑和工件材料。</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Tool recommendation failed.</source>
        <translation>刀具推薦失敗。</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Workpiece material is not set. Please configure material in project settings first.</source>
        <translation>未設定工件材料。請先在專案設定中配置材料。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Chuck diameter is not set. Please configure chuck diameter in project settings first.</source>
        <translation>未設定夾頭直徑。請先在專案設定中配置夾頭直徑。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>Machining depth is invalid. Please verify the selected objects or faces.</source>
        <translation>加工深度無效。請檢查所選物件或面。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No valid machining objects selected. Please select objects for this toolpath first.</source>
        <translation>未選擇有效的加工物件。請先為此刀路選擇物件。</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>No tools match the workpiece material type for this toolpath.</source>
        <translation>沒有與此刀路工件材料類型相符的刀具。</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Rule not met: %1</source>
        <translation>未滿足的規則：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>smallest side of the selection %1 mm</source>
        <translation>選取範圍最短邊 %1 mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>smallest inner corner %1 mm</source>
        <translation>最小內角 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>cut depth %1 mm</source>
        <translation>切削深度 %1 mm</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>narrowest gap %1 mm</source>
        <translation>最窄間隙 %1 mm</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>minimum score %1</source>
        <translation>最低評分 %1</translation>
    </message>
</context>
<context>
    <name>ToolRuleReasons</name>
    <message>
        <location line="+10"/>
        <source>Tool has no cutting diameter</source>
        <translation>刀具沒有切削直徑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool type does not suit this operation</source>
        <translation>刀具類型不適合此工序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Flute shorter than the cut depth</source>
        <translation>刃長短於切削深度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool larger than the smallest inner corner</source>
        <translation>刀具大於最小內角</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool larger than the selected area</source>
        <translation>刀具大於所選區域</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Tool type does not cut 2D shapes</source>
        <translation>該刀具類型不能切削二維圖形</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cleanup tool wider than the narrowest gap</source>
        <translation>清角刀具寬於最窄間隙</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Chamfer needs a chamfer tool</source>
        <translation>倒角需要倒角刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Below the minimum score</source>
        <translation>低於最低評分</translation>
    </message>
</context>
<context>
    <name>TraceDlg</name>
    <message>
        <location filename="../src/editing/TraceDlg.cpp" line="+48"/>
        <location line="+154"/>
        <source>Trace Image</source>
        <translation>描摹圖片</translation>
    </message>
    <message>
        <location line="-124"/>
        <source>Deadline</source>
        <translation>截止值</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Threshold</source>
        <translation>閾值</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>Smoothness</source>
        <translation>平滑度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Optimize</source>
        <translation>最佳化</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Delete Image After Tracking</source>
        <translation>描摹後刪除圖片</translation>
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
        <translation>確定</translation>
    </message>
    <message>
        <location line="-12"/>
        <source>Choose Solid</source>
        <translation>選擇實體</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Choose Face</source>
        <translation>選擇面</translation>
    </message>
    <message>
        <location line="+103"/>
        <source>Trace</source>
        <translation>描摹</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>error</source>
        <translation>錯誤</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>No 3D model selected</source>
        <translation>未選擇 3D 模型</translation>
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
        <translation>V 形刀的角度必須大於 0° 且小於 180°。</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>The V-bit&apos;s diameter must be larger than its tip diameter.</source>
        <translation>V 形刀的直徑必須大於其刀尖直徑。</translation>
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
        <translation>路徑策略</translation>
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
        <translation>由前向後</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Back To Front</source>
        <translation>由後向前</translation>
    </message>
    <message>
        <location line="-3"/>
        <location line="+12"/>
        <source>Inside Out</source>
        <translation>由內向外</translation>
    </message>
    <message>
        <location line="-51"/>
        <source>V-Carve</source>
        <translation>V刻</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Path Name</source>
        <translation>路徑名稱</translation>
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
        <translation>啟用起點位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Position：</source>
        <translation>起點位置：</translation>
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
        <translation>選擇刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+11"/>
        <source>Diameter</source>
        <translation>直徑</translation>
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
        <translation>進給速度</translation>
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
        <translation>主軸轉速</translation>
    </message>
    <message>
        <location line="-11"/>
        <location line="+12"/>
        <source>Tool Number</source>
        <translation>刀具編號</translation>
    </message>
    <message>
        <location line="-9"/>
        <source>Add Tool</source>
        <translation>新增刀具</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Delete</source>
        <translation>刪除</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Help</source>
        <translation>說明</translation>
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
        <translation>由外向內</translation>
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
        <translation>逆銑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Climb</source>
        <translation>順銑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cutting Order</source>
        <translation>切削順序</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Auto</source>
        <translation>自動</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Selection</source>
        <translation>按選擇</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>Set As Default</source>
        <translation>設為預設</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Calculate</source>
        <translation>計算</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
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
        <translation>請為雕刻路徑選擇一把V刀。</translation>
    </message>
    <message>
        <location filename="../src/operations/dialogs/VCarvePathWgtForm.cpp" line="-60"/>
        <source>Ramping Strategy</source>
        <translation>下刀策略</translation>
    </message>
    <message>
        <location line="+46"/>
        <source>Ramping</source>
        <translation>斜線下刀</translation>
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
        <translation>自動角度</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Start Z Height</source>
        <translation>起始 Z 高度</translation>
    </message>
    <message>
        <location line="-4"/>
        <source>Ramping Distance</source>
        <translation>下刀距離</translation>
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
        <translation> | 起點 X：</translation>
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
        <translation>加工策略：環切 | 方向：</translation>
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
        <translation> | 切削方向：順銑</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Cutting Direction:Conventional</source>
        <translation> | 切削方向：逆銑</translation>
    </message>
    <message>
        <location line="+1"/>
        <source> | Cutting Order:</source>
        <translation> | 切削順序：</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>No Ramping Strategy</source>
        <translation>無斜線下刀策略</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Ramping Distance:</source>
        <translation>斜線下刀距離：</translation>
    </message>
    <message>
        <location line="+2"/>
        <source> | Ramping Angle:Auto</source>
        <translation> | 下刀角度：自動</translation>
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
        <translation>所選刀具類型不正確，請重新選擇。</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>note</source>
        <translation>注意</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>no tool selected</source>
        <translation>未選擇刀具</translation>
    </message>
    <message>
        <location line="+201"/>
        <source>There is no design to hold the V-carve operation.</source>
        <translation>沒有可容納V刻操作的設計。</translation>
    </message>
</context>
<context>
    <name>VToolPathWgt</name>
    <message>
        <location filename="../src/operations/dialogs/VToolPathWgt.cpp" line="+27"/>
        <source>VToolPath</source>
        <translation>V刀路徑</translation>
    </message>
</context>
<context>
    <name>VideoOverlayWidget</name>
    <message>
        <location filename="../src/camera/VideoOverlayWidget.cpp" line="+13"/>
        <source>Form</source>
        <translation>表單</translation>
    </message>
    <message>
        <location line="+10"/>
        <location line="+29"/>
        <source>No Signal</source>
        <translation>無訊號</translation>
    </message>
</context>
<context>
    <name>VideoPreviewManager</name>
    <message>
        <location filename="../src/camera/VideoPreviewManager.cpp" line="+175"/>
        <source>Unknown server error</source>
        <translation>未知的伺服器錯誤</translation>
    </message>
</context>
<context>
    <name>WirelessPairingDialog</name>
    <message>
        <location filename="../src/jobui/WirelessPairingDialog.cpp" line="+77"/>
        <source>Wireless Probe</source>
        <translation>無線探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pairing Wireless Probe</source>
        <translation>配對無線探針</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Close</source>
        <translation>關閉</translation>
    </message>
    <message>
        <location line="+18"/>
        <location line="+13"/>
        <location line="+7"/>
        <source>Start Pairing</source>
        <translation>開始配對</translation>
    </message>
    <message>
        <location line="-19"/>
        <location line="+6"/>
        <source>Press the Wireless Probe until the green LED blinks quickly.</source>
        <translation>按住無線探針，直到綠色指示燈快速閃爍。</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pairing Success!</source>
        <translation>配對成功！</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>Pairing Timeout!</source>
        <translation>配對逾時！</translation>
    </message>
    <message>
        <location line="+36"/>
        <source>The pairing command could not be sent: the machine is not connected.</source>
        <translation>無法傳送配對命令：機器未連線。</translation>
    </message>
</context>
<context>
    <name>WorkOriginAnchors</name>
    <message>
        <location filename="../src/jobui/WorkOriginAnchors.cpp" line="+10"/>
        <source>Anchor1</source>
        <translation>定位塊1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Anchor2</source>
        <translation>定位塊2</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Current Position</source>
        <translation>目前位置</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Headstock</source>
        <translation>主軸箱</translation>
    </message>
</context>
<context>
    <name>ZipUtil</name>
    <message>
        <location filename="../src/archive/ZipUtil.cpp" line="+45"/>
        <source>Source directory not found: %1</source>
        <translation>找不到來源目錄：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Cannot create directory: %1</source>
        <translation>無法建立目錄：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Destination folder is not writable: %1</source>
        <translation>目標資料夾無法寫入：%1</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Target file is read-only: %1</source>
        <translation>目標檔案為唯讀：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Available: %1 bytes, required: ~%2 bytes</source>
        <translation>可用：%1 位元組，需要：約 %2 位元組</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to create compressed file, error code: %1</source>
        <translation>建立壓縮檔案失敗，錯誤碼：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Failed to compress file, error code: %1</source>
        <translation>壓縮檔案失敗，錯誤碼：%1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>Could not add %n file(s) to the archive: %1</source>
        <translation>無法將 %n 個檔案加入壓縮檔：%1</translation>
    </message>
</context>
</TS>

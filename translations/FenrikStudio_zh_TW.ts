<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="en">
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
    <name>BaseDragItem</name>
    <message>
        <location filename="../src/widgets/BaseDragItem.cpp" line="+23"/>
        <source>可拖拽区域</source>
        <translation>可拖曳區域</translation>
    </message>
</context>
<context>
    <name>BaseMenuWdg</name>
    <message>
        <location filename="../src/widgets/BaseMenuWdg.cpp" line="+38"/>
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
    <name>CustomClickedLabels</name>
    <message>
        <location filename="../src/widgets/CustomClickedLabels.cpp" line="+71"/>
        <source>Form</source>
        <translation>窗體</translation>
    </message>
</context>
<context>
    <name>CustomFileDragWidget</name>
    <message>
        <location filename="../src/widgets/CustomFileDragWidget.cpp" line="+28"/>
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
        <source>Image、Vector(*.jpg *.jpeg *.bmp *.png *.dxf *.svg)</source>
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
    <name>MenuIconButton</name>
    <message>
        <location filename="../src/widgets/MenuIconButton.cpp" line="+53"/>
        <source>text</source>
        <translation>文本</translation>
    </message>
</context>
<context>
    <name>MenuListWidget</name>
    <message>
        <location filename="../src/widgets/MenuListWidget.cpp" line="+58"/>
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
        <location filename="../src/widgets/MessageDrawer.cpp" line="+248"/>
        <source>Visit the Fenrik website</source>
        <translation>訪問 Fenrik 官網</translation>
    </message>
    <message>
        <location line="-167"/>
        <source>Show All</source>
        <translation>顯示全部</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>Collapse</source>
        <translation>收起</translation>
    </message>
</context>
<context>
    <name>MessageDrawerBox</name>
    <message>
        <location filename="../src/widgets/MessageDrawerBox.cpp" line="+37"/>
        <location line="+13"/>
        <source>Notification</source>
        <translation>通知</translation>
    </message>
</context>
<context>
    <name>MessageItem</name>
    <message>
        <location filename="../src/widgets/MessageItem.cpp" line="+89"/>
        <source>Download</source>
        <translation>下載</translation>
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
    <name>ProjectManager</name>
    <message>
        <location filename="../src/project/ProjectManagerArchive.cpp" line="+66"/>
        <location line="+38"/>
        <source>Unable to create the destination folder.</source>
        <translation>無法建立目標資料夾。</translation>
    </message>
    <message>
        <location line="-35"/>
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
        <location line="+3"/>
        <source>Failed to save the project.</source>
        <translation>儲存專案失敗。</translation>
    </message>
    <message>
        <location line="+12"/>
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
        <location line="+8"/>
        <location line="+21"/>
        <location line="+4"/>
        <source>Failed to create temporary project file.</source>
        <translation>建立暫存專案檔案失敗。</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>Save Bin File Error!</source>
        <translation>儲存二進位檔案出錯！</translation>
    </message>
    <message>
        <location line="+54"/>
        <location line="+63"/>
        <location filename="../src/project/ProjectManagerRecent.cpp" line="+66"/>
        <location line="+24"/>
        <source>Project file path is empty</source>
        <translation>專案檔案路徑為空</translation>
    </message>
    <message>
        <location line="-54"/>
        <source>Failed to extract project file, the file may be corrupted</source>
        <translation>解壓專案檔案失敗，檔案可能已損毀</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>Project file content is incomplete or corrupted</source>
        <translation>專案檔案內容不完整或已損毀</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>Failed to read project configuration, the project file may be corrupted</source>
        <translation>讀取專案設定失敗，專案檔案可能已損毀</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>Failed to extract project thumbnail, the project file may be corrupted</source>
        <translation>擷取專案縮圖失敗，專案檔案可能已損毀</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Project thumbnail data is empty</source>
        <translation>專案縮圖資料為空</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>Failed to decode project thumbnail image</source>
        <translation>解碼專案縮圖失敗</translation>
    </message>
    <message>
        <location filename="../src/project/ProjectManagerAutoSave.cpp" line="+133"/>
        <source>No auto-saved project file found</source>
        <translation>找不到自動儲存的專案檔案</translation>
    </message>
    <message>
        <location line="+9"/>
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
    <name>ToastNotification</name>
    <message>
        <location filename="../src/widgets/ToastNotification.cpp" line="+57"/>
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
    <name>UnitDoubleSpinBox</name>
    <message>
        <location filename="../src/widgets/UnitDoubleSpinBox.cpp" line="+67"/>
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
        <location filename="../src/widgets/UnitSpinBox.cpp" line="+53"/>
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
    <name>ZipUtil</name>
    <message>
        <location filename="../src/project/ZipUtil.cpp" line="+35"/>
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

#pragma once

#include <QtGlobal>

// Settings keys and user texts of the main window, written once. Texts are translated in the
// context "MainWindow".
namespace MainWindowTexts {

inline constexpr char kContext[] = "MainWindow";

// config.ini keys.
inline constexpr char kKeyWindowGeometry[] = "windowGeometry";
inline constexpr char kKeyLastScreenName[] = "lastScreenName";
inline constexpr char kKeyLastScreenIndex[] = "lastScreenIndex";
inline constexpr char kKeyScreenWidth[] = "screenwidth";
inline constexpr char kKeyScreenHeight[] = "screenheight";
inline constexpr char kKeyScaleLevel[] = "scalelevel";
inline constexpr char kKeyPreviousOpen[] = "Project/previousOpen";
inline constexpr char kKeyPreviousSave[] = "Project/previousSave";
inline constexpr char kKeyScaleEnable[] = "DisplayScale/enable";
inline constexpr char kKeyScale[] = "DisplayScale/scale";
inline constexpr char kKeyRestart[] = "App/restart";
inline constexpr char kKeyUserName[] = "UserInfor/user_name";
// Help menu pages; the defaults stand in until the real pages are known.
inline constexpr char kKeyWikiUrl[] = "Help/wikiUrl";
inline constexpr char kKeyDiscordUrl[] = "Help/discordUrl";
inline constexpr char kDefaultWikiUrl[] = "https://www.fenrikstudio.com/wiki";
inline constexpr char kDefaultDiscordUrl[] = "https://www.fenrikstudio.com/discord";
// setting.ini beside the program.
inline constexpr char kKeyVersion[] = "Version/version";

inline constexpr char kAppTitle[] = QT_TRANSLATE_NOOP("MainWindow", "FenrikStudio");
inline constexpr char kUndefined[] = QT_TRANSLATE_NOOP("MainWindow", "Undefined");
inline constexpr char kTips[] = QT_TRANSLATE_NOOP("MainWindow", "Tips");
inline constexpr char kAskSave[] =
    QT_TRANSLATE_NOOP("MainWindow", "Do you want to save the current project?");
inline constexpr char kSave[] = QT_TRANSLATE_NOOP("MainWindow", "Save");
inline constexpr char kDoNotSave[] = QT_TRANSLATE_NOOP("MainWindow", "Do not save");
inline constexpr char kCancel[] = QT_TRANSLATE_NOOP("MainWindow", "Cancel");
inline constexpr char kYes[] = QT_TRANSLATE_NOOP("MainWindow", "Yes");

} // namespace MainWindowTexts

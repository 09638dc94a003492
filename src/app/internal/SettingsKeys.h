#pragma once

// The settings keys of the shell, written once: config.ini in the per-user folder and
// setting.ini beside the program.
namespace SettingsKeys {

// config.ini: where the main window was, restored at the next start.
inline constexpr char kWindowGeometry[] = "windowGeometry";
inline constexpr char kLastScreenName[] = "lastScreenName";
inline constexpr char kLastScreenIndex[] = "lastScreenIndex";
// config.ini: the screen and scaling the display scale is worked out from at start.
inline constexpr char kScreenWidth[] = "screenwidth";
inline constexpr char kScreenHeight[] = "screenheight";
inline constexpr char kScaleLevel[] = "scalelevel";
inline constexpr char kScaleEnable[] = "DisplayScale/enable";
inline constexpr char kScale[] = "DisplayScale/scale";
// config.ini: a restart asked for by a setting that only applies at start.
inline constexpr char kRestart[] = "App/restart";
// config.ini: the folders of the last opened and saved projects.
inline constexpr char kPreviousOpen[] = "Project/previousOpen";
inline constexpr char kPreviousSave[] = "Project/previousSave";
// config.ini: the signed-in user's profile.
inline constexpr char kUserName[] = "UserInfor/user_name";
inline constexpr char kUserId[] = "UserInfor/user_id";
inline constexpr char kUserEmail[] = "UserInfor/user_email";
inline constexpr char kAuth0Id[] = "UserInfor/auth0_id";
// config.ini: help pages; the defaults stand in until the real pages are known.
inline constexpr char kWikiUrl[] = "Help/wikiUrl";
inline constexpr char kDiscordUrl[] = "Help/discordUrl";
inline constexpr char kUsageGuideUrl[] = "Home/UsageGuideUrl";
inline constexpr char kDefaultWikiUrl[] = "https://www.fenrikstudio.com/wiki";
inline constexpr char kDefaultDiscordUrl[] = "https://www.fenrikstudio.com/discord";
inline constexpr char kDefaultUsageGuideUrl[] = "https://docs.fenrik-studio.example/";

// setting.ini beside the program: its name and its keys.
inline constexpr char kSettingIni[] = "setting.ini";
inline constexpr char kVersion[] = "Version/version";
inline constexpr char kRemark[] = "Remark/remark";

} // namespace SettingsKeys

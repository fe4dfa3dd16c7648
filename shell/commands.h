// Command ids of the menus and tool buttons.
#pragma once

namespace cmd {
// GPS
inline constexpr int Configure = 32779;
// Each id is the key of both the bar's actions and the router's routes, so it must be unique: a
// second entry with the same number would replace the first.
inline constexpr int ProgramCS = 32894;
inline constexpr int AutoConnect = 32835;
inline constexpr int Disconnect = 32818;
inline constexpr int HotConnect = 32895;
inline constexpr int PlainConnect = 32784;
inline constexpr int AllSystems = 32896;
inline constexpr int SubtractGeoid = 32897;
// Log
inline constexpr int Replay400 = 32826;
// The three replay speeds are separate checkable items, each needing a checked callback in its
// route to show a mark.
inline constexpr int Replay200 = 32825;
inline constexpr int Replay100 = 32824;
inline constexpr int StopReplay = 32822;
inline constexpr int Replay = 32819;
inline constexpr int LogSettings = 32908;
inline constexpr int StopLogging = 32793;
inline constexpr int CreateLog = 32792;
// Nav
inline constexpr int ExportWaypoints = 32912;
inline constexpr int ImportLOC = 32910;
inline constexpr int ImportGPX = 32911;
inline constexpr int SelectWaypoint = 32880;
inline constexpr int EditWaypoints = 32879;
// Tools
inline constexpr int Quit = 32802;
inline constexpr int FixSound = 32875;
inline constexpr int AutoSync = 32859;
inline constexpr int SyncClock = 32821;
inline constexpr int ResetGauges = 32832;
inline constexpr int SelectorAdvanced = 32902;
inline constexpr int SelectorStandard = 32901;
// The units ids are not consecutive (32830, 32831, 32860), so each has its own route and no unit
// is computed from an id.
inline constexpr int UnitsMetric = 32830;
inline constexpr int UnitsImperial = 32831;
inline constexpr int UnitsNautic = 32860;
inline constexpr int CoordUTM = 32890;
inline constexpr int CoordDD = 32887;
inline constexpr int CoordDDMM = 32888;
inline constexpr int CoordDDMMSS = 32889;
// Tool buttons
inline constexpr int NightOrMap = 32907;
// The two zoom routes exclude each other: at most one is enabled, depending on whether the
// dashboard is exclusive.
inline constexpr int ZoomIn = 32833;
inline constexpr int ZoomOut = 32834;
inline constexpr int About = 57664;
} // namespace cmd

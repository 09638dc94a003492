#pragma once

// Keys and value names of the two JSON descriptions the kit builds widgets from: the
// diagnosis page's interface elements and the machine parameter page's settings. Both name
// the kind of an entry "type" and its group "section".
namespace JsonKeys {

inline constexpr char kType[] = "type";
inline constexpr char kSection[] = "section";

// Interface elements.
inline constexpr char kId[] = "id";
inline constexpr char kDescription[] = "description";
inline constexpr char kValue[] = "value";
inline constexpr char kValueType[] = "valuetype";
inline constexpr char kDisabled[] = "disabled";
inline constexpr char kIcon[] = "icon";
inline constexpr char kDefaultValue[] = "default_value";
inline constexpr char kMinValue[] = "min_value";
inline constexpr char kMaxValue[] = "max_value";
inline constexpr char kStep[] = "step";
inline constexpr char kUnit[] = "unit";
inline constexpr char kFormat[] = "format";
inline constexpr char kPossibleStates[] = "possible_states";
inline constexpr char kCmdOn[] = "cmd_on";
inline constexpr char kCmdOff[] = "cmd_off";
inline constexpr char kCmd[] = "cmd";
inline constexpr char kCmdEnable[] = "cmd_enable";
inline constexpr char kMachine[] = "machine";

// Value types an interface element's "valuetype" names.
inline constexpr char kValueTypeBool[] = "bool";
inline constexpr char kValueTypeInt[] = "int";
inline constexpr char kValueTypeFloat[] = "float";

// Settings.
inline constexpr char kTitle[] = "title";
inline constexpr char kDesc[] = "desc";
inline constexpr char kKey[] = "key";
inline constexpr char kDefault[] = "default";
inline constexpr char kOptions[] = "options";

} // namespace JsonKeys

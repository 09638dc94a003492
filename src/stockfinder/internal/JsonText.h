#pragma once

#include <string>

namespace fenrik::sf::detail::json {

// 16 significant digits, locale-free; a non-finite value is null, which JSON can hold.
std::string number(double value);

// Quoted and escaped; bytes that are not UTF-8 become U+FFFD so the text stays valid.
std::string string(const std::string &text);

} // namespace fenrik::sf::detail::json

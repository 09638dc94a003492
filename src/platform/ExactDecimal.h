#pragma once

// Decimal text read as an integer over a power of ten, for the readers of machine and board
// files whose numbers are plain digits: up to 2^53 the integer is an exact double, and so is
// every power of ten up to 10^22, so their one division is the correctly rounded value of the
// decimal, the same double the general conversion gives, without its cost.

#include <cstdint>

namespace ExactDecimal {

// 10^k for k up to kMaxDecimals, each exact as a double.
constexpr int kMaxDecimals = 22;
inline constexpr double kPowersOfTen[kMaxDecimals + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The largest integer every smaller one of which is exact as a double.
constexpr std::uint64_t kMaxExactInteger = std::uint64_t(1) << 53;

// digits / 10^decimals into value; false, value untouched, when the integer or the power is
// not exact (left to the general conversion).
inline bool quotient(std::uint64_t digits, int decimals, double &value)
{
    if (digits > kMaxExactInteger || decimals < 0 || decimals > kMaxDecimals)
        return false;
    value = decimals > 0 ? static_cast<double>(digits) / kPowersOfTen[decimals]
                         : static_cast<double>(digits);
    return true;
}

} // namespace ExactDecimal

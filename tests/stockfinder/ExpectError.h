#pragma once

#include <stockfinder/Error.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fenrik::sf::test {

// The call throws the library's Error with this code and exactly this text.
inline void expectError(const std::function<void()> &call, ErrorCode code, const std::string &text)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected: " << text;
    } catch (const Error &e) {
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(std::string(e.what()), text);
    }
}

} // namespace fenrik::sf::test

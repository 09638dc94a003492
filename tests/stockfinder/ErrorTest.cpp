/*
 * Checks that require passes silently on true and throws an Error with the given code and text on
 * false, and that a copied Error keeps both.
 */
#include <stockfinder/Error.h>

#include <gtest/gtest.h>

namespace {

using fenrik::sf::Error;
using fenrik::sf::ErrorCode;

TEST(StockfinderError, RequireThrowsItsCodeAndTextOnlyWhenFalse)
{
    EXPECT_NO_THROW(fenrik::sf::detail::require(true, ErrorCode::InvalidInput, "x"));
    try {
        fenrik::sf::detail::require(false, ErrorCode::InvalidInput, "a");
        FAIL();
    } catch (const std::exception &e) {
        // Catching the standard base and casting down also proves that Error can be handled as a
        // std::exception.
        const auto *error = dynamic_cast<const Error *>(&e);
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(e.what(), "a");
        EXPECT_EQ(error->code, ErrorCode::InvalidInput);
        const Error copy(*error);
        EXPECT_STREQ(copy.what(), "a");
        EXPECT_EQ(copy.code, ErrorCode::InvalidInput);
    }
}

} // namespace

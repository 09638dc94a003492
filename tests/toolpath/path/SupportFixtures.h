#pragma once

// Shared by the support tests: a tab support of either shape, placed as tab creation places
// it, and the check of a support path error.

#include <toolpath/ToolpathError.h>
#include <toolpath/path/CuboidSupport.h>
#include <toolpath/path/internal/SupportPathError.h>
#include <toolpath/path/internal/TriangleSupport.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace toolpath::test {

inline std::unique_ptr<PathSupport> makeTabSupport(bool triangle, const glm::dvec3 &base,
                                                   const glm::dvec3 &size,
                                                   const glm::dvec3 &direction, float bottomZ,
                                                   float topZ)
{
    if (triangle) {
        auto s = std::make_unique<TriangleSupport>(base, size, direction);
        s->bottomZ = bottomZ;
        s->topZ = topZ;
        return s;
    }
    auto s = std::make_unique<CuboidSupport>(base, size, direction);
    s->bottomZ = bottomZ;
    s->topZ = topZ;
    return s;
}

// The call throws the support path error with exactly this message after the prefix.
inline void expectSupportPathError(const std::function<void()> &call, const std::string &message)
{
    try {
        call();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const ToolpathError &e) {
        EXPECT_EQ(std::string(e.what()), std::string(kSupportPathErrorPrefix) + message);
    }
}

} // namespace toolpath::test

// The result text stays strict JSON whatever the result holds.
#include <stockfinder/Scene.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <clocale>
#include <limits>

namespace {

using fenrik::sf::SceneResult;
using fenrik::sf::SimplePoint;
using fenrik::sf::SimpleRegion;

// Comparing the whole text also pins the key order, the initial "error" status and the empty array
// written for each category.
TEST(SceneResultJson, DefaultResultHasEveryCategoryAndNoImages)
{
    const SceneResult r;
    EXPECT_EQ(fenrik::sf::sceneResultJson(r),
              "{\"status\":\"error\",\"error\":\"\",\"images\":[],\"groove_circle\":[],\"groove_rectangle\":[],"
              "\"normal\":[],\"protrusion_circle\":[],\"protrusion_rectangle\":[]}");
}

TEST(SceneResultJson, TextsWithQuotesControlBytesAndBrokenUtf8StayStrictJson)
{
    SceneResult r;
    // C3 A9 is a valid pair and must survive. FF can never occur in UTF-8 and the last C3 lacks
    // its second byte, so each becomes one replacement character, EF BF BD.
    r.error = std::string("a\"b\\c\n\t\x01 \xC3\xA9 \xFF\xC3 end");
    const std::string text = fenrik::sf::sceneResultJson(r);
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc["error"].get<std::string>(), "a\"b\\c\n\t\x01 \xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD end");
    // Looked up in the raw text, because parsing turns the escape back into the byte.
    EXPECT_NE(text.find("\\u0001"), std::string::npos);
}

TEST(SceneResultJson, NumbersAreLocaleFreeAndNonFiniteOrUnsetAreNull)
{
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later `setlocale` call may overwrite the returned string. Where the German
    // locale is not installed, the call fails, the locale stays as it was and the checks still
    // run.
    const std::string saved = previous ? previous : "C";
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    SceneResult r;
    SimpleRegion region;
    region.workpiece_id = 3;
    region.height_mm = 0.1;
    region.length_mm = 1e-7;
    SimplePoint p;
    p.machine_mm = {12.5, std::numeric_limits<double>::quiet_NaN(), -98.0};
    region.points.push_back(p);
    r.categories["normal"].push_back(region);
    const std::string text = fenrik::sf::sceneResultJson(r);
    std::setlocale(LC_NUMERIC, saved.c_str());
    const auto doc = nlohmann::json::parse(text);
    const auto &out = doc["normal"][0];
    EXPECT_NE(text.find("\"height_mm\":0.1,"), std::string::npos) << text << (comma ? " (de_DE)" : "");
    EXPECT_NE(text.find("\"length_mm\":1e-07,"), std::string::npos) << text;
    // `width_mm` was never set, whereas `y` below was set to NaN; both must come out as null.
    EXPECT_TRUE(out["width_mm"].is_null());
    EXPECT_TRUE(out["points"][0]["machine_mm"]["y"].is_null());
    EXPECT_DOUBLE_EQ(out["points"][0]["machine_mm"]["x"].get<double>(), 12.5);
}

} // namespace

/*
 * Runs the readers over one small level object, checking first the fallbacks for absent keys, then
 * the exact text of each fault.
 */
#include "engine/content/recipe_reading.h"

#include <gtest/gtest.h>

#include <functional>

namespace eng::recipe {
namespace {

TEST(RecipeReading, EveryFaultNamesWhereInTheRecipeItIs) {
    const Json level = Json::parse(R"({"spawn": [0, "north"], "name": 7, "cover": 0.5})");
    EXPECT_EQ(numberOr(level, "cover", 1, "levels[2]"), 0.5f);
    EXPECT_EQ(numberOr(level, "time", 90, "levels[2]"), 90);
    EXPECT_TRUE(listOr(level, "pickups", "levels[2]").empty());
    // The reads are wrapped in functions so that each one throws inside the try block below and
    // not while the table is being built.
    const struct {
        std::function<void()> read;
        const char* message;
    } cases[] = {
        {[&] { member(level, "layout", "levels[2]"); }, "levels[2].layout: missing"},
        {[&] { number(level["spawn"][1], index("levels[2].spawn", 1)); },
         "levels[2].spawn[1]: expected a number, found \"north\""},
        {[&] { list(level["spawn"], "levels[2].spawn", 3); },
         "levels[2].spawn: expected a list of at least 3 entries, found [0,\"north\"]"},
        {[&] { text(level["name"], "levels[2].name"); }, "levels[2].name: expected a name, found 7"},
    };
    for (const auto& c : cases) {
        try {
            c.read();
            // Reached only when the read returned normally; without it, a reader that stopped
            // throwing would pass unnoticed.
            ADD_FAILURE() << "no fault for " << c.message;
        } catch (const SceneRecipeError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace eng::recipe

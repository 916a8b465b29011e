/*
 * Checks the XML text of a saved profile in both directions. A default record is compared with a
 * document written out by hand, number texts are written and parsed on their own, and a filled
 * record goes out and back. The remaining tests give the reader hand-made documents: a partial one
 * it must accept with defaults left in place, and broken ones it must refuse with a stated reason.
 * Float results that may be NaN or negative zero need more than ==, which is why a bit comparison
 * is shared by the tests.
 */
#include "game/profile/xml_helper.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "game/profile/save_state.h"

namespace game {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Written by hand from the document's description, not from the writer.
constexpr const char* kFreshProfile =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<SaveState xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
    "  <gold>0</gold>\n"
    "  <weaponOwned>0</weaponOwned>\n"
    "  <currentWeapon>0</currentWeapon>\n"
    "  <currentMode>0</currentMode>\n"
    "  <currentMission>0</currentMission>\n"
    "  <mouseSensitivity>4</mouseSensitivity>\n"
    "  <music>0.5</music>\n"
    "  <sound>1</sound>\n"
    "  <quality>3</quality>\n"
    "  <isRated>false</isRated>\n"
    "  <isTutorialWatched>false</isTutorialWatched>\n"
    "</SaveState>";

// Same bits, so that NaN equals NaN and -0 differs from 0.
bool sameFloat(float a, float b) {
    // The NaN arm comes first because two NaNs can differ in sign or payload bits. For the rest
    // the bits decide: 0 and -0 are equal under ==, yet differ in the sign bit.
    return (std::isnan(a) && std::isnan(b)) ||
           std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

TEST(ProfileXml, FreshProfileIsWrittenByteForByte) {
    // This also pins the record's creation values and field order: changing a default such as the
    // 4 for mouseSensitivity, or adding a field, means changing the expected text too.
    EXPECT_EQ(Helper::Serialize(SaveState{}), kFreshProfile);
}

// One value and the exact text it must be written as; the same text must then parse back to the
// value.
struct FloatCase {
    float value;
    const char* text;
};

class ProfileFloatText : public testing::TestWithParam<FloatCase> {};

TEST_P(ProfileFloatText, WritesTheSerializerFormAndReadsItBack) {
    const FloatCase& c = GetParam();
    EXPECT_EQ(xmltext::formatFloat(c.value), c.text);
    float back = 0;
    // Stops here on failure, since `back` would not hold a parsed value worth comparing.
    ASSERT_TRUE(xmltext::parseFloat(c.text, back)) << c.text;
    EXPECT_TRUE(sameFloat(back, c.value)) << c.text << " read as " << back;
}

// The digit count also moves the point where exponents begin. 1e7 is exact in 7 digits, so
// 10000000 is too long for the fixed form and becomes 1E+07, while 9999999 still fits. 12345678
// would round to 12345680 at 7 digits, so it gets 9, and with 9 the fixed form still holds it, as
// it does 123456792.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFloatText,
    testing::Values(FloatCase{0.5f, "0.5"}, FloatCase{4, "4"}, FloatCase{0, "0"}, FloatCase{-0.0f, "-0"},
                    FloatCase{-2.25f, "-2.25"}, FloatCase{0.1f, "0.1"},
                    // 7 digits do not read back: 9 are written.
                    FloatCase{1.0f / 3, "0.333333343"}, FloatCase{12345678, "12345678"},
                    FloatCase{3.40282347e38f, "3.40282347E+38"}, FloatCase{1.17549435e-38f, "1.17549435E-38"},
                    // Where the fixed form ends on either side.
                    FloatCase{0.0001f, "0.0001"}, FloatCase{0.00012345f, "0.00012345"},
                    FloatCase{1e-5f, "1E-05"}, FloatCase{-1.5e-7f, "-1.5E-07"}, FloatCase{9999999, "9999999"},
                    FloatCase{1e7f, "1E+07"}, FloatCase{1.5e7f, "1.5E+07"}, FloatCase{123456792, "123456792"},
                    FloatCase{std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
                    FloatCase{kInf, "INF"}, FloatCase{-kInf, "-INF"},
                    FloatCase{std::numeric_limits<float>::quiet_NaN(), "NaN"}));

TEST(ProfileXml, ReaderTakesOtherSpellingsAndRefusesNonNumbers) {
    struct Case {
        const char* text;
        bool readable;
        float value;
    };
    // The refused spellings include "inf" and "Infinity", which general number parsers often take;
    // here only the XML form "INF" is expected to read. A value beside `false` is filler and is
    // not compared.
    const Case cases[] = {
        {" 1.5\n", true, 1.5f},   {"+2", true, 2},    {"1e3", true, 1000}, {".5", true, 0.5f},
        {"-1E-05", true, -1e-5f}, {"", false, 0},     {"abc", false, 0},   {"inf", false, 0},
        {"Infinity", false, 0},   {"1.5x", false, 0}, {"1,5", false, 0},   {"--1", false, 0},
    };
    for (const Case& c : cases) {
        float out = 0;
        EXPECT_EQ(xmltext::parseFloat(c.text, out), c.readable) << '"' << c.text << '"';
        if (c.readable) {
            EXPECT_EQ(out, c.value) << c.text;
        }
    }
}

TEST(ProfileXml, RoundTripKeepsEveryField) {
    SaveState s;
    // The lowest 32-bit integer, written as a subtraction because 2147483648 does not fit an int
    // literal.
    s.gold = -2147483647 - 1;
    s.weaponOwned = 5;
    s.currentWeapon = 7;
    s.currentMode = 1;
    s.currentMission = 3;
    // Needs 9 digits: 0.3333333 would come back as a different float.
    s.mouseSensitivity = 1.0f / 3;
    s.music = -0.0f;
    s.sound = std::numeric_limits<float>::quiet_NaN();
    s.quality = 1e-5f;
    s.isRated = true;
    s.isTutorialWatched = true;
    std::string error;
    const std::optional<SaveState> back = Helper::Deserialize<SaveState>(Helper::Serialize(s), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->gold, s.gold);
    EXPECT_EQ(back->weaponOwned, 5);
    EXPECT_EQ(back->currentWeapon, 7);
    EXPECT_EQ(back->currentMode, 1);
    EXPECT_EQ(back->currentMission, 3);
    EXPECT_TRUE(sameFloat(back->mouseSensitivity, s.mouseSensitivity));
    EXPECT_TRUE(sameFloat(back->music, -0.0f));
    EXPECT_TRUE(std::isnan(back->sound));
    EXPECT_TRUE(sameFloat(back->quality, 1e-5f));
    EXPECT_TRUE(back->isRated);
    EXPECT_TRUE(back->isTutorialWatched);

    // A second trip for values that the same three fields could not hold in the first one, this
    // time through the overload that drops the error text.
    s.music = kInf;
    s.sound = -kInf;
    s.quality = 1e7f;
    const std::optional<SaveState> extremes = Helper::Deserialize<SaveState>(Helper::Serialize(s));
    ASSERT_TRUE(extremes);
    EXPECT_EQ(extremes->music, kInf);
    EXPECT_EQ(extremes->sound, -kInf);
    EXPECT_EQ(extremes->quality, 1e7f);
}

// `&#48;` is the character 0, so `sound` reads as 0.25. `gold` must be 750 from the CDATA section,
// the first of the two, and `isRated` uses the numeric boolean form.
TEST(ProfileXml, MissingElementsKeepCreationValuesWhateverTheOrder) {
    // No `music`, no declaration, fields out of order, an element the record lacks, an
    // escaped and a CDATA value, and a second `gold`, which does not count.
    const char* document =
        "<SaveState>\n"
        "  <sound>&#48;.25</sound>\n"
        "  <unknownField>12</unknownField>\n"
        "  <gold><![CDATA[750]]></gold>\n"
        "  <isRated>1</isRated>\n"
        "  <gold>1</gold>\n"
        "</SaveState>";
    std::string error;
    const std::optional<SaveState> s = Helper::Deserialize<SaveState>(document, error);
    ASSERT_TRUE(s) << error;
    // These three elements are absent, so the nonzero creation values show that the reader left
    // the slots alone instead of clearing them.
    EXPECT_EQ(s->music, 0.5f);
    EXPECT_EQ(s->mouseSensitivity, 4);
    EXPECT_EQ(s->quality, 3);
    EXPECT_EQ(s->sound, 0.25f);
    EXPECT_EQ(s->gold, 750);
    EXPECT_TRUE(s->isRated);
}

TEST(ProfileXml, UnreadableDocumentsFailWithTheReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // 2147483648 is one above the largest 32-bit integer, so it must be refused and not wrapped to
    // a negative amount.
    const Case cases[] = {
        {"", "not an XML document"},
        {"<SaveState><gold>1</gold>", "not an XML document"},
        {"<Profile><gold>1</gold></Profile>", "the root element is 'Profile', not 'SaveState'"},
        {"<SaveState xmlns=\"urn:other\"/>", "namespace 'urn:other'"},
        {"<SaveState><gold>lots</gold></SaveState>", "element 'gold': 'lots' is not a 32-bit integer"},
        {"<SaveState><gold>2147483648</gold></SaveState>", "element 'gold'"},
        {"<SaveState><music>loud</music></SaveState>", "element 'music': 'loud' is not a float"},
        {"<SaveState><isRated>yes</isRated></SaveState>", "element 'isRated': 'yes' is not a boolean"},
        {"<SaveState><gold><n>1</n></gold></SaveState>", "element 'gold' holds elements"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a reason left by an earlier document cannot satisfy the search
        // below.
        std::string error;
        EXPECT_FALSE(Helper::Deserialize<SaveState>(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave: " << error;
    }
}

}  // namespace
}  // namespace game

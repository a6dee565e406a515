/*
 * Turns reflected records into JSON text and back, pinning the exact text, the round trip, the
 * refusal of bad input and the handling of missing or unknown members. Each record lists its
 * members in Reflect, and the written text follows that order. Between them the records cover
 * numbers, strings, an enum, a vector and a list of nested records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/reflect/TypeInfo.h"
#include "platform/storage/JsonUtility.h"

namespace sq {

// Written to JSON as its number, so Normal becomes 1, while a reader also accepts the name, as in
// "Hard".
enum class TestDifficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };

// The pointer is unnamed and never read: its type alone lets overload resolution pick this
// function for TestDifficulty.
void ReflectEnum(EnumReflector& r, TestDifficulty*)
{
    r.Value("Easy", TestDifficulty::Easy);
    r.Value("Normal", TestDifficulty::Normal);
    r.Value("Hard", TestDifficulty::Hard);
}

// Stays an aggregate, because the tests fill it by position: {"forest", 3, true} relies on the
// order id, stars, cleared.
struct TestLevelRecord {
    std::string id;
    int32_t stars = 0;
    bool cleared = false;

    static void Reflect(Reflector& r)
    {
        r.Field("id", &TestLevelRecord::id);
        r.Field("stars", &TestLevelRecord::stars);
        r.Field("cleared", &TestLevelRecord::cleared);
    }
};

// These defaults double as expected values: the layout test spells them out in its text, and the
// missing-member test checks that some survive a read.
struct TestSaveRecord {
    int32_t coins = 10;
    float volume = 0.1f;
    bool tutorialDone = false;
    std::string player = "Sam";
    TestDifficulty difficulty = TestDifficulty::Normal;
    Vector3 spawn{1, 2, 3};
    std::vector<TestLevelRecord> levels;

    static void Reflect(Reflector& r)
    {
        r.Field("coins", &TestSaveRecord::coins);
        r.Field("volume", &TestSaveRecord::volume);
        r.Field("tutorialDone", &TestSaveRecord::tutorialDone);
        r.Field("player", &TestSaveRecord::player);
        r.Field("difficulty", &TestSaveRecord::difficulty);
        r.Field("spawn", &TestSaveRecord::spawn);
        r.Field("levels", &TestSaveRecord::levels);
    }
};

namespace {

TEST(JsonRecordTest, RecordsRoundTrip)
{
    TestSaveRecord saved;
    saved.coins = -125;
    saved.volume = 0.3f;
    saved.tutorialDone = true;
    // Holds quotes, a newline and a backslash, which JSON must escape, and a two-byte UTF-8
    // letter. The hex escape ends at the r, which is not a hex digit.
    saved.player = "Ana \"the quick\"\n\\ S\xC3\xA9rpent";
    saved.difficulty = TestDifficulty::Hard;
    saved.spawn = {-1.5f, 0, 1e-3f};
    saved.levels = {{"forest", 3, true}, {"snow", 1, false}};

    for (const bool pretty : {false, true}) {
        SCOPED_TRACE(pretty ? "pretty" : "compact");
        const std::string text = JsonUtility::ToJson(saved, pretty);
        // A new record for each pass starts with defaults that differ from the saved values, so a
        // member that was not read shows up.
        TestSaveRecord loaded;
        std::string error;
        ASSERT_TRUE(JsonUtility::FromJsonOverwrite(text, loaded, &error)) << error << "\n" << text;
        EXPECT_EQ(loaded.coins, -125);
        EXPECT_EQ(loaded.volume, 0.3f);
        EXPECT_TRUE(loaded.tutorialDone);
        EXPECT_EQ(loaded.player, saved.player);
        EXPECT_EQ(loaded.difficulty, TestDifficulty::Hard);
        EXPECT_EQ(loaded.spawn.z, 1e-3f);
        ASSERT_EQ(loaded.levels.size(), 2u);
        EXPECT_EQ(loaded.levels[1].id, "snow");
        EXPECT_EQ(loaded.levels[1].stars, 1);
        EXPECT_TRUE(loaded.levels[0].cleared);
        // Writing the loaded record again also covers what is not compared singly above, such as
        // spawn.x and the first level's id.
        EXPECT_EQ(JsonUtility::ToJson(loaded, pretty), text);
    }
}

TEST(JsonRecordTest, WritesIndentedMembersInDeclarationOrderWithShortestFloats)
{
    TestSaveRecord r;
    r.levels = {{"forest", 3, true}};
    // The float 0.1f is really about 0.10000000149; the writer must give the shortest digits that
    // read back to the same float, 0.1.
    EXPECT_EQ(JsonUtility::ToJson(r, true), R"({
    "coins": 10,
    "volume": 0.1,
    "tutorialDone": false,
    "player": "Sam",
    "difficulty": 1,
    "spawn": {
        "x": 1,
        "y": 2,
        "z": 3
    },
    "levels": [
        {
            "id": "forest",
            "stars": 3,
            "cleared": true
        }
    ]
})");
    r.levels.clear();
    EXPECT_EQ(JsonUtility::ToJson(r, false),
              R"({"coins":10,"volume":0.1,"tutorialDone":false,"player":"Sam","difficulty":1,)"
              R"("spawn":{"x":1,"y":2,"z":3},"levels":[]})");
}

TEST(JsonRecordTest, TextOfTheWrongShapeIsRefusedAndTheRecordKept)
{
    TestSaveRecord r;
    r.coins = 99;
    r.levels = {{"forest", 3, true}};
    // Taken once for the whole loop: no case may change the record, so the same text must come
    // back after every refusal.
    const std::string before = JsonUtility::ToJson(r, false);
    // The cases run from broken text through a wrong outermost value to a wrong type inside a
    // member. 18446744073709551615 is far beyond int32_t and would turn into -1 if its high bits
    // were simply dropped. In the last case the first level is good and the second is not, so the
    // old list must stay whole.
    for (const char* text : {
             "",
             "not json",
             "{\"coins\": 5,",
             "[1, 2]",
             "\"coins\"",
             R"({"coins": "ten"})",
             R"({"coins": 1.5})",
             R"({"coins": 18446744073709551615})",
             R"({"coins": 5, "player": 7})",  // a good member before a bad one is not kept either
             R"({"tutorialDone": 1})",
             R"({"difficulty": "Impossible"})",
             R"({"spawn": [1, 2]})",
             R"({"levels": {"id": "snow"}})",
             R"({"levels": [{"id": "snow"}, {"stars": true}]})",
         }) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(JsonUtility::FromJsonOverwrite(text, r, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(JsonUtility::ToJson(r, false), before);
    }
}

TEST(JsonRecordTest, ReadsMembersInAnyOrderAndKeepsDefaultsForMissingOnes)
{
    TestSaveRecord r;
    r.levels = {{"forest", 3, true}};
    std::string error;
    // The unknown member, itself an object, is skipped without failing the read. The enum is given
    // by name here, though ToJson writes a number.
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"(
        { "levels": [ { "id": "snow" } ],
          "player":"Ana", "difficulty": "Hard",
          "addedInALaterVersion": {"x": 1},
          "coins": 3 })",
                                               r, &error))
        << error;
    EXPECT_EQ(r.coins, 3);
    EXPECT_EQ(r.player, "Ana");
    EXPECT_EQ(r.difficulty, TestDifficulty::Hard);
    // Volume, tutorialDone and spawn are absent from the text, so they keep what the record held
    // before the read.
    EXPECT_EQ(r.volume, 0.1f);
    EXPECT_FALSE(r.tutorialDone);
    EXPECT_EQ(r.spawn, (Vector3{1, 2, 3}));
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_EQ(r.levels[0].id, "snow");
    // A list element read from the file starts from the element's defaults,
    // not from whatever sat at that index before.
    EXPECT_EQ(r.levels[0].stars, 0);
    EXPECT_FALSE(r.levels[0].cleared);
}

}  // namespace
}  // namespace sq

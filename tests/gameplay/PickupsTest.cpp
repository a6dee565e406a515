/*
 * Checks coins, the coin counter, the coin placer and self-hiding text on objects built by hand in
 * a bare engine, without loading a scene. For the pickups, a moving box overlaps trigger spheres,
 * a physics step reports the overlap, and the count lands in the director or in the collector's
 * own counter. The placer and the text need no physics and are driven by a direct call and by
 * plain frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gameplay/CollectCoins.h"
#include "gameplay/Collectables.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlaceCoinsInGame.h"
#include "gameplay/TimedText.h"
#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Text.h"

namespace sq {
namespace {

// Gives each test a fresh engine, which the objects made by the helpers live in. The placer test
// stays outside this fixture because it builds two engines of its own.
class PickupsTest : public ::testing::Test {
protected:
    // A coin's trigger volume at `position`.
    template <class Pickup>
    Pickup& Coin(const std::string& name, Vector3 position, const std::string& tag = "Untagged")
    {
        GameObject& coin = GameObject::Create(name);
        coin.tag = tag;
        coin.transform().setPosition(position);
        coin.AddComponent<SphereCollider>().isTrigger = true;
        return coin.AddComponent<Pickup>();
    }

    // A moving body (a kinematic box) that overlaps whatever is around `position`.
    GameObject& Visitor(const std::string& tag, Vector3 position, Vector3 size = {1, 1, 1})
    {
        GameObject& go = GameObject::Create("Visitor");
        go.tag = tag;
        go.transform().setPosition(position);
        go.AddComponent<BoxCollider>().size = size;
        // Kinematic, so gravity does not carry it away from the spot where it was put.
        go.AddComponent<Rigidbody>().isKinematic = true;
        return go;
    }

    // One physics step.
    void Step() { engine.Frame(Time::fixedDeltaTime); }

    Engine engine;
};

TEST_F(PickupsTest, CoinCountsOnlyForTheSnakeAndTwoInOneStepBothCount)
{
    // The director as it stands without a level: enough to keep the level's coins.
    GameManager& director = GameObject::Create("GameManager").AddComponent<GameManager>();
    // Held as Refs because collected coins are destroyed: a Ref then tests false, where a plain
    // reference would dangle.
    Ref<CollectCoins> a = &Coin<CollectCoins>("CoinA", {0, 0, 0});
    Ref<CollectCoins> b = &Coin<CollectCoins>("CoinB", {0.8f, 0, 0});
    a->coinValue = 5;
    b->coinValue = 7;
    // Two units wide around x = 0.4, the box reaches from -0.6 to 1.4 and so covers both coins, at
    // 0 and 0.8, in the same step.
    GameObject& animal = Visitor("Enemy", {0.4f, 0, 0}, {2, 1, 1});
    Step();
    Step();
    EXPECT_EQ(director.currentCoins, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->transform().position(), (Vector3{0, 0, 0}));

    Destroy(animal);
    Visitor("Player", {0.4f, 0, 0}, {2, 1, 1});
    Step();
    Step();
    // 5 + 7 = 12: a coin lost to the other would leave 5 or 7, and one counted again in the second
    // step would give more.
    EXPECT_EQ(director.currentCoins, 12);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(PickupsTest, CollectablesCountsTaggedCoinsAndHidesThem)
{
    GameObject& collector = Visitor("Player", {0, 0, 0}, {8, 1, 1});
    // Here the collector does the counting and the coins carry no script, so the tag alone tells a
    // coin from the pebble. Coins are switched off and not destroyed, which keeps the plain
    // pointers below valid.
    auto& counter = collector.AddComponent<Collectables>();
    auto& label = GameObject::Create("Count").AddComponent<Text>();
    counter.coinText = &label;
    MemoryLogSink log;
    std::vector<GameObject*> coins;
    for (int i = 0; i < 3; ++i) {
        GameObject& coin = GameObject::Create("Coin" + std::to_string(i));
        coin.tag = "CollectableCoins";
        coin.transform().setPosition({-3.0f + 3 * i, 0, 0});
        coin.AddComponent<SphereCollider>().isTrigger = true;
        coins.push_back(&coin);
    }
    GameObject& other = GameObject::Create("Pebble");
    other.AddComponent<SphereCollider>().isTrigger = true;
    Step();
    Step();
    EXPECT_EQ(counter.coins, 3);
    EXPECT_EQ(label.text, "3");
    for (GameObject* coin : coins)
        EXPECT_FALSE(coin->activeSelf());
    EXPECT_TRUE(other.activeSelf());
    // One line for each of the three coins and none for the pebble.
    EXPECT_EQ(log.entries.size(), 3u);
    EXPECT_TRUE(log.Contains("Coin Added"));
}

// Starts from this source file's path as the compiler saw it, so the source tree must still be
// there when the test runs.
std::string AssetsNear(const char* relative)
{
    return (std::filesystem::path(__FILE__).parent_path() / relative).string();
}

// The first engine has a block of its own so that it is gone, with its objects, before the second
// one is made with the real assets.
TEST(PlaceCoinsTest, LoadsTheCoinByNameOrMakesNothingWithoutOne)
{
    {
        Engine engine{EngineOptions{AssetsNear("data"), 0}};  // no resources here
        auto& placer = GameObject::Create("Placer").AddComponent<PlaceCoinsInGame>();
        MemoryLogSink log;
        placer.CreateObject({1, 2, 3});
        EXPECT_EQ(GameObject::Find("Coin"), nullptr);
        EXPECT_FALSE(log.entries.empty());
    }
    Engine engine{EngineOptions{AssetsNear("../../assets"), 0}};
    auto& placer = GameObject::Create("Placer").AddComponent<PlaceCoinsInGame>();
    placer.CreateObject({1, 2, 3});
    GameObject* copy = GameObject::Find("Coin");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
    ASSERT_NE(copy->GetComponent<CollectCoins>(), nullptr);
    // The exact value belongs to the asset and may be tuned, so it only has to be positive.
    EXPECT_GT(copy->GetComponent<CollectCoins>()->coinValue, 0);

    // A template set in the scene is copied as it is.
    GameObject& gold = GameObject::Create("Gold");
    gold.AddComponent<CollectCoins>().coinValue = 9;
    placer.coin = &gold;
    // The second copy is also named Coin, although its template is Gold. Renaming the first keeps
    // Find from returning it in place of the new one.
    copy->name = "First";
    placer.CreateObject({4, 5, 6});
    ASSERT_NE(GameObject::Find("Coin"), nullptr);
    EXPECT_EQ(GameObject::Find("Coin")->GetComponent<CollectCoins>()->coinValue, 9);
}

TEST_F(PickupsTest, TimedTextHidesStrictlyAfterItsTimeAndShowsAgainForTheFullTime)
{
    auto& timed = GameObject::Create("Saved").AddComponent<TimedText>();
    timed.removeAfterSecs = 2;
    // Quarter-second frames add up exactly: the eighth lands on 2.
    for (int i = 0; i < 8; ++i)
        engine.Frame(0.25f);
    EXPECT_TRUE(timed.gameObject().activeSelf());
    // The ninth frame brings the sum to 2.25, past the limit of 2. Hiding also puts the time back
    // to 0, which is what gives the next showing its full two seconds.
    engine.Frame(0.25f);
    EXPECT_FALSE(timed.gameObject().activeSelf());
    EXPECT_EQ(timed.currentTime, 0);

    timed.gameObject().SetActive(true);
    for (int i = 0; i < 8; ++i)
        engine.Frame(0.25f);
    EXPECT_TRUE(timed.gameObject().activeSelf());
    Time::timeScale = 0;  // frozen, it never hides
    for (int i = 0; i < 8; ++i)
        engine.Frame(0.25f);
    EXPECT_TRUE(timed.gameObject().activeSelf());
    Time::timeScale = 1;
    // The count stood at exactly 2 through the freeze, so one running frame is enough to hide the
    // text.
    engine.Frame(0.25f);
    EXPECT_FALSE(timed.gameObject().activeSelf());
}

}  // namespace
}  // namespace sq

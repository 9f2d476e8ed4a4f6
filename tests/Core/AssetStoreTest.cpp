/*
 * Small asset classes, written the way the game's are, are parsed from script text and kept in a
 * CAssetStore. Init reads the block keyword and the name, then hands each following word to
 * ParseKeywords until one is unknown. The store takes ownership on Add, groups assets by exact
 * type name and finds them by name without regard to case. Destructors count into a shared
 * counter, which shows when the store deletes what it owns.
 */
#include "Core/AssetStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/DataBuffer.h"
#include "Core/StdInterface.h"
#include "Support/FatalErrorHook.h"
#include "Support/TempDir.h"

namespace {

// Both asset families add to this, CTestFighter through its base's destructor. Assets on the stack
// count too when they go out of scope, so tests read it while the store's assets are the only ones
// destroyed.
int g_s32Deleted = 0;

// Asset classes the way the game writes them: both bases, a block keyword,
// the block steps of Init.
class CTestShip : public CStdInterface, public CAsset {
public:
    // Gives the class the type name the store groups by. A derived class needs its own, as
    // CTestFighter has, to get a group of its own.
    ASSET_TYPE_NAME(CTestShip)

    CTestShip() { Reset(); }
    ~CTestShip() override { ++g_s32Deleted; }

    bool Reset() override {
        CStdInterface::Reset();
        m_strName.clear();
        m_u32AssetType = 0;
        m_u32Speed = 0;
        return false;
    }

    bool Init(CDataBuffer& buffer) override {
        // Checked before Reset, so a second Init neither wipes a loaded asset nor reads from the
        // buffer.
        if (m_bCreated) return false;
        Reset();
        if (!buffer.IsKeyword(BlockKeyword())) return false;
        m_strName = buffer.GetString();
        // All the work is in the condition. The loop ends at the first word no class knows, which
        // is normally the keyword of the next block, and leaves it unread.
        while (ParseKeywords(buffer) && !buffer.IsEnd()) {
        }
        // Fails on an empty name or a missing asset type. The block has been read by then, so the
        // buffer already stands at the next one.
        if (!Verify()) return false;
        m_bCreated = 1;
        m_bReady = 1;
        return true;
    }

    bool ParseKeywords(CDataBuffer& buffer) override {
        if (buffer.IsKeyword("Speed")) {
            m_u32Speed = buffer.GetInt();
            return true;
        }
        // Words this class does not know go on to the base, which handles Name, Asset_Type and
        // *break. Its false is passed up to end the loop in Init.
        return CAsset::ParseKeywords(buffer);
    }

    // Virtual, so a derived class can reuse Init and change just the word its blocks start with.
    virtual const char* BlockKeyword() const { return "Ship"; }

    uint32_t m_u32Speed = 0;
};

// Derived from an asset class, with a group of its own.
class CTestFighter : public CTestShip {
public:
    ASSET_TYPE_NAME(CTestFighter)
    const char* BlockKeyword() const override { return "Fighter"; }
};

// The opposite base order.
class CTestShield : public CAsset, public CStdInterface {
public:
    // With CAsset as the first base here and the second in CTestShip, a CAsset pointer sits at a
    // different offset in the two classes. Lookups have to convert back correctly for both.
    ASSET_TYPE_NAME(CTestShield)
    ~CTestShield() override { ++g_s32Deleted; }
    bool Init(CDataBuffer&) override { return false; }
};

template <class T>
T* Make(const std::string& name, uint32_t type) {
    // Nothing owns the object until it is passed to Add. Init is skipped, so name and type are set
    // by hand.
    T* asset = new T;
    asset->m_strName = name;
    asset->m_u32AssetType = type;
    return asset;
}

class AssetStoreTest : public ::testing::Test {
protected:
    void SetUp() override { g_s32Deleted = 0; }

    bool OpenScript(CDataBuffer& buffer, const std::string& text) {
        m_Dir.Write("ships.txt", text);
        // Colons, commas, tabs and spaces all separate words, so "Speed: 10" and "Speed 10" read
        // the same.
        return buffer.Open((m_Dir.Path() / "ships.txt").string(), ":,\t ");
    }

    TempDir m_Dir;
    CAssetStore m_Store;
};

TEST_F(AssetStoreTest, BaseKeywordsIgnoreCase) {
    CDataBuffer buffer;
    ASSERT_TRUE(OpenScript(buffer, "name: A NAME: B Asset_Type: level ASSET_TYPE Menu *break asset_type GAME Other"));
    CTestShip ship;
    std::vector<uint32_t> types;
    while (ship.ParseKeywords(buffer)) types.push_back(ship.m_u32AssetType);
    EXPECT_EQ(ship.m_strName, "B") << "a later Name replaces an earlier one";
    // One entry per accepted word: the two names leave the type at 0, level gives 1, Menu 2,
    // *break is consumed and leaves 2, and GAME gives 4.
    EXPECT_EQ(types, (std::vector<uint32_t>{0, 0, 1, 2, 2, 4}));
    EXPECT_STREQ(buffer.GetToken(), "Other") << "an unknown keyword is not consumed";
}

TEST_F(AssetStoreTest, UnknownAssetTypesAreFatalAndNullIsNeverAccepted) {
    for (const char* type : {"NULL", "null", "Levels", "7"}) {
        CDataBuffer buffer;
        ASSERT_TRUE(OpenScript(buffer, std::string("Asset_Type ") + type));
        CTestShip ship;
        // NULL is refused in either case, and so are a near miss and a plain number.
        EXPECT_FATAL(ship.ParseKeywords(buffer), std::string("Unknown Asset Type: <") + type +
                                                     ">. Forget to add it to ASSET_TYPES in Asset?");
    }
}

TEST_F(AssetStoreTest, BlocksLoadInSequenceAndBreakChangesNothing) {
    CDataBuffer buffer;
    ASSERT_TRUE(OpenScript(buffer,
                           "Ship: Red\n  Speed: 10\n  *break\n  Asset_Type: Level\n"
                           "Ship: Blue ; comment\n  Asset_Type: Game\n  Speed 0x20\n"
                           "Ship: Untyped\n  Speed 1\n"
                           "Ship: Nameless\n  Asset_Type Game\n  Name \"\"\n"));
    CTestShip red, blue, nameless, untyped;
    ASSERT_TRUE(red.Init(buffer));
    ASSERT_TRUE(blue.Init(buffer));
    EXPECT_EQ(red.m_strName, "Red");
    EXPECT_EQ(red.m_u32Speed, 10u);
    EXPECT_EQ(red.m_u32AssetType, 1u);
    EXPECT_EQ(blue.m_u32Speed, 32u);
    EXPECT_EQ(blue.m_u32AssetType, 4u);
    // This call must leave the buffer alone, because the next Init expects to start at the Untyped
    // block.
    EXPECT_FALSE(red.Init(buffer)) << "a second Init on a created asset fails";
    EXPECT_FALSE(untyped.Init(buffer)) << "no asset type fails the check";
    EXPECT_STREQ(buffer.GetToken(), "Ship") << "the next block's keyword stays current";
    EXPECT_FALSE(nameless.Init(buffer)) << "an empty name fails the check";
    EXPECT_TRUE(buffer.IsEnd());
}

TEST_F(AssetStoreTest, TypeNamesAreExplicitPerClass) {
    CTestFighter fighter;
    CTestShield shield;
    EXPECT_STREQ(CTestShip::TYPE_NAME, "class CTestShip");
    // Called through the base, so the answer has to come from the object's real class.
    EXPECT_STREQ(static_cast<CAsset&>(fighter).GetTypeName(), "class CTestFighter");
    EXPECT_STREQ(static_cast<CAsset&>(shield).GetTypeName(), "class CTestShield");
}

TEST_F(AssetStoreTest, LookupIgnoresCaseAndFindsTheNewest) {
    CTestShip* older = Make<CTestShip>("Hawk", 1);
    CTestShip* newer = Make<CTestShip>("HAWK", 1);
    CTestShip* other = Make<CTestShip>("Crow", 1);
    m_Store.Add(older);
    m_Store.Add(other);
    m_Store.Add(newer);
    CTestShip* found = nullptr;
    m_Store.GetAsset("hawk", found);
    EXPECT_EQ(found, newer);
    m_Store.GetAsset("crow", found);
    EXPECT_EQ(found, other);

    const CAssetGroup* group = m_Store.FindTypeGroup("class CTestShip");
    ASSERT_NE(group, nullptr);
    // A group lists its newest asset first, which is why the lookup above found the later of the
    // two hawks.
    EXPECT_EQ(std::vector<CAsset*>(group->begin(), group->end()), (std::vector<CAsset*>{newer, other, older}));
    EXPECT_EQ(m_Store.FindTypeGroup("class CTestship"), nullptr) << "type names compare exactly";
}

TEST_F(AssetStoreTest, LookupFindsOnlyTheExactClassAndKeepsThePointerAdjusted) {
    CTestFighter* fighter = Make<CTestFighter>("Wasp", 1);
    CTestShield* shield = Make<CTestShield>("Wall", 1);
    m_Store.Add(fighter);
    m_Store.Add(shield);
    CTestShip* ship = nullptr;
    // A CTestFighter is a CTestShip in C++, but it is stored under its own type name, so asking
    // for the base class finds nothing.
    m_Store.GetAsset("Wasp", ship, false);
    EXPECT_EQ(ship, nullptr);
    EXPECT_FATAL(m_Store.GetAsset("Wasp", ship), "No assets of type <class CTestShip> are currently stored");
    CTestFighter* foundFighter = nullptr;
    m_Store.GetAsset("wasp", foundFighter);
    EXPECT_EQ(foundFighter, fighter);
    CTestShield* foundShield = nullptr;
    m_Store.GetAsset("WALL", foundShield);
    EXPECT_EQ(foundShield, shield);
}

TEST_F(AssetStoreTest, MissingAssetsAreFatalOnlyWhenRequired) {
    CTestShip stale;
    // Starts out non-null, so a null result proves that the lookup cleared the pointer and did not
    // just leave it untouched.
    CTestShip* found = &stale;
    m_Store.GetAsset("Hawk", found, false);
    EXPECT_EQ(found, nullptr) << "no group";

    m_Store.Add(Make<CTestShip>("Crow", 1));
    found = &stale;
    m_Store.GetAsset("Hawk", found, false);
    EXPECT_EQ(found, nullptr) << "no match";
    EXPECT_FATAL(m_Store.GetAsset("Hawk", found), "Unable to find asset \"Hawk\" of type <class CTestShip>");
}

TEST_F(AssetStoreTest, ReleaseDecidesPerAssetAndEmptiedGroupsAreNeverRead) {
    CTestShip* levelShip = Make<CTestShip>("Level ship", 1);
    CTestShip* menuShip = Make<CTestShip>("Menu ship", 2);
    m_Store.Add(levelShip);
    m_Store.Add(menuShip);  // newest: a group judged by its first asset would keep both
    m_Store.Add(Make<CTestShield>("Level shield", 1));

    CTestShip* found = nullptr;
    m_Store.GetAsset("Level ship", found);  // caches the ship group
    m_Store.ReleaseAssets(1);
    // The level ship and the level shield are gone; the menu ship shares the ship group and must
    // survive.
    EXPECT_EQ(g_s32Deleted, 2);
    // The ship group was cached by the lookup before the release, so this also shows that the
    // deleted ship is no longer reachable through it.
    m_Store.GetAsset("Level ship", found, false);
    EXPECT_EQ(found, nullptr);
    m_Store.GetAsset("Menu ship", found);
    EXPECT_EQ(found, menuShip);

    CTestShield* shield = nullptr;
    EXPECT_FATAL(m_Store.GetAsset("Level shield", shield), "No assets of type <class CTestShield> are currently stored");
    // The shield was the last of its class, so its whole group is removed, not kept empty.
    EXPECT_EQ(m_Store.FindTypeGroup("class CTestShield"), nullptr);

    m_Store.ReleaseAssets(2);
    EXPECT_EQ(g_s32Deleted, 3);
    EXPECT_FATAL(m_Store.GetAsset("Menu ship", found), "No assets of type <class CTestShip> are currently stored");

    // A released class can be stored again.
    CTestShield* again = Make<CTestShield>("Again", 4);
    m_Store.Add(again);
    m_Store.GetAsset("again", shield);
    EXPECT_EQ(shield, again);
}

TEST_F(AssetStoreTest, AddingAnAssetTwiceStoresItOnce) {
    CTestShip* ship = Make<CTestShip>("Hawk", 1);
    m_Store.Add(ship);
    m_Store.Add(Make<CTestShip>("Crow", 1));
    // The same pointer again, with another asset added in between, so comparing with the newest
    // entry alone would not catch it.
    m_Store.Add(ship);
    m_Store.Add(nullptr);
    const CAssetGroup* group = m_Store.FindTypeGroup(CTestShip::TYPE_NAME);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->m_Assets.size(), 2u);
    m_Store.FreeAll();
    // Stored twice, the ship would be deleted twice; two deletions for two assets show single
    // ownership.
    EXPECT_EQ(g_s32Deleted, 2);
}

TEST_F(AssetStoreTest, FreeAllDeletesEverythingAndTheStoreStaysUsable) {
    m_Store.Add(Make<CTestShip>("A", 1));
    m_Store.Add(Make<CTestFighter>("B", 2));
    m_Store.Add(Make<CTestShield>("C", 4));
    CTestShip* found = nullptr;
    // Fills the lookup's cache, so the search after FreeAll would run into deleted assets if the
    // cache outlived them.
    m_Store.GetAsset("A", found);
    m_Store.FreeAll();
    EXPECT_EQ(g_s32Deleted, 3);
    EXPECT_EQ(m_Store.FindTypeGroup("class CTestShip"), nullptr);
    m_Store.GetAsset("A", found, false);
    EXPECT_EQ(found, nullptr);
    m_Store.Add(Make<CTestShip>("D", 1));
    m_Store.GetAsset("d", found);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->m_strName, "D");
}

TEST(AssetStoreDestructionTest, TheDestructorDeletesWhatIsLeft) {
    // This test does not use the fixture, so it has to clear the counter itself.
    g_s32Deleted = 0;
    {
        CAssetStore store;
        store.Add(Make<CTestShip>("A", 1));
        store.Add(Make<CTestShield>("B", 2));
    }
    // The inner scope has ended, so the store's destructor has already run and must have deleted
    // both assets.
    EXPECT_EQ(g_s32Deleted, 2);
}

}  // namespace

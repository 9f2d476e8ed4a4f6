// A client's following of a remote ship, step by step against snapshots of
// the host's: the push only the host's copy has, a placement in a turn, and
// the placements after the host or this copy stood still.
#include "Networking/NetShipFollow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Ships/Extras.h"
#include "Ships/Ship.h"

namespace {

constexpr uint32_t kStepMs = 16;
constexpr float kStep = 0.016f;

plat::Vec3 Push(const CShip& ship) { return ship.m_Physics.m_VecVelocity - ship.m_VecEngineVelocity; }

float Distance(const plat::Vec3& a, const plat::Vec3& b) { return plat::Vec3Length(a - b); }

plat::Quat Facing(const CShip& ship) { return plat::QuatNormalize(plat::QuatRotationMatrix(ship.m_WorldMatrix)); }

void Face(CShip& ship, const plat::Quat& q) {
    const plat::Matrix turn = plat::MatrixRotationQuaternion(plat::QuatNormalize(q));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) ship.m_WorldMatrix.m[row][col] = turn.m[row][col];
    }
    ship.UpdateMatrix();
}

// Radians between two orientations.
float AngleBetween(const plat::Quat& a, const plat::Quat& b) {
    const float fDot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(fDot, 1.0f));
}

plat::Quat Yawed(const plat::Quat& q, float fRadians) {
    return plat::QuatMultiply(q, plat::QuatRotationAxis({0.0f, 1.0f, 0.0f}, fRadians));
}

// One remote ship on a client, flown by its velocity step by step, and the
// host's ship it follows, flown straight on the host's way.
class NetShipFollowTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // The host's ship and this copy's side by side at the host's first
    // snapshot.
    void Start() {
        m_Record = {};
        m_u32Ms = 10000;
        m_HostAt = {0.0f, 0.0f, 0.0f};
        m_Ship.SetPosition(&m_HostAt);
        m_Ship.m_fCurSpeed = 20.0f;
        m_Ship.m_Physics.m_VecVelocity = m_Ship.m_VecEngineVelocity = m_HostWay;
        Snapshot();
        NetPlaceShip(m_Record, m_Ship, m_u32Ms, false);
    }
    // The host's snapshot of now, as the client's messages take it.
    void Snapshot(const plat::Vec3& offset = {}) {
        NetTakeSnapshot(m_Record, m_HostAt + offset, m_HostFacing, 20.0f, m_u32Ms);
    }
    void Step() {
        m_u32Ms += kStepMs;
        m_HostAt = m_HostAt + m_HostWay * kStep;
        const plat::Vec3 at = m_Ship.m_VecPosition + m_Ship.m_Physics.m_VecVelocity * kStep;
        m_Ship.SetPosition(&at);
        if (m_fOwnTurn != 0.0f) Face(m_Ship, Yawed(Facing(m_Ship), m_fOwnTurn * kStep));
        NetFollowStep(m_Record, m_Ship, m_u32Ms, kStep);
    }
    // Steps with a snapshot of the host's every 13 steps (208 ms), each
    // stamped with the clock of the step that measures it, as on a link
    // with no delay.
    void Fly(int snapshots) {
        for (int n = 0; n < snapshots; ++n) {
            for (int i = 0; i < 13; ++i) StepOf13(i);
        }
    }
    // Flies as Fly does, looking at the ship after each step (given the
    // snapshot's number), and gives the most the ship was drawn to move in a
    // step, as a share of its speed.
    template <typename Look>
    float FlyForWorstPace(int snapshots, Look look) {
        float fWorst = 0.0f;
        for (int n = 0; n < snapshots; ++n) {
            for (int i = 0; i < 13; ++i) {
                const plat::Vec3 before = m_Ship.m_VecPosition;
                StepOf13(i);
                fWorst = std::max(fWorst, Distance(m_Ship.m_VecPosition, before) / (m_Ship.m_fCurSpeed * kStep));
                look(n);
            }
        }
        return fWorst;
    }
    // Step i of the 13 between two snapshots.
    void StepOf13(int i) {
        if (i == 12) {
            m_u32Ms += kStepMs;
            m_HostAt = m_HostAt + m_HostWay * kStep;
            Snapshot();
            m_u32Ms -= kStepMs;
            m_HostAt = m_HostAt - m_HostWay * kStep;
        }
        Step();
    }

    NetPlayerRecord m_Record{};
    CShip m_Ship;
    uint32_t m_u32Ms = 10000;
    plat::Vec3 m_HostAt{0.0f, 0.0f, 0.0f};
    plat::Vec3 m_HostWay{20.0f, 0.0f, 0.0f};
    plat::Quat m_HostFacing{0.0f, 0.0f, 0.0f, 1.0f};
    // How fast the ship turns by itself, radians a second about its up.
    float m_fOwnTurn = 0.0f;
};

// The host's ship took a push this copy never saw: the snapshots, taken at
// the very steps that measure them, find where this copy had the ship and
// match its drift to the host's.
// So too while the ship runs an ability that leaves its speed alone.
TEST_F(NetShipFollowTest, APushSeenOnTheHostOnlyIsMatchedFromSnapshotsOfTheMeasuringStep) {
    for (const bool bAbilityRuns : {false, true}) {
        SCOPED_TRACE(bAbilityRuns ? "an ability that leaves the speed alone runs" : "no ability runs");
        m_HostWay = {20.0f, 0.0f, 0.0f};
        Start();
        if (bAbilityRuns) {
            m_Ship.m_pExtra = std::make_unique<CShieldRelay>();
            m_Record.m_Extra = {1, 0, m_u32Ms, 0};
        }
        Fly(2);
        m_HostWay = {24.0f, 0.0f, 0.0f};
        Fly(14);
        EXPECT_NEAR(m_Ship.m_Physics.m_VecVelocity.x, 24.0f, 1.0f)
            << "the ship's drift took no share of the push the host's copy has";
    }
}

// A ram only this copy saw slowed the ship to less than a third of its
// host's way, or a push only this copy saw carries it faster than it flies
// while it is behind, or behind and beside, its host's; or a push both
// copies saw carries it faster while it is behind: the correction wins the
// error back within a snapshot or two (from the second on it stays within
// a few units), yet never speeds the ship along its flight past 1.3 times
// its speed, or its host's way where that is faster (or its flight, where
// that is faster still); across the flight it adds at most 0.4 times its
// speed.
TEST_F(NetShipFollowTest, AShipPushedHereOnlyIsBroughtBackWithinItsPace) {
    struct Case {
        const char* what;
        plat::Vec3 hostWay;
        plat::Vec3 velocity;
        plat::Vec3 engine;
        plat::Vec3 offset;
        float fMostPace;
    };
    const plat::Vec3 pushed{30.0f, 0.0f, 0.0f};
    const plat::Vec3 engine{20.0f, 0.0f, 0.0f};
    // Beside the host's, the ship flies 1.35 times its speed and takes the
    // least share across that.
    const float fBesidePace = std::hypot(1.35f, 0.4f);
    for (const Case& c : {Case{"slowed", engine, {6.0f, 0.0f, 0.0f}, {6.0f, 0.0f, 0.0f}, {}, 1.3f},
                          Case{"sped on behind", engine, {26.0f, 0.0f, 0.0f}, engine, {-6.0f, 0.0f, 0.0f}, 1.3f},
                          Case{"sped on beside", engine, {27.0f, 0.0f, 0.0f}, engine, {-4.0f, 5.0f, 0.0f}, fBesidePace},
                          Case{"sped on behind with its host's", pushed, pushed, engine, {-5.0f, 0.0f, 0.0f}, 1.3f * 1.5f}}) {
        SCOPED_TRACE(c.what);
        m_HostWay = c.hostWay;
        Start();
        Fly(2);
        m_Ship.m_Physics.m_VecVelocity = c.velocity;
        m_Ship.m_VecEngineVelocity = c.engine;
        const plat::Vec3 at = m_Ship.m_VecPosition + c.offset;
        m_Ship.SetPosition(&at);
        float fWorstOff = 0.0f;
        const float fWorstPace = FlyForWorstPace(5, [&](int n) {
            if (n > 1) fWorstOff = std::max(fWorstOff, Distance(m_Ship.m_VecPosition, m_HostAt));
        });
        EXPECT_LE(fWorstPace, c.fMostPace + 1e-3f) << "the correction drew the ship faster than it flies";
        EXPECT_LT(fWorstOff, 4.0f) << "the pushed ship stayed off its host's track";
    }
}

// The host's ship dashed at the start of a snapshot's span; this copy's,
// its press come a step later, dashed a step shorter and is left behind.
// The way the host's went over that span is mostly the dash's: it is no
// push for the ship to carry on, nor a pace the correction may draw it at.
// Flying on at its speed, the ship wins the lag back no faster than 1.3
// times its speed, and keeps its own way.
TEST_F(NetShipFollowTest, AfterADashTheShipWinsItsLagBackAtItsOwnPace) {
    // Past the gathering of way after its placement, so its drift is matched.
    Fly(9);
    m_Ship.m_pExtra = std::make_unique<CAfterburner>();
    m_Ship.m_pExtra->m_u16Flags = EXTRA_FLAG_CONTROLS_SPEED;
    const plat::Vec3 dash{200.0f, 0.0f, 0.0f};
    const plat::Vec3 engine{20.0f, 0.0f, 0.0f};
    for (int i = 0; i < 13; ++i) {
        m_HostWay = i < 5 ? dash : engine;
        m_Ship.m_Physics.m_VecVelocity = m_Ship.m_VecEngineVelocity = i >= 1 && i < 5 ? dash : engine;
        // This copy's dash ends at the step it stops, as the game tracks it.
        if (i == 5) m_Record.m_Extra = {0, 1, m_u32Ms - 4 * kStepMs, m_u32Ms};
        StepOf13(i);
    }
    float fWorstPush = 0.0f;
    const float fWorstPace = FlyForWorstPace(3, [&](int) {
        fWorstPush = std::max(fWorstPush, plat::Vec3Length(m_Ship.m_Physics.m_VecVelocity - engine));
    });
    EXPECT_LE(fWorstPace, 1.3f + 1e-3f) << "the correction drew the ship at its host's dash";
    EXPECT_LT(fWorstPush, 0.1f) << "the ship took the dash's lag on as a push";
    EXPECT_LT(Distance(m_Ship.m_VecPosition, m_HostAt), 1.0f) << "the ship did not win its lag back";
}

// Placed in a turn, its engine lagging its nose as the host's does, the
// ship takes the host's way without a push the host's has not.
TEST_F(NetShipFollowTest, APlacementInATurnLeavesNoFalsePush) {
    Fly(2);
    m_Ship.m_Physics.m_VecVelocity = m_Ship.m_VecEngineVelocity = {14.0f, 14.0f, 0.0f};
    for (int i = 0; i < 12; ++i) Step();
    m_u32Ms += kStepMs;
    m_HostAt = m_HostAt + m_HostWay * kStep;
    Snapshot({0.0f, -60.0f, 0.0f});
    m_u32Ms -= kStepMs;
    const uint32_t u32Before = m_Record.m_u32Placements;
    Step();
    ASSERT_EQ(m_Record.m_u32Placements, u32Before + 1);
    EXPECT_LT(plat::Vec3Length(Push(m_Ship)), 0.01f) << "the placement left the ship a push the host's has not";
}

// The host stood still a second while its ship was still gathering way.
// This copy's ship flew on, took a ram the host's never met and gathered
// way to its full speed: the host's next snapshot places the ship with the
// engine and the push it had when the host last spoke, and the one after
// places it again and gives it the host's way. Each later placement of the
// moment after the stall gives the host's way again and leaves the push
// as it was, however far the way this copy flew since was off the host's.
TEST_F(NetShipFollowTest, AfterAHostStallThePlacedShipTakesTheHostsWayAtTheNextSnapshot) {
    // The ship faces its flight, its engine at 12 of its speed's 20.
    m_HostFacing = {0.0f, -0.70710678f, 0.0f, 0.70710678f};
    const plat::Vec3 engine{12.0f, 0.0f, 0.0f};
    const plat::Vec3 push{0.0f, 3.0f, 0.0f};
    m_HostWay = engine + push;
    Start();
    ASSERT_LT(Distance(m_Ship.GetDirection() * -20.0f, {20.0f, 0.0f, 0.0f}), 0.01f);
    m_Ship.m_VecEngineVelocity = engine;
    Fly(2);
    m_HostWay = {8.0f, 20.0f, 0.0f};
    m_Ship.m_VecEngineVelocity = {20.0f, 0.0f, 0.0f};
    m_Ship.m_Physics.m_VecVelocity = m_Ship.m_VecEngineVelocity + push + plat::Vec3{0.0f, -12.0f, 0.0f};
    for (int i = 0; i < 60; ++i) Step();
    const uint32_t u32Before = m_Record.m_u32Placements;
    Fly(1);
    ASSERT_EQ(m_Record.m_u32Placements, u32Before + 1);
    EXPECT_LT(Distance(Push(m_Ship), push), 0.01f)
        << "the ship placed after the host's stall kept a ram only this copy saw";
    EXPECT_LT(Distance(m_Ship.m_VecEngineVelocity, engine), 0.01f)
        << "the ship placed after the host's stall kept the way its engine gathered here alone";
    Fly(1);
    ASSERT_EQ(m_Record.m_u32Placements, u32Before + 2) << "the snapshot after the stall's let the ship glide";
    EXPECT_LT(Distance(m_Ship.m_Physics.m_VecVelocity, m_HostWay), 0.5f)
        << "the ship placed after the host's stall kept a way of its own";
    EXPECT_LT(Distance(Push(m_Ship), push), 0.01f) << "the ship placed after the host's stall lost its push";
    m_HostWay = {20.0f, 8.0f, 0.0f};
    Fly(1);
    ASSERT_EQ(m_Record.m_u32Placements, u32Before + 3) << "the moment after the stall ended early";
    EXPECT_LT(Distance(m_Ship.m_Physics.m_VecVelocity, m_HostWay), 0.5f)
        << "a placement after the host's stall kept a way of its own";
    EXPECT_LT(Distance(Push(m_Ship), push), 0.01f)
        << "a placement after the host's stall kept the drift matched before it as a push";
}

// A remote ship's controls reach this copy later than the host's: a
// snapshot finds the ship 30 degrees short of its host's turn while it may
// still be turning that way by itself. The correction takes its turn in a
// step to no more than 2.4 radians a second, or its own where that is
// more; turning away, or not at all, it gets the correction's whole 2.
TEST_F(NetShipFollowTest, ATurnCorrectionSwingsTheShipNoFasterThanItIsDrawnToTurn) {
    struct Case {
        const char* what;
        float fOwnTurn;
        float fMostTurn;
        float fLeastCorrection;
    };
    for (const Case& c : {Case{"turning the host's way", 2.0f, 2.4f, 0.0f},
                          Case{"turning it faster than it is drawn to", 3.0f, 3.0f, 0.0f},
                          Case{"turning away", -2.0f, 2.4f, 2.0f}, Case{"not turning", 0.0f, 2.4f, 2.0f}}) {
        SCOPED_TRACE(c.what);
        m_fOwnTurn = 0.0f;
        m_HostFacing = {0.0f, 0.0f, 0.0f, 1.0f};
        Start();
        Fly(2);
        m_fOwnTurn = c.fOwnTurn;
        for (int i = 0; i < 5; ++i) Step();
        m_HostFacing = Yawed(Facing(m_Ship), c.fOwnTurn * kStep + 0.5236f);
        m_u32Ms += kStepMs;
        Snapshot();
        m_u32Ms -= kStepMs;
        float fFastest = 0.0f;
        float fLeastCorrection = 1e9f;
        for (int i = 0; i < 8; ++i) {
            const plat::Quat before = Facing(m_Ship);
            const plat::Vec3 turnedBefore = m_Record.m_VecTurned;
            Step();
            fFastest = std::max(fFastest, AngleBetween(before, Facing(m_Ship)) / kStep);
            fLeastCorrection = std::min(fLeastCorrection, Distance(m_Record.m_VecTurned, turnedBefore) / kStep);
        }
        EXPECT_LE(fFastest, c.fMostTurn + 0.01f) << "the correction swung the ship on past its own turn";
        EXPECT_GE(fLeastCorrection, c.fLeastCorrection - 0.01f) << "the correction held back a turn the ship lacks";
    }
}

// This copy stood still a second. The link passes the backlog over several
// frames: the first snapshot read is half a second old, and the ship it
// places, flown on straight (here along its nose, across the host's way),
// lands well off; each later one of the backlog places it again, so the
// newest puts it beside the host's at once. Once the moment after the
// stall is over, snapshots glide the ship again.
TEST_F(NetShipFollowTest, AfterAStallEachSnapshotOfTheBacklogPutsTheShipInPlace) {
    Fly(2);
    NetFollowStalled(m_Record);
    const plat::Vec3 stoodAt = m_HostAt;
    const uint32_t u32StoodMs = m_u32Ms;
    m_u32Ms += 1000 - kStepMs;
    const auto hostAt = [&](uint32_t u32Ms) { return stoodAt + m_HostWay * (static_cast<float>(u32Ms - u32StoodMs) * 0.001f); };
    const uint32_t u32Before = m_Record.m_u32Placements;
    for (const uint32_t u32AgeMs : {500u, 300u, 100u}) {
        const uint32_t u32TakenMs = m_u32Ms + kStepMs - u32AgeMs;
        NetTakeSnapshot(m_Record, hostAt(u32TakenMs), plat::Quat{0.0f, 0.0f, 0.0f, 1.0f}, 20.0f, u32TakenMs);
        m_HostAt = hostAt(m_u32Ms);
        Step();
    }
    EXPECT_EQ(m_Record.m_u32Placements, u32Before + 3);
    EXPECT_LT(Distance(m_Ship.m_VecPosition, m_HostAt), 3.5f)
        << "the ship glided from where the backlog's first snapshot put it";
    for (int i = 0; i < 10; ++i) Step();
    const uint32_t u32Settled = m_Record.m_u32Placements;
    Fly(2);
    EXPECT_EQ(m_Record.m_u32Placements, u32Settled) << "a ship long after the stall was still put in place";
}

}  // namespace

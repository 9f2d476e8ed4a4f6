/*
 * Checks the vector, colour, matrix and quaternion functions against results worked out by hand or
 * against each other. Points are row vectors multiplied from the left, so in a product the left
 * matrix acts first and translation sits in row 3; the view and projection tests are left-handed,
 * with depth running from 0 to 1. The Expect helpers compare within a small tolerance, while exact
 * comparison is kept for results that need no rounding or for defined fallbacks such as a zero
 * vector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Platform/Math.h"

namespace {

using namespace plat;

constexpr float kPi = std::numbers::pi_v<float>;
// An absolute tolerance, not a relative one, so test values should stay small enough for float to
// resolve it.
constexpr float kTol = 1e-5f;

void ExpectVec3(const Vec3& actual, const Vec3& expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, kTol) << what;
    EXPECT_NEAR(actual.y, expected.y, kTol) << what;
    EXPECT_NEAR(actual.z, expected.z, kTol) << what;
}

void ExpectMatrix(const Matrix& actual, const Matrix& expected, const char* what = "") {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], kTol) << what << " [" << r << "][" << c << "]";
        }
    }
}

// q and -q are the same turn.
void ExpectSameTurn(const Quat& a, const Quat& b, const char* what = "") {
    // For unit quaternions the dot product is 1 for equal values and -1 for negated ones, hence
    // the absolute value. Both arguments must have length 1, or the comparison means nothing.
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, kTol) << what;
}

TEST(MathVectors, OperatorsAndBasics) {
    const Vec3 a{1, 2, 3}, b{4, -5, 6};
    EXPECT_EQ(a + b, (Vec3{5, -3, 9}));
    EXPECT_EQ(a - b, (Vec3{-3, 7, -3}));
    EXPECT_EQ(-a, (Vec3{-1, -2, -3}));
    EXPECT_EQ(a * 2.0f, (Vec3{2, 4, 6}));
    EXPECT_EQ(2.0f * a, (Vec3{2, 4, 6}));
    EXPECT_EQ(b / 2.0f, (Vec3{2, -2.5f, 3}));
    EXPECT_FALSE(a == b);
    EXPECT_EQ((Vec2{1, 2}) + (Vec2{3, 4}), (Vec2{4, 6}));
    EXPECT_EQ((Vec4{1, 2, 3, 4}) * 0.5f, (Vec4{0.5f, 1, 1.5f, 2}));

    EXPECT_EQ(Vec3Dot(a, b), 4 - 10 + 18);
    // Left-handed axes still follow x cross y = z.
    ExpectVec3(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1});
    // Works out to {27, 6, -13}; with no zeros in the inputs, a swapped term or sign in one
    // component shows.
    ExpectVec3(Vec3Cross(a, b), {2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4});
    EXPECT_EQ(Vec3Length({3, 4, 0}), 5.0f);
    EXPECT_EQ(Vec3LengthSq({3, 4, 12}), 169.0f);
    ExpectVec3(Vec3Normalize({0, 3, 4}), {0, 0.6f, 0.8f});
    // A zero vector has no direction and comes back as zero instead of NaN from a division by
    // zero.
    EXPECT_EQ(Vec3Normalize({0, 0, 0}), (Vec3{0, 0, 0}));
    ExpectVec3(Vec3Lerp({0, 10, -2}, {10, 20, 2}, 0.25f), {2.5f, 12.5f, -1});
}

TEST(MathColours, PackedAsArgb) {
    // Being a static_assert, this also requires ColorArgb to stay usable in constant expressions.
    static_assert(ColorArgb(0x80, 0x12, 0x34, 0x56) == 0x80123456u);
    EXPECT_EQ(ColorArgb(255, 0, 0, 0), 0xFF000000u);
    // Without masking, bit 8 of 0x1FF would spill into alpha and give 0x01FF0000.
    EXPECT_EQ(ColorArgb(0, 0x1FF, 0, 0), 0x00FF0000u);  // each channel keeps its own byte
}

TEST(MathMatrices, MultiplyAppliesTheLeftMatrixFirst) {
    const Matrix t = MatrixTranslation(1, 0, 0);
    const Matrix s = MatrixScaling(2, 3, 4);
    // (1,1,1) moves to (2,1,1), then scales to (4,3,4). In the other order it scales to (2,3,4),
    // then moves to (3,3,4).
    ExpectVec3(Vec3TransformCoord({1, 1, 1}, t * s), {4, 3, 4}, "translate then scale");
    ExpectVec3(Vec3TransformCoord({1, 1, 1}, s * t), {3, 3, 4}, "scale then translate");
    ExpectMatrix(MatrixMultiply(t, s), t * s);
    ExpectMatrix(MatrixIdentity() * s, s);
    EXPECT_EQ(t.m[3][0], 1.0f);  // translation lives in row 3
}

TEST(MathMatrices, TransformsOfPointsNormalsAndVec4) {
    const Matrix m = MatrixScaling(2, 2, 2) * MatrixTranslation(10, 20, 30);
    ExpectVec3(Vec3TransformCoord({1, 2, 3}, m), {12, 24, 36});
    // A normal is a direction, so only the scale reaches it: the result is (2,4,6), without the
    // 10, 20, 30 that the point received.
    ExpectVec3(Vec3TransformNormal({1, 2, 3}, m), {2, 4, 6});
    const Vec4 p = Vec3Transform({1, 2, 3}, m);
    EXPECT_NEAR(p.w, 1.0f, kTol);
    EXPECT_NEAR(p.x, 12.0f, kTol);
    // With w = 0 the translation row is multiplied by zero, so x is 2 rather than 12.
    const Vec4 d = Vec4Transform({1, 2, 3, 0}, m);
    EXPECT_NEAR(d.x, 2.0f, kTol);
    EXPECT_NEAR(d.w, 0.0f, kTol);

    // A matrix that writes 2 into w: the coordinate form divides by it.
    Matrix h = MatrixIdentity();
    h.m[3][3] = 2.0f;
    ExpectVec3(Vec3TransformCoord({4, 6, 8}, h), {2, 3, 4});
    // The four-component form returns w as it is and leaves the division to the caller.
    const Vec4 hw = Vec3Transform({4, 6, 8}, h);
    EXPECT_EQ(hw.w, 2.0f);
    // w = 0 is left undivided instead of turning into infinities.
    Matrix z = MatrixIdentity();
    z.m[3][3] = 0.0f;
    ExpectVec3(Vec3TransformCoord({4, 6, 8}, z), {4, 6, 8});
}

TEST(MathMatrices, QuarterTurnsAboutEachAxis) {
    struct Case {
        const char* what;
        Matrix m;
        Vec3 in;
        Vec3 out;
    };
    const float q = kPi / 2;
    // The axes passed to MatrixRotationAxis need not have unit length: {3,0,0} must turn exactly
    // as {1,0,0} would. A zero axis must give no turn at all, which is why its input comes back
    // unchanged.
    const Case cases[] = {
        {"X turns y into z", MatrixRotationX(q), {0, 1, 0}, {0, 0, 1}},
        {"X turns z into -y", MatrixRotationX(q), {0, 0, 1}, {0, -1, 0}},
        {"Y turns x into -z", MatrixRotationY(q), {1, 0, 0}, {0, 0, -1}},
        {"Y turns z into x", MatrixRotationY(q), {0, 0, 1}, {1, 0, 0}},
        {"Z turns x into y", MatrixRotationZ(q), {1, 0, 0}, {0, 1, 0}},
        {"Z turns y into -x", MatrixRotationZ(q), {0, 1, 0}, {-1, 0, 0}},
        {"axis x", MatrixRotationAxis({3, 0, 0}, q), {0, 1, 0}, {0, 0, 1}},
        {"axis y", MatrixRotationAxis({0, 1, 0}, q), {1, 0, 0}, {0, 0, -1}},
        {"axis -z", MatrixRotationAxis({0, 0, -1}, q), {1, 0, 0}, {0, -1, 0}},
        // A third of a turn about the diagonal cycles the axes.
        {"diagonal", MatrixRotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}, {0, 1, 0}},
        {"diagonal 2", MatrixRotationAxis({1, 1, 1}, 2 * kPi / 3), {0, 1, 0}, {0, 0, 1}},
        {"zero axis", MatrixRotationAxis({0, 0, 0}, q), {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        ExpectVec3(Vec3TransformCoord(c.in, c.m), c.out, c.what);
    }
    // Comparing whole matrices at uneven angles covers the elements that a quarter turn of a
    // single vector leaves unseen.
    ExpectMatrix(MatrixRotationAxis({1, 0, 0}, 0.3f), MatrixRotationX(0.3f), "axis = X");
    ExpectMatrix(MatrixRotationAxis({0, 1, 0}, -1.1f), MatrixRotationY(-1.1f), "axis = Y");
    ExpectMatrix(MatrixRotationAxis({0, 0, 1}, 2.5f), MatrixRotationZ(2.5f), "axis = Z");
}

TEST(MathMatrices, YawPitchRollTurnsRollThenPitchThenYaw) {
    const float q = kPi / 2;
    // Pitch first takes +z down to -y, which the yaw then leaves alone; the
    // other order would end at +x.
    ExpectVec3(Vec3TransformCoord({0, 0, 1}, MatrixRotationYawPitchRoll(q, q, 0)), {0, -1, 0});
    // Roll first takes +x to +y, which the yaw leaves alone.
    ExpectVec3(Vec3TransformCoord({1, 0, 0}, MatrixRotationYawPitchRoll(q, 0, q)), {0, 1, 0});
    // Three different non-zero angles fix the order as roll about z, pitch about x, yaw about y;
    // swapping two factors would change the matrix.
    ExpectMatrix(MatrixRotationYawPitchRoll(0.4f, -0.2f, 1.3f),
                 MatrixRotationZ(1.3f) * MatrixRotationX(-0.2f) * MatrixRotationY(0.4f));
}

TEST(MathMatrices, LookAtPutsTheTargetAheadOnPlusZ) {
    // From +x looking back at the origin: ahead is -x, right is +z.
    const Matrix view = MatrixLookAtLH({5, 0, 0}, {0, 0, 0}, {0, 1, 0});
    ExpectVec3(Vec3TransformCoord({0, 0, 0}, view), {0, 0, 5}, "target");
    ExpectVec3(Vec3TransformCoord({5, 0, 0}, view), {0, 0, 0}, "eye");
    ExpectVec3(Vec3TransformCoord({5, 0, 1}, view), {1, 0, 0}, "right");
    ExpectVec3(Vec3TransformCoord({5, 3, 0}, view), {0, 3, 0}, "up");
    // The columns hold the right, up and ahead axes: (0,0,1), (0,1,0) and (-1,0,0). Row 3 holds
    // minus the eye's dot product with each axis, so for the eye (5,0,0) only the ahead entry is
    // non-zero, at 5.
    const Matrix expected{{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 5, 1}}};
    ExpectMatrix(view, expected);

    // An up vector that is not square to the view direction is straightened.
    const Matrix tilted = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, -1});
    // The view looks along +z, so the z part of the up vector is dropped and (0,1,-1) acts as
    // (0,1,0). A point 2 above the eye then lands at y = 2.
    ExpectVec3(Vec3TransformCoord({0, 2, -10}, tilted), {0, 2, 0}, "tilted up");
}

TEST(MathMatrices, PerspectiveMapsNearAndFarToZeroAndOne) {
    // 90 degrees high, twice as wide, depth 1 to 101.
    const Matrix p = MatrixPerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 101.0f);
    // The y scale is the cotangent of half the angle, 1 at 45 degrees, and x is that divided by
    // the aspect of 2. Depth uses 101 / (101 - 1) = 1.01, and -1.01 is that times the near
    // distance.
    const Matrix expected{{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.01f, 1}, {0, 0, -1.01f, 0}}};
    ExpectMatrix(p, expected);
    ExpectVec3(Vec3TransformCoord({0, 0, 1}, p), {0, 0, 0}, "near");
    ExpectVec3(Vec3TransformCoord({0, 0, 101}, p), {0, 0, 1}, "far");
    ExpectVec3(Vec3TransformCoord({2, 1, 1}, p), {1, 1, 0}, "corner of the near plane");
    // Here w is 10, so x is -20 * 0.5 / 10 = -1 and z is (10 * 1.01 - 1.01) / 10 = 0.909.
    ExpectVec3(Vec3TransformCoord({-20, -10, 10}, p), {-1, -1, 0.909f}, "lower left at 10");
    // The 1 in the last column copies view depth into w, which the divide then uses.
    EXPECT_NEAR(Vec3Transform({0, 0, 7}, p).w, 7.0f, kTol);
}

TEST(MathMatrices, OrthographicProjections) {
    const Matrix o = MatrixOrthoLH(800, 600, 0, 10);
    ExpectVec3(Vec3TransformCoord({400, 300, 10}, o), {1, 1, 1});
    ExpectVec3(Vec3TransformCoord({-400, 0, 5}, o), {-1, 0, 0.5f});
    // A near plane away from 0 shows that it is subtracted: (4 - 4) / 4 = 0 and (8 - 4) / 4 = 1.
    const Matrix near = MatrixOrthoLH(2, 2, 4, 8);
    ExpectVec3(Vec3TransformCoord({0, 0, 4}, near), {0, 0, 0}, "near plane");
    ExpectVec3(Vec3TransformCoord({0, 0, 8}, near), {0, 0, 1}, "far plane");

    // A y-down screen of 640 x 480.
    const Matrix s = MatrixOrthoOffCenterLH(0, 640, 480, 0, 0, 1);
    // Bottom is passed as 480 and top as 0, which flips y: screen row 0 goes to +1 and row 480 to
    // -1.
    ExpectVec3(Vec3TransformCoord({0, 0, 0}, s), {-1, 1, 0}, "top left");
    ExpectVec3(Vec3TransformCoord({640, 480, 1}, s), {1, -1, 1}, "bottom right");
    ExpectVec3(Vec3TransformCoord({320, 240, 0.5f}, s), {0, 0, 0.5f}, "centre");
}

TEST(MathMatrices, InverseAndDeterminant) {
    float det = 0;
    auto inv = MatrixInverse(MatrixTranslation(1, 2, 3), &det);
    ASSERT_TRUE(inv.has_value());
    EXPECT_NEAR(det, 1.0f, kTol);
    ExpectMatrix(*inv, MatrixTranslation(-1, -2, -3), "translation");

    inv = MatrixInverse(MatrixScaling(2, 4, 8), &det);
    ASSERT_TRUE(inv.has_value());
    // The determinant of a scaling is the product of its factors, 2 * 4 * 8 = 64.
    EXPECT_NEAR(det, 64.0f, kTol);
    ExpectMatrix(*inv, MatrixScaling(0.5f, 0.25f, 0.125f), "scaling");

    // The determinant pointer may be left out.
    inv = MatrixInverse(MatrixRotationY(0.7f));
    ASSERT_TRUE(inv.has_value());
    ExpectMatrix(*inv, MatrixTranspose(MatrixRotationY(0.7f)), "rotation");

    // Covers an affine matrix, a projection and one with no special structure. The last two have a
    // last column other than (0,0,0,1), so an inverse that assumes an affine matrix would fail on
    // them.
    const Matrix cases[] = {
        MatrixScaling(2, 3, 0.5f) * MatrixRotationYawPitchRoll(0.3f, 1.1f, -0.6f) *
            MatrixTranslation(3, -2, 5),
        MatrixLookAtLH({3, 4, -5}, {1, 0, 2}, {0, 1, 0}) * MatrixPerspectiveFovLH(1.0f, 1.5f, 0.5f, 50),
        Matrix{{{1, 2, 3, 4}, {0, 1, 0, 2}, {5, 0, 1, 0}, {0, 3, 0, 1}}},
    };
    for (const Matrix& m : cases) {
        inv = MatrixInverse(m);
        ASSERT_TRUE(inv.has_value());
        // Multiplying from both sides needs no inverse worked out by hand.
        ExpectMatrix(m * *inv, MatrixIdentity(), "m * inverse");
        ExpectMatrix(*inv * m, MatrixIdentity(), "inverse * m");
    }
    const Matrix general{{{1, 2, 3, 4}, {0, 1, 0, 2}, {5, 0, 1, 0}, {0, 3, 0, 1}}};
    MatrixInverse(general, &det);
    EXPECT_NEAR(det, 70.0f, kTol);  // cofactors along row 1: 1 * -14 + 2 * 42

    // Starts away from 0, so the check below proves that the determinant is written even when no
    // inverse is returned.
    det = 1;
    EXPECT_FALSE(MatrixInverse(MatrixScaling(1, 0, 1), &det).has_value());
    EXPECT_EQ(det, 0.0f);
    // Singular without a zero row or column: the two equal rows have to cancel out.
    const Matrix sameRows{{{1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    EXPECT_FALSE(MatrixInverse(sameRows).has_value());
}

TEST(MathMatrices, Transpose) {
    const Matrix m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
    const Matrix t = MatrixTranspose(m);
    EXPECT_EQ(t.m[0][3], 13.0f);
    EXPECT_EQ(t.m[3][0], 4.0f);
    EXPECT_EQ(t.m[1][2], 10.0f);
    ExpectMatrix(MatrixTranspose(t), m);
}

TEST(MathQuaternions, AxisAngleAndMatrixAgree) {
    // The quaternion holds half the angle, so a quarter turn gives sin 45 = cos 45 = sqrt(0.5).
    // The axis of length 2 must be normalised first, or y would be twice as large.
    const Quat q = QuatRotationAxis({0, 2, 0}, kPi / 2);
    EXPECT_NEAR(q.x, 0.0f, kTol);
    EXPECT_NEAR(q.y, std::sqrt(0.5f), kTol);
    EXPECT_NEAR(q.z, 0.0f, kTol);
    EXPECT_NEAR(q.w, std::sqrt(0.5f), kTol);
    EXPECT_EQ(QuatRotationAxis({0, 0, 0}, 1.0f), QuatIdentity());
    ExpectMatrix(MatrixRotationQuaternion(QuatIdentity()), MatrixIdentity(), "identity");

    struct Case {
        Vec3 axis;
        float angle;
    };
    // At an angle of 4.0, w is cos 2, which is negative, so the matrix may come back as the
    // negated quaternion. At kPi, w is about 0 and the turn has to be recovered from the other
    // components.
    const Case cases[] = {
        {{1, 0, 0}, 0.5f}, {{0, 1, 0}, -2.0f}, {{0, 0, 1}, kPi},
        {{1, 1, 1}, 2.1f}, {{-3, 0.5f, 2}, 4.0f}, {{0, 1, 0}, kPi}, {{1, 0, 0}, kPi},
    };
    for (const Case& c : cases) {
        const Quat qc = QuatRotationAxis(c.axis, c.angle);
        const Matrix m = MatrixRotationAxis(c.axis, c.angle);
        ExpectMatrix(MatrixRotationQuaternion(qc), m, "quaternion to matrix");
        // Back from the matrix, half turns (w = 0) included.
        ExpectSameTurn(QuatRotationMatrix(m), qc, "matrix to quaternion");
    }
}

TEST(MathQuaternions, MultiplyTurnsByTheFirstThenTheSecond) {
    const Quat a = QuatRotationAxis({1, 0, 0}, kPi / 2);
    const Quat b = QuatRotationAxis({0, 1, 0}, kPi / 2);
    const Matrix ab = MatrixRotationQuaternion(QuatMultiply(a, b));
    // a takes +z to -y, which b leaves alone; the other order ends at +x.
    ExpectVec3(Vec3TransformCoord({0, 0, 1}, ab), {0, -1, 0});
    // Quaternion products use the same order as matrix products, so the two can be exchanged
    // without reversing the operands.
    ExpectMatrix(ab, MatrixRotationQuaternion(a) * MatrixRotationQuaternion(b));
    ExpectSameTurn(QuatMultiply(QuatIdentity(), a), a, "identity first");
    ExpectSameTurn(QuatMultiply(a, QuatIdentity()), a, "identity second");
}

TEST(MathQuaternions, NormalizeAndToAxisAngle) {
    const Quat n = QuatNormalize({0, 0, 3, 4});
    EXPECT_NEAR(n.z, 0.6f, kTol);
    EXPECT_NEAR(n.w, 0.8f, kTol);
    // A quaternion of length zero falls back to the identity rather than dividing by zero.
    EXPECT_EQ(QuatNormalize({0, 0, 0, 0}), QuatIdentity());

    Vec3 axis{};
    float angle = 0;
    QuatToAxisAngle(QuatRotationAxis({0, 0, 2}, 1.2f), axis, angle);
    ExpectVec3(axis, {0, 0, 1});
    EXPECT_NEAR(angle, 1.2f, kTol);

    const Quat q = QuatRotationAxis({1, -2, 2}, 2.5f);
    // The axis {1,-2,2} has length 3, so the unit axis expected back is a third of it.
    QuatToAxisAngle({q.x * 3, q.y * 3, q.z * 3, q.w * 3}, axis, angle);  // scale is ignored
    ExpectVec3(axis, {1.0f / 3, -2.0f / 3, 2.0f / 3});
    EXPECT_NEAR(angle, 2.5f, kTol);

    QuatToAxisAngle(QuatIdentity(), axis, angle);
    EXPECT_EQ(angle, 0.0f);
    // Without a turn there is no axis to recover; x is the defined answer, so callers still get a
    // unit vector.
    EXPECT_EQ(axis, (Vec3{1, 0, 0}));
}

TEST(MathQuaternions, SlerpEndsAndMiddle) {
    const Quat a = QuatRotationAxis({0, 0, 1}, 0.0f);
    const Quat b = QuatRotationAxis({0, 0, 1}, kPi / 2);
    ExpectSameTurn(QuatSlerp(a, b, 0.0f), a, "start");
    ExpectSameTurn(QuatSlerp(a, b, 1.0f), b, "end");
    const Quat mid = QuatSlerp(a, b, 0.5f);
    ExpectSameTurn(mid, QuatRotationAxis({0, 0, 1}, kPi / 4), "middle");
    // Checks the length separately, since a plain linear blend of the two ends would come out
    // shorter than 1.
    EXPECT_NEAR(mid.x * mid.x + mid.y * mid.y + mid.z * mid.z + mid.w * mid.w, 1.0f, kTol);

    // -b is the same turn as b; the blend still takes the short way.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and negB is negative. Blending them as they stand would put the middle
    // at -135 degrees instead of 45.
    ExpectSameTurn(QuatSlerp(a, negB, 0.5f), QuatRotationAxis({0, 0, 1}, kPi / 4), "short way");

    // Nearly equal turns blend without dividing by a vanishing sine.
    const Quat c = QuatRotationAxis({0, 0, 1}, 1e-4f);
    const Quat close = QuatSlerp(a, c, 0.5f);
    // The cosine between these two rounds to 1 in float, so the usual formula would divide zero by
    // zero.
    EXPECT_TRUE(std::isfinite(close.w));
    ExpectSameTurn(close, QuatRotationAxis({0, 0, 1}, 5e-5f), "close");
}

}  // namespace

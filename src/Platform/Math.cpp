/*
 * Builds, combines and takes apart rotations, projections and other transforms, on top of the
 * small inline products of the header. The functions share no state and need no order of calls.
 * The rotation builders agree in sign, so an axis and angle give the same turn through
 * MatrixRotationAxis as through QuatRotationAxis and MatrixRotationQuaternion. Zero-length vectors
 * and quaternions get a fixed result instead of a division by zero. Unit length, where a formula
 * needs it, is mostly left to the caller.
 */
#include "Platform/Math.h"

#include <cmath>

namespace plat {

Vec3 Vec3Normalize(const Vec3& v) {
    const float len = Vec3Length(v);
    // Components near 1e-30 also end here, as their squares are too small for a float. Callers
    // must allow for a result that is not unit length.
    if (len == 0.0f) {
        return {0.0f, 0.0f, 0.0f};
    }
    return v / len;
}

// t is not clamped: from 2 to 10, t = 0.25 gives 4 and t = 1.5 runs on to 14.
Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
    const Vec4 r = Vec3Transform(v, m);
    // Under a perspective matrix w is the view depth, so a point level with the eye has w = 0.
    // Rotations, scalings and translations leave w at 1.
    if (r.w == 0.0f) {
        return {r.x, r.y, r.z};
    }
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
    // The length is not restored afterwards: a scaling by 2 doubles the direction.
    const Vec4 r = Vec4Transform({v.x, v.y, v.z, 0.0f}, m);
    return {r.x, r.y, r.z};
}

Matrix MatrixIdentity() {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
}

Matrix MatrixTranslation(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Matrix MatrixScaling(float x, float y, float z) {
    Matrix r = MatrixIdentity();
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

Matrix MatrixRotationX(float angle) {
    // A quarter turn takes +Y to +Z.
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationY(float angle) {
    // The minus sign sits opposite to the X and Z versions, so that a quarter turn takes +Z to +X.
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Matrix MatrixRotationZ(float angle) {
    // A quarter turn takes +X to +Y.
    const float c = std::cos(angle), s = std::sin(angle);
    Matrix r = MatrixIdentity();
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
    if (Vec3LengthSq(axis) == 0.0f) {
        return MatrixIdentity();
    }
    const Vec3 a = Vec3Normalize(axis);
    // Rodrigues' formula, valid only for a unit axis. For the axis (0, 0, 1) it reduces to the
    // cells of MatrixRotationZ.
    const float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    Matrix r = MatrixIdentity();
    r.m[0][0] = t * a.x * a.x + c;
    r.m[0][1] = t * a.x * a.y + s * a.z;
    r.m[0][2] = t * a.x * a.z - s * a.y;
    r.m[1][0] = t * a.x * a.y - s * a.z;
    r.m[1][1] = t * a.y * a.y + c;
    r.m[1][2] = t * a.y * a.z + s * a.x;
    r.m[2][0] = t * a.x * a.z + s * a.y;
    r.m[2][1] = t * a.y * a.z - s * a.x;
    r.m[2][2] = t * a.z * a.z + c;
    return r;
}

Matrix MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    // The order matters: with pitch and yaw both 90 degrees, +Z goes to -Y and stays there, while
    // yaw first would leave it at +X.
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

Matrix MatrixRotationQuaternion(const Quat& q) {
    // q must be unit length, since each cell is built from products of two components. The half
    // turn (0, 0, 1, 0) gives a diagonal of -1, -1, 1; twice as long, it would give -7, -7, 1.
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Matrix r = MatrixIdentity();
    r.m[0][0] = 1.0f - 2.0f * (yy + zz);
    r.m[0][1] = 2.0f * (xy + wz);
    r.m[0][2] = 2.0f * (xz - wy);
    r.m[1][0] = 2.0f * (xy - wz);
    r.m[1][1] = 1.0f - 2.0f * (xx + zz);
    r.m[1][2] = 2.0f * (yz + wx);
    r.m[2][0] = 2.0f * (xz + wy);
    r.m[2][1] = 2.0f * (yz - wx);
    r.m[2][2] = 1.0f - 2.0f * (xx + yy);
    return r;
}

Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 zaxis = Vec3Normalize(at - eye);
    // up need not be square to the view, because yaxis is worked out anew from the other two. It
    // must not be parallel to it, nor eye equal to at: the axes would collapse to zero.
    const Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
    const Vec3 yaxis = Vec3Cross(zaxis, xaxis);
    // The axes stand in columns, which undoes the camera's rotation, and the last row brings the
    // eye to the origin. With the eye at (0, 0, -5) looking along +Z, the world origin lands at
    // depth 5.
    return {{{xaxis.x, yaxis.x, zaxis.x, 0},
             {xaxis.y, yaxis.y, zaxis.y, 0},
             {xaxis.z, yaxis.z, zaxis.z, 0},
             {-Vec3Dot(xaxis, eye), -Vec3Dot(yaxis, eye), -Vec3Dot(zaxis, eye), 1}}};
}

Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
    // fovy is the full vertical angle in radians, so 90 degrees gives a scale of 1. aspect is
    // width over height.
    const float yScale = 1.0f / std::tan(fovy * 0.5f);
    const float xScale = yScale / aspect;
    const float q = zf / (zf - zn);
    // The 1 in the third row copies view depth into w for the later divide. With zn = 1 and zf =
    // 101, q is 1.01: depth 1 gives 0 / 1 and depth 101 gives 101 / 101.
    return {{{xScale, 0, 0, 0}, {0, yScale, 0, 0}, {0, 0, q, 1}, {0, 0, -zn * q, 0}}};
}

Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
    // w stays 1, so size does not change with depth. A width of 640 maps x = 320 to 1.
    return {{{2.0f / w, 0, 0, 0},
             {0, 2.0f / h, 0, 0},
             {0, 0, 1.0f / (zf - zn), 0},
             {0, 0, zn / (zn - zf), 1}}};
}

Matrix MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    // The last row shifts the middle of the window to 0. With l = 0 and r = 640, x runs from -1 to
    // 1; t = 0 and b = 480 put y = 0 at the top, at 1.
    return {{{2.0f / (r - l), 0, 0, 0},
             {0, 2.0f / (t - b), 0, 0},
             {0, 0, 1.0f / (zf - zn), 0},
             {(l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1}}};
}

std::optional<Matrix> MatrixInverse(const Matrix& mat, float* det) {
    // Cofactor expansion through the 2x2 minors of the top and bottom rows.
    const float(&m)[4][4] = mat.m;
    // s0 to s5 come from rows 0 and 1, c0 to c5 from rows 2 and 3, both over the column pairs 01,
    // 02, 03, 12, 13, 23.
    const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    // Each s meets the c of the two columns it leaves out, so their indices add up to 5.
    const float d = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det != nullptr) {
        *det = d;
    }
    // Only an exact zero counts as singular, not a small value: a uniform scaling by 0.001 has a
    // determinant of about 1e-9 and still inverts.
    if (d == 0.0f || !std::isfinite(d)) {
        return std::nullopt;
    }
    const float k = 1.0f / d;
    Matrix r;
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * k;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * k;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * k;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * k;
    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * k;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * k;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * k;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * k;
    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * k;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * k;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * k;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * k;
    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * k;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * k;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * k;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * k;
    return r;
}

Matrix MatrixTranspose(const Matrix& m) {
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m.m[j][i];
        }
    }
    return r;
}

Quat QuatIdentity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

Quat QuatRotationAxis(const Vec3& axis, float angle) {
    if (Vec3LengthSq(axis) == 0.0f) {
        return QuatIdentity();
    }
    // Half the angle, because a quaternion acts twice in a rotation. A half turn about Z gives (0,
    // 0, 1, 0).
    const Vec3 a = Vec3Normalize(axis) * std::sin(angle * 0.5f);
    return {a.x, a.y, a.z, std::cos(angle * 0.5f)};
}

Quat QuatRotationMatrix(const Matrix& mat) {
    // Pick the largest of w, x, y, z to divide by, so the result stays exact
    // for half turns where w is near zero.
    const float(&m)[4][4] = mat.m;
    // For a unit quaternion the trace is 4ww - 1. In each branch s is four times the component
    // chosen, and the cell sums and differences are four times a product with it, such as 4wx.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q.w = 0.25f * s;
        q.x = (m[1][2] - m[2][1]) / s;
        q.y = (m[2][0] - m[0][2]) / s;
        q.z = (m[0][1] - m[1][0]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
        q.w = (m[1][2] - m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m[0][1] + m[1][0]) / s;
        q.z = (m[2][0] + m[0][2]) / s;
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
        q.w = (m[2][0] - m[0][2]) / s;
        q.x = (m[0][1] + m[1][0]) / s;
        q.y = 0.25f * s;
        q.z = (m[1][2] + m[2][1]) / s;
    } else {
        // A half turn about Z has the diagonal -1, -1, 1 and comes here: s is 4, z is 1 and w is
        // 0.
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
        q.w = (m[0][1] - m[1][0]) / s;
        q.x = (m[2][0] + m[0][2]) / s;
        q.y = (m[1][2] + m[2][1]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

// Unit inputs give a unit result only up to rounding, so long chains need QuatNormalize now and
// then.
Quat QuatMultiply(const Quat& a, const Quat& b) {
    // The Hamilton product b * a: a's turn is applied first.
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

Quat QuatNormalize(const Quat& q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len == 0.0f) {
        return QuatIdentity();
    }
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

void QuatToAxisAngle(const Quat& q, Vec3& axis, float& angle) {
    const Quat n = QuatNormalize(q);
    // Rounding can leave w just above 1, for which acos returns NaN.
    const float w = std::fmax(-1.0f, std::fmin(1.0f, n.w));
    angle = 2.0f * std::acos(w);
    const Vec3 v{n.x, n.y, n.z};
    axis = Vec3LengthSq(v) > 0.0f ? Vec3Normalize(v) : Vec3{1.0f, 0.0f, 0.0f};
}

Quat QuatSlerp(const Quat& a, const Quat& b, float t) {
    float cosom = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quat e = b;
    // b and -b are the same turn; a negative cosine means that -b is the nearer one. Both inputs
    // must be unit length.
    if (cosom < 0.0f) {
        cosom = -cosom;
        e = {-b.x, -b.y, -b.z, -b.w};
    }
    float k0 = 1.0f - t, k1 = t;
    // Close together the sine is too small to divide by; a straight blend is
    // exact enough there.
    if (cosom < 0.9999f) {
        // At omega = 90 degrees and t = 0.5 both weights are 0.7071, which keeps the result at
        // unit length.
        const float omega = std::acos(cosom);
        const float sinom = std::sin(omega);
        k0 = std::sin((1.0f - t) * omega) / sinom;
        k1 = std::sin(t * omega) / sinom;
    }
    // The straight blend is not normalised again; halfway it falls short of unit length by at most
    // about 0.000025.
    return {k0 * a.x + k1 * e.x, k0 * a.y + k1 * e.y, k0 * a.z + k1 * e.z, k0 * a.w + k1 * e.w};
}

}  // namespace plat

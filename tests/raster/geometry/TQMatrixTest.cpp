#include <gtest/gtest.h>

#include <math.h>

#include "raster/geometry/TQMatrix.h"
#include "raster/geometry/TQVector.h"

namespace {

const double kPi = 3.141592653589793;

TQMatrix4Dbl MakeMatrix(const double values[16])
{
    TQMatrix4Dbl m;
    for (int32_t i = 0; i < 16; ++i) m.m[i / 4][i % 4] = values[i];
    return m;
}

// Largest deviation of a x b from the identity.
double DistanceFromIdentity(const TQMatrix4Dbl& a, const TQMatrix4Dbl& b)
{
    TQMatrix4Dbl product = b;
    product.PreMultiply(a);
    double worst = 0.0;
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) worst = fmax(worst, fabs(product.m[r][c] - (r == c ? 1.0 : 0.0)));
    }
    return worst;
}

bool IsIdentity(const TQMatrix4Dbl& m)
{
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) {
            if (m.m[r][c] != (r == c ? 1.0 : 0.0)) return false;
        }
    }
    return true;
}

} // namespace

TEST(TQMatrix4Dbl, InverseWithRowSwap)
{
    // The first column is (0, 1, 0, 0): rows 0 and 1 are swapped.
    const double values[16] = {0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 3, 0, 5, 6, 7, 1};
    const TQMatrix4Dbl m = MakeMatrix(values);
    TQMatrix4Dbl inverse;
    ASSERT_TRUE(m.GetInverse(inverse));
    EXPECT_LT(DistanceFromIdentity(m, inverse), 1e-12);
    EXPECT_DOUBLE_EQ(inverse.m[0][1], 1.0);
    EXPECT_DOUBLE_EQ(inverse.m[1][0], 0.5);

    // The result may be written over the matrix itself.
    TQMatrix4Dbl same = m;
    ASSERT_TRUE(same.GetInverse(same));
    EXPECT_LT(DistanceFromIdentity(m, same), 1e-12);
}

TEST(TQMatrix4Dbl, InversePivotThreshold)
{
    struct Case {
        double values[16];
        bool invertible;
    } cases[] = {
        // A pivot of 1e-7 with 0.5 below it: the rows are swapped.
        {{1e-7, 1, 0, 0, 0.5, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        // A pivot of 1e-5 is used as it is, with 100 below it.
        {{1e-5, 1, 0, 0, 100, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
        // A pivot below 1e-6 with nothing usable below counts as singular.
        {{1e-7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        // A zero row.
        {{1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1}, false},
        // Two equal rows.
        {{1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}, false},
        // A zero last pivot (no row below to swap with).
        {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        const TQMatrix4Dbl m = MakeMatrix(c.values);
        TQMatrix4Dbl inverse;
        inverse.m[0][0] = 42.0;
        const bool ok = m.GetInverse(inverse);
        EXPECT_EQ(ok, c.invertible) << c.values[0];
        if (ok) {
            EXPECT_LT(DistanceFromIdentity(m, inverse), 1e-9) << c.values[0];
        } else {
            // A failure is told by the flag; out is the identity, as before.
            EXPECT_TRUE(IsIdentity(inverse)) << c.values[0];
        }
    }
}

TEST(TQMatrix4Dbl, PreMultiplyAppliesOtherFirst)
{
    TQMatrix4Dbl translation;
    translation.SetTranslation(TQVector3Dbl(1.0, 0.0, 0.0));
    TQMatrix4Dbl rotation;
    rotation.SetRotationZ(kPi / 2);
    rotation.PreMultiply(translation);
    // (0, 0) is moved to (1, 0), then turned a quarter to (0, 1).
    const TQVector2Dbl p = TQVector2Dbl(0.0, 0.0).Transform(rotation);
    EXPECT_NEAR(p.x, 0.0, 1e-15);
    EXPECT_NEAR(p.y, 1.0, 1e-15);

    // other may be the matrix itself: a quarter turn applied twice.
    TQMatrix4Dbl quarter;
    quarter.SetRotationZ(kPi / 2);
    quarter.PreMultiply(quarter);
    const TQVector2Dbl q = TQVector2Dbl(1.0, 0.0).Transform(quarter);
    EXPECT_NEAR(q.x, -1.0, 1e-15);
    EXPECT_NEAR(q.y, 0.0, 1e-15);

    TQMatrix4Dbl scale;
    scale.SetScale(2.0, 3.0, 4.0);
    const TQVector3Dbl s = TQVector3Dbl(1.0, 1.0, 1.0).Transform(scale);
    EXPECT_EQ(s.x, 2.0);
    EXPECT_EQ(s.y, 3.0);
    EXPECT_EQ(s.z, 4.0);
}

TEST(TQMatrix4Dbl, UnprojectDirectionOfIdentity)
{
    const TQMatrix4Dbl identity;
    double d[3] = {9, 9, 9};
    ASSERT_TRUE(identity.UnprojectDirection(0.0, 0.0, d));
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 0.0);
    EXPECT_EQ(d[2], 1.0);
}

TEST(TQMatrix4Dbl, UnprojectDirectionDegenerateNormals)
{
    double d[3] = {9, 9, 9};
    // Columns 0 and 1 both on axis 0.
    TQMatrix4Dbl same;
    same.m[1][1] = 0.0;
    same.m[0][1] = 1.0;
    EXPECT_FALSE(same.UnprojectDirection(0.0, 0.0, d));
    // Column 1 zero in rows 0 to 2.
    TQMatrix4Dbl flat;
    flat.m[1][1] = 0.0;
    EXPECT_FALSE(flat.UnprojectDirection(0.0, 0.0, d));
    EXPECT_EQ(d[0], 9.0);
    EXPECT_EQ(d[1], 9.0);
    EXPECT_EQ(d[2], 9.0);
}

// Every case of the normals' shapes gives a unit direction orthogonal to
// both normals.
TEST(TQMatrix4Dbl, UnprojectDirectionIsOrthogonalToBothNormals)
{
    struct Case {
        double u[3];
        double w[3];
    } cases[] = {
        {{2, 0, 0}, {0, 0, 3}},        // one axis each
        {{0, 2, 0}, {1, 3, 0}},        // one axis and two
        {{0, 2, 0}, {1, 3, -2}},       // one axis and three
        {{3, 0, 0}, {0, 0, 0.5}},      // one axis each, other pair
        {{0, 0, 2}, {1, 0, 3}},        // second normal zero on the free axis
        {{1, 2, 0}, {0, 3, 4}},        // two axes on different pairs
        {{1, 2, 0}, {3, -1, 0}},       // two axes on the same pair
        {{1, 2, 3}, {-2, 0.5, 1}},     // three and three
        {{1, 2, 3}, {0, 0.5, 1}},      // three and two
        {{0.3, -2, 1.5}, {4, 1, 0.25}},
    };
    for (const Case& c : cases) {
        // With the screen point (0, 0) the normals are columns 0 and 1.
        TQMatrix4Dbl m;
        for (int32_t r = 0; r < 3; ++r) {
            m.m[r][0] = c.u[r];
            m.m[r][1] = c.w[r];
            m.m[r][3] = 0.0;
        }
        double d[3] = {0, 0, 0};
        ASSERT_TRUE(m.UnprojectDirection(0.0, 0.0, d)) << c.u[0] << " " << c.w[0];
        const double length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        EXPECT_NEAR(length, 1.0, 1e-12);
        EXPECT_NEAR(c.u[0] * d[0] + c.u[1] * d[1] + c.u[2] * d[2], 0.0, 1e-12) << c.u[0] << " " << c.w[0];
        EXPECT_NEAR(c.w[0] * d[0] + c.w[1] * d[1] + c.w[2] * d[2], 0.0, 1e-12) << c.u[0] << " " << c.w[0];
    }
}

TEST(TQMatrix3Int, QuarterTurnsAreExact)
{
    struct Case {
        double angle;
        int32_t row0[3];
        int32_t row1[3];
    } cases[] = {
        {0.0, {1, 0, 0}, {0, 1, 0}},
        {kPi / 2, {0, 1, 0}, {-1, 0, 0}},
        {kPi, {-1, 0, 0}, {0, -1, 0}},
        {3 * kPi / 2, {0, -1, 0}, {1, 0, 0}},
        {-kPi / 2, {0, -1, 0}, {1, 0, 0}},
        {2 * kPi, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        TQMatrix3Int m;
        m.SetRotation(c.angle, 1);
        for (int32_t j = 0; j < 3; ++j) {
            EXPECT_EQ(m.m[0][j], c.row0[j]) << c.angle;
            EXPECT_EQ(m.m[1][j], c.row1[j]) << c.angle;
            EXPECT_EQ(m.m[2][j], j == 2 ? 1 : 0) << c.angle;
        }
    }
}

TEST(TQMatrix3Int, MultiplyMayWriteAnOperand)
{
    TQMatrix3Int quarter;
    quarter.SetRotation(kPi / 2, 1);
    TQMatrix3Int turned = quarter;
    turned.Multiply(turned, quarter);
    TQMatrix3Int half;
    half.SetRotation(kPi, 1);
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) EXPECT_EQ(turned.m[i][j], half.m[i][j]);
    }

    // out = other x this: a translation as other, a flip as this.
    const TQMatrix3Int flip = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const TQMatrix3Int move = {{{1, 0, 0}, {0, 1, 0}, {5, 7, 1}}};
    TQMatrix3Int out;
    flip.Multiply(out, move);
    EXPECT_EQ(out.m[2][0], -5);
    EXPECT_EQ(out.m[2][1], 7);
    TQMatrix3Int other = move;
    flip.Multiply(other, other);
    EXPECT_EQ(other.m[2][0], -5);
}

TEST(TQMatrixDbl, SizeMismatchesAndSingularMatrices)
{
    TQMatrixDbl a(3, 2), b(3, 2), product(1, 1);
    product.SetProduct(a, b);
    EXPECT_EQ(product.rows, 0);
    EXPECT_EQ(product.columns, 0);
    EXPECT_EQ(product.elements.GetCount(), 0);

    TQMatrixDbl wide(2, 3);
    wide.Invert(nullptr);
    EXPECT_EQ(wide.rows, 0);

    TQMatrixDbl singular(2, 2);
    singular.At(0, 0) = 1;
    singular.At(0, 1) = 2;
    singular.At(1, 0) = 2;
    singular.At(1, 1) = 4;
    singular.Invert(nullptr);
    EXPECT_EQ(singular.rows, 0);
    EXPECT_EQ(singular.columns, 0);

    TQMatrixDbl notSquare(2, 3);
    notSquare.SetIdentity(0);
    EXPECT_EQ(notSquare.rows, 0);
}

TEST(TQMatrixDbl, ProductTransposeAndInverse)
{
    TQMatrixDbl a(2, 3), b(3, 2), product;
    const double av[6] = {1, 2, 3, 4, 5, 6};
    const double bv[6] = {7, 8, 9, 10, 11, 12};
    for (int32_t i = 0; i < 6; ++i) {
        a.elements[i] = av[i];
        b.elements[i] = bv[i];
    }
    product.SetProduct(a, b);
    ASSERT_EQ(product.rows, 2);
    ASSERT_EQ(product.columns, 2);
    EXPECT_EQ(product.At(0, 0), 58.0);
    EXPECT_EQ(product.At(0, 1), 64.0);
    EXPECT_EQ(product.At(1, 0), 139.0);
    EXPECT_EQ(product.At(1, 1), 154.0);

    TQMatrixDbl transpose;
    transpose.SetTranspose(a);
    ASSERT_EQ(transpose.rows, 3);
    ASSERT_EQ(transpose.columns, 2);
    EXPECT_EQ(transpose.At(2, 1), 6.0);

    // A zero first pivot swaps rows; the scratch matrix receives the right
    // side before the final division.
    TQMatrixDbl m(3, 3), original(3, 3), scratch;
    const double mv[9] = {0, 2, 1, 1, 1, 0, 3, 0, 1};
    for (int32_t i = 0; i < 9; ++i) m.elements[i] = original.elements[i] = mv[i];
    m.Invert(&scratch);
    ASSERT_EQ(m.rows, 3);
    EXPECT_EQ(scratch.rows, 3);
    TQMatrixDbl check;
    check.SetProduct(original, m);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(check.At(r, c), r == c ? 1.0 : 0.0, 1e-12);
    }

    TQMatrixDbl identity;
    identity.SetIdentity(3);
    ASSERT_EQ(identity.rows, 3);
    EXPECT_EQ(identity.At(1, 1), 1.0);
    EXPECT_EQ(identity.At(1, 2), 0.0);
}

TEST(InterpolateSquad, EndsAndConstantKeys)
{
    const double q0[4] = {1, 0, 0, 0};
    const double s0[4] = {0.8, 0.6, 0, 0};
    const double s1[4] = {0.6, 0, 0.8, 0};
    const double q1[4] = {0, 0, 0.6, 0.8};
    double out[4];
    InterpolateSquad(out, q0, s0, q1, s1, 0.0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], q0[i], 1e-12);
    InterpolateSquad(out, q0, s0, q1, s1, 1.0);
    for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], q1[i], 1e-12);

    const double q[4] = {0.5, 0.5, 0.5, 0.5};
    for (double t : {0.0, 0.1, 0.25, 0.5, 0.9, 1.0}) {
        InterpolateSquad(out, q, q, q, q, t);
        for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(out[i], 0.5, 1e-12) << t;
    }

    // Opposite keys (a dot product of -1) stay finite.
    const double minus[4] = {-1, 0, 0, 0};
    InterpolateSquad(out, q0, q0, minus, minus, 0.5);
    for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(isnan(out[i]));
}

// Matrices: 4 x 4 doubles, 3 x 3 int32, the general double matrix, and
// quaternion interpolation.
#include "raster/geometry/TQMatrix.h"

#include <math.h>
#include <string.h>

#include "raster/geometry/TQVector.h"

namespace {

// An absolute limit, not scaled to the matrix: a uniform scale of 1e-7 counts as singular in the
// inversions below.
const double kPivotThreshold = 1e-6;
// Single-precision 0.001 as the slerp's straight-line switch.
const double kSlerpLinearLimit = 0.0010000000474974513;

// A value of exactly the threshold counts as non-zero, and so does NaN, because its comparison is
// false.
bool IsZero(double v)
{
    return fabs(v) < kPivotThreshold;
}

} // namespace

// ---------------------------------------------------------------------------
// TQMatrix4Dbl

TQMatrix4Dbl::TQMatrix4Dbl()
{
    SetIdentity();
}

TQMatrix4Dbl& TQMatrix4Dbl::SetIdentity()
{
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) m[r][c] = (r == c) ? 1.0 : 0.0;
    }
    return *this;
}

// Computes other * m. With the translation in the last row, points are row vectors, so other takes
// effect before the transform already held.
TQMatrix4Dbl& TQMatrix4Dbl::PreMultiply(const TQMatrix4Dbl& other)
{
    // Collected aside because the elements of m are still read while the product is formed; this
    // also allows other to be this matrix.
    double product[4][4];
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < 4; ++k) sum += other.m[i][k] * m[k][j];
            product[i][j] = sum;
        }
    }
    memcpy(m, product, sizeof(m));
    return *this;
}

bool TQMatrix4Dbl::GetInverse(TQMatrix4Dbl& out) const
{
    // [a | b] with b starting as the identity; both halves see every row
    // operation.
    double a[4][4];
    double b[4][4];
    // Works on a copy, and out is written only at the end or on failure. Out may therefore be this
    // matrix, though a singular one is then replaced by the identity.
    memcpy(a, m, sizeof(a));
    for (int32_t r = 0; r < 4; ++r) {
        for (int32_t c = 0; c < 4; ++c) b[r][c] = (r == c) ? 1.0 : 0.0;
    }

    for (int32_t i = 0; i < 4; ++i) {
        // Rows are swapped only when the pivot is near zero, not to find the largest one. The loop
        // includes the last row, so the divisions by the diagonal further down have all been
        // checked.
        if (IsZero(a[i][i])) {
            int32_t k = i + 1;
            while (k < 4 && IsZero(a[k][i])) ++k;
            if (k == 4) {
                out.SetIdentity();
                return false;
            }
            // Both halves must swap together, or b would no longer record the operations done on
            // a.
            for (int32_t c = 0; c < 4; ++c) {
                double t = a[i][c];
                a[i][c] = a[k][c];
                a[k][c] = t;
                t = b[i][c];
                b[i][c] = b[k][c];
                b[k][c] = t;
            }
        }
        for (int32_t j = i + 1; j < 4; ++j) {
            // Held in a variable because the loop below turns a[j][i] into zero at c == i.
            const double f = a[j][i] / a[i][i];
            for (int32_t c = 0; c < 4; ++c) {
                a[j][c] -= f * a[i][c];
                b[j][c] -= f * b[i][c];
            }
        }
    }
    // Runs from the last column back: row c then holds nothing but its diagonal, so subtracting it
    // does not disturb columns already cleared.
    for (int32_t c = 3; c >= 1; --c) {
        for (int32_t r = 0; r < c; ++r) {
            const double f = a[r][c] / a[c][c];
            for (int32_t k = 0; k < 4; ++k) {
                a[r][k] -= f * a[c][k];
                b[r][k] -= f * b[c][k];
            }
        }
    }
    for (int32_t r = 0; r < 4; ++r) {
        // The diagonal is divided out only here. A matrix that scales by 2 leaves b as the
        // identity and gets 1 / 2 on its diagonal.
        for (int32_t c = 0; c < 4; ++c) out.m[r][c] = b[r][c] / a[r][r];
    }
    return true;
}

namespace {

// Indexes of the components of n that are not zero; their count.
int32_t NonZeroAxes(const double n[3], int32_t axes[3])
{
    int32_t count = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // Indexes come out in ascending order, which the samePair test in UnprojectDirection
        // relies on. Entries past the count are left unset.
        if (!IsZero(n[i])) axes[count++] = i;
    }
    return count;
}

bool ScaleToUnit(double d[3], double out[3])
{
    const double length = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A vector too short to have a direction becomes zero, and the result is still true, so
    // callers cannot tell this case from the return value.
    for (int32_t i = 0; i < 3; ++i) out[i] = (length >= kPivotThreshold) ? d[i] / length : 0.0;
    return true;
}

// Case of one normal with a single non-zero axis and another, p, with two
// or three: d is 0 on that axis, 1 on the remaining axis where p is larger
// and chosen on the last so that p . d = 0.
void DirectionAgainstAxis(int32_t axis, const double p[3], double d[3])
{
    int32_t first = -1, second = -1;
    for (int32_t i = 0; i < 3; ++i) {
        if (i == axis) continue;
        if (first < 0)
            first = i;
        else
            second = i;
    }
    // The larger of the two, the higher-numbered on a tie.
    const int32_t large = (fabs(p[first]) > fabs(p[second])) ? first : second;
    // p has at least two non-zero components, so at least one lies off the axis and p[large] is
    // not zero.
    const int32_t small = (large == first) ? second : first;
    d[0] = d[1] = d[2] = 0.0;
    if (IsZero(p[small])) {
        // p lies on axis and large: only the small axis is free.
        d[small] = 1.0;
        return;
    }
    d[large] = 1.0;
    // For axis 0 and p = (0, 4, 2), d becomes (0, 1, -2), and p . d = 4 - 4 = 0. The test above
    // keeps this division away from zero.
    d[small] = -p[large] / p[small];
}

} // namespace

// Finds the direction that projects to (x, y) by looking for a vector perpendicular to two
// normals, with one case for each pattern of zero components. Every false return comes before out
// is written.
bool TQMatrix4Dbl::UnprojectDirection(double x, double y, double out[3]) const
{
    // A row vector v lands on x when v . column 0 = x * (v . column 3), which is v . u = 0; w does
    // the same for y. The translation row is left out because a direction has no position.
    const double u[3] = {m[0][0] - x * m[0][3], m[1][0] - x * m[1][3], m[2][0] - x * m[2][3]};
    const double w[3] = {m[0][1] - y * m[0][3], m[1][1] - y * m[1][3], m[2][1] - y * m[2][3]};
    int32_t uAxes[3], wAxes[3];
    const int32_t uCount = NonZeroAxes(u, uAxes);
    const int32_t wCount = NonZeroAxes(w, wAxes);
    // A zero normal excludes nothing, so no single direction can be determined.
    if (uCount == 0 || wCount == 0) return false;

    double d[3] = {0.0, 0.0, 0.0};
    if (uCount == 1 && wCount == 1) {
        // Both normals lie on one axis, so a whole plane of directions would fit.
        if (uAxes[0] == wAxes[0]) return false;
        out[0] = out[1] = out[2] = 0.0;
        // The three indexes add up to 3, so subtracting the two used ones leaves the free axis: 0
        // and 2 give 1.
        out[3 - uAxes[0] - wAxes[0]] = 1.0;
        return true;
    }
    if (uCount == 1 || wCount == 1) {
        if (uCount == 1)
            DirectionAgainstAxis(uAxes[0], w, d);
        else
            DirectionAgainstAxis(wAxes[0], u, d);
    } else if (uCount == 2 && wCount == 2) {
        // The axis both use, and each normal's other one.
        int32_t common = -1;
        // Two pairs out of three axes share at least one, so common is set after this loop.
        for (int32_t i = 0; i < 2; ++i) {
            for (int32_t j = 0; j < 2; ++j) {
                if (uAxes[i] == wAxes[j]) common = uAxes[i];
            }
        }
        const bool samePair = (uAxes[0] == wAxes[0] && uAxes[1] == wAxes[1]);
        if (samePair) {
            // Both normals are zero on the third axis: it satisfies both.
            d[3 - uAxes[0] - uAxes[1]] = 1.0;
        } else {
            d[common] = 1.0;
            const int32_t uOther = (uAxes[0] == common) ? uAxes[1] : uAxes[0];
            const int32_t wOther = (wAxes[0] == common) ? wAxes[1] : wAxes[0];
            // For u = (2, 4, 0) and w = (0, 1, 5) axis 1 is common, and d = (-2, 1, -0.2) gives 0
            // with both.
            d[uOther] = -u[common] / u[uOther];
            d[wOther] = -w[common] / w[wOther];
        }
    } else {
        // A normal with three non-zero components: eliminate with it.
        const double* f = (wCount == 3) ? w : u;
        // f is the normal without zero components, since the eliminations below divide by f[0] and
        // f[1].
        const double* g = (wCount == 3) ? u : w;
        const double bTerm = g[0] - f[0] * g[1] / f[1];
        const double eTerm = g[2] - f[2] * g[1] / f[1];
        if (IsZero(bTerm) || IsZero(eTerm)) return false;
        const double yTerm = g[1] - f[1] * g[0] / f[0];
        const double zTerm = g[2] - f[2] * g[0] / f[0];
        // A vanishing yTerm means nearly parallel normals, as for bTerm.
        if (IsZero(yTerm)) return false;
        // With d[2] fixed at 1, removing y from the two equations gives d[0] and removing x gives
        // d[1]. For f = (1, 1, 1) and g = (1, 2, 4) this yields (2, -3, 1).
        d[0] = -eTerm / bTerm;
        d[1] = -zTerm / yTerm;
        d[2] = 1.0;
    }
    // The opposite vector would fit both normals as well; which of the two comes out depends on
    // the case taken above.
    return ScaleToUnit(d, out);
}

// Replaces the whole matrix instead of adding to it; combine transforms through PreMultiply.
TQMatrix4Dbl& TQMatrix4Dbl::SetTranslation(const TQVector3Dbl& v)
{
    SetIdentity();
    m[3][0] = v.x;
    m[3][1] = v.y;
    m[3][2] = v.z;
    return *this;
}

TQMatrix4Dbl& TQMatrix4Dbl::SetRotationZ(double angle)
{
    SetIdentity();
    const double c = cos(angle);
    const double s = sin(angle);
    m[0][0] = c;
    m[0][1] = s;
    // With row vectors the first row is the image of the x axis: a quarter turn takes (1, 0) to
    // (0, 1).
    m[1][0] = -s;
    m[1][1] = c;
    return *this;
}

TQMatrix4Dbl& TQMatrix4Dbl::SetScale(double sx, double sy, double sz)
{
    memset(m, 0, sizeof(m));
    m[0][0] = sx;
    m[1][1] = sy;
    m[2][2] = sz;
    // The memset also cleared this corner, which must be 1 for points to keep their w.
    m[3][3] = 1.0;
    return *this;
}

// ---------------------------------------------------------------------------
// TQMatrix3Int

TQMatrix3Int& TQMatrix3Int::Multiply(TQMatrix3Int& out, const TQMatrix3Int& other) const
{
    // Unsigned arithmetic wraps as the 32-bit products are meant to.
    uint32_t product[3][3];
    // Forms other * this in a buffer, so out may be either operand. Nothing is divided back:
    // multiplying entries of scale 1024 by each other gives entries of scale 1024 * 1024.
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) {
            uint32_t sum = 0;
            for (int32_t k = 0; k < 3; ++k)
                sum += static_cast<uint32_t>(other.m[i][k]) * static_cast<uint32_t>(m[k][j]);
            product[i][j] = sum;
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t j = 0; j < 3; ++j) out.m[i][j] = static_cast<int32_t>(product[i][j]);
    }
    return out;
}

TQMatrix3Int& TQMatrix3Int::SetRotation(double angle, int32_t scale)
{
    const double half = scale / 2.0;
    const int32_t c = VMTruncateToInt32(floor(cos(angle) * scale + half));
    const int32_t s = VMTruncateToInt32(floor(sin(angle) * scale + half));
    m[0][0] = c;
    m[0][1] = s;
    m[0][2] = 0;
    m[1][0] = -s;
    m[1][1] = c;
    m[1][2] = 0;
    m[2][0] = 0;
    m[2][1] = 0;
    // A plain 1 and not scale, so only the upper 2 by 2 block depends on scale.
    m[2][2] = 1;
    return *this;
}

// ---------------------------------------------------------------------------
// TQMatrixDbl

TQMatrixDbl::TQMatrixDbl(int32_t rowCount, int32_t columnCount) : rows(0), columns(0)
{
    // Sizes that are not positive leave an empty 0 by 0 matrix, as does a failed Resize. A
    // constructor cannot report this, so check rows.
    if (rowCount > 0 && columnCount > 0) Resize(rowCount, columnCount);
}

TQMatrixDbl::~TQMatrixDbl()
{
    elements.Clear();
}

void TQMatrixDbl::Clear()
{
    rows = 0;
    columns = 0;
    elements.Clear();
}

// Keeps the element count equal to rows * columns, or the matrix at 0 by 0 after a failure. Old
// contents are not preserved, even when the size stays the same.
bool TQMatrixDbl::Resize(int32_t r, int32_t c)
{
    const int64_t n = static_cast<int64_t>(r) * c;
    if (r <= 0 || c <= 0 || n > INT32_MAX) {
        Clear();
        return false;
    }
    // An array of the right count is reused, for instance from 2 by 6 to 3 by 4.
    if (elements.GetCount() != n && !elements.SetSize(static_cast<int32_t>(n))) {
        Clear();
        return false;
    }
    rows = r;
    columns = c;
    memset(elements.GetData(), 0, sizeof(double) * static_cast<size_t>(n));
    return true;
}

// This matrix must be a different object from a and b, since Resize zeroes its elements before
// they would be read. Sizes that do not fit leave it empty.
void TQMatrixDbl::SetProduct(const TQMatrixDbl& a, const TQMatrixDbl& b)
{
    if (a.columns != b.rows || a.rows <= 0 || b.columns <= 0 || a.columns <= 0) {
        Clear();
        return;
    }
    if (!Resize(a.rows, b.columns)) return;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (int32_t k = 0; k < a.columns; ++k) sum += a.At(i, k) * b.At(k, j);
            At(i, j) = sum;
        }
    }
}

// As in SetProduct, a must be another object, because Resize clears the destination first.
void TQMatrixDbl::SetTranspose(const TQMatrixDbl& a)
{
    if (a.rows <= 0 || a.columns <= 0) {
        Clear();
        return;
    }
    if (!Resize(a.columns, a.rows)) return;
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) At(i, j) = a.At(j, i);
    }
}

void TQMatrixDbl::SetIdentity(int32_t n)
{
    // A size of 0 or less keeps the current one, which must then be square or the matrix is
    // cleared. Resize is skipped for an unchanged size because the loop below writes all elements.
    if (n > 0 && (rows != n || columns != n)) {
        if (!Resize(n, n)) return;
    }
    if (rows != columns || rows <= 0) {
        Clear();
        return;
    }
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) At(i, j) = (i == j) ? 1.0 : 0.0;
    }
}

// Inverts in place with the elimination of GetInverse. There is no return value: a matrix that is
// singular or not square ends up empty, and its former contents are lost.
void TQMatrixDbl::Invert(TQMatrixDbl* scratch)
{
    if (rows != columns || rows <= 0) {
        Clear();
        return;
    }
    const int32_t n = rows;
    TQMatrixDbl temporary;
    // Passing a scratch matrix of the same size avoids an allocation. Scratch may not share
    // storage with this matrix, so in that case the temporary is used.
    TQMatrixDbl& s = (scratch && scratch != this) ? *scratch : temporary;
    s.SetIdentity(n);
    // SetIdentity leaves s empty when its memory cannot be obtained.
    if (s.rows != n) {
        Clear();
        return;
    }

    for (int32_t c = 0; c < n; ++c) {
        if (IsZero(At(c, c))) {
            int32_t k = c + 1;
            while (k < n && IsZero(At(k, c))) ++k;
            if (k == n) {
                Clear();
                return;
            }
            for (int32_t j = 0; j < n; ++j) {
                double t = At(c, j);
                At(c, j) = At(k, j);
                At(k, j) = t;
                t = s.At(c, j);
                s.At(c, j) = s.At(k, j);
                s.At(k, j) = t;
            }
        }
        for (int32_t r = c + 1; r < n; ++r) {
            // Read before the row loop, which overwrites At(r, c) at j == c.
            const double f = At(r, c) / At(c, c);
            for (int32_t j = 0; j < n; ++j) {
                At(r, j) -= f * At(c, j);
                s.At(r, j) -= f * s.At(c, j);
            }
        }
    }
    for (int32_t c = n - 1; c >= 1; --c) {
        for (int32_t r = 0; r < c; ++r) {
            const double f = At(r, c) / At(c, c);
            for (int32_t j = 0; j < n; ++j) {
                At(r, j) -= f * At(c, j);
                s.At(r, j) -= f * s.At(c, j);
            }
        }
    }
    for (int32_t r = 0; r < n; ++r) {
        // Saved first because the loop replaces At(r, r) with an element of the inverse. The
        // scratch matrix itself is not divided, so it does not hold the finished inverse
        // afterwards.
        const double diagonal = At(r, r);
        for (int32_t j = 0; j < n; ++j) At(r, j) = s.At(r, j) / diagonal;
    }
}

// ---------------------------------------------------------------------------
// Quaternions

namespace {

// Expects unit quaternions, whose dot product is the cosine of the angle between them. A negative
// dot product does not flip q, so the path may go the long way round.
void Slerp(double out[4], const double p[4], const double q[4], double u)
{
    double d = 0.0;
    for (int32_t i = 0; i < 4; ++i) d += p[i] * q[i];
    // Built aside so that out may be p or q.
    double result[4];
    // The switch lies at about 0.045 radians; below that, sinTheta gets too small to divide by. A
    // dot product rounded above 1 also takes the straight line, so only the lower end needs
    // clamping.
    if (1.0 - d > kSlerpLinearLimit) {
        // acos is taken of the dot product kept inside -1..1 (a rounding
        // step past -1 would give NaN).
        const double theta = acos(d < -1.0 ? -1.0 : d);
        const double sinTheta = sin(theta);
        // At a right angle and u = 0.5 both weights are sin(45 degrees) = 0.707, which keeps the
        // result at unit length.
        const double a = sin((1.0 - u) * theta) / sinTheta;
        const double b = sin(u * theta) / sinTheta;
        for (int32_t i = 0; i < 4; ++i) result[i] = p[i] * a + q[i] * b;
    } else {
        // The result is not scaled back to unit length; over so small an angle the loss is slight.
        for (int32_t i = 0; i < 4; ++i) result[i] = p[i] * (1.0 - u) + q[i] * u;
    }
    memcpy(out, result, sizeof(result));
}

} // namespace

double* InterpolateSquad(double out[4], const double q0[4], const double s0[4], const double q1[4], const double s1[4],
                         double t)
{
    // Separate buffers, because q1 and s1 are still needed after the first result and out may
    // overlap an input.
    double a[4];
    double b[4];
    Slerp(a, q0, q1, t);
    Slerp(b, s0, s1, t);
    // The weight is 0 at t = 0 and t = 1, so the curve passes through q0 and q1. It peaks at 0.5
    // in the middle, where s0 and s1 pull the most.
    Slerp(out, a, b, 2.0 * t * (1.0 - t));
    return out;
}

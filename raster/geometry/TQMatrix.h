// Matrices of the geometry library: the 4 x 4 double matrix of path drags
// and the 3D camera, the 3 x 3 int32 matrix of quarter turns and flips of
// pixel blocks, the general double matrix of the least-squares Bezier fit,
// and the quaternion interpolation of animated model rotations.
//
// Points are row vectors multiplied from the left (p' = p x M), so the
// translation lies in the last row and a product A x B applies A first.
// Inversions take a pivot below 1e-6 in magnitude as zero.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"

struct TQVector3Dbl;  // TQVector.h

// 4 x 4 doubles in row order, m[row][column]; (x, y, z, 1) x M, the
// translation in row 3. Constructed as the identity.
struct TQMatrix4Dbl {
    double m[4][4];

    TQMatrix4Dbl();

    TQMatrix4Dbl& SetIdentity();
    // this = other x this (other may be this matrix).
    TQMatrix4Dbl& PreMultiply(const TQMatrix4Dbl& other);
    // The inverse into out (which may be this matrix), by Gauss-Jordan: a
    // pivot below 1e-6 is replaced by the first row below it that has one
    // of at least 1e-6 (rows are swapped only then). False, and out the
    // identity, when a column has no usable pivot.
    bool GetInverse(TQMatrix4Dbl& out) const;
    // The unit direction d that the matrix maps onto the screen point: the
    // two plane normals U = column 0 - x column 3 and W = column 1 - y
    // column 3 (rows 0 to 2) with U . d = 0 and W . d = 0. False (out
    // unchanged) when the normals give no direction.
    bool UnprojectDirection(double x, double y, double out[3]) const;
    // Identity with row 3 = (v.x, v.y, v.z, 1).
    TQMatrix4Dbl& SetTranslation(const TQVector3Dbl& v);
    // Rows (cos, sin, 0, 0), (-sin, cos, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1):
    // (x, y) becomes (x cos - y sin, x sin + y cos).
    TQMatrix4Dbl& SetRotationZ(double angle);
    // The diagonal (sx, sy, sz, 1), all else 0.
    TQMatrix4Dbl& SetScale(double sx, double sy, double sz);
};

// 3 x 3 int32 matrix in row order, m[row][column]. A pixel position is the
// row vector (x, y, 1) multiplied from the left, so row 2 holds the
// translation: x' = m[0][0] x + m[1][0] y + m[2][0].
struct TQMatrix3Int {
    int32_t m[3][3];

    // out = other x this in 32-bit integer arithmetic (wrapping); every
    // input is read before out is written, so out may be either operand.
    TQMatrix3Int& Multiply(TQMatrix3Int& out, const TQMatrix3Int& other) const;
    // Rows (c, s, 0), (-s, c, 0), (0, 0, 1) with c = floor(cos(angle) x
    // scale + scale / 2) and s likewise from the sine, in doubles: with
    // scale 1 the quarter turns give exact 0, 1 and -1 entries.
    TQMatrix3Int& SetRotation(double angle, int32_t scale);
};

// General matrix of doubles: rows x columns elements in row order, (r, c)
// at index r x columns + c. A failed operation leaves 0 x 0 with no
// elements; callers test the row or column count.
class TQMatrixDbl {
public:
    // All elements 0; 0 x 0 for a size of 0 or less or a refused block.
    explicit TQMatrixDbl(int32_t rowCount = 0, int32_t columnCount = 0);
    ~TQMatrixDbl();

    double& At(int32_t r, int32_t c) { return elements[r * columns + c]; }
    double At(int32_t r, int32_t c) const { return elements[r * columns + c]; }

    // this = a x b; 0 x 0 when a's columns differ from b's rows. This must
    // be neither a nor b.
    void SetProduct(const TQMatrixDbl& a, const TQMatrixDbl& b);
    // this = the transpose of a; this must not be a.
    void SetTranspose(const TQMatrixDbl& a);
    // With n > 0 the matrix becomes n x n first (when it is not already); a
    // square matrix then becomes the identity of its size, any other 0 x 0.
    void SetIdentity(int32_t n);
    // Inverts this matrix in place by Gauss-Jordan; 0 x 0 when it is not
    // square or is singular. scratch (or a temporary when null) receives the
    // row operations on the identity: the right-hand side before the final
    // division by the diagonal.
    void Invert(TQMatrixDbl* scratch);

    // Empties the matrix (0 x 0, elements freed).
    void Clear();

    int32_t rows;
    int32_t columns;
    TQArray<double> elements;

private:
    // Makes the matrix r x c with zeroed elements; false (and 0 x 0) when
    // the block is refused. The element array changes only when the count
    // does.
    bool Resize(int32_t r, int32_t c);
};

// Quaternion interpolation between the keys q0 and q1 with the inner
// control quaternions s0 and s1: slerp(slerp(q0, q1, t), slerp(s0, s1, t),
// 2t(1 - t)). Dot products are taken as they are (no flip to the shorter
// arc) and the result is not renormalised. Answers out.
double* InterpolateSquad(double out[4], const double q0[4], const double s0[4], const double q1[4], const double s1[4],
                         double t);

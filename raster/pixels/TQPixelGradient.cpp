// Gradient fill of a TQColor64 rectangle: linear, circular, mirrored linear
// and diamond, each pixel the average of 3 x 3 samples.
#include <math.h>

#include "raster/pixels/TQPixelKernels.h"
#include "raster/pixels/TQPixelMath_p.h"

using namespace tqpixels;

namespace {

// Sample offsets inside a pixel, thirds of a pixel around its centre
// (rows of samples run top to bottom, samples in a row left to right).
const double kThird = 0.3333333333333333;
const double kOffsets[3] = {-kThird, 0.0, kThird};
// Weight of one of the nine samples.
const double kNinth = 0.1111111111111111;

// An end colour with its alpha scaled by an opacity in percent (integer
// division toward zero, kept to 16 bits), channels as doubles.
void EndColour(uint32_t argb, int32_t opacity, double out[4])
{
    const TQColor64 c = Argb32ToColor64(argb);
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = (uint16_t)((int64_t)((argb >> 24) << 8) * opacity / 100);
}

} // namespace

void FillGradient(uint32_t shape, TQColor64* pixels, int32_t width, int32_t height, const VMPoint& point1,
                  uint32_t argb1, int32_t opacity1, const VMPoint& point2, uint32_t argb2, int32_t opacity2,
                  int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    if (!pixels || shape > 3)
        return;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right < 0 || right > width)
        right = width;
    if (bottom < 0 || bottom > height)
        bottom = height;
    if (left >= right || top >= bottom)
        return;

    double cx, cy;
    if (shape <= 1) {
        cx = point1.x;
        cy = point1.y;
    } else {
        cx = (double)((int64_t)point1.x + point2.x) * 0.5;
        cy = (double)((int64_t)point1.y + point2.y) * 0.5;
    }
    const double vx = point2.x - cx, vy = point2.y - cy;
    const double v = sqrt(vx * vx + vy * vy);
    if (v < 1e-6)
        return;
    const double ux = vx / v, uy = vy / v;

    double c1[4], c2[4], span[4];
    EndColour(argb1, opacity1, c1);
    EndColour(argb2, opacity2, c2);
    for (int k = 0; k < 4; k++)
        span[k] = c2[k] - c1[k];

    for (int32_t y = top; y < bottom; y++) {
        TQColor64* row = pixels + (size_t)y * width;
        double qy[3];
        for (int j = 0; j < 3; j++)
            qy[j] = (y + kOffsets[j]) - cy;
        for (int32_t x = left; x < right; x++) {
            double qx[3];
            for (int i = 0; i < 3; i++)
                qx[i] = (x + kOffsets[i]) - cx;
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int j = 0; j < 3; j++) {
                for (int i = 0; i < 3; i++) {
                    double r;
                    if (shape == 0) {
                        r = (qx[i] * ux + qy[j] * uy) / v;
                    } else if (shape == 1) {
                        double d = sqrt(qx[i] * qx[i] + qy[j] * qy[j]);
                        if (d < 1e-6)
                            d = 0;
                        r = d / v;
                    } else if (shape == 2) {
                        r = fabs(qx[i] * ux + qy[j] * uy) / v;
                    } else {
                        r = (fabs(qx[i] * ux + qy[j] * uy) + fabs(qx[i] * uy - qy[j] * ux)) / v;
                    }
                    if (r < 1e-6) {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c1[k];
                    } else if (r > 0.999999) {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c2[k];
                    } else {
                        for (int k = 0; k < 4; k++)
                            sum[k] += c1[k] + r * span[k];
                    }
                }
            }
            row[x].r = ToChannel(sum[0] * kNinth);
            row[x].g = ToChannel(sum[1] * kNinth);
            row[x].b = ToChannel(sum[2] * kNinth);
            row[x].a = ToChannel(sum[3] * kNinth);
        }
    }
}

// The software renderer: golden colour and depth buffers of the draw
// operations per family, the fill rule on shared edges and degenerate
// triangles, packing, blending, lighting values, and RenderObject's
// clipping, culling and transparency order.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "raster/bitmap/TQBitmap.h"
#include "render3d/TQRender3D.h"
#include "render3d/TQRender3DSpan_p.h"
#include "tests/render3d/RenderTestMesh.h"

using namespace rendertest;

namespace {

// Width and height of the default target. With 8 a diagonal from corner to corner runs exactly
// through pixel centres (0.5, 1.5 ...), which is where the fill rule has to decide.
const int32_t kSide = 8;

// One renderer with its own colour and depth buffers. The renderer draws through raw pointers into
// the two vectors, so they must not be resized, and a copied Target would still draw into the
// original's buffers.
struct Target {
    std::vector<uint32_t> colour;
    std::vector<int32_t> depth;
    TQRender3D renderer;

    // The renderer's Clear is needed, not just the vectors' zero fill: a stored depth of 0 is the
    // nearest value, so later draws would fail the depth test. Clear sets the depths to
    // kRender3DDepthClear.
    explicit Target(int32_t w = kSide, int32_t h = kSide) : colour(size_t(w) * size_t(h)), depth(size_t(w) * size_t(h))
    {
        renderer.SetTarget(w, h, colour.data(), depth.data());
        renderer.Clear(0);
    }
    // '#' where the pixel is not the cleared value.
    std::string Mask(int32_t w = kSide, int32_t h = kSide) const
    {
        // Each row ends in a newline, so an 8 x 8 mask has 8 x 9 = 72 characters. A pixel drawn
        // with the packed value 0 cannot be told from an untouched one.
        std::string s;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) s += colour[size_t(y * w + x)] ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// Builds a vertex in target pixels with z between 0 (near) and 1 (far). The constant rhw of 1
// leaves out perspective, and every layer gets the same u and v, so a test may use any layer
// count.
TQRenderPolygonVertex Vertex(double x, double y, double z, const TQColorDbl& colour, double u = 0, double v = 0)
{
    TQRenderPolygonVertex p = {};
    p.x = x;
    p.y = y;
    p.z = z;
    p.rhw = 1.0;
    p.normal = TQVector3Dbl(0, 0, 1);
    p.colour = colour;
    for (int32_t i = 0; i < kRender3DMaxLayers; ++i) {
        p.uv[i][0] = u;
        p.uv[i][1] = v;
    }
    return p;
}

// Colour channels run from 0 to 65280 = 255 x 256, alpha from 0 to 1.
const TQColorDbl kRed = {65280.0, 0.0, 0.0, 1.0};

// Draws with the family of a selector (0 sampled ... 5 flat).
bool Draw(TQRender3D& r, int32_t selector, int32_t count, const TQRenderPolygonVertex* v, int32_t layers,
          TQRenderModelMaterialObject* const* materials)
{
    // Selectors 2 and 3 share one function and differ only in its last argument. Any number
    // outside 0 to 4 ends in the flat family. With 0 layers the callers pass no material array.
    switch (selector) {
    case 0: return r.DrawPolygonSampled(count, v, layers, materials);
    case 1: return r.DrawPolygonShadedTextured(count, v, layers, materials);
    case 2: return r.DrawPolygonFlatTextured(count, v, layers, materials, false);
    case 3: return r.DrawPolygonFlatTextured(count, v, layers, materials, true);
    case 4: return r.DrawPolygonShaded(count, v, layers, materials);
    default: return r.DrawPolygonFlat(count, v, layers, materials);
    }
}

} // namespace

// Every family has to give the same coverage, colour and depth for one untextured triangle. In the
// top row the centres lie at y = 0.5, where the hypotenuse is at x = 7.5: column 7 is exactly on
// it and stays empty, which leaves seven pixels.
TEST(Render3DRaster, OneTriangleGoldenColourAndDepthPerFamily)
{
    // Pixel centres on the hypotenuse (column + row = 7) belong to the
    // triangle on its other side.
    const std::string golden = "#######.\n"
                               "######..\n"
                               "#####...\n"
                               "####....\n"
                               "###.....\n"
                               "##......\n"
                               "#.......\n"
                               "........\n";
    for (int32_t selector = 0; selector <= 5; ++selector) {
        Target t;
        // The two upper corners share z = 0.25, so depth changes with y alone and the column of
        // the pixel tested below does not matter.
        const TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.25, kRed), Vertex(8, 0, 0.25, kRed), Vertex(0, 8, 0.75, kRed)};
        ASSERT_TRUE(Draw(t.renderer, selector, 3, v, 0, nullptr)) << selector;
        EXPECT_EQ(golden, t.Mask()) << "selector " << selector;
        EXPECT_EQ(0xFFFF0000u, t.colour[0]) << selector;
        // Depth runs from 0.25 at the top to 0.75 at the bottom (y = 8).
        const double z = 0.25 + 0.5 * (3.5 / 8.0);
        // Row 3 has its centre at y = 3.5, so z = 0.25 + 0.5 x 0.4375 = 0.46875. The tolerance of
        // two depth steps leaves room for rounding while z is interpolated.
        EXPECT_NEAR(z * 2147483647.0, double(t.depth[size_t(3 * kSide + 1)]), 2.0) << selector;
        EXPECT_EQ(kRender3DDepthClear, t.depth[size_t(7 * kSide + 7)]) << selector << ": untouched";
    }
}

TEST(Render3DRaster, TwoTrianglesSharingAnEdgeDrawEachPixelOnce)
{
    // Half-transparent red over black: a pixel blended twice would differ.
    const TQColorDbl half = {65280.0, 0.0, 0.0, 0.5};
    // Corners go round the quad as a, b, c, d, and a to c is the shared edge. In the last two
    // quads that edge lies on x = 4.5 or y = 4.5, the centres of column 4 or row 4.
    struct Quad {
        const char* what;
        double x[4], y[4];
    } const quads[] = {
        {"axis square, diagonal through pixel centres", {0, 8, 8, 0}, {0, 0, 8, 8}},
        {"sloped quad", {0.3, 7.7, 6.2, 1.1}, {0.6, 1.4, 7.9, 6.3}},
        {"vertical shared edge through centres", {4.5, 8, 4.5, 0}, {0, 4, 8, 4}},
        {"horizontal shared edge through centres", {0, 4, 8, 4}, {4.5, 0, 4.5, 8}},
    };
    for (const Quad& q : quads) {
        for (int32_t selector = 0; selector <= 5; ++selector) {
            Target t;
            const TQRenderPolygonVertex a = Vertex(q.x[0], q.y[0], 0.5, half);
            const TQRenderPolygonVertex b = Vertex(q.x[1], q.y[1], 0.5, half);
            const TQRenderPolygonVertex c = Vertex(q.x[2], q.y[2], 0.5, half);
            const TQRenderPolygonVertex d = Vertex(q.x[3], q.y[3], 0.5, half);
            // The first triangle runs along the shared edge from c to a, the second from a to c,
            // so the fill rule must reach the same decision in both directions.
            const TQRenderPolygonVertex first[3] = {a, b, c}, second[3] = {a, c, d};
            ASSERT_TRUE(Draw(t.renderer, selector, 3, first, 0, nullptr));
            ASSERT_TRUE(Draw(t.renderer, selector, 3, second, 0, nullptr));
            // The centre (3.5, 3.5) lies within all four quads. In the axis square it is on the
            // shared edge itself; if that edge were blended twice, the pixels off the edge would
            // differ from this reference and fail.
            const uint32_t inside = t.colour[size_t(3 * kSide + 3)];
            ASSERT_NE(0u, inside) << q.what;
            // 0 is accepted because the other three quads leave parts of the target empty. Gaps
            // are looked for in the axis square below.
            for (uint32_t value : t.colour) {
                ASSERT_TRUE(value == 0u || value == inside)
                    << q.what << ", selector " << selector << ": a pixel blended twice\n" << t.Mask();
            }
        }
    }
    // The axis square is covered whole, each pixel once.
    Target t;
    const TQRenderPolygonVertex quad[4] = {Vertex(0, 0, 0.5, half), Vertex(8, 0, 0.5, half), Vertex(8, 8, 0.5, half),
                                           Vertex(0, 8, 0.5, half)};
    // Here the quad goes in as one polygon of four corners. All 64 pixels equal and not 0 means
    // that there is neither a gap nor a double blend.
    ASSERT_TRUE(t.renderer.DrawPolygonFlat(4, quad, 0, nullptr));
    for (uint32_t value : t.colour) EXPECT_EQ(t.colour[0], value);
    EXPECT_NE(0u, t.colour[0]);
}

TEST(Render3DRaster, DegenerateAndOutsideTrianglesDrawNothing)
{
    // The cases on the right and below begin exactly at 8, half a pixel past the last centre at
    // 7.5. The horizontal sliver lies on y = 3.5, right on the centres of row 3, but has no area.
    struct Case {
        const char* what;
        double x[3], y[3];
    } const cases[] = {
        {"collinear", {0, 4, 8}, {0, 4, 8}},
        {"one point", {3, 3, 3}, {3, 3, 3}},
        {"horizontal sliver", {0, 8, 4}, {3.5, 3.5, 3.5}},
        {"left of the target", {-9, -1, -5}, {0, 0, 8}},
        {"right of the target", {8, 12, 10}, {0, 0, 8}},
        {"above", {0, 8, 4}, {-9, -9, -1}},
        {"below", {0, 8, 4}, {8, 8, 12}},
    };
    for (const Case& c : cases) {
        for (int32_t selector = 0; selector <= 5; ++selector) {
            Target t;
            const TQRenderPolygonVertex v[3] = {Vertex(c.x[0], c.y[0], 0.5, kRed), Vertex(c.x[1], c.y[1], 0.5, kRed),
                                                Vertex(c.x[2], c.y[2], 0.5, kRed)};
            // Having nothing to draw counts as success, so the draw still returns true.
            EXPECT_TRUE(Draw(t.renderer, selector, 3, v, 0, nullptr));
            EXPECT_EQ(std::string(size_t(kSide) * (kSide + 1), '.').size(), t.Mask().size());
            for (uint32_t value : t.colour) ASSERT_EQ(0u, value) << c.what << ", selector " << selector;
            // Depth is checked as well, since a stray depth write would leave the picture
            // unchanged and only hide later draws.
            for (int32_t value : t.depth) ASSERT_EQ(kRender3DDepthClear, value) << c.what;
        }
    }
}

TEST(Render3DRaster, DepthTestPackingAndTransparentPixels)
{
    // The squares below pile up in this one target, and each expectation depends on the depth and
    // colour left by the draws before it.
    Target t;
    const auto square = [&](double z, const TQColorDbl& colour) {
        const TQRenderPolygonVertex v[4] = {Vertex(0, 0, z, colour), Vertex(8, 0, z, colour), Vertex(8, 8, z, colour),
                                            Vertex(0, 8, z, colour)};
        return t.renderer.DrawPolygonFlat(4, v, 0, nullptr);
    };
    ASSERT_TRUE(square(0.5, kRed));
    const TQColorDbl green = {0.0, 65280.0, 0.0, 1.0};
    ASSERT_TRUE(square(0.5, green));
    EXPECT_EQ(0xFF00FF00u, t.colour[0]) << "equal depth passes";
    ASSERT_TRUE(square(0.75, kRed));
    EXPECT_EQ(0xFF00FF00u, t.colour[0]) << "farther fails";
    const TQColorDbl clear = {65280.0, 65280.0, 65280.0, 0.0};
    // At 0.25 this square is nearer than the stored 0.5, so the depth test alone would let it
    // through. Only its alpha of 0 keeps both buffers as they were.
    ASSERT_TRUE(square(0.25, clear));
    EXPECT_EQ(0xFF00FF00u, t.colour[0]) << "alpha 0 writes no colour";
    // 0.5 x 2147483647 = 1073741823.5, cut to 1073741823.
    EXPECT_EQ(int32_t(0.5 * 2147483647.0), t.depth[0]) << "and no depth";

    // A channel is divided by 256 and rounded: 129 / 256 is just over one half and gives 1, while
    // the exact half at 128 gives 0. 32768 / 256 is exactly 128.
    struct Packing {
        double channel;
        uint32_t byte;
    } const packings[] = {{65280.0, 255}, {128.0, 0}, {129.0, 1}, {0.0, 0}, {32768.0, 128}};
    for (const Packing& p : packings) {
        Target one;
        const TQColorDbl c = {p.channel, 0.0, 0.0, 1.0};
        const TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.5, c), Vertex(8, 0, 0.5, c), Vertex(0, 8, 0.5, c)};
        ASSERT_TRUE(one.renderer.DrawPolygonShaded(3, v, 0, nullptr));
        // Red sits in bits 16 to 23 below the opaque alpha, so the other channels must stay 0.
        EXPECT_EQ(0xFF000000u | (p.byte << 16), one.colour[0]) << p.channel;
    }
}

// The flat family's constant-pixel row loop: the four-lane loop against
// the portable one over rows whose stored depths pass, fail and tie, with
// depths below 0, at and beyond the far end, NaN, and spans of every
// length from 1 to 13 starting at each alignment.
TEST(Render3DRaster, ConstantSpanLoopsWriteTheSamePixels)
{
    // The getter returns null where the four-lane loop cannot run. The skip leaves the whole test,
    // including the DepthOf checks at its end.
    const render3d::ConstantSpanFill vector = render3d::GetVectorConstantSpanFill();
    if (!vector) GTEST_SKIP() << "no AVX2";
    // The longest span ends at column 3 + 13 - 1 = 15, so columns 16 to 23 are never part of a
    // span and show a loop that writes past its end.
    const int32_t width = 24;
    struct Depths {
        const char* what;
        double zRow, zStep;
    } const cases[] = {
        {"rising through the stored depths", 0.1, 0.03},
        {"falling", 0.9, -0.031},
        {"below 0 into the range", -0.2, 0.05},
        {"beyond the far end", 0.95, 0.01},
        {"exactly the far end", 1.0, 0.0},
        {"exactly 0", 0.0, 0.0},
        {"NaN", NAN, 0.01},
        {"tiny steps", 0.5, 1e-12},
    };
    for (const Depths& d : cases) {
        for (int32_t first = 0; first < 4; ++first) {
            // Lengths 1 to 13 give zero to three full groups of four with each possible remainder,
            // so both the wide part and the leftover columns are run.
            for (int32_t length = 1; length <= 13; ++length) {
                std::vector<uint32_t> colourA(width), colourB(width);
                std::vector<int32_t> depthA(width), depthB(width);
                for (int32_t i = 0; i < width; ++i) {
                    // Each column starts with its own colour, so a pixel left alone, written or
                    // moved to a wrong column can be told apart.
                    colourA[size_t(i)] = colourB[size_t(i)] = 0xFF000000u | uint32_t(i);
                    // Stored depths around the row's own: some ahead, some
                    // behind, some equal.
                    int32_t stored = render3d::DepthOf(d.zRow + i * d.zStep);
                    // Columns with i % 3 = 0 keep the row's own depth and tie. Here the stored
                    // depth moves one step nearer, so the row fails; the next line moves it one
                    // step farther, so the row passes. Both guards keep the value between 0 and
                    // kRender3DDepthClear.
                    if (i % 3 == 1) stored = stored > 0 ? stored - 1 : stored;
                    if (i % 3 == 2 && stored < kRender3DDepthClear) stored += 1;
                    if (i % 5 == 4) stored = kRender3DDepthClear;
                    depthA[size_t(i)] = depthB[size_t(i)] = stored;
                }
                // The last column is inclusive: first 2 with length 5 covers columns 2 to 6.
                const int32_t last = first + length - 1;
                render3d::FillConstantSpanPortable(colourA.data(), depthA.data(), first, last, d.zRow, d.zStep,
                                                   0xFF123456u);
                vector(colourB.data(), depthB.data(), first, last, d.zRow, d.zStep, 0xFF123456u);
                // The whole vectors are compared, so columns before and after the span count too.
                EXPECT_EQ(colourA, colourB) << d.what << " from " << first << ", " << length << " columns";
                EXPECT_EQ(depthA, depthB) << d.what << " from " << first << ", " << length << " columns";
            }
        }
    }
    // The conversion's ends.
    EXPECT_EQ(0, render3d::DepthOf(NAN));
    // Values below 0 and NaN become 0, values from 1 up become the far end. The vector loop needs
    // the same ends: a plain x86 conversion turns NaN or an overflow into the most negative
    // integer, which would pass as nearest.
    EXPECT_EQ(0, render3d::DepthOf(-0.5));
    EXPECT_EQ(kRender3DDepthClear, render3d::DepthOf(1.0));
    EXPECT_EQ(kRender3DDepthClear, render3d::DepthOf(7.0));
    EXPECT_EQ(1073741823, render3d::DepthOf(0.5));
}

TEST(Render3DRaster, TexturedFamiliesSampleAndAddress)
{
    // A 4 x 1 texture: red, green, blue, white.
    TQBitmap* bitmap = new TQBitmap;
    ASSERT_TRUE(bitmap->Create(4, 1));
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int32_t i = 0; i < 4; ++i) bitmap->pixels[i] = texels[i];
    // The bitmap is handed to the texture and the texture to the material. The test takes and
    // gives back a reference on the material alone.
    TQRenderModelBitmapTextureObject* texture = new TQRenderModelBitmapTextureObject(bitmap);
    TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("t");
    material->Acquire();
    material->SetTexture(texture);
    // With lighting off and white vertices the texel reaches the target unchanged, so a pixel
    // directly names the texel that was picked.
    material->lit = false;
    TQRenderModelMaterialObject* materials[1] = {material};
    const TQColorDbl white = {65280.0, 65280.0, 65280.0, 1.0};

    // The texel column is u x 4 rounded down: 0.6 gives 2.4 and so texel 2, 1.7 gives 6.8 and is
    // clamped from 6 to 3. The negative cases matter because a plain C++ remainder would keep -1
    // instead of wrapping it to 3.
    struct Case {
        uint16_t address;
        double u;
        // The loop below compares flat with selector 3 and shaded with selector 1. Outside the
        // border selector 3 skips the layer and leaves the white vertex colour, while selector 1
        // gets alpha 0 and writes nothing, so the cleared 0 remains.
        uint32_t flat, shaded;  // expected pixel of families 3 and 4
    } const cases[] = {
        {kRenderAddressClamp, 0.6, 0xFF0000FFu, 0xFF0000FFu},  // texel 2
        {kRenderAddressClamp, 1.7, 0xFFFFFFFFu, 0xFFFFFFFFu},  // clamped to 3
        {kRenderAddressWrap, -0.25, 0xFFFFFFFFu, 0xFFFFFFFFu},  // -1 wraps to 3
        {kRenderAddressWrap, -1.0, 0xFFFF0000u, 0xFFFF0000u},  // -4 wraps to 0
        {kRenderAddressBorder, 1.5, 0xFFFFFFFFu, 0u},          // skipped / transparent black
    };
    for (const Case& c : cases) {
        material->addressU = c.address;
        for (int32_t selector : {1, 3}) {
            Target t;
            const TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.5, white, c.u, 0.5), Vertex(8, 0, 0.5, white, c.u, 0.5),
                                                Vertex(0, 8, 0.5, white, c.u, 0.5)};
            ASSERT_TRUE(Draw(t.renderer, selector, 3, v, 1, materials));
            EXPECT_EQ(selector == 3 ? c.flat : c.shaded, t.colour[0]) << "address " << c.address << " u " << c.u
                                                                       << " selector " << selector;
        }
    }
    // Sampled: halfway between texels 0 and 1 the bilinear filter mixes them.
    material->addressU = kRenderAddressClamp;
    Target t;
    const TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.5, white, 0.25, 0.5), Vertex(8, 0, 0.5, white, 0.25, 0.5),
                                        Vertex(0, 8, 0.5, white, 0.25, 0.5)};
    ASSERT_TRUE(t.renderer.DrawPolygonSampled(3, v, 1, materials));
    // u = 0.25 is position 1.0, midway between the texel centres 0.5 and 1.5. Red and green each
    // come to 127.5, stored as 0x7F, and both texels are opaque, so alpha stays 0xFF.
    EXPECT_EQ(0xFF7F7F00u, t.colour[0]) << std::hex << t.colour[0];
    material->Release();
}

namespace {

// Channels of two packed pixels within one step of each other.
::testing::AssertionResult NearPixel(uint32_t want, uint32_t got)
{
    for (int32_t shift = 0; shift < 32; shift += 8) {
        // The channels are made signed before subtracting; unsigned 0x66 - 0x67 would wrap to a
        // huge number and fail a pixel that is only one step off.
        const int32_t a = int32_t((want >> shift) & 0xFF), b = int32_t((got >> shift) & 0xFF);
        if (a - b > 1 || b - a > 1) {
            return ::testing::AssertionFailure() << std::hex << "want 0x" << want << ", got 0x" << got;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// The sampled family (the model layer's) shows a material's colour and the
// lighting also without a texture. Lights: one directional light along the
// surface normal (0, 0, 1) of colour (0.8, 0.6, 0.4) and an ambient light
// of 0.2 grey. Material: colour (0.5, 1, 0.25), diffuse 0.5, ambient 0.5,
// emissive 0.2, no specular. Lit: r = 0.5 x 0.8 x 0.5 + 0.1 + 0.2 x 0.5 =
// 0.4, g = 0.3 + 0.1 + 0.2 = 0.6, b = 0.05 + 0.1 + 0.05 = 0.2, that is the
// bytes 0x66, 0x99, 0x33; facing away only ambient and emissive are left:
// 0.2, 0.3, 0.15. A 1 x 1 texture of 0x80, 0x40, 0xFF is multiplied by the
// same lit colour.
TEST(Render3DRaster, SampledFamilyLightsTexturedAndUntexturedMaterials)
{
    TQRenderLightSet lights;
    lights.Clear();
    TQRenderDirLight sun;
    sun.direction = TQVector3Dbl(0, 0, 1);
    sun.color = TQRenderLightColor(0.8, 0.6, 0.4);
    lights.directionalLights.Add(sun);
    TQRenderAmbLight ambient;
    ambient.color = TQRenderLightColor(0.2, 0.2, 0.2);
    lights.ambientLights.Add(ambient);

    TQBitmap* bitmap = new TQBitmap;
    ASSERT_TRUE(bitmap->Create(1, 1));
    bitmap->pixels[0] = 0xFF8040FFu;
    TQRenderModelBitmapTextureObject* texture = new TQRenderModelBitmapTextureObject(bitmap);
    // The test's own reference keeps the texture alive while the materials of the single cases are
    // released. It is given back at the end.
    texture->Acquire();

    const TQColorDbl white = {65280.0, 65280.0, 65280.0, 1.0};
    const TQColorDbl redGreen = {65280.0, 32640.0, 0.0, 1.0};
    // The lit colour (0.4, 0.6, 0.2) is multiplied by the vertex colour or texel: red-green
    // vertices give 0.4, 0.3, 0, that is 0x66, 0x4C, 0x00. The texel gives 0x80 x 0.4 = 51 = 0x33,
    // 0x40 x 0.6 = 38 = 0x26 and 0xFF x 0.2 = 51 = 0x33. Unlit and textured, the material's colour
    // plays no part.
    struct Case {
        const char* what;
        bool textured, lit;
        double normalZ;
        TQColorDbl vertexColour;
        uint32_t pixel;
    } const cases[] = {
        {"untextured, lit", false, true, 1.0, white, 0xFF669933u},
        {"untextured, lit, times the vertex colour", false, true, 1.0, redGreen, 0xFF664C00u},
        {"untextured, facing away: ambient and emissive", false, true, -1.0, white, 0xFF334C26u},
        {"untextured, unlit: the material's colour", false, false, 1.0, white, 0xFF7FFF40u},
        {"textured, lit: the texel times the lit colour", true, true, 1.0, white, 0xFF332633u},
        {"textured, unlit: the texel", true, false, 1.0, white, 0xFF8040FFu},
    };
    for (const Case& c : cases) {
        TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("m");
        material->Acquire();
        const double colour[4] = {0.5, 1.0, 0.25, 1.0};
        for (int32_t k = 0; k < 4; ++k) material->colour[k] = colour[k];
        material->diffuse = 0.5;
        material->ambient = 0.5;
        material->emissive = 0.2;
        material->specular = 0.0;
        material->lit = c.lit;
        if (c.textured) material->SetTexture(texture);
        TQRenderModelMaterialObject* materials[1] = {material};
        Target t;
        t.renderer.SetLights(&lights);
        TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.5, c.vertexColour, 0.5, 0.5),
                                      Vertex(8, 0, 0.5, c.vertexColour, 0.5, 0.5),
                                      Vertex(0, 8, 0.5, c.vertexColour, 0.5, 0.5)};
        // Vertex() always sets the normal to (0, 0, 1), so the facing-away case has to replace it.
        for (TQRenderPolygonVertex& p : v) p.normal = TQVector3Dbl(0, 0, c.normalZ);
        ASSERT_TRUE(t.renderer.DrawPolygonSampled(3, v, 1, materials)) << c.what;
        EXPECT_TRUE(NearPixel(c.pixel, t.colour[size_t(2 * kSide + 2)])) << c.what;
        // Normals, colours and texture coordinates agree at all three corners, so this comparison
        // can be exact where the one with the expected value allows one step.
        EXPECT_EQ(t.colour[size_t(2 * kSide + 2)], t.colour[0]) << c.what << ": the same over the triangle";
        EXPECT_EQ(0u, t.colour[size_t(7 * kSide + 7)]) << c.what;
        material->Release();
    }
    // A layer without a material still shows the vertex colours alone.
    TQRenderModelMaterialObject* none[1] = {nullptr};
    Target t;
    t.renderer.SetLights(&lights);
    const TQRenderPolygonVertex v[3] = {Vertex(0, 0, 0.5, redGreen), Vertex(8, 0, 0.5, redGreen),
                                        Vertex(0, 8, 0.5, redGreen)};
    ASSERT_TRUE(t.renderer.DrawPolygonSampled(3, v, 1, none));
    EXPECT_EQ(0xFFFF7F00u, t.colour[0]);
    texture->Release();
}

TEST(Render3DLighting, Values)
{
    // Lighting is evaluated without a target, and a new renderer already has a directional light,
    // which the first part uses.
    TQRender3D renderer;
    TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("m");
    material->Acquire();
    // This refers into the renderer's own light set. It is read only to work out the normal,
    // before SetLights replaces the set.
    const TQRenderDirLight& sun = renderer.GetLights().directionalLights[0];
    const double length = sqrt(sun.direction.x * sun.direction.x + sun.direction.y * sun.direction.y +
                               sun.direction.z * sun.direction.z);
    const TQVector3Dbl n(sun.direction.x / length, sun.direction.y / length, sun.direction.z / length);
    // The eye (the origin) lies along the normal from the point.
    const TQVector3Dbl p(-n.x * 5, -n.y * 5, -n.z * 5);
    TQColorDbl out;
    renderer.EvaluateLighting(&out, &p, &n, material);
    // The sum is 1.275, so this also checks the upper limit of 1.
    EXPECT_DOUBLE_EQ(1.0, out.r) << "0.6 + 0.075 + 0.5 + 0.1, clamped";
    EXPECT_DOUBLE_EQ(1.0, out.a);

    // Facing away from the light: no diffuse, but ambient 0.075, emissive
    // 0.1 and the specular of the reflected eye ray, which here points at
    // the light.
    const TQVector3Dbl away(-n.x, -n.y, -n.z);
    renderer.EvaluateLighting(&out, &p, &away, material);
    EXPECT_NEAR(0.175 + 0.5, out.g, 1e-3);

    material->colour[3] = 0.5;
    // Null stands for no lights at all. The material's alpha of 0.5 still has to arrive in the
    // result.
    renderer.SetLights(nullptr);
    renderer.EvaluateLightingFull(3, 4, &out, &p, &n, material);
    EXPECT_NEAR(0.1, out.r, 1e-12) << "no lights: the emissive term";
    EXPECT_EQ(0.5, out.a);

    // Power 0: every directional light adds its specular in full.
    TQRenderLightSet lights;
    lights.Clear();
    TQRenderDirLight side;
    side.direction = TQVector3Dbl(1, 0, 0);
    side.color = TQRenderLightColor(1, 1, 1);
    lights.directionalLights.Add(side);
    // The same light is added twice. Both stand at right angles to the normal (0, 1, 0), so
    // diffuse is 0 and only the specular is left: 2 x 0.125 = 0.25.
    lights.directionalLights.Add(side);
    renderer.SetLights(&lights);
    material->power = 0.0;
    material->specular = 0.125;
    material->emissive = 0.0;
    const TQVector3Dbl up(0, 1, 0);
    renderer.EvaluateLighting(&out, &p, &up, material);
    EXPECT_NEAR(0.25, out.b, 1e-12);

    // A point light with distance factor 0 adds nothing.
    lights.Clear();
    TQRenderPointLight point;
    point.position = TQVector3Dbl(0, 5, 0);
    point.color = TQRenderLightColor(1, 1, 1);
    point.spotBias = 1.0;
    point.distanceFactor = 0.0;
    lights.pointLights.Add(point);
    renderer.SetLights(&lights);
    const TQVector3Dbl origin(0, 0, 0);
    renderer.EvaluateLightingFull(0, 0, &out, &origin, &up, material);
    EXPECT_EQ(0.0, out.r);
    lights.pointLights[0].distanceFactor = 1.0;
    // The set is handed over again after each change, so the test does not depend on whether the
    // renderer keeps the pointer or a copy.
    renderer.SetLights(&lights);
    renderer.EvaluateLightingFull(0, 0, &out, &origin, &up, material);
    // The light is 5 straight above the point, so the cosine is 1 and diffuse is 0.6 / 25 = 0.024.
    // The specular is not divided by the distance, which gives 0.149.
    EXPECT_NEAR(0.6 / 25.0 + 0.125, out.r, 1e-9) << "diffuse / distance^2 plus specular";
    EXPECT_EQ(0.0, renderer.EvaluateLighting(&out, &origin, &up, material)->r) << "point lights only in the full form";
    material->Release();
}

namespace {

// A square of side 2 x scale at depth z facing the camera (the default
// camera at the origin looking along -z).
VectorMesh* Square(float z, float half, uint32_t colour)
{
    // Both triangles run counter-clockwise as seen from the camera, which makes them front faces.
    // Reversing that order makes them back faces.
    VectorMesh* mesh = new VectorMesh;
    mesh->AddTriangle(TQVector3(-half, -half, z), TQVector3(half, -half, z), TQVector3(half, half, z), colour);
    mesh->AddTriangle(TQVector3(-half, -half, z), TQVector3(half, half, z), TQVector3(-half, half, z), colour);
    return mesh;
}

} // namespace

TEST(Render3DObject, ProjectsClipsAndCulls)
{
    // At distance 4 the view reaches 2 to each side, so a half side of 1 fills half the width and
    // height: columns and rows 2 to 5, 4 x 4 = 16 pixels. A half side of 50 is clipped to all 64.
    struct Case {
        const char* what;
        float z, half;
        bool flip;
        bool twoSided;
        int32_t covered;  // pixels of the 8 x 8 target
    } const cases[] = {
        {"in front, a quarter of the view", -4.0f, 1.0f, false, false, 16},
        {"crossing every side plane", -4.0f, 50.0f, false, false, 64},
        {"behind the eye", 4.0f, 1.0f, false, false, 0},
        {"back faces culled", -4.0f, 1.0f, true, false, 0},
        {"back faces of a two-sided material drawn", -4.0f, 1.0f, true, true, 16},
    };
    for (const Case& c : cases) {
        Target t;
        VectorMesh* mesh = Square(c.z, c.half, 0xFFFFFFFFu);
        // Swapping two corners of each triangle reverses its winding without moving it.
        if (c.flip)
            for (size_t i = 0; i < mesh->indices.size(); i += 3) std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
        TQRenderModelTextureMaterialObject* material = new TQRenderModelTextureMaterialObject("m");
        material->twoSided = c.twoSided;
        material->lit = false;
        mesh->AddMaterial(material);
        TQRenderModelObject* object = ObjectOf({mesh});
        for (int32_t selector : {0, 5}) {
            // Without this Clear the pixels of the first selector would be counted again for the
            // second.
            t.renderer.Clear(0);
            ASSERT_TRUE(t.renderer.RenderObject(object, nullptr, selector)) << c.what;
            int32_t covered = 0;
            for (uint32_t value : t.colour) covered += value != 0;
            EXPECT_EQ(c.covered, covered) << c.what << ", selector " << selector;
        }
        EXPECT_TRUE(t.renderer.RenderObject(object, nullptr, 9)) << "an unknown selector draws nothing";
        object->Release();
    }
}

TEST(Render3DObject, TransparentMeshesLastEachGroupFarToNear)
{
    Target t;
    // An opaque red square far away, a half-transparent green one between
    // and a small opaque blue one nearest, listed glass first: the glass is
    // drawn last, kept out by the depth test where blue is and blended
    // over red elsewhere.
    VectorMesh* distant = Square(-8.0f, 8.0f, 0xFFFF0000u);
    VectorMesh* glass = Square(-5.0f, 5.0f, 0x8000FF00u);
    VectorMesh* closest = Square(-4.0f, 1.0f, 0xFF0000FFu);
    TQRenderModelTextureMaterialObject* clear = new TQRenderModelTextureMaterialObject("glass");
    clear->colour[3] = 0.5;
    // This has to follow the change of alpha, so that the material's transparent state matches its
    // colour before the faces are sorted.
    clear->UpdateTransparency();
    clear->lit = false;
    glass->AddMaterial(clear);
    TQRenderModelObject* object = ObjectOf({glass, distant, closest});
    ASSERT_TRUE(t.renderer.RenderObject(object, nullptr, 5));
    // Entries 0 and 2 are the first and last face of range 0, entries 1 and 3 those of range 1,
    // both ends included. The glass has faces 0 to 1, the two opaque squares share faces 2 to 5.
    EXPECT_EQ(0, object->drawRanges[0]);
    EXPECT_EQ(1, object->drawRanges[2]) << "the glass's two faces in range 0";
    EXPECT_EQ(2, object->drawRanges[1]);
    EXPECT_EQ(5, object->drawRanges[3]);
    // The loop ends at 4 because it also reads the next face. Order holds only within a group, so
    // faces 1 and 2, from different groups, are not compared.
    for (int32_t i = 2; i < 5; ++i) EXPECT_LE(object->faceOrder[i].depth, object->faceOrder[i + 1].depth);
    EXPECT_EQ(0xFF0000FFu, t.colour[size_t(4 * kSide + 4)]) << "opaque and nearest";
    // The corner lies outside the blue square, which covers only columns and rows 2 to 5, but
    // inside both the red and the green one.
    const uint32_t corner = t.colour[0];
    EXPECT_EQ(0x80u, corner >> 24) << "the default blend code keeps the source alpha";
    EXPECT_GT((corner >> 16) & 0xFF, 0x60u) << "red behind the glass";
    EXPECT_GT((corner >> 8) & 0xFF, 0x60u) << "green glass over it";
    object->Release();
}

TEST(Render3DObject, CancelStopsAndNoTargetDrawsNothing)
{
    Target t;
    TQRenderModelObject* object = ObjectOf({Square(-4.0f, 1.0f, 0xFFFFFFFFu)});
    t.renderer.Cancel(true);
    // False means that the draw was cancelled. An empty picture, a missing target or an unknown
    // selector still returns true.
    EXPECT_FALSE(t.renderer.RenderObject(object, nullptr, 0));
    t.renderer.Cancel(false);
    TQRender3D none;
    EXPECT_FALSE(none.HasTarget());
    EXPECT_TRUE(none.RenderObject(object, nullptr, 0));
    none.Clear(0xFFFFFFFFu);  // 0 x 0: writes nothing
    TQRenderModelTransform moved;
    moved.position = TQVector3Dbl(0, 0, -4);
    // The order matters: the local transform is built from the position, then the world transform
    // from the local one, here without a parent.
    moved.UpdateLocal();
    moved.UpdateWorld(nullptr);
    ASSERT_TRUE(t.renderer.RenderObject(object, &moved, 0));
    EXPECT_NE(0u, t.colour[size_t(4 * kSide + 4)]) << "pushed away, still in the view";
    // The square now lies at distance 8 and covers only columns and rows 3 to 4. Pixel (2, 2)
    // would be covered at distance 4, so it also shows that the cancelled draw left nothing
    // behind.
    EXPECT_EQ(0u, t.colour[size_t(2 * kSide + 2)]) << "and smaller";
    object->Release();
}

// The light set: the default lights, colours from ARGB words, clearing and
// copying.
#include <gtest/gtest.h>

#include "render3d/TQRenderLight.h"

// Checks the light set through its public light lists. A new set starts with one directional and
// one ambient light, and Set on a light turns an ARGB word into a colour scaled by alpha. The last
// test builds one set and follows it through copying, assigning, clearing and resetting, so its
// steps depend on their order.
TEST(TQRenderLightSet, NewSetHoldsTheDefaultLights)
{
    const TQRenderLightSet set;
    ASSERT_EQ(1, set.directionalLights.GetCount());
    ASSERT_EQ(1, set.ambientLights.GetCount());
    EXPECT_EQ(0, set.pointLights.GetCount());
    EXPECT_EQ(0, set.lineLights.GetCount());
    const TQRenderDirLight& sun = set.directionalLights[0];
    // Written with four decimals and not normalized.
    EXPECT_EQ(-0.4082, sun.direction.x);
    EXPECT_EQ(0.8165, sun.direction.y);
    EXPECT_EQ(0.4082, sun.direction.z);
    EXPECT_EQ(1.0, sun.color.r);
    EXPECT_EQ(1.0, sun.color.g);
    EXPECT_EQ(1.0, sun.color.b);
    EXPECT_EQ(0.25, set.ambientLights[0].color.r);
    EXPECT_EQ(0.25, set.ambientLights[0].color.b);
}

TEST(TQRenderLightSet, DirectionalLightFromArgb)
{
    // The expected direction is v with its sign turned and its length kept, so (1, 2, 3) gives
    // (-1, -2, -3). A colour channel is channel * alpha / 65025, where 65025 is 255 * 255: red 255
    // with alpha 128 gives about 0.502.
    const struct {
        TQVector3Dbl v;
        uint32_t argb;
        TQVector3Dbl direction;
        double r, g, b;
    } cases[] = {
        {TQVector3Dbl(0, -1, 0), 0x80FF0000u, TQVector3Dbl(0, 1, 0), 255.0 * 128 / 65025, 0.0, 0.0},
        {TQVector3Dbl(1, 2, 3), 0xFFFFFFFFu, TQVector3Dbl(-1, -2, -3), 1.0, 1.0, 1.0},
        // Alpha 0: a black light that still counts.
        {TQVector3Dbl(0, 0, 1), 0x00FFFFFFu, TQVector3Dbl(0, 0, -1), 0.0, 0.0, 0.0},
        {TQVector3Dbl(0, 0, 1), 0xFF102030u, TQVector3Dbl(0, 0, -1), 16.0 * 255 / 65025, 32.0 * 255 / 65025,
         48.0 * 255 / 65025},
    };
    for (const auto& c : cases) {
        TQRenderDirLight light;
        light.Set(c.v, c.argb);
        // Exact comparison works here even if a zero is negated, because -0.0 equals 0.0.
        EXPECT_EQ(c.direction.x, light.direction.x);
        EXPECT_EQ(c.direction.y, light.direction.y);
        EXPECT_EQ(c.direction.z, light.direction.z);
        EXPECT_DOUBLE_EQ(c.r, light.color.r);
        EXPECT_DOUBLE_EQ(c.g, light.color.g);
        EXPECT_DOUBLE_EQ(c.b, light.color.b);
    }
    EXPECT_NEAR(0.502, TQRenderLightColor::FromArgb(0x80FF0000u).r, 0.001);
    TQRenderAmbLight ambient;
    ambient.Set(0xFF404040u);
    // 64 / 255 is about 0.251, close to but not equal to the default 0.25, so the tight comparison
    // tells the two apart.
    EXPECT_DOUBLE_EQ(64.0 * 255 / 65025, ambient.color.g);
}

TEST(TQRenderLightSet, ClearCopyAndAssign)
{
    TQRenderLightSet set;
    TQRenderPointLight point;
    point.position = TQVector3Dbl(1, 2, 3);
    point.mirrorIntensity = 0.5;
    set.pointLights.Add(point);
    TQRenderLineLight line;
    line.stepLimit = 7.0;
    set.lineLights.Add(line);

    const TQRenderLightSet copy(set);
    ASSERT_EQ(1, copy.pointLights.GetCount());
    EXPECT_EQ(3.0, copy.pointLights[0].position.z);
    EXPECT_EQ(0.5, copy.pointLights[0].mirrorIntensity);
    EXPECT_EQ(7.0, copy.lineLights[0].stepLimit);
    EXPECT_EQ(1, copy.directionalLights.GetCount());

    TQRenderLightSet assigned;
    // Emptied first, so that the ambient light counted below must come from the assignment and not
    // from the defaults.
    assigned.Clear();
    assigned = set;
    EXPECT_EQ(1, assigned.lineLights.GetCount());
    EXPECT_EQ(1, assigned.ambientLights.GetCount());

    // An absent set means no lights at all, not the default ones.
    assigned.Assign(nullptr);
    EXPECT_EQ(0, assigned.directionalLights.GetCount());
    EXPECT_EQ(0, assigned.ambientLights.GetCount());
    EXPECT_EQ(0, assigned.pointLights.GetCount());
    EXPECT_EQ(0, assigned.lineLights.GetCount());

    set.Clear();
    EXPECT_EQ(0, set.directionalLights.GetCount());
    // Clear gives up the storage as well as the count, so a pointer taken from GetData earlier
    // must not be kept across it.
    EXPECT_EQ(nullptr, set.directionalLights.GetData());
    set.SetDefault();
    EXPECT_EQ(1, set.directionalLights.GetCount());
    // SetDefault after Clear brings back the default lights only; the point light added above
    // stays gone.
    EXPECT_EQ(0, set.pointLights.GetCount());
}

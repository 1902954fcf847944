// The light records and the light set.
#include "render3d/TQRenderLight.h"

// Converts ARGB colours to light intensities and manages the four light lists as one value.
// Construction goes through SetDefault, while the assignment operator goes through Assign, which
// also accepts a null source.
TQRenderLightColor TQRenderLightColor::FromArgb(uint32_t argb)
{
    const double a = static_cast<double>((argb >> 24) & 0xFFu);
    const double r = static_cast<double>((argb >> 16) & 0xFFu);
    const double g = static_cast<double>((argb >> 8) & 0xFFu);
    const double b = static_cast<double>(argb & 0xFFu);
    // 65025 is 255 x 255. For 0x80FF8000 red is 255 x 128 / 65025 = 0.502 and green 128 x 128 /
    // 65025 = 0.252.
    return TQRenderLightColor(r * a / 65025.0, g * a / 65025.0, b * a / 65025.0);
}

void TQRenderDirLight::Set(const TQVector3Dbl& v, uint32_t argb)
{
    // The length is kept, so v must already be a unit vector. Light travelling (0, -1, 0) is
    // stored as (0, 1, 0).
    direction = v.Negate();
    color = TQRenderLightColor::FromArgb(argb);
}

TQRenderLightSet::TQRenderLightSet()
{
    SetDefault();
}

TQRenderLightSet::TQRenderLightSet(const TQRenderLightSet& other)
    : directionalLights(other.directionalLights),
      pointLights(other.pointLights),
      lineLights(other.lineLights),
      ambientLights(other.ambientLights)
{
}

TQRenderLightSet& TQRenderLightSet::operator=(const TQRenderLightSet& other)
{
    Assign(&other);
    return *this;
}

void TQRenderLightSet::Clear()
{
    directionalLights.Clear();
    pointLights.Clear();
    lineLights.Clear();
    ambientLights.Clear();
}

void TQRenderLightSet::SetDefault()
{
    // Emptying first keeps repeated calls from piling up lights.
    Clear();
    TQRenderDirLight sun;
    sun.direction = TQVector3Dbl(-0.4082, 0.8165, 0.4082);
    sun.color = TQRenderLightColor(1.0, 1.0, 1.0);
    directionalLights.Add(sun);
    TQRenderAmbLight ambient;
    ambient.color = TQRenderLightColor(0.25, 0.25, 0.25);
    ambientLights.Add(ambient);
}

void TQRenderLightSet::Assign(const TQRenderLightSet* source)
{
    if (!source) {
        Clear();
        return;
    }
    // Self-assignment returns before any list is touched.
    if (source == this) return;
    directionalLights.Assign(source->directionalLights);
    pointLights.Assign(source->pointLights);
    lineLights.Assign(source->lineLights);
    ambientLights.Assign(source->ambientLights);
}

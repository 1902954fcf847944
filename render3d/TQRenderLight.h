// The lighting of a 3D scene: four lists of lights kept by value
// (directional, point, line, ambient). Colours are linear intensities with
// 1.0 as full; the shading clamps each lit channel to 0..1. The program
// itself makes only directional and ambient lights; point and line lights
// arrive only through a copied set, and their fields mean what the shading
// makes of them.
//
// Every light record is made only of doubles, in the order given.
#pragma once

#include <stdint.h>

#include "core/containers/TQArray.h"
#include "raster/geometry/TQVector.h"

struct TQRenderLightColor {
    double r, g, b;

    TQRenderLightColor() : r(0.0), g(0.0), b(0.0) {}
    TQRenderLightColor(double pr, double pg, double pb) : r(pr), g(pg), b(pb) {}

    // The colour of a 32-bit ARGB word: each of R, G and B times A / 65025,
    // so that alpha scales the intensity and opaque white is 1.0.
    static TQRenderLightColor FromArgb(uint32_t argb);
};

struct TQRenderDirLight {
    // Unit vector from the lit surface towards the light.
    TQVector3Dbl direction;
    TQRenderLightColor color;

    // v is the direction in which the light travels (stored reversed).
    void Set(const TQVector3Dbl& v, uint32_t argb);
};

struct TQRenderAmbLight {
    TQRenderLightColor color;

    void Set(uint32_t argb) { color = TQRenderLightColor::FromArgb(argb); }
};

struct TQRenderPointLight {
    TQVector3Dbl position;
    double distanceFactor;
    TQVector3Dbl spotAxis;
    double spotBias;
    TQRenderLightColor color;
    double mirrorHeight;
    double mirrorIntensity;

    TQRenderPointLight() : distanceFactor(0.0), spotBias(0.0), mirrorHeight(0.0), mirrorIntensity(0.0) {}
};

struct TQRenderLineLight {
    TQVector3Dbl direction;  // unit
    double stepFactor;
    TQVector3Dbl start;
    double distanceFactor;
    TQVector3Dbl spotAxis;
    double spotBias;
    TQRenderLightColor color;
    double mirrorHeight;
    double mirrorIntensity;
    double stepLimit;

    TQRenderLineLight()
        : stepFactor(0.0), distanceFactor(0.0), spotBias(0.0), mirrorHeight(0.0), mirrorIntensity(0.0), stepLimit(0.0)
    {
    }
};

static_assert(sizeof(TQRenderDirLight) == 6 * sizeof(double), "directional light: 6 doubles");
static_assert(sizeof(TQRenderAmbLight) == 3 * sizeof(double), "ambient light: 3 doubles");
static_assert(sizeof(TQRenderPointLight) == 13 * sizeof(double), "point light: 13 doubles");
static_assert(sizeof(TQRenderLineLight) == 18 * sizeof(double), "line light: 18 doubles");

class TQRenderLightSet {
public:
    // The default lights.
    TQRenderLightSet();
    // Element by element; a list that cannot grow stays empty.
    TQRenderLightSet(const TQRenderLightSet& other);
    TQRenderLightSet& operator=(const TQRenderLightSet& other);

    // Empties the four lists (storage released).
    void Clear();
    // Exactly one directional light, direction (-0.4082, 0.8165, 0.4082)
    // as written (not normalized) in white, and one ambient light of 0.25.
    // A list that cannot grow lacks its light; nothing is reported.
    void SetDefault();
    // A copy of source, or no lights at all for a null source.
    void Assign(const TQRenderLightSet* source);

    TQArray<TQRenderDirLight> directionalLights;
    TQArray<TQRenderPointLight> pointLights;
    TQArray<TQRenderLineLight> lineLights;
    TQArray<TQRenderAmbLight> ambientLights;
};

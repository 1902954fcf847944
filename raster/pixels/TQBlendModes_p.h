// Private: the colour term X of blend modes 1 to 12, written once for
// scalar doubles (BlendColorDbl) and for the two-lane vectors of the
// composite loops, so both give the same bits.
//
// Inputs per channel: Sca = Sc * Sa and Dca = Dc * Da (premultiplied
// fractions), Sc the source channel fraction, Sa and Da the alpha
// fractions. The result channel is X * 65280 / Ra. Every expression is
// evaluated left to right as written; the two-branch modes compute both
// branches and select per lane (for scalars the select is a plain choice).
//
// Colour dodge and burn divide in their second branch by 1 - Sc and by
// Sca. For channels and alphas in range these are 0 only where the first
// branch is taken, and there the quotient is dropped; but 0 / 0 and x / 0
// raise a floating-point exception, which a process that unmasks them
// (some tablet drivers do) would not survive. A divisor of exactly 0 is
// therefore replaced before the division (NonZeroDivisor): every other
// divisor, and so every quotient that is used, keeps its bits.
#pragma once

#include "raster/pixels/TQPixelMath_p.h"

namespace tqpixels {

// The divisor d, or 1e-200 where d is 0. Out of range (a negative alpha
// from an overlay alpha above 65280, a target channel above 65280) a lane
// may take the dividing branch with a divisor of 0; its quotient, once
// infinite, is then 1e160 or more (the dividends are not below 1e-40), and
// both store as channel 0. A dropped quotient, a dividend of a few units
// over 1e-200, stays far from overflowing.
template <class V>
inline V NonZeroDivisor(V d)
{
    const V zero(0.0), tiny(1e-200);
    return Select(d == zero, tiny, d);
}

// An alpha fraction that is exactly 1 in every lane of a group (all its
// targets opaque, or its sources too): a product with it is the other
// factor, and 1 minus it is Zero, whose products and sums are left out.
// Leaving out a term x * 0 (x finite) changes a sum at most from -0 to +0,
// and a zero's sign reaches no stored channel: the comparisons, Min and
// Max take both zeros alike, no divisor is made from such a sum, and a
// zero stores as 0. Where a vector is needed they become 1.0 and 0.0.
// (Internal linkage: the AVX2 loops instantiate them too.)
namespace {
struct OpaqueAlpha {
    template <class V>
    operator V() const
    {
        return V(1.0);
    }
};
struct Zero {
    template <class V>
    operator V() const
    {
        return V(0.0);
    }
};
template <class V>
inline V OneMinus(V d)
{
    return V(1.0) - d;
}
inline Zero OneMinus(OpaqueAlpha)
{
    return Zero();
}
template <class V>
inline V operator*(V a, OpaqueAlpha)
{
    return a;
}
template <class V>
inline V operator*(OpaqueAlpha, V b)
{
    return b;
}
inline OpaqueAlpha operator*(OpaqueAlpha, OpaqueAlpha)
{
    return OpaqueAlpha();
}
template <class V>
inline V operator-(OpaqueAlpha, V b)
{
    return V(1.0) - b;
}
template <class V>
inline auto operator>(OpaqueAlpha, V b)
{
    return V(1.0) > b;
}
template <class V>
inline auto operator>=(V a, OpaqueAlpha)
{
    return a >= V(1.0);
}
template <class V>
inline Zero operator*(V, Zero)
{
    return Zero();
}
template <class V>
inline V operator+(V a, Zero)
{
    return a;
}
template <class V>
inline V operator+(Zero, V b)
{
    return b;
}
inline Zero operator+(Zero, Zero)
{
    return Zero();
}
} // namespace

// Sa and Da are each a V, or OpaqueAlpha where every alpha of theirs is
// full.
template <uint32_t Mode, class V, class SA, class DA, class M = decltype(V() < V())>
inline V BlendModeX(V Sca, V Dca, V Sc, SA Sa, DA Da)
{
    const V one(1.0), two(2.0);
    const auto oneMinusDa = OneMinus(Da);
    const auto oneMinusSa = OneMinus(Sa);
    if constexpr (Mode == 1) {
        return Sca * Dca + Sca * oneMinusDa + Dca * oneMinusSa;
    } else if constexpr (Mode == 2) {
        return Min(Sca + Dca, Sa * Da + Sca * oneMinusDa + Dca * oneMinusSa);
    } else if constexpr (Mode == 3) {
        return Max(Dca - Sca, Sca * oneMinusDa + Dca * oneMinusSa);
    } else if constexpr (Mode == 4) {
        return Sca + Dca - Sca * Dca;
    } else if constexpr (Mode == 5 || Mode == 7) {
        // Both branches end in + Sca * (1 - Da) + Dca * (1 - Sa): the lead
        // terms are selected first and the common terms added once (the
        // same operations on the selected value, so the same bits).
        const M low = Mode == 5 ? (Da > two * Dca) : (Sa > two * Sca);
        const V lead1 = two * Sca * Dca;
        const V lead2 = Sa * Da - two * (Sa - Sca) * (Da - Dca);
        return Select(low, lead1, lead2) + Sca * oneMinusDa + Dca * oneMinusSa;
    } else if constexpr (Mode == 6) {
        const V multiply = Sca * Dca + Sca * oneMinusDa + Dca * oneMinusSa;
        const V screen = Sca + Dca - Sca * Dca;
        return multiply * (one - Dca) + screen * Dca;
    } else if constexpr (Mode == 8) {
        // At Sc = 1 the first branch always holds; the quotient of a lane that
        // takes the first branch is worked out and dropped. The common terms
        // are added once, to the selected lead term, as in modes 5 and 7.
        const M full = Sca * Da + Dca * Sa >= Sa * Da;
        const V lead1 = Sa * Da;
        const V lead2 = Dca * Sa / NonZeroDivisor(one - Sc);
        return Select(full, lead1, lead2) + Sca * oneMinusDa + Dca * oneMinusSa;
    } else if constexpr (Mode == 9) {
        // At Sca = 0 the first branch holds for every in-range channel; as in
        // mode 8 the dropped lane's quotient is worked out all the same. The
        // first branch has no lead term: its lanes take 0, and 0 + x is x but
        // for a zero's sign, which no stored channel shows (see OpaqueAlpha).
        const V cross = Sca * Da + Dca * Sa;
        const V sada = Sa * Da;
        const M none = cross <= sada;
        const V lead2 = (cross - sada) * Sa / NonZeroDivisor(Sca);
        return Select(none, V(0.0), lead2) + Sca * oneMinusDa + Dca * oneMinusSa;
    } else if constexpr (Mode == 10) {
        return Max(Sca * Da, Dca * Sa) + Sca * oneMinusDa + Dca * oneMinusSa;
    } else if constexpr (Mode == 11) {
        return Min(Sca * Da, Dca * Sa) + Sca * oneMinusDa + Dca * oneMinusSa;
    } else {
        static_assert(Mode == 12, "modes 1 to 12 only");
        return Sca + Dca - two * Min(Sca * Da, Dca * Sa);
    }
}

} // namespace tqpixels

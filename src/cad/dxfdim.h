#pragma once
// How a saved DIMENSION becomes a dimension again, in one place for the reader and the writer:
// the writer asks what the reader will make of a dimension, and adds its own record of the
// text's place only where that would not lay it out as saved.
#include <cmath>

#include "cad/geom.h"

namespace vm::cad::dxfdim {

// An angle in degrees as radians. Huge angles are reduced first (exactly): converting
// 1e308° directly overflows to infinity.
inline double rad(double d)
{
    return (std::fabs(d) > 360.0 ? std::fmod(d, 360.0) : d) * kPi / 180.0;
}

// An angle in radians as degrees, huge ones reduced first (exactly).
inline double deg(double r)
{
    return (std::fabs(r) > kTwoPi ? std::fmod(r, kTwoPi) : r) * 180.0 / kPi;
}

// The direction of an aligned dimension from its measured points as read.
inline Point aligned_direction(const Point &p1, const Point &p2)
{
    const Point v = p2 - p1;
    return length(v) > 0 ? v * (1.0 / length(v)) : Point(1, 0);
}

// The given text position on the dimension line through def (group 10), level with the
// text's middle (group 11).
inline Point line_point(const Point &def, const Point &mid, const Point &u)
{
    return def + u * dot(mid - def, u);
}

// The own record of a text's place (VELMORA "DIMTEXT"): its flags.
enum PlaceFlag {
    kFarSide = 1,
    kOtherEnd = 2,
    kInSpan = 4,
    kClash = 8,
    kLifted = 16,
    kLeader = 32,   // leader_from and leader_to follow (1040)
    kRotation = 64  // the rotation in radians follows (1040)
};

}  // namespace vm::cad::dxfdim

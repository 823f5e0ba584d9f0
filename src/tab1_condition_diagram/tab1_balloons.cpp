/*
 * Keeps the balloons as one constant table in which positions are functions of a BalloonFrame, so
 * no coordinate exists until a caller passes a frame to a row's arrow or landing. A row that
 * stands by itself supplies both functions. A stacked row supplies only the number it rises from
 * and a step of +1 or -1, and its function pointers stay null, so rises_from has to be looked at
 * before either is called.
 */
#include "tab1_condition_diagram/tab1_balloons.h"

namespace vm::tab1 {

using vm::cad::Point;

namespace {

using F = const BalloonFrame &;
constexpr Places kTop{Place::Top}, kBottom{Place::BottomSpace}, kSkirt{Place::Skirt},
    kFeed{Place::Feed};

// Negative x is left of the axis and negative y below the top tangent line. With R 1000, ts 10, Hc
// 20000, Ha 4000 and H1 500, balloon 4 points at (1010, -23000) and lands at (2500, -22000).
const Balloon kBalloons[] = {
    {1, u"排液口", kSkirt, 0, 0, [](F f) { return Point(25, f.G + f.tb + 50, 0); },
     [](F f) { return Point(f.R / 2, f.G + f.tb + 50 + f.Ha / 6, 0); }},
    {2, u"地脚螺栓座", kSkirt, 0, 0,
     [](F f) { return Point(f.R + f.bolt_B + f.ts, f.G + f.bolt_A + f.bolt_tz, 0); },
     [](F f) { return Point(f.R + 1500, f.G + f.tb + 300 + 2 * f.H1, 0); }},
    {3, u"裙座检修孔", kSkirt, 0, 0, [](F f) { return Point(-f.rr / 2, f.y3, 0); },
     [](F f) { return Point(-f.R - 650, f.y3 + 300 + 2 * f.H1, 0); }},
    {4, u"裙座", kSkirt, 0, 0, [](F f) { return Point(f.R + f.ts, -f.Hc - 0.75 * f.Ha, 0); },
     [](F f) { return Point(f.R + 1500, -f.Hc - 0.75 * f.Ha + 2 * f.H1, 0); }},
    {5, u"上封头", kTop, 0, 0, [](F f) { return Point(f.R + f.cyl_th, f.h1, 0); },
     [](F f) { return Point(f.R + 1500 + f.cyl_th, 2.8 * f.H1, 0); }},
    {6, u"接管N5", kBottom, 0, 0,
     [](F f) { return Point(-f.R - 150 - f.cyl_th, -f.Hc + f.HW / 2, 0); },
     [](F f) { return Point(-f.R - 650 - f.cyl_th, -f.Hc + f.HW / 2 + 2 * f.H1, 0); }},
    {7, u"接管N5的法兰", kBottom, 6, +1},
    {8, u"吊柱", kTop, 0, 0,
     [](F f) { return Point(-f.R - f.davit_e + f.davit_OD / 2 - f.cyl_th, 2.25 * f.H1, 0); },
     [](F f) { return Point(0, 3.5 * f.H1, 0); }, true},
    {9, u"接管N4", kTop, 0, 0, [](F f) { return Point(0, f.Y4 + 150 + f.th1, 0); },
     [](F f) { return Point(f.R + 1500, 5 * f.H1 + 150 + f.th1, 0); }},
    {10, u"接管N4的法兰", kTop, 9, -1},
    {11, u"接管N3", kTop, 0, 0, [](F f) { return Point(f.R + 150 + f.cyl_th, -f.HD / 2, 0); },
     [](F f) { return Point(f.R + 1500 + f.cyl_th, -f.HD / 4, 0); }},
    {12, u"接管N3的法兰", kTop, 11, -1},
    {13, u"接管N2", kFeed, 0, 0,
     [](F f) { return Point(f.R + 150 + f.cyl_th, f.YF - f.HF / 2, 0); },
     [](F f) { return Point(f.R + 1500 + f.cyl_th, f.YF - f.HF / 4, 0); }},
    {14, u"接管N2的法兰", kFeed, 13, -1},
    {15, u"接管N1", kSkirt, 0, 0, [](F f) { return Point(f.R + 150 + f.ts, f.Y1, 0); },
     [](F f) { return Point(f.R + 1500 + f.ts, -f.Hc - 1.5 * f.H1, 0); }},
    {16, u"接管N1的法兰", kSkirt, 15, -1},
};

}  // namespace

// The array is static, so the span and pointers to its rows stay valid; row k holds number k + 1.
std::span<const Balloon> balloon_table() { return kBalloons; }

}  // namespace vm::tab1

#pragma once
// The perforation of the tray: the zone test, the two counters, one line of holes, the
// three triangular patterns and the layout that sizes and places them. The pattern code
// works on full-size plain numbers and hands every accepted hole centre to a sink, which
// draws it or only counts it; it touches no drawing itself.
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace vm::cad {
class Block;
}

namespace vm::tab2 {

using Triple = std::array<double, 3>;

inline constexpr double kSqrt3 = 1.7320508075688772;
// More holes than this are refused: the drawing layer keeps each one in memory.
inline constexpr long long kMaxHoles = 2000000;

inline const QString kDirectionRight = QStringLiteral("right");

// The three arrangements, as the form offers them.
inline const QString kLayoutInLine = QStringLiteral("正三角顺排");
inline const QString kLayoutStaggered = QStringLiteral("正三角叉排");
inline const QString kLayoutIsosceles = QStringLiteral("等腰三角叉排");

// Refusals of the layout: a check line, and why a drawing stopped between two lines.
inline const QString kTooManyHoles = QStringLiteral("【开孔区】开孔数超过2000000个，请增大孔间距");
inline const QString kDrawingInterrupted = QStringLiteral("绘图已中止");

// The perforation zone parameters: handed unchanged through the patterns to the zone test.
struct PerforationZone {
    int taban_kuaishu = 1;
    double D = 0, r_hole = 0, R_small = 0, yy = 0, jiange = 0, Ws1 = 0, Ws2 = 0, Wd = 0;
};

// Straight distance of two points, z included.
double calculate_distance(const Triple &point1, const Triple &point2);

// True when a hole of radius r_hole at `center` reaches the edge zone, a downcomer with its
// calming zone, or a joint strip between tray pieces (every bound closed).
bool is_circle_invalid(int taban_kuaishu, double D, double r_hole, double R_small, double y,
                       double jiange, const Triple &center, double Ws1, double Ws2, double Wd,
                       const Triple &target_point = {0, 0, 0});

// A counter's answer; count 0 is the zero answer (not even one fits), its leftover then 0.
struct CountAnswer {
    long long count = 0;
    double leftover = 0;
};
// Hole positions along a band, two more than fit, and what they leave of the band.
CountAnswer max_circle_count(double rect_length, double circle_diameter, double spacing);
// Hole lines across a band, the first half a pitch above its base, two more than fit.
CountAnswer max_circle_rows(double rect_height, double circle_diameter, double row_spacing);

// Where the patterns put their holes.
class HoleSink {
public:
    virtual ~HoleSink() = default;
    // The pattern's pause before its first line.
    virtual void pause(double seconds) { (void)seconds; }
    // Called before every hole line; false ends the pattern there.
    virtual bool line() { return true; }
    // One accepted hole at its full-size centre; false ends the pattern (the hole is not taken).
    virtual bool hole(const Triple &center, double diameter) = 0;
};

// Counts the holes up to `limit`; the next one ends the pattern and sets `over`.
class HoleCounter final : public HoleSink {
public:
    explicit HoleCounter(long long limit = kMaxHoles) : limit(limit) {}
    bool line() override { return !over; }
    bool hole(const Triple &, double) override
    {
        if (count >= limit) {
            over = true;
            return false;
        }
        ++count;
        return true;
    }
    const long long limit;
    long long count = 0;
    bool over = false;
};

// Draws each hole into a model space and at once reduces it by 1/SCfactor about the origin,
// so that it lands in the reduced outline. Fails past `limit` holes, and between two lines
// when `interrupted` answers true.
class HoleDrawer final : public HoleSink {
public:
    HoleDrawer(vm::cad::Block &model_space, int SCfactor, long long limit = kMaxHoles,
               std::function<bool()> interrupted = {});
    void pause(double seconds) override;
    bool line() override;
    bool hole(const Triple &center, double diameter) override;
    long long drawn = 0;

private:
    vm::cad::Block &m_model_space;
    double m_factor;
    long long m_limit;
    std::function<bool()> m_interrupted;
};

// One straight line of hole_count positions from start_point in `direction` ("up", "right",
// "down", "left"; any other text is "up"). With a value in circle_filter, false included,
// every position goes through the zone test first. Answers the holes the sink took.
long long generate_single_column_holes(HoleSink &sink, const PerforationZone &zone,
                                       const Triple &start_point = {0, 0, 0},
                                       double hole_diameter = 5, double hole_spacing = 10.0,
                                       long long hole_count = 10,
                                       const QString &direction = QStringLiteral("down"),
                                       std::optional<bool> circle_filter = true);

// "正三角叉排" (mode 1) and "正三角顺排" (mode 2): 2 × rows lines of full and short lines
// from one hole pitch; any other mode draws nothing. Answers the holes taken.
long long draw_holes_regular_triangle(HoleSink &sink, long long rows, long long columns,
                                      const PerforationZone &zone, double hole_space,
                                      const Triple &start_point = {0, 0, 0}, long long fir_ord = 1,
                                      const QString &hole_cat = QStringLiteral("A"), int mode = 1,
                                      double col_direction_ftr = 1,
                                      const QString &hole_direction = kDirectionRight);

// "等腰三角叉排": lines t'/2 apart, holes 2·h' apart along a line, short lines shifted by h'.
long long draw_holes_isosceles_triangle(HoleSink &sink, long long rows, long long columns,
                                        const PerforationZone &zone, double row_space,
                                        double col_space, const Triple &start_point = {0, 0, 0},
                                        long long fir_ord = 1,
                                        const QString &hole_cat = QStringLiteral("A"));

// What the layout reads of the hole record: the chosen arrangement and its dimensions.
struct HoleValues {
    QString arrangement;
    double hole_space = 0, hole_diameter = 0, r_hole = 0;
    QString hole_cat;
    std::optional<double> row_space, col_space;  // only under "等腰三角叉排"
};

// Where the layout puts a pattern: counts, leftover and start point, or nothing (a zero
// answer of a counter, or an arrangement that is none of the three).
struct LayoutPlan {
    bool holes = false;
    double band_length = 0, column_spacing = 0, row_spacing = 0;
    long long max_columns = 0, max_rows = 0;
    double remaining_len = 0;
    Triple start_point{0, 0, 0};
};
LayoutPlan plan_holes(double D, double Wc, double Wd, double Ws1, double Ws2,
                      const HoleValues &holes);

// Lays the holes of the chosen arrangement out through `sink`; answers the hole total.
long long lay_out_holes(HoleSink &sink, double D, double Wc, double Wd, double Ws1, double Ws2,
                        int taban_kuaishu, const HoleValues &holes, double yy, double jiange);

// Smallest centre distance of the isosceles pattern: along a line, and to the nearest hole
// of the next line.
double isosceles_min_distance(double row_space, double col_space);

}  // namespace vm::tab2

/*
 * Judges the form's texts and the table's cells and, once they pass, yields the equilibrium
 * points. check_tab4 drives the rest: it trims the table, tests each text on its own, and goes on
 * to the geometry of the two operating lines only while the problem list is still empty. The
 * table's texts pass through process_table_data, standard_process and
 * convert_to_equilibrium_format in that order, each taking the former's result. Nothing is kept
 * between calls; problems and points travel back in the returned value.
 */
#include "tab4_graphical/tab4_check.h"

#include <QSet>

#include <algorithm>
#include <cmath>

#include "core/textnum.h"
#include "tab4_graphical/tab4_solver.h"

namespace vm::tab4 {

// The width is taken from the first row alone, so cells beyond its end in a longer second row
// don't count. Blank columns at the two edges go, but one between filled columns stays: with
// filled columns 1 and 3 of 0 to 4, columns 1 to 3 are kept, and the blank column 2 is later
// reported as not numeric.
TextMatrix process_table_data(const TextMatrix &raw_data)
{
    if (raw_data.empty() || raw_data.front().isEmpty())
        return {};
    const int rows = int(raw_data.size());
    const int cols = int(raw_data.front().size());
    auto has_content = [&](int c) {
        // Rows may differ in length, so the column is tested against each row's own size before
        // the cell is read.
        for (int r = 0; r < rows; ++r)
            if (c < raw_data[size_t(r)].size() && !is_blank(raw_data[size_t(r)][c]))
                return true;
        return false;
    };
    int first = -1;
    for (int c = 0; c < cols && first < 0; ++c)
        if (has_content(c))
            first = c;
    if (first < 0)
        return {};
    int last = first;
    for (int c = cols - 1; c >= 0; --c)
        if (has_content(c)) {
            last = c;
            break;
        }
    TextMatrix out;
    // A row shorter than the range gives just the cells it has, so the rows can still differ in
    // length afterwards.
    for (const QStringList &row : raw_data)
        out.push_back(row.mid(first, last - first + 1));
    return out;
}

// Compares texts, not values: "0.5" and "0.50" count as different. For 0.1, 0.1, 0.2 three texts
// are kept but the set holds two, so the sizes differ and the answer is true.
bool has_duplicates_except(const QStringList &lst, const QString &exclude_element)
{
    QStringList kept;
    for (const QString &s : lst)
        if (s != exclude_element)
            kept << s;
    return kept.size() != QSet<QString>(kept.begin(), kept.end()).size();
}

// Completes the curve to the corners of the diagram. The direction is read from the first three
// cells of each row, skipping those that aren't numbers, and all rows must agree. For x 0.1, 0.3,
// 0.6 and y 0.2, 0.5, 0.8 the table is rising, and the rows become 0, 0.1, 0.3, 0.6, 1 and 0, 0.2,
// 0.5, 0.8, 1.
TextMatrix standard_process(TextMatrix m)
{
    if (m.size() < 2)
        return m;
    bool is_increasing = true;
    bool is_decreasing = true;
    for (const QStringList &row : m) {
        std::vector<double> valid_numbers;
        for (int c = 0; c < 3; ++c) {
            const QString cell = c < row.size() ? row[c] : QString();
            if (!is_blank(cell) && vm::is_number(cell))
                valid_numbers.push_back(vm::to_float(cell));
        }
        // An equal pair clears both flags, and so do rows running in opposite directions; the
        // table is then returned without corners. A row with fewer than two numbers here has no
        // say.
        for (size_t k = 1; k < valid_numbers.size(); ++k) {
            if (valid_numbers[k] <= valid_numbers[k - 1])
                is_increasing = false;
            if (valid_numbers[k] >= valid_numbers[k - 1])
                is_decreasing = false;
        }
    }
    if (!is_increasing && !is_decreasing)
        return m;
    // Both ends of rows 0 and 1 must equal the corner's value, else both rows get it.
    auto end_is = [&](bool front, double target) {
        for (int r = 0; r < 2; ++r) {
            const QStringList &row = m[size_t(r)];
            if (row.isEmpty())
                return false;
            const QString &cell = front ? row.front() : row.back();
            if (!vm::is_number(cell) || vm::to_float(cell) != target)
                return false;
        }
        return true;
    };
    const double front_value = is_increasing ? 0.0 : 1.0;
    const double back_value = is_increasing ? 1.0 : 0.0;
    const QString front_text = is_increasing ? QStringLiteral("0") : QStringLiteral("1");
    const QString back_text = is_increasing ? QStringLiteral("1") : QStringLiteral("0");
    // Both rows are extended together, because a column is one (x, y) point and a cell added to
    // one row only would shift every pair after it.
    if (!end_is(true, front_value)) {
        m[0].prepend(front_text);
        m[1].prepend(front_text);
    }
    if (!end_is(false, back_value)) {
        m[0].append(back_text);
        m[1].append(back_text);
    }
    return m;
}

// Pairs the rows column by column up to the shorter one. The points keep the table's order, so a
// falling table gives points running from high x to low x.
EquilData convert_to_equilibrium_format(const TextMatrix &m)
{
    EquilData out;
    if (m.size() < 2)
        return out;
    const QStringList &xs = m[0];
    const QStringList &ys = m[1];
    const int n = int(std::min(xs.size(), ys.size()));
    for (int c = 0; c < n; ++c) {
        if (vm::is_number(xs[c]) && vm::is_number(ys[c]))
            out.emplace_back(vm::to_float(xs[c]), vm::to_float(ys[c]));
    }
    return out;
}

// The order of the tests is the order in which the problems are listed. Comparisons between two
// fields are made only when both are numbers, so a bad text is reported as such and not also as a
// failed comparison.
Tab4Check check_tab4(const Tab4Inputs &in)
{
    Tab4Check out;
    auto record = [&](const char16_t *m) { out.problems.add(QString::fromUtf16(m)); };
    auto not_number = [&](const QString &text, const char16_t *m) {
        out.problems.add(vm::number_problem(text, QString::fromUtf16(m)));
    };
    const auto is_number = [](const QString &t) { return vm::is_number(t); };

    const QString &xd_t = in.xd;
    const QString &xw_t = in.xw;
    const QString &dk_t = in.distill_k;
    const QString &db_t = in.distill_b;
    const QString &sk_t = in.strip_k;
    const QString &sb_t = in.strip_b;

    if (!is_number(xd_t))
        not_number(xd_t, u"塔顶组成xd中含有非数字(或空)");
    else if (vm::to_float(xd_t) == 1.0)
        record(u"塔顶组成xd不能等于1");
    if (is_number(xw_t) && vm::to_float(xw_t) == 0.0)
        record(u"塔顶组成xw不能等于O");
    if (!is_number(xw_t))
        not_number(xw_t, u"塔底组成xw中含有非数字(或空)");
    if (!is_number(dk_t))
        not_number(dk_t, u"精馏线斜率中含有非数字(或空)");
    if (!is_number(db_t))
        not_number(db_t, u"精馏线截距中含有非数字(或空)");
    if (!is_number(sk_t))
        not_number(sk_t, u"提馏线斜率中含有非数字(或空)");
    if (!is_number(sb_t))
        not_number(sb_t, u"提馏线截距中含有非数字(或空)");
    if (is_number(dk_t) && is_number(sk_t) && vm::to_float(dk_t) == vm::to_float(sk_t))
        record(u"操作线斜率不能相等");

    const TextMatrix vle_data_processed = process_table_data(in.table);
    if (vle_data_processed.empty())
        record(u"VLE数据为空白，请填入");
    // Each row is judged separately after trimming, and needs at least three columns.
    for (const QStringList &row : vle_data_processed) {
        if (row.size() <= 2)
            record(u"VLE数据：数据点过少");
        for (const QString &cell : row) {
            if (!is_number(cell)) {
                not_number(cell, u"VLE数据中含有非数字(或空)，注：每一列数据之间不可以有空白列");
            } else {
                const double v = vm::to_float(cell);
                // Written as a negated range so that NaN, for which every comparison is false,
                // would also be reported.
                if (!(0.0 <= v && v <= 1.0))
                    record(u"VLE中存在小于0或大于1的数据，注：0~1，不是百分比");
            }
        }
        if (has_duplicates_except(row))
            record(u"VLE数据：x或y数据行中含有重复值，请检查数据");
    }
    if (is_number(xd_t) && is_number(xw_t) && vm::to_float(xw_t) >= vm::to_float(xd_t))
        record(u"轻组分xw不能大于等于xd");

    // From here on every text is known to be a number and the two slopes differ, so the
    // conversions hold and the division for xe has no zero denominator.
    if (out.problems.empty()) {
        const double xd = vm::to_float(xd_t);
        const double distill_k = vm::to_float(dk_t);
        const double distill_b = vm::to_float(db_t);
        const double strip_k = vm::to_float(sk_t);
        const double strip_b = vm::to_float(sb_t);
        // Where the two lines meet: k1·x + b1 = k2·x + b2 solved for x. With slopes 0.75 and 1.5
        // and intercepts 0.2375 and -0.025, xe = 0.2625 / 0.75 = 0.35.
        const double xe = vm::round_to((distill_b - strip_b) / (strip_k - distill_k), 3);
        out.equilibrium = convert_to_equilibrium_format(standard_process(vle_data_processed));
        const EquilData &data = *out.equilibrium;
        // Below xe at the top no rectifying step exists: the stage counts would be negative.
        if (xd < FigCalSolution::intersection_x(distill_k, distill_b, strip_k, strip_b)) {
            record(u"操作线交点xe不能大于塔顶组成xd");
        } else if (!std::isfinite(xe) ||
                   !FigCalSolution::fig_cal_y_from_phase_equilibrium_curve(data, xe)) {
            record(u"操作线数据或VLE数据有误，请核验");
        } else {
            for (const EquilPoint &p : data) {
                // Each point is compared with the line that applies at its x: rectifying from xe
                // upwards, stripping below. With the lines above, the point (0.4, 0.6) meets
                // 0.75·0.4 + 0.2375 = 0.5375 and passes; a y of 0.53 would be reported. Touching
                // counts as crossing, and the first hit ends the loop.
                const double line =
                    p.first >= xe ? distill_k * p.first + distill_b : strip_k * p.first + strip_b;
                if (vm::round_to(line, 6) >= p.second) {
                    record(u"操作线与相平衡线相交（R≤Rmin）");
                    break;
                }
            }
        }
    }
    return out;
}

}  // namespace vm::tab4

// The balloons of one side placed again together in a column, when one of them found no
// place of its own (the Arranger's last step).
#include <algorithm>

#include "tab1_condition_diagram/tab1_arranger.h"
#include "tab1_condition_diagram/tab1_labels.h"

namespace vm::tab1::layout {

using vm::cad::Box;
using vm::cad::MLeader;
using vm::cad::Point;

size_t Arranger::first_of(size_t i) const
{
    const Label &l = m_e.labels[i];
    return l.role == Label::Role::StackedBalloon && l.partner >= 0 ? size_t(l.partner) : i;
}

int Arranger::side_of(size_t i) const
{
    const double mid = m_shell.empty() ? 0 : (m_shell.x0 + m_shell.x1) / 2;
    return m_start[first_of(i)].back().x >= mid ? 1 : -1;
}

bool Arranger::balloon_columns(std::vector<size_t> lost)
{
    std::sort(lost.begin(), lost.end(), [&](size_t a, size_t b) {
        return side_of(a) != side_of(b) ? side_of(a) < side_of(b)
                                        : m_start[a].back().y > m_start[b].back().y;
    });
    lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
    bool all = true;
    for (size_t k = 0; k < lost.size();) {
        const size_t i = lost[k];
        const double reach = kColumnReach * text_height(m_e.labels[i]);
        double top = m_start[i].back().y, bottom = top;
        size_t n = k + 1;
        while (n < lost.size() && side_of(lost[n]) == side_of(i) &&
               m_start[lost[n]].back().y > bottom - 2 * reach)
            bottom = m_start[lost[n++]].back().y;
        all = balloon_column(side_of(i), top + reach, bottom - reach) && all;
        k = n;
    }
    return all;
}

std::vector<Point> &Arranger::vertices(size_t i)
{
    return static_cast<MLeader *>(m_e.labels[i].text)->vertices;
}

// The first balloons outside the column on that side whose landings started between top and
// bottom, in the order of their arrows from the top.
std::vector<size_t> Arranger::column_firsts(int side, double top, double bottom) const
{
    std::vector<size_t> firsts;
    for (size_t i = 0; i < m_e.labels.size(); ++i) {
        if (m_e.labels[i].role != Label::Role::Balloon || side_of(i) != side)
            continue;
        const Point land = m_start[i].back();
        if ((m_shell.empty() || (side > 0 ? land.x > m_shell.x1 : land.x < m_shell.x0)) &&
            land.y <= top && land.y >= bottom)
            firsts.push_back(i);
    }
    std::stable_sort(firsts.begin(), firsts.end(), [&](size_t a, size_t b) {
        return m_start[a].front().y > m_start[b].front().y;
    });
    return firsts;
}

void Arranger::back_to_start(const std::vector<size_t> &all)
{
    for (size_t i : all) {
        vertices(i) = m_start[i];
        m_taken.remove(slot(m_e.labels[i]));
        m_moved[i] = Point(0, 0);
        m_now[i] = box_now(m_e.labels[i]);
        m_hidden[i] = true;
        m_scene.update_leader(*static_cast<const MLeader *>(m_e.labels[i].text), true);
    }
}

bool Arranger::balloon_column(int side, double top, double bottom)
{
    const std::vector<size_t> firsts = column_firsts(side, top, bottom);
    if (firsts.empty())
        return false;
    std::vector<size_t> all, upward;
    for (size_t i : firsts) {
        all.push_back(i);
        if (m_follower[i] >= 0)
            all.push_back(size_t(m_follower[i]));
    }
    for (size_t k = firsts.size(); k-- > 0;) {
        upward.push_back(firsts[k]);
        if (m_follower[firsts[k]] >= 0)
            upward.push_back(size_t(m_follower[firsts[k]]));
    }
    // What to go back to.
    std::vector<std::vector<Point>> kept;
    for (size_t i : all)
        kept.push_back(vertices(i));
    const Snapshot before = snapshot();
    // How far each stack reaches above and below its landing, from where it started.
    std::vector<double> up, down;
    double outermost = side > 0 ? -1e300 : 1e300;
    back_to_start(all);
    for (size_t i : firsts) {
        const double y = m_start[i].back().y;
        Box b = text_now(m_e.labels[i]);
        if (m_follower[i] >= 0)
            b.add(text_now(m_e.labels[size_t(m_follower[i])]));
        up.push_back(b.y1 - y);
        down.push_back(y - b.y0);
        outermost = side > 0 ? std::max(outermost, m_start[i].back().x)
                             : std::min(outermost, m_start[i].back().x);
    }
    const double h = text_height(m_e.labels[firsts.front()]);
    const std::vector<std::optional<double>> columns{
        std::nullopt, outermost, outermost + side * 2 * h, outermost + side * 4 * h};
    // From the top each pushed down below the one above it, placed top first; or from the
    // bottom each pushed up, placed bottom first.
    for (const auto &column : columns)
        for (const bool down_first : {true, false}) {
            back_to_start(all);
            if (column_at(firsts, down_first ? all : upward, column, down_first, up, down))
                return true;
        }
    for (size_t k = 0; k < all.size(); ++k) {
        vertices(all[k]) = kept[k];
        m_hidden[all[k]] = false;
        m_scene.update_leader(*static_cast<const MLeader *>(m_e.labels[all[k]].text));
    }
    restore(before);
    return false;
}

// The first balloons' landings in one column (where each stands when none is given), each
// pushed clear of its neighbours one way and then kept on the sheet, and every balloon placed
// in the order given; whether all found their places.
bool Arranger::column_at(const std::vector<size_t> &firsts, const std::vector<size_t> &order,
                         const std::optional<double> &column, bool down_first,
                         const std::vector<double> &up, const std::vector<double> &down)
{
    const double h = text_height(m_e.labels[firsts.front()]);
    const double gap = std::max(2 * kTextClear, h / 2);
    const size_t n = firsts.size();
    std::vector<double> y(n);
    for (size_t k = 0; k < n; ++k)
        y[k] = m_start[firsts[k]].back().y;
    const auto push_down = [&] {
        for (size_t k = 1; k < n; ++k)
            y[k] = std::min(y[k], y[k - 1] - down[k - 1] - gap - up[k]);
    };
    const auto push_up = [&] {
        for (size_t k = n - 1; k-- > 0;)
            y[k] = std::max(y[k], y[k + 1] + down[k + 1] + gap + up[k]);
    };
    // Kept on the sheet: what runs off its bottom or its top pushed back.
    if (down_first) {
        push_down();
        y[n - 1] = std::max(y[n - 1], m_free.y0 + down[n - 1] + kTextClear);
        push_up();
    } else {
        push_up();
        y[0] = std::min(y[0], m_free.y1 - up[0] - kTextClear);
        push_down();
    }
    for (size_t k = 0; k < n; ++k) {
        const size_t i = firsts[k];
        Point &land = vertices(i).back();
        const Point to(column ? *column : land.x, y[k]);
        const Point d = to - land;
        land = to;
        if (m_follower[i] >= 0)
            for (Point &v : vertices(size_t(m_follower[i])))
                v = v + d;
    }
    for (size_t i : order)
        if (!place(i))
            return false;
    return true;
}

}  // namespace vm::tab1::layout

/*
 * Answers which colour index a line type gets, from the scheme in force or, where that has no
 * entry, from a six-step rotation. The scheme in force is held as a name and looked up at each
 * request, so a scheme must be in the list before it can be selected; auto_select_scheme therefore
 * adds its shuffled scheme first. Since fig_color_manager hands out one shared instance, the
 * selected scheme and the position of the rotation carry over from one drawing to the next.
 */
#include "tab4_graphical/tab4_colors.h"

#include <algorithm>
#include <random>

#include "core/textnum.h"

namespace vm::tab4 {

namespace {

const int kRotation[] = {1, 2, 3, 4, 5, 6};

FigColorManager::Scheme scheme(std::initializer_list<std::pair<const char16_t *, int>> entries)
{
    FigColorManager::Scheme s;
    for (const auto &[k, v] : entries)
        s.emplace_back(QString::fromUtf16(k), v);
    return s;
}

}  // namespace

// "default" has no entry for diagonal_line, so that line takes its colour from the rotation: 1 at
// the first request of a new manager, 2 at the next.
FigColorManager::FigColorManager()
{
    color_schemes = {
        {QStringLiteral("default"), scheme({{u"equilibrium_curve", 1},
                                            {u"distill_line", 3},
                                            {u"strip_line", 4},
                                            {u"step_lines", 2}})},
        {QStringLiteral("warm"), scheme({{u"equilibrium_curve", 1},
                                         {u"diagonal_line", 2},
                                         {u"distill_line", 6},
                                         {u"strip_line", 1},
                                         {u"step_lines", 2}})},
        {QStringLiteral("cool"), scheme({{u"equilibrium_curve", 5},
                                         {u"diagonal_line", 4},
                                         {u"distill_line", 5},
                                         {u"strip_line", 6},
                                         {u"step_lines", 4}})},
        {QStringLiteral("contrast"), scheme({{u"equilibrium_curve", 1},
                                             {u"diagonal_line", 7},
                                             {u"distill_line", 5},
                                             {u"strip_line", 2},
                                             {u"step_lines", 6}})},
    };
}

// The pointer leads into color_schemes and must be used at once: adding a scheme can move the
// elements and leave it dangling.
const FigColorManager::Scheme *FigColorManager::find(const QString &name) const
{
    for (const auto &[n, s] : color_schemes)
        if (n == name)
            return &s;
    return nullptr;
}

// Not a pure lookup: a line type missing from the scheme advances the rotation, so asking twice
// gives two different colours.
int FigColorManager::get_color(const QString &line_type)
{
    if (const Scheme *s = find(current_scheme)) {
        for (const auto &[k, v] : *s)
            if (k == line_type)
                return v;
    }
    return get_auto_color();
}

int FigColorManager::get_auto_color()
{
    // The 6 must match the length of kRotation. Index 5 gives colour 6, and index 6 wraps round to
    // colour 1.
    const int c = kRotation[color_index % 6];
    ++color_index;
    return c;
}

// An unknown name returns false and leaves the scheme in force as it was.
bool FigColorManager::set_scheme(const QString &scheme_name)
{
    if (!find(scheme_name))
        return false;
    current_scheme = scheme_name;
    return true;
}

// Replacing the scheme in force takes effect at the next get_color, since only its name is stored.
void FigColorManager::add_custom_scheme(const QString &scheme_name, const Scheme &colors_dict)
{
    for (auto &[n, s] : color_schemes) {
        if (n == scheme_name) {
            s = colors_dict;
            return;
        }
    }
    color_schemes.emplace_back(scheme_name, colors_dict);
}

QStringList FigColorManager::get_available_schemes() const
{
    QStringList names;
    for (const auto &entry : color_schemes)
        names << entry.first;
    return names;
}

bool FigColorManager::auto_select_scheme(const QString &condition)
{
    static const std::pair<const char *, const char *> rules[] = {
        {"default", "default"}, {"presentation", "contrast"}, {"print", "contrast"},
        {"screen", "cool"},     {"warm_display", "warm"},     {"colorful", "custom"},
    };
    // The first matching condition decides; one not in the table falls through to "default".
    for (const auto &[cond, name] : rules) {
        if (condition != QLatin1String(cond))
            continue;
        if (QLatin1String(name) != QLatin1String("custom"))
            return set_scheme(QLatin1String(name));
        std::vector<int> codes(std::begin(kRotation), std::end(kRotation));
        // Static, so the engine is seeded once per process and later calls continue its sequence
        // instead of starting anew.
        static std::mt19937 engine{std::random_device{}()};
        std::shuffle(codes.begin(), codes.end(), engine);
        // Five of the six shuffled codes are used, so the five lines have distinct colours.
        // Repeated calls replace the scheme of this name, and the list doesn't grow.
        add_custom_scheme(QStringLiteral("auto_colorful"), scheme({{u"equilibrium_curve", codes[0]},
                                                                   {u"diagonal_line", codes[1]},
                                                                   {u"distill_line", codes[2]},
                                                                   {u"strip_line", codes[3]},
                                                                   {u"step_lines", codes[4]}}));
        return set_scheme(QStringLiteral("auto_colorful"));
    }
    return set_scheme(QStringLiteral("default"));
}

FigColorManager::ColorInfo FigColorManager::get_color_info(const QString &line_type)
{
    static const char16_t *names[] = {u"红色", u"黄色", u"绿色",     u"青色",
                                      u"蓝色", u"紫色", u"白色/黑色"};
    // Goes through get_color, so asking about a line type the scheme lacks also moves the rotation
    // on.
    const int code = get_color(line_type);
    // Codes 1 to 7 index the names from 0; any other code, possible through a custom scheme, is
    // shown by its number, as in "颜色9".
    const QString name = code >= 1 && code <= 7 ? QString::fromUtf16(names[code - 1])
                                                : QStringLiteral("颜色") + vm::int_text(code);
    return {code, name};
}

// Built at the first call and kept until the process ends. The language guards the construction
// against concurrent first calls, but the members take no lock.
FigColorManager &fig_color_manager()
{
    static FigColorManager manager;
    return manager;
}

}  // namespace vm::tab4

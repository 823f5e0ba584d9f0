#pragma once
// The colours (colour index numbers of the CAD layer) of the lines of the tab-4 diagram,
// in named schemes, with a rotation for line types the scheme in force lacks.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vm::tab4 {

class FigColorManager {
public:
    // A scheme: line type -> colour index, in insertion order.
    using Scheme = std::vector<std::pair<QString, int>>;

    FigColorManager();

    // The scheme's colour for the line type, else the next colour of the rotation.
    int get_color(const QString &line_type);
    // 1, 2, 3, 4, 5, 6, 1, ... one counter per manager.
    int get_auto_color();
    bool set_scheme(const QString &scheme_name);
    // Adds the scheme, or replaces the one of that name keeping its place.
    void add_custom_scheme(const QString &scheme_name, const Scheme &colors_dict);
    QStringList get_available_schemes() const;
    // Puts the scheme for a use of the drawing in force ("print", "screen", "colorful", ...).
    bool auto_select_scheme(const QString &condition = QStringLiteral("default"));
    struct ColorInfo {
        int code;
        QString name;
    };
    ColorInfo get_color_info(const QString &line_type);

    std::vector<std::pair<QString, Scheme>> color_schemes;
    QString current_scheme = QStringLiteral("default");
    bool auto_rotate = true;
    long long color_index = 0;

private:
    const Scheme *find(const QString &name) const;
};

// The one manager of the process; the drawing worker takes its colours from it.
FigColorManager &fig_color_manager();

}  // namespace vm::tab4

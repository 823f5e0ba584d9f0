#include "widgets/resources_manager.h"

#include "init_resources.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHash>
#include <QSvgRenderer>
#include <QSvgWidget>

namespace vm {

namespace {
struct FontState {
    bool loaded = false;
    QString regular_family;
    QString bold_family;
    QList<int> ids;
};

FontState &fonts()
{
    static FontState s;
    return s;
}

QString register_font(const QString &file, QList<int> &ids)
{
    const int id = QFontDatabase::addApplicationFont(file);
    if (id < 0)
        return QString();
    ids << id;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}
}  // namespace

void FontManager::load_fonts()
{
    FontState &s = fonts();
    if (s.loaded)
        return;
    s.regular_family = register_font(regular_file, s.ids);
    s.bold_family = register_font(bold_file, s.ids);
    s.loaded = true;
}

QString FontManager::get_font_family(const QString &mode)
{
    load_fonts();
    const QString m = mode.toLower();
    if (m == QLatin1String("r"))
        return fonts().regular_family;
    if (m == QLatin1String("b"))
        return fonts().bold_family;
    return QString();
}

void FontManager::reset()
{
    FontState &s = fonts();
    for (int id : s.ids)
        QFontDatabase::removeApplicationFont(id);
    s = FontState();
}

const QStringList &PicManager::all()
{
    static const QStringList paths = {
        setup_right, setup_err,  setup_changed, setup_start, taban_lw_wd, arrow_down, taban_jyg1,
        taban_jyg2,  taban_jyg3, tb_ylq_1,      tb_ylq_3,    tb_ylq_4,    tb_ylq_5,   tb_kkq_1,
        tb_kkq_3,    tb_kkq_4,   tb_kkq_5,      tb_adq_1,    tb_adq_3,    tb_adq_4,   tb_adq_5,
        tb_wxq_1,    tb_wxq_3,   tb_wxq_4,      tb_wxq_5,
    };
    return paths;
}

void PicManager::init_resources() { vm::init_resources(); }

namespace {
// Icons made so far, by path. An icon of an SVG file parses it when made and again for each
// pixmap it draws; a new icon per check parsed all of them again, the one kept per path draws
// from the pixmaps it cached. Emptied as the application ends, before the icon engines'
// plugin can go.
QHash<QString, QIcon> &icons()
{
    static QHash<QString, QIcon> made;
    return made;
}
void forget_icons() { icons().clear(); }
}  // namespace

QIcon PicManager::get_icon(const QString &icon_type)
{
    init_resources();
    QHash<QString, QIcon> &made = icons();
    const auto it = made.constFind(icon_type);
    if (it != made.cend())
        return *it;
    if (made.isEmpty())
        qAddPostRoutine(forget_icons);
    return *made.insert(icon_type, QIcon(icon_type));
}

void show_svg(QSvgWidget *widget, const QString &path)
{
    // Loading parses the file: a picture box that shows this path already keeps it.
    if (widget->property(kSvgPathProperty).toString() == path && widget->renderer()->isValid())
        return;
    PicManager::init_resources();
    widget->load(path);
    widget->setProperty(kSvgPathProperty, path);
}

void setup_icon_theme()
{
    QStringList paths = QIcon::themeSearchPaths();
    const QString system_icons = QStringLiteral("/usr/share/icons");
    if (!paths.contains(system_icons))
        paths << system_icons;
    QIcon::setThemeSearchPaths(paths);
    const auto unset = [](const QString &name) {
        return name.isEmpty() || name == QLatin1String("hicolor");
    };
    const QString adwaita = QStringLiteral("Adwaita");
    if (unset(QIcon::themeName()))
        QIcon::setThemeName(adwaita);
    if (unset(QIcon::fallbackThemeName()))
        QIcon::setFallbackThemeName(adwaita);
}

}  // namespace vm

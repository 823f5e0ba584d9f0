#pragma once
// Fonts and pictures shared by every window of the program.
#include <QIcon>
#include <QString>
#include <QStringList>

class QSvgWidget;

namespace vm {

// Process-wide font registry: registers the two font files beside the program once
// and answers their family names.
class FontManager {
public:
    // Registers "fonts/SourceHanSansSC-Regular.otf" and "-Bold.otf" (relative to the
    // working directory) on the first call; later calls do nothing, also when a file was missing.
    static void load_fonts();
    // "r" (regular) or "b" (bold), in either case; an empty text when the mode is unknown
    // or the face's file could not be registered.
    static QString get_font_family(const QString &mode);
    // Forgets what was loaded and unregisters the fonts, so tests can load again.
    static void reset();

    static inline const QString regular_file = QStringLiteral("fonts/SourceHanSansSC-Regular.otf");
    static inline const QString bold_file = QStringLiteral("fonts/SourceHanSansSC-Bold.otf");
};

// Widget properties that record which picture a form shows: the zone or tray picture a
// picture box loaded, and the status icon a form page carries after a check.
inline constexpr const char *kSvgPathProperty = "svg_path";
inline constexpr const char *kStatusIconProperty = "status_icon";

// Paths of the compiled pictures (":/icon/icons/...").
struct PicManager {
    static inline const QString setup_right = QStringLiteral(":/icon/icons/1_setup_right.svg");
    static inline const QString setup_err = QStringLiteral(":/icon/icons/2_setup_err.svg");
    static inline const QString setup_changed = QStringLiteral(":/icon/icons/3_setup_changed.svg");
    static inline const QString setup_start = QStringLiteral(":/icon/icons/4_setup_start.svg");
    static inline const QString taban_lw_wd = QStringLiteral(":/icon/icons/5_taban_lw_wd.svg");
    static inline const QString arrow_down = QStringLiteral(":/icon/icons/6_arrow_down.svg");
    static inline const QString taban_jyg1 = QStringLiteral(":/icon/icons/7_1taban_jyg.svg");
    static inline const QString taban_jyg2 = QStringLiteral(":/icon/icons/7_2taban_jyg.svg");
    static inline const QString taban_jyg3 = QStringLiteral(":/icon/icons/7_3taban_jyg.svg");
    static inline const QString tb_ylq_1 = QStringLiteral(":/icon/icons/8_1tb_ylq.svg");
    static inline const QString tb_ylq_3 = QStringLiteral(":/icon/icons/8_1-3tb_ylq.svg");
    static inline const QString tb_ylq_4 = QStringLiteral(":/icon/icons/8_1-4tb_ylq.svg");
    static inline const QString tb_ylq_5 = QStringLiteral(":/icon/icons/8_1-5tb_ylq.svg");
    static inline const QString tb_kkq_1 = QStringLiteral(":/icon/icons/8_2tb_kkq.svg");
    static inline const QString tb_kkq_3 = QStringLiteral(":/icon/icons/8_2-3tb_kkq.svg");
    static inline const QString tb_kkq_4 = QStringLiteral(":/icon/icons/8_2-4tb_kkq.svg");
    static inline const QString tb_kkq_5 = QStringLiteral(":/icon/icons/8_2-5tb_kkq.svg");
    static inline const QString tb_adq_1 = QStringLiteral(":/icon/icons/8_3tb_adq.svg");
    static inline const QString tb_adq_3 = QStringLiteral(":/icon/icons/8_3-3tb_adq.svg");
    static inline const QString tb_adq_4 = QStringLiteral(":/icon/icons/8_3-4tb_adq.svg");
    static inline const QString tb_adq_5 = QStringLiteral(":/icon/icons/8_3-5tb_adq.svg");
    static inline const QString tb_wxq_1 = QStringLiteral(":/icon/icons/8_4tb_wxq.svg");
    static inline const QString tb_wxq_3 = QStringLiteral(":/icon/icons/8_4-3tb_wxq.svg");
    static inline const QString tb_wxq_4 = QStringLiteral(":/icon/icons/8_4-4tb_wxq.svg");
    static inline const QString tb_wxq_5 = QStringLiteral(":/icon/icons/8_4-5tb_wxq.svg");

    // Every path above, in that order.
    static const QStringList &all();
    // The icon of a picture path, made once per path and then shared; registers the compiled
    // pictures first.
    static QIcon get_icon(const QString &icon_type);
    // Registers the compiled pictures (safe to call often); call before loading a path into a widget.
    static void init_resources();
};

// Shows the picture at `path` in a picture box and records it as the box's kSvgPathProperty;
// a box that shows that picture already is left as it is (loading parses the file).
void show_svg(QSvgWidget *widget, const QString &path);

// Makes the freedesktop theme icons ("document-open", "edit-find", ...) resolve without a
// desktop session: adds /usr/share/icons to the search paths and uses Adwaita when the
// platform names no theme. Needs the application object.
void setup_icon_theme();

}  // namespace vm

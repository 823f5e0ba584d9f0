#pragma once
// The Gilliland chart of tab 5: the correlation on log-log axes from 0.01 to 1 with
// fixed ticks, a live marked point and a small Back / Zoom / Save toolbar.
#include <qcustomplot.h>

#include <QLabel>
#include <QSizeF>
#include <QString>
#include <QToolBar>
#include <QVector>
#include <QWidget>

namespace vm::tab5 {

// Process-wide text settings of the charts: numbers with the plain hyphen-minus, and the
// face of the formula texts (the charts set their formulas themselves, never through TeX).
struct ChartConfig {
    bool unicode_minus = true;
    QString mathtext_fontset = QStringLiteral("cm");
};
ChartConfig &chart_config();
void setup_chart_config();

// Chart sizes are given in points; the figure is laid out at this many pixels per inch.
inline constexpr double kFigureDpi = 100.0;
double pt_to_px(double pt);

// Major ticks at fixed positions labelled by a formatter, and decade minor ticks
// (k·10^n, k = 1..9) that do not fall on a major tick.
class FixedLogTicker : public QCPAxisTicker {
public:
    FixedLogTicker(QVector<double> majors, std::function<QString(double)> formatter);
    void generate(const QCPRange &range, const QLocale &locale, QChar formatChar, int precision,
                  QVector<double> &ticks, QVector<double> *subTicks,
                  QVector<QString> *tickLabels) override;
    const QVector<double> &majors() const { return m_majors; }

private:
    QVector<double> m_majors;
    std::function<QString(double)> m_formatter;
};

// The plot area's view: both axis ranges.
struct ChartView {
    QCPRange x;
    QCPRange y;
    bool operator==(const ChartView &o) const { return x == o.x && y == o.y; }
};

// The chart's navigation toolbar: only Back, Zoom and Save, with the pointer read-out at
// its right end.
class CustomNavigationToolbar : public QToolBar {
    Q_OBJECT
public:
    struct ToolItem {
        QString name;
        QString tooltip;
        QString icon;
    };
    // The tool items, by name, in toolbar order.
    static const QVector<ToolItem> &toolitems();

    CustomNavigationToolbar(QCustomPlot *canvas, QWidget *parent);

    QAction *action(const QString &name) const;
    QLabel *locLabel() const { return m_loc; }
    // How the read-out writes a pointer position; empty text hides it.
    void set_coord_formatter(std::function<QString(double, double)> f)
    {
        m_format_coord = std::move(f);
    }

    // The tools, also for tests: Back returns to the previous view; Zoom toggles the
    // rectangle zoom; a rectangle in canvas pixels becomes the view; Save asks for a path.
    void back();
    void set_zoom_mode(bool on);
    bool zoom_mode() const;
    void zoom_to_rect(const QRect &pixels);
    void save_figure();
    bool save_png(const QString &path, QString *error = nullptr);
    int history_size() const { return int(m_views.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ChartView current_view() const;
    void apply_view(const ChartView &v);
    void update_buttons();
    void mouse_moved(QMouseEvent *event);

    QCustomPlot *m_canvas;
    QLabel *m_loc;
    QVector<QAction *> m_actions;
    QVector<ChartView> m_views;  // the navigation history; m_pos is the view on show
    int m_pos = -1;
    std::function<QString(double, double)> m_format_coord;
};

// Where the coordinate tag's box goes: its lower-left corner `offset` pixels right of and
// above `point` while the box fits in `area` there; on an axis where it does not, the box
// goes to the other side of the point (left of it, or below it); whatever still sticks out
// (a point outside the view, a chart too small) is shifted in, so the box is always whole.
QRectF place_tag(const QPointF &point, const QSizeF &box, const QRectF &area, double offset);

// The coordinate tag of the marked point: a text in a rounded, filled box beside the point
// at `position`, placed by place_tag inside the axis rectangle.
class RoundedTextItem : public QCPItemText {
    Q_OBJECT
public:
    explicit RoundedTextItem(QCustomPlot *plot) : QCPItemText(plot) {}
    double cornerRadius = 4;
    double offset = 0;  // pixels right of and above the point
    // The box, outline included, where the next draw puts it (canvas pixels).
    QRectF box_rect() const;

protected:
    void draw(QCPPainter *painter) override;

private:
    // The outer box for these metrics, and the rectangle of the text inside it.
    QRectF layout(const QFontMetricsF &metrics, QRectF *text_rect) const;
};

// A formula axis title (rich text with a subscript) drawn in the space the axis keeps
// for its label.
class MathAxisLabel : public QCPLayerable {
    Q_OBJECT
public:
    MathAxisLabel(QCPAxis *axis, const QString &html, const QFont &font);
    QString html() const { return m_html; }
    // The title as plain text, for reading it back.
    QString plain_text() const;

protected:
    void applyDefaultAntialiasingHint(QCPPainter *painter) const override;
    void draw(QCPPainter *painter) override;

private:
    QCPAxis *m_axis;
    QString m_html;
    QFont m_font;
};

class JililanPlotWidget : public QWidget {
    Q_OBJECT
public:
    explicit JililanPlotWidget(QWidget *parent = nullptr, QSizeF figsize = QSizeF(4, 4));

    void init_ui();
    static double polynomial_function(double x);
    void plot_jililan();
    bool mark_point(double x, double y);
    void clear_marked_point();

    static QString format_tick(double value);
    static QString format_coord(double x, double y);
    static const QVector<double> &custom_ticks();
    // The fonts of the chart's texts: the program's Chinese family first.
    static QFont chart_font(double size_pt, bool bold);

    QSizeF figsize;
    QCustomPlot *fig = nullptr;  // the figure and its canvas are one widget here
    QCustomPlot *canvas = nullptr;
    QCPAxisRect *ax = nullptr;
    CustomNavigationToolbar *toolbar = nullptr;
    QCPGraph *curve = nullptr;
    QCPTextElement *title = nullptr;
    MathAxisLabel *x_label = nullptr;
    MathAxisLabel *y_label = nullptr;

    // The current mark; all empty when there is none.
    QCPGraph *marked_point = nullptr;
    QCPItemStraightLine *vertical_line_x = nullptr;
    QCPItemStraightLine *horizontal_line_y = nullptr;
    RoundedTextItem *coord_text = nullptr;

    // Complete redraws asked for so far (each mark and clear asks once).
    int redraw_count() const { return m_redraws; }

private:
    void redraw();
    int m_redraws = 0;
};

}  // namespace vm::tab5

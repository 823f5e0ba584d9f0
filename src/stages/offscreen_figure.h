#pragma once
// Charts that are only saved, never shown: a QCustomPlot laid out like a paper figure of
// a given size in inches and rendered to a PNG at a chosen resolution. Sizes of fonts,
// pens and markers are given in points, as for print.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcustomplot.h>

namespace vm::stages {

// Process-wide chart default: the sans-serif families tried in order for chart text.
QStringList chart_sans_serif();
void set_chart_sans_serif(const QStringList &families);
// The family chart text is drawn in: the first installed family of the default, else the
// program's own Source Han Sans SC (FontManager's regular face),
// else Noto Sans CJK SC, else the system's general font.
QString chart_font_family();

// Tick labels with a fixed number of decimals, written locale-free ("0.0", "0.2", ...).
class FixedStepTicker : public QCPAxisTickerFixed {
public:
    FixedStepTicker(double step, int decimals);

protected:
    QString getTickLabel(double tick, const QLocale &locale, QChar formatChar,
                         int precision) override;

private:
    int m_decimals;
};

// Writes image as a PNG beside path and renames it over path, so a failed write leaves an
// old file as it was. Throws std::runtime_error "<the system's reason>: '<path>'".
void write_png(const QImage &image, const QString &path);

class OffscreenFigure {
public:
    // Layout resolution: the figure is laid out at this many pixels per inch and scaled
    // up when saved, so a figure looks the same at every output resolution.
    static constexpr double kLayoutDpi = 100.0;

    OffscreenFigure(double width_in, double height_in);
    ~OffscreenFigure();
    OffscreenFigure(const OffscreenFigure &) = delete;
    OffscreenFigure &operator=(const OffscreenFigure &) = delete;

    QCustomPlot *plot() const { return m_plot.get(); }
    double width_in() const { return m_width_in; }
    double height_in() const { return m_height_in; }

    // Points to layout pixels.
    static double pt(double points) { return points * kLayoutDpi / 72.0; }
    // The chart font at a size in points.
    static QFont font(double points);
    static QPen pen(double width_pt, const QColor &color = Qt::black,
                    Qt::PenStyle style = Qt::SolidLine);
    // The usual dashed line: dashes 3.7 and gaps 1.6 line widths long.
    static QPen dashed_pen(double width_pt, const QColor &color = Qt::black);

    // Places the plot area by fractions of the figure, measured from its left and bottom edges.
    void set_axes_box(double left, double bottom, double right, double top);
    // Titles, fixed ranges and locale-free ticks of the main axes.
    void set_axis_titles(const QString &x, const QString &y);
    void set_ranges(double x0, double x1, double y0, double y1);
    void set_ticks(double x_step, int x_decimals, double y_step, int y_decimals);
    void set_grid(bool on);

    // The whole figure at dpi, white background.
    QImage render(double dpi) const;
    // Renders at dpi, crops to what is drawn plus pad_in inches, stores the resolution in the
    // picture and writes it as PNG (beside, then renamed). Returns the kept part of the
    // rendered figure. Throws std::runtime_error.
    QRect save_png(const QString &path, double dpi, double pad_in = 0.1) const;
    // Removes every plottable and item; the axes keep their set-up.
    void clear();

private:
    void apply_style();

    std::unique_ptr<QCustomPlot> m_plot;
    double m_width_in;
    double m_height_in;
};

// The bounding box of the pixels that differ from background (an empty rect when none).
QRect drawn_box(const QImage &image, QRgb background = qRgb(255, 255, 255));

}  // namespace vm::stages

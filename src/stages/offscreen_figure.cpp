/*
 * Draws charts on a plot widget that is never put on screen and turns them into PNG files. A
 * figure is laid out once at a fixed resolution in pixels per inch; its style, axes box, ranges
 * and ticks are set on that layout, and rendering scales the result to the requested resolution.
 * Saving then finds the drawn area, crops to it with some padding and writes the picture through
 * an atomic file. The list of preferred font families is shared by the whole process behind a
 * mutex.
 */
#include "stages/offscreen_figure.h"

#include "widgets/resources_manager.h"
#include "core/atomic_file.h"
#include "core/textnum.h"

#include <QFontDatabase>
#include <QImageWriter>
#include <QMutex>
#include <cmath>
#include <stdexcept>

namespace vm::stages {
namespace {

// Guards g_sans_serif. The getter returns a copy, so chart_font_family walks its list and queries
// the font database without holding the lock.
QMutex g_defaults_mutex;
QStringList g_sans_serif;  // empty: only the program's own fallbacks

const QString kSystemCjkFamily = QStringLiteral("Noto Sans CJK SC");

bool installed(const QString &family) { return QFontDatabase::hasFamily(family); }

}  // namespace

QStringList chart_sans_serif()
{
    QMutexLocker lock(&g_defaults_mutex);
    return g_sans_serif;
}

void set_chart_sans_serif(const QStringList &families)
{
    QMutexLocker lock(&g_defaults_mutex);
    g_sans_serif = families;
}

QString chart_font_family()
{
    for (const QString &f : chart_sans_serif()) {
        if (installed(f))
            return f;
    }
    // The shell has loaded the program fonts by now; a chart drawn without it loads them here.
    vm::FontManager::load_fonts();
    const QString program = vm::FontManager::get_font_family(QStringLiteral("r"));
    if (!program.isEmpty())
        return program;
    if (installed(kSystemCjkFamily))
        return kSystemCjkFamily;
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

FixedStepTicker::FixedStepTicker(double step, int decimals) : m_decimals(decimals)
{
    setTickStep(step);
    // ssNone keeps the given step exactly; other strategies could widen it to thin out the ticks.
    setScaleStrategy(QCPAxisTickerFixed::ssNone);
}

// The axis's locale, format and precision are ignored in favour of m_decimals. With step 0.2 the
// zero threshold is 2e-10, so a residue of -5.6e-17 is printed as plain zero.
QString FixedStepTicker::getTickLabel(double tick, const QLocale &, QChar, int)
{
    // Tick positions are sums of steps; a residue next to zero must not print as "-0.0".
    if (std::abs(tick) < std::abs(tickStep()) * 1e-9)
        tick = 0.0;
    return vm::fixed_text(tick, m_decimals);
}

OffscreenFigure::OffscreenFigure(double width_in, double height_in)
    : m_plot(std::make_unique<QCustomPlot>()), m_width_in(width_in), m_height_in(height_in)
{
    m_plot->setAttribute(Qt::WA_DontShowOnScreen);
    m_plot->resize(qRound(width_in * kLayoutDpi), qRound(height_in * kLayoutDpi));
    m_plot->setBackground(Qt::white);
    m_plot->setAntialiasedElements(QCP::aeAll);
    apply_style();
    // The usual subplot position of a single-axes figure.
    set_axes_box(0.125, 0.11, 0.9, 0.88);
}

OffscreenFigure::~OffscreenFigure() = default;

QFont OffscreenFigure::font(double points)
{
    QFont f(chart_font_family());
    // A pixel size keeps text independent of the screen's own resolution: 10 pt is 13.9, so 14
    // layout pixels. The floor of 1 is there because Qt rejects a pixel size of zero.
    f.setPixelSize(std::max(1, qRound(pt(points))));
    return f;
}

QPen OffscreenFigure::pen(double width_pt, const QColor &color, Qt::PenStyle style)
{
    QPen p(color, pt(width_pt), style, Qt::FlatCap, Qt::MiterJoin);
    // Square caps extend a solid line by half its width, which closes the corners where frame
    // lines meet. Dashes keep flat caps, or each would grow into its gap.
    if (style == Qt::SolidLine)
        p.setCapStyle(Qt::SquareCap);
    return p;
}

QPen OffscreenFigure::dashed_pen(double width_pt, const QColor &color)
{
    QPen p = pen(width_pt, color, Qt::CustomDashLine);
    // Qt counts the pattern in pen widths: a 1.5 pt pen is 2.08 pixels wide, giving dashes of 7.7
    // and gaps of 3.3 pixels.
    p.setDashPattern({3.7, 1.6});
    return p;
}

void OffscreenFigure::apply_style()
{
    QCustomPlot *p = m_plot.get();
    const QPen frame = pen(0.8);
    for (QCPAxis *axis : {p->xAxis, p->yAxis}) {
        axis->setBasePen(frame);
        axis->setTickPen(frame);
        axis->setSubTicks(false);
        axis->setTickLengthIn(0);
        axis->setTickLengthOut(qRound(pt(3.5)));
        axis->setTickLabelFont(font(10));
        axis->setLabelFont(font(10));
        axis->setTickLabelPadding(qRound(pt(3.5)));
        axis->setLabelPadding(qRound(pt(4)));
        axis->grid()->setPen(pen(0.8, QColor(0xb0, 0xb0, 0xb0)));
        axis->grid()->setZeroLinePen(Qt::NoPen);
        axis->grid()->setSubGridVisible(false);
        axis->grid()->setVisible(false);
    }
    // The top and right axes serve only to close the frame, so they carry no ticks or labels.
    for (QCPAxis *axis : {p->xAxis2, p->yAxis2}) {
        axis->setVisible(true);
        axis->setBasePen(frame);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
    }
}

void OffscreenFigure::set_axes_box(double left, double bottom, double right, double top)
{
    const double w = m_width_in * kLayoutDpi;
    const double h = m_height_in * kLayoutDpi;
    QCPAxisRect *rect = m_plot->axisRect();
    // With automatic margins on, QCustomPlot would recompute them from the label sizes and
    // override the box. Labels must therefore fit into the margins given. The constructor's box on
    // a 6 by 4 inch figure leaves 75 pixels left, 48 top, 60 right and 44 bottom.
    rect->setAutoMargins(QCP::msNone);
    rect->setMargins(QMargins(qRound(left * w), qRound((1.0 - top) * h), qRound((1.0 - right) * w),
                              qRound(bottom * h)));
}

void OffscreenFigure::set_axis_titles(const QString &x, const QString &y)
{
    m_plot->xAxis->setLabel(x);
    m_plot->yAxis->setLabel(y);
}

void OffscreenFigure::set_ranges(double x0, double x1, double y0, double y1)
{
    m_plot->xAxis->setRange(x0, x1);
    m_plot->yAxis->setRange(y0, y1);
    m_plot->xAxis2->setRange(x0, x1);
    m_plot->yAxis2->setRange(y0, y1);
}

void OffscreenFigure::set_ticks(double x_step, int x_decimals, double y_step, int y_decimals)
{
    m_plot->xAxis->setTicker(
        QSharedPointer<QCPAxisTicker>(new FixedStepTicker(x_step, x_decimals)));
    m_plot->yAxis->setTicker(
        QSharedPointer<QCPAxisTicker>(new FixedStepTicker(y_step, y_decimals)));
}

void OffscreenFigure::set_grid(bool on)
{
    m_plot->xAxis->grid()->setVisible(on);
    m_plot->yAxis->grid()->setVisible(on);
}

QImage OffscreenFigure::render(double dpi) const
{
    const int w = qRound(m_width_in * kLayoutDpi);
    const int h = qRound(m_height_in * kLayoutDpi);
    // The scale factor enlarges the finished layout: 6 by 4 inches at 300 dpi is laid out as 600
    // by 400 and drawn three times as large, 1800 by 1200.
    QImage image =
        m_plot->toPixmap(w, h, dpi / kLayoutDpi).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw std::runtime_error("the figure could not be rendered");
    return image;
}

void write_png(const QImage &image, const QString &path)
{
    vm::AtomicFile out(path);
    QImageWriter writer(&out, "png");
    // The chain stops at the first failure, so commit runs only after a complete write. A file
    // error takes precedence over the image writer's message.
    if (!out.open() || !writer.write(image) || !out.commit()) {
        const QString reason = out.failed() ? out.reason() : writer.errorString();
        throw std::runtime_error(QStringLiteral("%1: '%2'").arg(reason, path).toStdString());
    }
}

QRect OffscreenFigure::save_png(const QString &path, double dpi, double pad_in) const
{
    QImage image = render(dpi);
    QRect box = drawn_box(image);
    // A figure with nothing drawn is saved whole, since there is no area to crop to.
    if (box.isEmpty()) {
        box = image.rect();
    } else {
        const int pad = qRound(pad_in * dpi);
        // At 300 dpi the default padding is 30 pixels a side, less where the drawing lies closer
        // to the image edge.
        box = box.adjusted(-pad, -pad, pad, pad).intersected(image.rect());
        image = image.copy(box);
    }
    // PNG stores pixels per metre: 300 dpi becomes 11811.
    const int per_metre = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(per_metre);
    image.setDotsPerMeterY(per_metre);

    write_png(image, path);
    return box;
}

void OffscreenFigure::clear()
{
    m_plot->clearPlottables();
    m_plot->clearItems();
}

QRect drawn_box(const QImage &source, QRgb background)
{
    // Both accepted formats hold one 32-bit QRgb per pixel, which the scan-line cast below relies
    // on. Alpha is masked out of the comparison.
    const QImage image =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    const QRgb bg = background & 0xFFFFFF;
    // The bounds start inverted, so the first differing pixel sets them all; right staying at -1
    // means none was found.
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != bg) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0) {
            left = std::min(left, first);
            right = std::max(right, last);
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (right < 0)
        return {};
    // Both corners are inclusive: a single pixel at (5, 7) gives a 1 by 1 rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace vm::stages

/*
 * Draws the Gilliland curve on logarithmic axes in a QCustomPlot canvas, with a toolbar for
 * stepping back, zooming and saving, and can mark one point on it. The JililanPlotWidget
 * constructor runs init_ui(), which makes the canvas and the toolbar, and then plot_jililan(),
 * which fills them; mark_point() and clear_marked_point() work on the finished chart. Toolbar and
 * widget share the canvas, and the toolbar keeps its zoom history in m_views with m_pos as the
 * view on show. The ticker, the formula labels and the rounded tag do their work when QCustomPlot
 * replots.
 */
#include "tab5_shortcut/tab5_chart.h"

#include "widgets/seams.h"
#include "core/textnum.h"
#include "tab5_shortcut/tab5_solver.h"
#include "stages/offscreen_figure.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMouseEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vm::tab5 {

// One configuration for the whole process. The minus setting is read whenever tick labels are
// generated, the formula font only once, in plot_jililan(), so a later change of the font set does
// not reach an existing chart.
ChartConfig &chart_config()
{
    static ChartConfig config;
    return config;
}

void setup_chart_config()
{
    ChartConfig &c = chart_config();
    c.unicode_minus = false;
    c.mathtext_fontset = QStringLiteral("dejavusans");
}

double pt_to_px(double pt) { return pt * kFigureDpi / 72.0; }

namespace {

QString math_family()
{
    const QString &set = chart_config().mathtext_fontset;
    if (set == QLatin1String("dejavusans"))
        return QStringLiteral("DejaVu Sans");
    return QStringLiteral("DejaVu Serif");
}

QString with_minus_setting(QString text)
{
    if (chart_config().unicode_minus)
        text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

// The tolerance is relative, so it works alike at 0.01 and at 1. It is needed because a computed 2
// * 10^-2 may differ from the literal 0.02 in its last bits, and an exact test would then put a
// minor tick on top of a major one.
bool near_any(double v, const QVector<double> &values)
{
    for (double m : values)
        if (std::abs(v - m) <= 1e-10 * std::max(std::abs(v), std::abs(m)))
            return true;
    return false;
}

// The figure and its canvas: asks for the figure's size in pixels.
class GillilandCanvas : public QCustomPlot {
public:
    GillilandCanvas(QSizeF figsize, QWidget *parent) : QCustomPlot(parent), m_figsize(figsize)
    {
        // QCustomPlot queues a replot as it is made. This canvas draws when it is first shown
        // (its first resize event replots) or when the chart asks, so the queued one, which
        // would draw a hidden canvas at a size it does not have yet, is dropped.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
        // Must be cleared along with the event: while the flag is set, QCustomPlot takes a replot
        // to be pending and ignores further queued requests.
        mReplotQueued = false;
    }
    QSize sizeHint() const override
    {
        return QSize(int(m_figsize.width() * kFigureDpi), int(m_figsize.height() * kFigureDpi));
    }
    QSize minimumSizeHint() const override { return QSize(10, 10); }

private:
    QSizeF m_figsize;
};

}  // namespace

// ---------------------------------------------------------------- ticker

FixedLogTicker::FixedLogTicker(QVector<double> majors, std::function<QString(double)> formatter)
    : m_majors(std::move(majors)), m_formatter(std::move(formatter))
{}

void FixedLogTicker::generate(const QCPRange &range, const QLocale &, QChar, int,
                              QVector<double> &ticks, QVector<double> *subTicks,
                              QVector<QString> *tickLabels)
{
    // For a positive range both limits move outwards by a hair, so that 0.01 and 1 keep their
    // ticks when the range ends there with a rounding error.
    const double lo = range.lower * (1 - 1e-10);
    const double hi = range.upper * (1 + 1e-10);
    ticks.clear();
    for (double m : m_majors)
        if (m >= lo && m <= hi)
            ticks.append(m);
    // One label for each tick kept, in the same order, as QCustomPlot pairs them by index. The
    // formatter must not be empty, since calling an empty std::function throws.
    if (tickLabels) {
        tickLabels->clear();
        for (double t : ticks)
            tickLabels->append(with_minus_setting(m_formatter(t)));
    }
    if (subTicks) {
        subTicks->clear();
        // The logarithm needs positive limits. For 0.01 to 1 the decades are -2 to 0, and the
        // multiples inside the range that are not majors remain: 0.03, 0.05 to 0.09, 0.3, 0.5,
        // 0.7, 0.8 and 0.9.
        if (range.lower > 0 && range.upper > 0) {
            const int first = int(std::floor(std::log10(range.lower)));
            const int last = int(std::ceil(std::log10(range.upper)));
            for (int n = first; n <= last && subTicks->size() < 10000; ++n) {
                const double decade = std::pow(10.0, n);
                for (int k = 1; k <= 9; ++k) {
                    const double v = k * decade;
                    if (v >= lo && v <= hi && !near_any(v, m_majors))
                        subTicks->append(v);
                }
            }
        }
    }
}

// ---------------------------------------------------------------- toolbar

const QVector<CustomNavigationToolbar::ToolItem> &CustomNavigationToolbar::toolitems()
{
    // The name is the key for everything else: the caption map, the action's object name, the
    // choice of slot in the constructor and lookups through action(). Renaming an entry means
    // changing them too.
    static const QVector<ToolItem> items = {
        {QStringLiteral("Back"), QStringLiteral("后退到上一视图"), QStringLiteral("go-previous")},
        {QStringLiteral("Zoom"), QStringLiteral("拖出矩形放大该区域"), QStringLiteral("zoom-in")},
        {QStringLiteral("Save"), QStringLiteral("将图形保存为PNG图片"),
         QStringLiteral("document-save")},
    };
    return items;
}

CustomNavigationToolbar::CustomNavigationToolbar(QCustomPlot *canvas, QWidget *parent)
    : QToolBar(parent), m_canvas(canvas)
{
    setObjectName(QStringLiteral("CustomNavigationToolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(18, 18));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    static const QMap<QString, QString> captions = {
        {QStringLiteral("Back"), QStringLiteral("后退")},
        {QStringLiteral("Zoom"), QStringLiteral("缩放")},
        {QStringLiteral("Save"), QStringLiteral("保存")},
    };
    for (const ToolItem &item : toolitems()) {
        // Newer themes ship only the symbolic variant of these actions.
        const QIcon icon =
            QIcon::fromTheme(item.icon, QIcon::fromTheme(item.icon + QStringLiteral("-symbolic")));
        QAction *a = addAction(icon, captions.value(item.name, item.name));
        a->setObjectName(item.name);
        a->setToolTip(item.tooltip);
        m_actions.append(a);
        if (item.name == QLatin1String("Back")) {
            connect(a, &QAction::triggered, this, [this] { back(); });
        } else if (item.name == QLatin1String("Zoom")) {
            a->setCheckable(true);
            // toggled, unlike triggered, also fires on setChecked(), which set_zoom_mode() relies
            // on when code rather than a click changes the mode.
            connect(a, &QAction::toggled, this, [this](bool on) { set_zoom_mode(on); });
        } else if (item.name == QLatin1String("Save")) {
            connect(a, &QAction::triggered, this, [this] { save_figure(); });
        }
    }
    auto *spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(spacer);
    m_loc = new QLabel(this);
    m_loc->setObjectName(QStringLiteral("locLabel"));
    m_loc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_loc->setMinimumWidth(150);
    addWidget(m_loc);

    m_canvas->setSelectionRectMode(QCP::srmNone);
    // In custom mode QCustomPlot draws the rubber band but does nothing with the result, so the
    // accepted signal is where zooming starts.
    QCPSelectionRect *rubber = m_canvas->selectionRect();
    rubber->setPen(QPen(Qt::black, 1, Qt::DashLine));
    rubber->setBrush(QColor(0, 0, 0, 20));
    connect(rubber, &QCPSelectionRect::accepted, this,
            [this](const QRect &rect, QMouseEvent *) { zoom_to_rect(rect); });
    connect(m_canvas, &QCustomPlot::mouseMove, this, [this](QMouseEvent *e) { mouse_moved(e); });
    m_canvas->installEventFilter(this);
    update_buttons();
}

QAction *CustomNavigationToolbar::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

ChartView CustomNavigationToolbar::current_view() const
{
    return {m_canvas->xAxis->range(), m_canvas->yAxis->range()};
}

void CustomNavigationToolbar::apply_view(const ChartView &v)
{
    m_canvas->xAxis->setRange(v.x);
    m_canvas->xAxis2->setRange(v.x);
    m_canvas->yAxis->setRange(v.y);
    m_canvas->yAxis2->setRange(v.y);
    m_canvas->replot(QCustomPlot::rpImmediateRefresh);
}

void CustomNavigationToolbar::update_buttons()
{
    if (QAction *b = action(QStringLiteral("Back")))
        b->setEnabled(m_pos > 0);
}

// Only the index moves: with views home, A, B and m_pos 2, A comes back and m_pos is 1. B stays in
// the list until the next zoom cuts it off.
void CustomNavigationToolbar::back()
{
    if (m_pos <= 0)
        return;
    --m_pos;
    apply_view(m_views[m_pos]);
    update_buttons();
}

void CustomNavigationToolbar::set_zoom_mode(bool on)
{
    QAction *z = action(QStringLiteral("Zoom"));
    // The button and the canvas must agree. When the button differs from the wanted state,
    // setChecked() emits toggled and the nested call changes the canvas. That call finds the
    // states equal, so the recursion ends there.
    if (z && z->isChecked() != on) {
        z->setChecked(on);  // toggled() comes back here
        return;
    }
    m_canvas->setSelectionRectMode(on ? QCP::srmCustom : QCP::srmNone);
    m_canvas->setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

bool CustomNavigationToolbar::zoom_mode() const
{
    return m_canvas->selectionRectMode() == QCP::srmCustom;
}

void CustomNavigationToolbar::zoom_to_rect(const QRect &pixels)
{
    QCPAxisRect *axes = m_canvas->axisRect();
    // normalized() copes with drags to the left or upwards, and the intersection cuts off whatever
    // lies outside the plot area, so a zoom cannot widen the view.
    const QRect r = pixels.normalized().intersected(axes->rect());
    // A drag of less than 5 pixels either way is a click, not a zoom.
    if (r.width() < 5 || r.height() < 5)
        return;
    if (m_views.isEmpty()) {
        // The first zoom stores the view on show before it, so that back() can return there.
        m_views.append(current_view());
        m_pos = 0;
    }
    ChartView v;
    // QRect::right() is left() + width() - 1, hence the sum for the true edge.
    v.x = QCPRange(m_canvas->xAxis->pixelToCoord(r.left()),
                   m_canvas->xAxis->pixelToCoord(r.left() + r.width()));
    // Pixel rows count downwards while the axis grows upwards, so the bottom edge gives the lower
    // limit.
    v.y = QCPRange(m_canvas->yAxis->pixelToCoord(r.top() + r.height()),
                   m_canvas->yAxis->pixelToCoord(r.top()));
    v.x.normalize();
    v.y.normalize();
    // With home, A, B and m_pos 1, resize(2) leaves home and A; the new view C follows and m_pos
    // becomes 2.
    m_views.resize(m_pos + 1);  // a new view drops what lay after the one on show
    m_views.append(v);
    m_pos = int(m_views.size()) - 1;
    apply_view(v);
    update_buttons();
}

bool CustomNavigationToolbar::save_png(const QString &path, QString *error)
{
    // Written beside and renamed, as every file the program saves: a failed write keeps
    // the old picture and names the system's reason.
    QImage image = m_canvas->toPixmap(0, 0, 1.0).toImage();
    // toPixmap() with zero sizes takes the canvas at its present size. The resolution is only
    // recorded in the image and changes no pixel: 100 dots per inch would give 3937 dots per
    // metre.
    const int per_metre = int(kFigureDpi / 0.0254);
    image.setDotsPerMeterX(per_metre);
    image.setDotsPerMeterY(per_metre);
    try {
        vm::stages::write_png(image, QFileInfo(path).absoluteFilePath());
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QStringLiteral("无法写入文件: ") + QString::fromUtf8(e.what());
        return false;
    }
}

void CustomNavigationToolbar::save_figure()
{
    QString path = vm::dialogs::save_file_name(window(), QStringLiteral("选择文件保存位置"),
                                               QStringLiteral("吉利兰图.png"),
                                               QStringLiteral("图形文件 (*.png)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    QString error;
    if (!save_png(path, &error))
        vm::dialogs::critical(window(), QStringLiteral("保存图片出错"), error);
}

bool CustomNavigationToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas && event->type() == QEvent::Leave)
        m_loc->clear();
    return QToolBar::eventFilter(watched, event);
}

void CustomNavigationToolbar::mouse_moved(QMouseEvent *event)
{
    const QPointF p = event->position();
    QString text;
    if (m_format_coord && m_canvas->axisRect()->rect().contains(p.toPoint()))
        text = m_format_coord(m_canvas->xAxis->pixelToCoord(p.x()),
                              m_canvas->yAxis->pixelToCoord(p.y()));
    m_loc->setText(text);
}

// ---------------------------------------------------------------- tag and formula labels

QRectF place_tag(const QPointF &point, const QSizeF &box, const QRectF &area, double offset)
{
    // First choice is above and to the right of the point: for a point at (100, 100), a 40 by 20
    // box and offset 10, left is 110 and top 70. If that runs over the right edge, the box flips
    // to the left and ends at x = 90; over the top, it drops below and starts at y = 110.
    QRectF r(QPointF(point.x() + offset, point.y() - offset - box.height()), box);
    if (r.right() > area.right())
        r.moveRight(point.x() - offset);
    if (r.top() < area.top())
        r.moveTop(point.y() + offset);
    // Shifted in last; where the box is larger than the area its top-left corner wins.
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    if (r.bottom() > area.bottom())
        r.moveBottom(area.bottom());
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

// The one source of geometry for draw() and box_rect(), so the reported box matches the painted
// one up to differences in font metrics between devices. The pen width counts in the outer size,
// since the border takes half of it on each side. Without a clip rectangle, the tag is fitted into
// the whole plot.
QRectF RoundedTextItem::layout(const QFontMetricsF &metrics, QRectF *text_rect) const
{
    const QRectF text_box =
        metrics.boundingRect(QRectF(), Qt::TextDontClip | textAlignment(), text());
    const QMargins pad = padding();
    const double pen = mainPen().style() == Qt::NoPen ? 0.0 : mainPen().widthF();
    const QSizeF outer(text_box.width() + pad.left() + pad.right() + pen,
                       text_box.height() + pad.top() + pad.bottom() + pen);
    const QRectF area =
        clipAxisRect() ? QRectF(clipAxisRect()->rect()) : QRectF(parentPlot()->rect());
    const QRectF r = place_tag(position->pixelPosition(), outer, area, offset);
    if (text_rect)
        *text_rect = QRectF(r.left() + pen / 2 + pad.left(), r.top() + pen / 2 + pad.top(),
                            text_box.width(), text_box.height());
    return r;
}

QRectF RoundedTextItem::box_rect() const
{
    return layout(QFontMetricsF(mainFont(), parentPlot()), nullptr);
}

void RoundedTextItem::draw(QCPPainter *painter)
{
    painter->setFont(mainFont());
    QRectF text_rect;
    const QRectF outer = layout(QFontMetricsF(mainFont(), painter->device()), &text_rect);
    const double pen = mainPen().style() == Qt::NoPen ? 0.0 : mainPen().widthF();
    painter->setPen(mainPen());
    painter->setBrush(mainBrush());
    // A stroke is centred on its outline, so the rectangle is drawn in by half the pen width to
    // keep the border within the measured box.
    painter->drawRoundedRect(outer.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2), cornerRadius,
                             cornerRadius);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(mainColor()));
    painter->drawText(text_rect, Qt::TextDontClip | textAlignment(), text());
}

MathAxisLabel::MathAxisLabel(QCPAxis *axis, const QString &html, const QFont &font)
    : QCPLayerable(axis->parentPlot(), QStringLiteral("axes")), m_axis(axis), m_html(html),
      m_font(font)
{
    // The axis keeps a one-line label's room; this item draws the formula into it.
    axis->setLabelFont(font);
    // An empty label would get no room at all, hence the single space. The font set above is also
    // the one draw() measures, so the reserved strip and the drawn one agree in height.
    axis->setLabel(QStringLiteral(" "));
}

QString MathAxisLabel::plain_text() const
{
    QTextDocument doc;
    doc.setHtml(m_html);
    return doc.toPlainText();
}

void MathAxisLabel::applyDefaultAntialiasingHint(QCPPainter *painter) const
{
    painter->setAntialiasing(true);
}

void MathAxisLabel::draw(QCPPainter *painter)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(m_font);
    doc.setHtml(m_html);
    const QSizeF size = doc.size();
    const QRect inner = m_axis->axisRect()->rect();
    const QRect outer = m_axis->axisRect()->outerRect();
    const double room = QFontMetricsF(m_font).height();
    painter->save();
    if (m_axis->axisType() == QCPAxis::atBottom) {
        // The strip is as high as room and ends above the outer edge by the axis padding. A
        // formula taller than the strip overlaps both sides equally: height 20 in room 16 gives a
        // shift of -2.
        const double top = outer.bottom() - m_axis->padding() - room + (room - size.height()) / 2;
        painter->translate(inner.center().x() - size.width() / 2, top);
    } else if (m_axis->axisType() == QCPAxis::atLeft) {
        const double left = outer.left() + m_axis->padding() + (room - size.height()) / 2;
        // After the turn by -90 degrees the text runs upwards, so it starts half its width below
        // the middle. The document's height then extends to the right, which is why the height is
        // centred through left.
        painter->translate(left, inner.center().y() + size.width() / 2);
        painter->rotate(-90);
    }
    QAbstractTextDocumentLayout::PaintContext ctx;
    // Set explicitly, since otherwise the text colour would come from the application palette and
    // could be light under a dark theme.
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(painter, ctx);
    painter->restore();
}

// ---------------------------------------------------------------- chart widget

JililanPlotWidget::JililanPlotWidget(QWidget *parent, QSizeF figsize_)
    : QWidget(parent), figsize(figsize_)
{
    init_ui();
    plot_jililan();
}

QFont JililanPlotWidget::chart_font(double size_pt, bool bold)
{
    // The process-wide chart family (the one tab 3's charts use), then CJK faces to fall back on.
    QFont f;
    f.setFamilies({stages::chart_font_family(), QStringLiteral("Source Han Sans SC"),
                   QStringLiteral("Noto Sans CJK SC")});
    // Sizes are set in pixels so that text follows the figure's own resolution rather than the
    // screen's. The lower bound of 1 is there because Qt rejects a pixel size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(pt_to_px(size_pt)))));
    f.setBold(bold);
    return f;
}

void JililanPlotWidget::init_ui()
{
    setup_chart_config();
    auto *c = new GillilandCanvas(figsize, this);
    c->setObjectName(QStringLiteral("canvas"));
    fig = canvas = c;
    ax = canvas->axisRect();
    toolbar = new CustomNavigationToolbar(canvas, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(canvas);
}

double JililanPlotWidget::polynomial_function(double x) { return gilliland_polynomial(x); }

const QVector<double> &JililanPlotWidget::custom_ticks()
{
    static const QVector<double> ticks = {0.01, 0.02, 0.04, 0.1, 0.2, 0.4, 0.6, 1.0};
    return ticks;
}

QString JililanPlotWidget::format_tick(double value)
{
    // 0.01 becomes "0.010" and then "0.01"; 1 becomes "1.0", "1." and "1". Zeros go before the
    // point, and the point stops that loop, so 10 would keep its zero: "10.0" ends as "10".
    QString s = value < 0.1 ? vm::fixed_text(value, 3) : vm::fixed_text(value, 1);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    while (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString JililanPlotWidget::format_coord(double x, double y)
{
    if (x > 0 && y > 0)
        return QStringLiteral("x=") + vm::fixed_text(x, 3) + QStringLiteral(", y=") +
               vm::fixed_text(y, 3);
    return QString();
}

void JililanPlotWidget::plot_jililan()
{
    // 1000 samples evenly spaced from 0.01 to 1, the last one exactly 1.
    const int n = 1000;
    const double start = 0.01, stop = 1.0;
    const double step = (stop - start) / (n - 1);
    QVector<double> xs(n), ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = i * step + start;
        // The last sample is set outright because 999 * step + start may miss 1 by a rounding
        // error.
        if (i == n - 1)
            xs[i] = stop;
        // The polynomial is held within the axis limits; a value of zero or less could not be
        // drawn on a logarithmic axis.
        ys[i] = std::clamp(polynomial_function(xs[i]), 0.01, 1.0);
    }

    QCPAxis *xa = canvas->xAxis;
    QCPAxis *ya = canvas->yAxis;
    curve = canvas->addGraph(xa, ya);
    curve->setName(QStringLiteral("吉利兰图（多项式拟合）"));
    curve->setPen(QPen(QColor(0, 0, 255), pt_to_px(1.0)));
    curve->setLineStyle(QCPGraph::lsLine);
    curve->setScatterStyle(QCPScatterStyle::ssNone);
    // The last argument promises keys in ascending order, which spares a sort; it holds because
    // the samples rise with i.
    curve->setData(xs, ys, true);
    curve->setAntialiased(true);

    // The axis rectangle moves down to row 1 first; the title needs the freed cell (0, 0).
    canvas->plotLayout()->insertRow(0);
    title =
        new QCPTextElement(canvas, QStringLiteral("吉利兰图（多项式拟合）"), chart_font(12, true));
    title->setTextColor(Qt::black);
    title->setMargins(QMargins(0, int(pt_to_px(6)), 0, int(pt_to_px(20)) - 6));
    canvas->plotLayout()->addElement(0, 0, title);

    // Both scales logarithmic, the view fixed at 0.01..1; the opposite axes close the frame.
    const QPen spine(Qt::black, pt_to_px(0.8));
    for (QCPAxis *axis : {xa, ya, canvas->xAxis2, canvas->yAxis2}) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setRange(0.01, 1.0);
        axis->setBasePen(spine);
        axis->setTickPen(QPen(Qt::black, pt_to_px(0.8)));
        axis->setSubTickPen(QPen(Qt::black, pt_to_px(0.6)));
        // Length 0 inside and the full length outside makes the ticks point away from the plot.
        axis->setTickLength(0, int(std::lround(pt_to_px(3.5))));
        axis->setSubTickLength(0, int(std::lround(pt_to_px(2.0))));
        axis->setTickLabelFont(chart_font(10, false));
        axis->setTickLabelColor(Qt::black);
        axis->setTickLabelPadding(int(pt_to_px(3.5)));
    }
    for (QCPAxis *axis : {canvas->xAxis2, canvas->yAxis2}) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
    }
    for (QCPAxis *axis : {xa, ya}) {
        axis->setTicker(
            QSharedPointer<QCPAxisTicker>(new FixedLogTicker(custom_ticks(), &format_tick)));
        axis->grid()->setVisible(true);
        axis->grid()->setPen(QPen(QColor(QStringLiteral("#666666")), pt_to_px(0.7), Qt::SolidLine));
        axis->grid()->setSubGridVisible(true);
        axis->grid()->setSubGridPen(
            QPen(QColor(QStringLiteral("#bbbbbb")), pt_to_px(0.3), Qt::DashLine));
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }

    QFont math(math_family());
    math.setPixelSize(std::max(1, int(std::lround(pt_to_px(9)))));
    math.setBold(true);
    x_label = new MathAxisLabel(
        xa, QStringLiteral("(<i>R</i>&minus;<i>R</i><sub>min</sub>)/(<i>R</i>+1)"), math);
    y_label = new MathAxisLabel(
        ya, QStringLiteral("(<i>N</i>&minus;<i>N</i><sub>min</sub>)/(<i>N</i>+1)"), math);

    toolbar->set_coord_formatter(&format_coord);
    canvas->setAntialiasedElements(QCP::aePlottables | QCP::aeItems);
    redraw();
}

void JililanPlotWidget::redraw()
{
    // Counts requests, not paintings: it goes up even when the drawing below is put off.
    ++m_redraws;
    // A canvas not shown since it was made or resized replots on the resize event that its
    // showing (or a picture taken of it) delivers first; drawing it now, at a size it will
    // not have, is work thrown away (the tab-5 chart is built hidden, with the main window).
    if (!canvas->isVisible() && canvas->testAttribute(Qt::WA_PendingResizeEvent))
        return;
    canvas->replot(QCustomPlot::rpImmediateRefresh);
}

bool JililanPlotWidget::mark_point(double x, double y)
{
    // The old mark goes first, so a rejected point leaves the chart without one. NaN fails the
    // comparisons and is rejected too. The limit 0.001 lies below the axis start of 0.01: a point
    // at x = 0.005 is accepted although the starting view does not reach it, and its tag is moved
    // to the edge.
    clear_marked_point();
    if (!(0.001 <= x && x <= 1.0 && 0.001 <= y && y <= 1.0))
        return false;
    const QString x3 = vm::fixed_text(x, 3);
    const QString y3 = vm::fixed_text(y, 3);

    marked_point = canvas->addGraph(canvas->xAxis, canvas->yAxis);
    marked_point->setLineStyle(QCPGraph::lsNone);
    marked_point->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, Qt::red, Qt::red, pt_to_px(4)));
    marked_point->setData(QVector<double>{x}, QVector<double>{y});
    marked_point->setName(QStringLiteral("标记点(") + x3 + QStringLiteral(", ") + y3 +
                          QStringLiteral(")"));

    QPen cross(QColor(255, 0, 0, int(std::lround(0.7 * 255))), pt_to_px(1.0));
    cross.setDashPattern({3.7, 1.6});
    vertical_line_x = new QCPItemStraightLine(canvas);
    vertical_line_x->setPen(cross);
    // The item is an endless line through two points, so 0.1 and 0.5 only give its direction. They
    // must differ, and be positive for the logarithmic axis.
    vertical_line_x->point1->setCoords(x, 0.1);
    vertical_line_x->point2->setCoords(x, 0.5);
    horizontal_line_y = new QCPItemStraightLine(canvas);
    horizontal_line_y->setPen(cross);
    horizontal_line_y->point1->setCoords(0.1, y);
    horizontal_line_y->point2->setCoords(0.5, y);

    coord_text = new RoundedTextItem(canvas);
    coord_text->position->setCoords(x, y);
    coord_text->offset = pt_to_px(10);
    coord_text->setText(QStringLiteral("(") + x3 + QStringLiteral(", ") + y3 + QStringLiteral(")"));
    coord_text->setFont(chart_font(8, false));
    const int pad = int(std::lround(pt_to_px(0.3 * 8)));
    coord_text->setPadding(QMargins(pad, pad, pad, pad));
    coord_text->setBrush(QColor(255, 255, 0, int(std::lround(0.7 * 255))));
    coord_text->setPen(QPen(QColor(0, 0, 0, int(std::lround(0.7 * 255))), pt_to_px(1.0)));
    coord_text->setColor(Qt::black);
    coord_text->cornerRadius = pt_to_px(0.3 * 8);

    redraw();
    return true;
}

// Each removal deletes the object, which the canvas owns, so the pointer is cleared at once and a
// second call finds nothing to remove. A redraw is requested even when there was no mark.
void JililanPlotWidget::clear_marked_point()
{
    if (marked_point) {
        canvas->removeGraph(marked_point);
        marked_point = nullptr;
    }
    if (vertical_line_x) {
        canvas->removeItem(vertical_line_x);
        vertical_line_x = nullptr;
    }
    if (horizontal_line_y) {
        canvas->removeItem(horizontal_line_y);
        horizontal_line_y = nullptr;
    }
    if (coord_text) {
        canvas->removeItem(coord_text);
        coord_text = nullptr;
    }
    redraw();
}

}  // namespace vm::tab5

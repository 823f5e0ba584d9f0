#pragma once
// The entity kinds of a drawing. Each kind is a small class that knows its geometry, its
// bounding box and how it scales and transforms; the automation members the drawing code
// calls keep the CAD application's names (Layer, Color, TextString, ScaleEntity, Explode…).
// Members a kind does not have raise CadError, as a late-bound call on such an object would.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/errors.h"
#include "cad/geom.h"

namespace vm::cad {

class Block;
class Document;
struct DimStyle;

// Object ids are unique in the process and never 0.
qint64 next_object_id();

class Entity;
// The entity's type as DXF files and messages name it ("LINE", "LWPOLYLINE", "INSERT"…).
const char *dxf_type(const Entity &e);

enum class Kind : std::uint8_t {
    Line,
    Circle,
    Arc,
    Ellipse,
    Polyline,
    Text,
    MText,
    DimAligned,
    DimRotated,
    MLeader,
    BlockReference
};

// Whether entities of the kind are dimensions (a Dimension, its text placed by the chain
// rule of dimlayout.h). Every kind is named, so that a new one is sorted here too.
constexpr bool is_dimension(Kind k)
{
    switch (k) {
    case Kind::DimAligned:
    case Kind::DimRotated:
        return true;
    case Kind::Line:
    case Kind::Circle:
    case Kind::Arc:
    case Kind::Ellipse:
    case Kind::Polyline:
    case Kind::Text:
    case Kind::MText:
    case Kind::MLeader:
    case Kind::BlockReference:
        return false;
    }
    return false;
}

class Entity {
public:
    virtual ~Entity();
    virtual Kind kind() const = 0;
    // Entities live in the drawing layer's slabs (entity_pool.cpp).
    static void *operator new(std::size_t size);
    static void operator delete(void *p, std::size_t size) noexcept;

    // --- members every entity has ---
    QString EntityName() const;
    qint64 ObjectID() const { return m_id; }
    QString Layer() const;
    void Layer(const QString &name);  // the drawing must have that layer
    int Color() const { return m_color; }
    void Color(int aci);  // 0 ByBlock, 1..255, 256 ByLayer
    QString Linetype() const;
    void Linetype(const QString &name);  // "ByLayer", "ByBlock" or a loaded line type
    int Lineweight() const { return m_lineweight; }
    void Lineweight(int hundredths_mm);
    // Scales about base by factor (> 0), as the CAD application's SCALE does.
    void ScaleEntity(const Point &base, double factor);
    void Delete();
    bool erased() const { return m_erased; }

    // --- members of some kinds only ---
    virtual QString TextString() const;
    virtual void TextString(const QString &text);
    virtual double Height() const;
    virtual void Height(double h);
    virtual double TextHeight() const;
    virtual void TextHeight(double h);
    virtual QString Name() const;
    virtual std::vector<Entity *> Explode();

    // --- geometry, for the layer itself ---
    virtual Box bbox() const = 0;
    virtual std::unique_ptr<Entity> clone() const = 0;
    // A copy under an affine transform (explode); a kind may turn into another (circle → ellipse).
    virtual std::unique_ptr<Entity> transformed(const Affine &t) const;
    virtual void transform(const Affine &t) = 0;
    // Every number of its geometry is finite (a dimension's measurement too).
    virtual bool finite() const = 0;
    // The size that is 0 where a drawing keeps only positive ones (a radius, a text height,
    // a scale: a reader skips or changes the entity), or null.
    virtual const char *vanished() const { return nullptr; }
    // What keeps it from being saved and read back as it is: "a coordinate or size that is
    // not a finite number", "a radius of 0"; empty when nothing.
    QString unsound() const;

    Block *owner() const { return m_owner; }
    Document *document() const;
    int layer_index() const { return m_layer; }
    void set_layer_index(int i) { m_layer = i; }
    int linetype_index() const { return m_linetype; }  // -1 ByLayer, -2 ByBlock
    void set_linetype_index(int i) { m_linetype = i; }
    void set_color_raw(int c) { m_color = std::int16_t(c); }
    void set_lineweight_raw(int w) { m_lineweight = std::int16_t(w); }

protected:
    Entity() = default;
    Entity(const Entity &o);
    Entity &operator=(const Entity &) = delete;
    void check_alive() const;
    [[noreturn]] void no_member(const char *member) const;
    virtual void scale_self(const Point &base, double f);
    // What scale_self would leave unsound (see unsound), tried on a copy of the kind.
    virtual QString scale_fault(const Point &base, double f) const = 0;
    template <class T> static QString scaled_copy_fault(const T &e, const Point &base, double f)
    {
        T copy(e);
        Entity &c = copy;
        c.scale_self(base, f);
        return c.unsound();
    }

private:
    friend class Block;
    Block *m_owner = nullptr;
    qint64 m_id = 0;
    std::int32_t m_layer = 0;
    std::int16_t m_color = 256;
    std::int32_t m_linetype = -1;
    std::int16_t m_lineweight = -1;
    bool m_erased = false;
};

class Line final : public Entity {
public:
    Line(const Point &s, const Point &e) : start(s), end(e) {}
    Kind kind() const override { return Kind::Line; }
    Point StartPoint() const { return start; }
    Point EndPoint() const { return end; }
    double Length() const { return distance(start, end); }
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Line>(*this); }
    bool finite() const override;
    void transform(const Affine &t) override
    {
        start = t.map(start);
        end = t.map(end);
    }
    Point start, end;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override
    {
        start = scaled(start, b, f);
        end = scaled(end, b, f);
    }
};

class Circle final : public Entity {
public:
    Circle(const Point &c, double r) : center(c), radius(r) {}
    Kind kind() const override { return Kind::Circle; }
    Point Center() const { return center; }
    double Radius() const { return radius; }
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Circle>(*this); }
    bool finite() const override;
    const char *vanished() const override { return radius > 0 ? nullptr : "radius"; }
    std::unique_ptr<Entity> transformed(const Affine &t) const override;
    void transform(const Affine &t) override;
    Point center;
    double radius;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override
    {
        center = scaled(center, b, f);
        radius *= f;
    }
};

// Counter-clockwise from start to end angle (radians, stored in [0, 2π)).
class Arc final : public Entity {
public:
    Arc(const Point &c, double r, double start_angle, double end_angle);
    Kind kind() const override { return Kind::Arc; }
    Point Center() const { return center; }
    double Radius() const { return radius; }
    double StartAngle() const { return start_angle; }
    double EndAngle() const { return end_angle; }
    double TotalAngle() const;
    Point StartPoint() const;
    Point EndPoint() const;
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Arc>(*this); }
    bool finite() const override;
    const char *vanished() const override { return radius > 0 ? nullptr : "radius"; }
    std::unique_ptr<Entity> transformed(const Affine &t) const override;
    void transform(const Affine &t) override;
    Point center;
    double radius, start_angle, end_angle;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override
    {
        center = scaled(center, b, f);
        radius *= f;
    }
};

// Centre, major-axis vector and ratio; the curve runs counter-clockwise from the start
// to the end parameter. StartAngle/EndAngle are angles from the major axis, as the
// automation interface has them; the parameters are what DXF stores.
class Ellipse final : public Entity {
public:
    Ellipse(const Point &c, const Point &major, double ratio);
    Kind kind() const override { return Kind::Ellipse; }
    Point Center() const { return center; }
    Point MajorAxis() const { return major; }
    double RadiusRatio() const { return ratio; }
    double StartAngle() const;
    void StartAngle(double a);
    double EndAngle() const;
    void EndAngle(double a);
    double StartParameter() const { return start_param; }
    double EndParameter() const { return end_param; }
    void set_parameters(double s, double e);
    bool closed() const;
    Point point_at(double param) const;
    double sweep() const;  // (0, 2π]
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Ellipse>(*this); }
    bool finite() const override;
    const char *vanished() const override;
    void transform(const Affine &t) override;
    Point center, major;
    double ratio;
    double start_param = 0.0, end_param = kTwoPi;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override
    {
        center = scaled(center, b, f);
        major = major * f;
    }
};

class Polyline final : public Entity {
public:
    Polyline(std::vector<Point> v, bool lightweight)
        : vertices(std::move(v)), lightweight(lightweight)
    {}
    Kind kind() const override { return Kind::Polyline; }
    bool Closed() const { return closed; }
    void Closed(bool c)
    {
        check_alive();
        closed = c;
    }
    int NumberOfVertices() const { return int(vertices.size()); }
    std::vector<double> Coordinates() const;
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Polyline>(*this); }
    bool finite() const override;
    void transform(const Affine &t) override;
    std::vector<Point> vertices;
    std::vector<double> bulges;  // empty or one per vertex (from DXF)
    bool lightweight;
    bool closed = false;
    double constant_width = 0.0;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override;
};

// Single-line text. Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 baseline,
// 1 bottom, 2 middle, 3 top (DXF codes 72/73).
class Text final : public Entity {
public:
    Text(const QString &s, const Point &at, double h) : text(s), insertion(at), height(h) {}
    Kind kind() const override { return Kind::Text; }
    QString TextString() const override
    {
        check_alive();
        return text;
    }
    void TextString(const QString &s) override
    {
        check_alive();
        text = s;
    }
    double Height() const override
    {
        check_alive();
        return height;
    }
    void Height(double h) override;
    Point InsertionPoint() const { return insertion; }
    double Rotation() const { return rotation; }
    void Rotation(double r);
    QString StyleName() const { return style; }
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<Text>(*this); }
    bool finite() const override;
    // The height, or the width factor (a TEXT of width factor 0 has no width in any reader).
    const char *vanished() const override;
    void transform(const Affine &t) override;
    QString text;
    Point insertion, align_point;
    double height, rotation = 0.0, width_factor = 1.0;
    int halign = 0, valign = 0;
    QString style = QStringLiteral("Standard");

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override;
};

// Multiline text; attachment 1..9 (top-left … bottom-right), as the CAD application numbers it.
class MText final : public Entity {
public:
    MText(const Point &at, double w, const QString &s) : text(s), insertion(at), width(w) {}
    Kind kind() const override { return Kind::MText; }
    QString TextString() const override
    {
        check_alive();
        return text;
    }
    void TextString(const QString &s) override
    {
        check_alive();
        text = s;
    }
    double Height() const override
    {
        check_alive();
        return height;
    }
    void Height(double h) override;
    Point InsertionPoint() const { return insertion; }
    double Width() const { return width; }
    double Rotation() const { return rotation; }
    void Rotation(double r);
    int AttachmentPoint() const { return attachment; }
    void AttachmentPoint(int a);
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<MText>(*this); }
    bool finite() const override;
    const char *vanished() const override { return height > 0 ? nullptr : "height"; }
    void transform(const Affine &t) override;
    QString text;
    Point insertion;
    double width, height = 2.5, rotation = 0.0;
    int attachment = 1;
    QString style = QStringLiteral("Standard");

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override;
};

// Aligned and rotated dimensions. They measure themselves: the value is the distance of
// the definition points (projected on the rotation for a rotated one) times the style's
// linear factor. Text height and arrow size are sheet sizes of the style, or of the
// dimension's own override; ScaleEntity moves the definition points only.
class Dimension : public Entity {
public:
    Dimension(const Point &p1, const Point &p2, const Point &line, DimStyle *style)
        : ext1(p1), ext2(p2), line_point(line), style(style)
    {}
    Point ExtLine1Point() const { return ext1; }
    Point ExtLine2Point() const { return ext2; }
    Point TextPosition() const { return line_point; }
    double Measurement() const;
    // The text the dimension shows: the measurement in the style's format, or the override.
    QString DimensionText() const;
    QString TextOverride() const { return text_override; }
    void TextOverride(const QString &s)
    {
        check_alive();
        text_override = s;
        text_held.reset();
    }
    double TextHeight() const override;
    void TextHeight(double h) override;
    double ArrowheadSize() const;
    void ArrowheadSize(double s);
    QString StyleName() const;
    void StyleName(const QString &name);
    // Direction of the dimension line (unit vector).
    virtual Point direction() const = 0;
    // The box as drawn, its text where the chain rule places it among its block's dimensions
    // (layout_dimension_in_block): for a text the rule may move, each call lays out the chain
    // of the whole block once. A pass over many of a block's dimensions takes their places
    // once instead (ChainPlaces, as the extents do).
    Box bbox() const override;
    void transform(const Affine &t) override;
    bool finite() const override;
    Point ext1, ext2, line_point;
    // A text moved off its dimension line, as a draftsman moves one that has no room there
    // (the CAD application's text movement "move text, no leader"): its middle stands here,
    // and whoever moves it draws the leader that names it. None: the text stands on the
    // dimension line where line_point puts it.
    std::optional<Point> text_moved_to;
    // A text held where the drawing read put it (see HeldText); a change of its text, its
    // sizes or its style, or a transform other than a move, lets the chain rule place it again.
    std::optional<HeldText> text_held;
    DimStyle *style;
    QString text_override;
    double text_height_override = -1.0;  // < 0: the style's
    double arrow_size_override = -1.0;
    // < 0: the style's DIMGAP; a value in a close space may stand nearer its line.
    double gap_override = -1.0;
    // < 0: the style's DIMEXE; a value over a narrow span in a close space may have its
    // extension lines stop at its line.
    double ext_override = -1.0;

protected:
    void scale_self(const Point &b, double f) override;
};

class DimAligned final : public Dimension {
public:
    using Dimension::Dimension;
    Kind kind() const override { return Kind::DimAligned; }
    Point direction() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<DimAligned>(*this); }

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
};

class DimRotated final : public Dimension {
public:
    DimRotated(const Point &p1, const Point &p2, const Point &line, double angle, DimStyle *style)
        : Dimension(p1, p2, line, style), rotation(angle)
    {}
    Kind kind() const override { return Kind::DimRotated; }
    double Rotation() const { return rotation; }
    Point direction() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<DimRotated>(*this); }
    void transform(const Affine &t) override;
    bool finite() const override;
    double rotation;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
};

// A multileader: an arrow at the first vertex, a leader through the vertices, and its
// text at the last vertex. Text height and arrow size are drawing units and scale with it.
class MLeader final : public Entity {
public:
    explicit MLeader(std::vector<Point> v) : vertices(std::move(v)) {}
    Kind kind() const override { return Kind::MLeader; }
    QString TextString() const override
    {
        check_alive();
        return text;
    }
    void TextString(const QString &s) override
    {
        check_alive();
        text = s;
    }
    double TextHeight() const override
    {
        check_alive();
        return text_height;
    }
    void TextHeight(double h) override;
    double ArrowheadSize() const;
    void ArrowheadSize(double s);
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override { return std::make_unique<MLeader>(*this); }
    bool finite() const override;
    const char *vanished() const override { return text_height > 0 ? nullptr : "text height"; }
    void transform(const Affine &t) override;
    std::vector<Point> vertices;
    QString text;
    double text_height = 4.0;
    double arrow_size = -1.0;   // < 0: follows the text height
    double landing_gap = -1.0;  // < 0: follows the text height

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override;
};

class BlockReference final : public Entity {
public:
    BlockReference(Block *def, const Point &at, double xs, double ys, double zs, double rot)
        : block(def), insertion(at), xscale(xs), yscale(ys), zscale(zs), rotation(rot)
    {}
    Kind kind() const override { return Kind::BlockReference; }
    QString Name() const override;
    Point InsertionPoint() const { return insertion; }
    double XScaleFactor() const { return xscale; }
    double YScaleFactor() const { return yscale; }
    double ZScaleFactor() const { return zscale; }
    double Rotation() const { return rotation; }
    // Adds the block's entities, transformed, to the block that holds this reference and
    // returns them; a nested reference comes out as a reference. The reference itself stays.
    std::vector<Entity *> Explode() override;
    Affine placement() const;
    Box bbox() const override;
    std::unique_ptr<Entity> clone() const override
    {
        return std::make_unique<BlockReference>(*this);
    }
    bool finite() const override;
    const char *vanished() const override;
    void transform(const Affine &t) override;
    Block *block;
    Point insertion;
    double xscale, yscale, zscale, rotation;

protected:
    QString scale_fault(const Point &b, double f) const override
    {
        return scaled_copy_fault(*this, b, f);
    }
    void scale_self(const Point &b, double f) override;
};

}  // namespace vm::cad

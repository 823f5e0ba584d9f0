#pragma once
// Named tables of a drawing: layers, line types, text styles and dimension styles.
// Names compare case-insensitively, as in the CAD application.
#include <QHash>
#include <QString>
#include <memory>
#include <vector>

#include "cad/errors.h"

namespace vm::cad {

// Line weights in hundredths of a millimetre; the two special values follow DXF.
constexpr int kLineweightByLayer = -1;
constexpr int kLineweightDefault = -3;
// Colour indices (ACI) with the special values of the CAD application.
constexpr int kColorByBlock = 0;
constexpr int kColorByLayer = 256;

struct Layer {
    QString name;
    int color = 7;  // 1..255; the layer's own colour
    QString linetype = QStringLiteral("Continuous");
    int lineweight = kLineweightDefault;  // 1/100 mm, or kLineweightDefault
    bool plot = true;
    bool frozen = false;
    bool off = false;
    // Automation-style accessors.
    QString Name() const { return name; }
    int Color() const { return color; }
    void Color(int aci);
    QString Linetype() const { return linetype; }
    int Lineweight() const { return lineweight; }
    void Lineweight(int w) { lineweight = w; }
};

struct Linetype {
    QString name;
    QString description;
    // Dash lengths in drawing units: positive = dash, negative = gap, 0 = dot.
    std::vector<double> pattern;
    double total() const;
};

struct TextStyle {
    QString name;
    QString font = QStringLiteral("simsun.ttc");  // CJK-capable, present wherever Chinese CAD runs
    QString bigfont;
    double height = 0.0;  // 0: the text's own height
    double width_factor = 1.0;
};

// The largest size (text height, arrow, gap, extension-line offsets, in drawing units) a
// dimension or a multileader may have: its text and geometry, worked out from points
// anywhere in the range, stay finite numbers with room to spare. A drawing asking for more
// is refused when it is read: it could be opened but never saved.
constexpr double kLargestDimensionSize = 1e100;

struct DimStyle {
    QString name;
    double text_height = 2.5;             // DIMTXT, sheet millimetres
    double arrow_size = 2.5;              // DIMASZ
    double linear_factor = 1.0;           // DIMLFAC: measured length × this is shown
    double scale = 1.0;                   // DIMSCALE: overall factor for sizes
    double ext_offset = 0.625;            // DIMEXO
    double ext_extend = 1.25;             // DIMEXE
    double text_gap = 0.625;              // DIMGAP
    int decimals = 0;                     // DIMDEC
    bool suppress_trailing_zeros = true;  // DIMZIN bit 8
    bool text_above = true;               // DIMTAD = 1
    QString text_style = QStringLiteral("Standard");
    int color_line = kColorByBlock;
    int color_text = kColorByBlock;
    QString Name() const { return name; }
};

// The lookup key of a CAD name: names compare case-insensitively.
inline QString name_key(const QString &name) { return name.toCaseFolded(); }

// A named table owning its records; records keep their address for the document's life.
// Names are looked up by hash; iteration and indices keep the creation order.
template <class T> class NamedTable {
public:
    T *find(const QString &name) const
    {
        const int i = index_of(name);
        return i < 0 ? nullptr : m_items[size_t(i)].get();
    }
    int index_of(const QString &name) const { return m_index.value(name_key(name), -1); }
    T &add(T value)
    {
        const QString key = name_key(value.name);
        if (const int i = m_index.value(key, -1); i >= 0)
            return *m_items[size_t(i)];
        m_index.insert(key, int(m_items.size()));
        m_items.push_back(std::make_unique<T>(std::move(value)));
        return *m_items.back();
    }
    int Count() const { return int(m_items.size()); }
    T &at(int i) const { return *m_items.at(size_t(i)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
    QHash<QString, int> m_index;  // name_key → position in m_items
};

}  // namespace vm::cad

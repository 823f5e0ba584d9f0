#pragma once
// Named tables of a drawing: layers, line types, text styles and dimension styles.
// Names compare case-insensitively, as in the CAD application.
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
    int color = 7;                         // 1..255; the layer's own colour
    QString linetype = QStringLiteral("Continuous");
    int lineweight = kLineweightDefault;   // 1/100 mm, or kLineweightDefault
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
    double height = 0.0;        // 0: the text's own height
    double width_factor = 1.0;
};

struct DimStyle {
    QString name;
    double text_height = 2.5;   // DIMTXT, sheet millimetres
    double arrow_size = 2.5;    // DIMASZ
    double linear_factor = 1.0; // DIMLFAC: measured length × this is shown
    double scale = 1.0;         // DIMSCALE: overall factor for sizes
    double ext_offset = 0.625;  // DIMEXO
    double ext_extend = 1.25;   // DIMEXE
    double text_gap = 0.625;    // DIMGAP
    int decimals = 0;           // DIMDEC
    bool suppress_trailing_zeros = true;  // DIMZIN bit 8
    bool text_above = true;     // DIMTAD = 1
    QString text_style = QStringLiteral("Standard");
    int color_line = kColorByBlock;
    int color_text = kColorByBlock;
    QString Name() const { return name; }
};

// A named table owning its records; records keep their address for the document's life.
template <class T>
class NamedTable {
public:
    T *find(const QString &name) const
    {
        for (const auto &r : m_items)
            if (r->name.compare(name, Qt::CaseInsensitive) == 0) return r.get();
        return nullptr;
    }
    int index_of(const QString &name) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i]->name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
        return -1;
    }
    T &add(T value)
    {
        if (T *old = find(value.name)) return *old;
        m_items.push_back(std::make_unique<T>(std::move(value)));
        return *m_items.back();
    }
    int Count() const { return int(m_items.size()); }
    T &at(int i) const { return *m_items.at(size_t(i)); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

}  // namespace vm::cad

/*
 * Builds the drawing in memory: build first has add_layers set up linetypes, layers and the
 * dimension style, since entities refer to layers by name, then fills model space and the two
 * blocks. The returned class names match the model space entities by position, so an entity added,
 * removed or moved there needs the same change in the list.
 */
#pragma once
// A drawing with one entity of every kind, Chinese names and texts, nested blocks and an
// insert with unequal scales; shared by the DXF and render tests.
#include "cad/cad.h"
#include "support/ezdxf_read.h"

namespace sample {

using namespace vm::cad;

inline void add_layers(Document &doc)
{
    // Loaded before the layers that name these linetypes.
    doc.Linetypes().Load(QStringLiteral("CENTER"));
    doc.Linetypes().Load(QStringLiteral("DASHED"));
    // Each layer reference is finished with before the next Add, so none has to outlive it.
    Layer &outline = doc.Layers().Add(QStringLiteral("设备轮廓线"));
    outline.color = 7;
    outline.lineweight = 50;
    Layer &center = doc.Layers().Add(QStringLiteral("中心线"));
    center.color = 1;
    center.linetype = QStringLiteral("CENTER");
    doc.Layers().Add(QStringLiteral("标注")).color = 3;
    doc.Layers().Add(QStringLiteral("文本")).color = 7;
    Layer &hidden = doc.Layers().Add(QStringLiteral("虚线"));
    hidden.color = 6;
    hidden.linetype = QStringLiteral("DASHED");
    DimStyle &st = doc.DimStyles().Add(QStringLiteral("qz1-50"));
    st.text_height = 3.5;
    st.arrow_size = 2.5;
    st.linear_factor = 50;
    doc.ActiveDimStyle(st);
    doc.ActiveLayer(QStringLiteral("设备轮廓线"));
}

// Entity names of the sample's model space, in creation order.
inline QStringList build(Document &doc)
{
    add_layers(doc);
    Block &ms = doc.ModelSpace();
    ms.AddLine({0, 0}, {200, 0});
    ms.AddLine({100, -20}, {100, 120})->Layer(QStringLiteral("中心线"));
    ms.AddCircle({100, 50}, 30);
    // From 270° counter-clockwise to 90°, so the end angle is smaller than the start: the right
    // half, through (140, 50).
    ms.AddArc({100, 50}, 40, 3 * kPi / 2, kPi / 2);  // across 0
    ms.AddArc({100, 50}, 45, kPi, 2 * kPi);          // ends at 2π
    // Half axes 60 and 60 × 0.5 = 30; the angles 0 to π keep the upper half, over (100, 130).
    Ellipse *el = ms.AddEllipse({100, 100}, {60, 0}, 0.5);
    el->StartAngle(0);
    el->EndAngle(kPi);
    // Coordinates come in threes here (x, y, z) and in pairs for the lightweight polyline below;
    // both lists make three points.
    ms.AddPolyline({0, 0, 0, 20, 30, 0, 40, 0, 0})->Color(4);
    ms.AddLightWeightPolyline({150, 0, 170, 30, 190, 0});
    ms.AddLine({0, -40}, {200, -40})->Layer(QStringLiteral("虚线"));
    Text *t = ms.AddText(QStringLiteral("单行文字 N1"), {0, 130}, 8);
    t->Layer(QStringLiteral("文本"));
    MText *mt = ms.AddMText({0, 160}, 0, QStringLiteral("工艺条件图\\P∅219.0×6.0"));
    mt->Height(10);
    mt->Layer(QStringLiteral("文本"));
    ms.AddDimAligned({0, 0}, {200, 0}, {100, -15})->Layer(QStringLiteral("标注"));
    // Turned by π/2, it measures the vertical distance, 100.
    DimRotated *dr = ms.AddDimRotated({200, 0}, {200, 100}, {230, 50}, kPi / 2);
    dr->Layer(QStringLiteral("标注"));
    dr->TextHeight(5);
    int index = -1;
    MLeader *ml = ms.AddMLeader({130, 80, 0, 160, 110, 0}, &index);
    ml->TextString(QStringLiteral("16"));
    ml->TextHeight(6);
    // Nested blocks: "外框" holds a line, a circle and a reference to "内块".
    Block &inner = doc.Blocks().Add({0, 0}, QStringLiteral("内块"));
    inner.AddLine({0, 0}, {10, 0});
    inner.AddCircle({5, 5}, 2);
    // Added after the block it inserts by name.
    Block &outer = doc.Blocks().Add({0, 0}, QStringLiteral("外框"));
    outer.AddLine({0, 0}, {20, 20});
    outer.AddText(QStringLiteral("块内文字"), {0, 22}, 3);
    outer.InsertBlock({20, 0}, QStringLiteral("内块"), 1, 1, 1, 0);
    // Scales 2 and 3 turn the inner circle of radius 2 into an ellipse with half axes 4 and 6,
    // centred at (260 + 2 × 25, 3 × 5) = (310, 15).
    ms.InsertBlock({260, 0}, QStringLiteral("外框"), 2, 3, 1, 0);
    // Entities inside the blocks are not listed.
    return {"AcDbLine",
            "AcDbLine",
            "AcDbCircle",
            "AcDbArc",
            "AcDbArc",
            "AcDbEllipse",
            "AcDb2dPolyline",
            "AcDbPolyline",
            "AcDbLine",
            "AcDbText",
            "AcDbMText",
            "AcDbAlignedDimension",
            "AcDbRotatedDimension",
            "AcDbMLeader",
            "AcDbBlockReference"};
}

using vm_test::ezdxf_read;
using vm_test::ezdxf_unclean;

}  // namespace sample

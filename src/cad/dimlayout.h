#pragma once
// Geometry of dimensions and multileaders, computed from their points and sizes (and, for
// a dimension's text, the other dimensions on its dimension line). The renderer draws it,
// the DXF writer stores it as the dimension's geometry block and the extents measure it,
// all through layout_dimension with the places chain_places gives. Its parts: a dimension's
// own frame in dimframe.h, the indexes the chain rule searches in dimindex.h.
#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

#include "cad/geom.h"
#include "cad/textcodes.h"

namespace vm::cad {

class Block;
class Dimension;
class MLeader;

struct Annotation {
    std::vector<std::array<Point, 2>> lines;
    std::vector<std::array<Point, 3>> arrows;  // filled triangles, tip first
    QString text;
    Point text_at;  // reference point of the text (see attachment)
    double text_rotation = 0.0;
    double text_height = 0.0;
    int attachment = 5;  // MText attachment 1..9; 5 = middle centre
    Box bbox() const;
    // The same, its text's box given (text_of in sheetkit.h, found once by the caller).
    Box bbox(const Box &text) const;
};

// Where a dimension's text goes ("best fit"): at its text position (above the dimension
// line, or on it as the style says) when it fits between the extension lines (its width and a gap each side) or when
// the position already puts it clear outside them; otherwise outside, beside the nearer
// extension line, past the arrowhead. On a tie it goes to the end the text reads towards:
// viewers that lay out dimensions themselves push a text wider than its dimension further
// that way. The dimension line runs on under a text outside.
//
// Chains: the dimensions of one block must not print their texts over one another, and each
// text must read as its own dimension's on the printed sheet: nearer to its own span (the
// dimension line between its extension lines) than to any other dimension's span, and
// touched by no line of another dimension (its extension lines, dimension line, arrows,
// leader, a neighbour's extension line drawn over the text's own included). A text is judged
// on its estimated box grown by the reach of its ink (ink_reach in geom.h: what its glyphs
// overrun, the half weight of the widest line of the block's dimensions, a pixel's air).
// Texts between their extension lines stay. The texts outside are taken line by line
// (parallel dimension lines side by side), on each line one dimension after the other from
// the end the texts read towards; each takes the first of these places that is clear of the
// texts already placed, touched by no other line and nearest its own span: over its own span
// between its extension lines (it then fits there by its ink, the arrows outside); just beyond
// the arrow of the end it goes to, then of the other, the dimension line run on under it;
// then over its own span, staggered in rows outward, at most three a side, on the side
// without the measured points first, the rows there beginning past the ends of the extension
// lines (lifted; rows on the side of the measured points keep between them and the dimension
// line). Each on its own side of the dimension line, then on the far side. A text with no
// such place is joined to its span by a leader from a clear place further out over its span,
// its middle within six text heights of the span's, the leader touching no other text and
// crossing no other leader; when there is none either, it stands at the near end on the side
// the previous text did not take, marked as a clash.
//
// A text moved off its line (Dimension::text_moved_to) stands where it was put, its
// dimension line kept to its arrows; the chain rule leaves it there, the others keep off it
// and its lines. So does a text held where a saved drawing put it (Dimension::text_held).
struct TextPlace {
    bool far_side = false;   // on the other side of the dimension line
    bool other_end = false;  // beside the farther extension line
    bool in_span = false;    // over its own span, in a row of the stagger
    int row = 0;             // rows outward from the dimension line, 0 the nearest
    bool clash = false;      // no clear place was found: it stands where it falls
    bool lifted = false;     // the row begins past the ends of the extension lines
    bool on_lines = false;   // never set: the rule takes no place that other lines touch (kept
                             // while the sheets' arrangements still read it)
    bool leader = false;     // joined to its span by a leader (a line of its dimension)
    double leader_from = 0;  // where the leader meets the text's edge, along from its middle
    double leader_to = 0;    // where it meets the span, along from the first extension line
};
using TextPlaces = std::unordered_map<const Dimension *, TextPlace>;

// A text held where a saved drawing put it (its DIMENSION marked "text at a user-defined
// place"): its middle stands at `at`, its lines drawn as `place` gives them; the chain rule
// does not lay it out again, the others keep off it and its lines.
struct HeldText {
    Point at;
    TextPlace place;
};

Annotation layout_dimension(const Dimension &dim, TextPlace place);
// The same, at the place the chain rule gives its text among the dimensions of its block.
// A text the rule may move (one that does not stay) is placed by laying out the chain of
// the whole block, at every call, and nothing is kept: for several dimensions of one block
// take chain_places or ChainPlaces once and the function above.
Annotation layout_dimension_in_block(const Dimension &dim);
// The places of the texts of a block's dimensions that the chain rule moves (the others
// are not listed), and the place of one of them. The cost grows with the number of
// dimensions and the texts near each place, however wide any one text is.
TextPlaces chain_places(const Block &block);
// The same from the dimensions of one block gathered in its order (by a pass that has
// other work to do on the block's entities).
TextPlaces chain_places(const std::vector<const Dimension *> &block_dims);
TextPlace place_of(const TextPlaces &places, const Dimension &dim);
// The chain places of blocks, each block's found once, for one look at blocks that do not
// change meanwhile (a picture with its window, the extents of a drawing).
class ChainPlaces {
public:
    const TextPlaces &of(const Block &block);
    TextPlace of(const Dimension &dim);

private:
    std::unordered_map<const Block *, TextPlaces> m_places;
};
// Whether the dimension's text stands between its extension lines (or where it was put clear
// outside them, moved off the line or held where a saved drawing put it): the chain rule leaves such a text where its
// dimension puts it.
bool text_stays(const Dimension &dim);
Annotation layout_mleader(const MLeader &leader);

}  // namespace vm::cad

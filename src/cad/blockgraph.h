#pragma once
// Walks over the graph of block references: blocks are nodes, a live block reference in
// a block is an edge to the block it inserts. Every walk is iterative, so nesting as deep
// as a file may hold never overflows the stack, and each block is visited once.
#include <QString>
#include <unordered_map>
#include <vector>

#include "cad/dimlayout.h"
#include "cad/errors.h"
#include "cad/geom.h"

namespace vm::cad {

class Block;
class BlockReference;
class Document;

// The error for a reference back to back_to, a block of path (the blocks being walked,
// outermost first): it names the blocks of the cycle, "A" → "B" → "A".
CadError cycle_error(const std::vector<const Block *> &path, const Block *back_to);

// Fails with CadError naming the blocks when the references of the document's blocks
// form a cycle (a block inserting itself, directly or through other blocks).
void check_block_cycles(const Document &doc);

// True when from is to, or inserts to through any chain of references.
bool block_reaches(const Block *from, const Block *to);

// Boxes of blocks in their own coordinates, each block's computed once and reused, so
// nesting that doubles at every level costs one pass over the blocks. A cycle (only
// possible when built past InsertBlock) fails with CadError naming the blocks; the object
// is not used again after a failure.
class BlockExtents {
public:
    // With the chain places of another look at the same blocks, or its own.
    explicit BlockExtents(ChainPlaces *places = nullptr) : m_places(places ? places : &m_own) {}
    const Box &of(const Block *block);
    // The box of a reference from the box of its block: the insertion point when the
    // block is empty.
    static Box of_reference(const BlockReference &ref, const Box &block_box);

private:
    std::unordered_map<const Block *, char> m_state;
    std::unordered_map<const Block *, Box> m_done;
    ChainPlaces m_own;
    ChainPlaces *m_places;
};

}  // namespace vm::cad

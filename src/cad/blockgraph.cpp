/*
 * Treats blocks as a graph whose edges are the block references inside them, and uses it to reject
 * cycles and to compute block extents. Both tasks share walk_blocks, a depth-first walk with its
 * own stack instead of recursion, so deep nesting does not use up the call stack. The caller owns
 * the state map and passes it again for further roots, so finished blocks are not walked twice.
 * block_reaches runs a separate search that also copes with cyclic graphs.
 */
#include "cad/blockgraph.h"

#include <QStringList>
#include <unordered_set>

#include "cad/document.h"

namespace vm::cad {

namespace {

// A block missing from the state map has not been met yet. Open means it is still on the stack, so
// a reference to an Open block closes a cycle.
enum State : char { Open = 1, Finished = 2 };

// One block being walked: next is the entity to resume at once an inserted block is finished, and
// box collects what visit adds.
struct Frame {
    explicit Frame(const Block *b) : block(b) {}
    const Block *block;
    size_t next = 0;
    Box box;
};

[[noreturn]] void fail_cycle(const std::vector<Frame> &stack, const Block *back_to)
{
    std::vector<const Block *> path;
    path.reserve(stack.size());
    for (const Frame &f : stack)
        path.push_back(f.block);
    throw cycle_error(path, back_to);
}

// Depth first from root over the blocks not yet in state. visit(box, entity) sees every
// live entity of a block in order, a reference only after the block it inserts is
// finished; done(block, box) is called when a block is finished.
template <class Visit, class Done>
void walk_blocks(const Block *root, std::unordered_map<const Block *, char> &state, Visit visit,
                 Done done)
{
    if (!root || state.count(root))
        return;
    std::vector<Frame> stack;
    stack.emplace_back(root);
    state[root] = Open;
    while (!stack.empty()) {
        Frame &f = stack.back();
        const auto &items = f.block->entries();
        const Block *child = nullptr;
        for (; f.next < items.size(); ++f.next) {
            const Entity &e = *items[f.next];
            if (e.erased())
                continue;
            if (e.kind() == Kind::BlockReference) {
                const Block *target = static_cast<const BlockReference &>(e).block;
                // Skipped before visit, so visit may rely on a reference having a block.
                if (!target)
                    continue;
                const auto it = state.find(target);
                if (it == state.end()) {
                    child = target;
                    // Leaves next on this reference, so it is looked at again once the child is
                    // finished and only then visited. For a line, a reference to B and a circle,
                    // the order is line, all of B, reference, circle.
                    break;
                }
                if (it->second == Open)
                    fail_cycle(stack, target);
            }
            visit(f.box, e);
        }
        if (child) {
            // Growing the vector may move its frames, which would leave f dangling.
            state[child] = Open;
            stack.emplace_back(child);  // f is not used past this point
            continue;
        }
        // The box lives in the frame, so done must take it before the pop.
        done(f.block, f.box);
        state[f.block] = Finished;
        stack.pop_back();
    }
}

}  // namespace

// Blocks that merely lead to the cycle are left out: the path A, B, C with a reference back to B
// names "B" → "C" → "B".
CadError cycle_error(const std::vector<const Block *> &path, const Block *back_to)
{
    if (!path.empty() && path.back() == back_to)
        return CadError(QStringLiteral("the block \"%1\" inserts itself").arg(back_to->Name()));
    QStringList names;
    bool in = false;
    for (const Block *b : path) {
        in = in || b == back_to;
        if (in)
            names << QStringLiteral("\"%1\"").arg(b->Name());
    }
    names << QStringLiteral("\"%1\"").arg(back_to->Name());
    return CadError(QStringLiteral("the blocks %1 insert one another in a cycle")
                        .arg(names.join(QStringLiteral(" → "))));
}

void check_block_cycles(const Document &doc)
{
    // Shared by all roots, so each block is scanned once, and blocks that nothing inserts are
    // checked too.
    std::unordered_map<const Block *, char> state;
    for (const auto &b : doc.blocks())
        walk_blocks(
            b.get(), state, [](Box &, const Entity &) {}, [](const Block *, Box &) {});
}

// A block reaches itself even without any reference. from must not be null.
bool block_reaches(const Block *from, const Block *to)
{
    std::unordered_set<const Block *> seen{from};
    std::vector<const Block *> todo{from};
    while (!todo.empty()) {
        const Block *b = todo.back();
        todo.pop_back();
        if (b == to)
            return true;
        for (const auto &e : b->entries()) {
            if (e->erased() || e->kind() != Kind::BlockReference)
                continue;
            const Block *next = static_cast<const BlockReference *>(e.get())->block;
            // Only the first meeting queues a block, which ends the search on cycles and avoids
            // repeated work on shared blocks.
            if (next && seen.insert(next).second)
                todo.push_back(next);
        }
    }
    return false;
}

Box BlockExtents::of_reference(const BlockReference &ref, const Box &block_box)
{
    Box b = block_box.mapped(ref.placement());
    // A reference whose block yields no box still counts with its insertion point.
    if (b.empty())
        b.add(ref.insertion);
    return b;
}

// Returns a stored box or walks the block, storing boxes for all blocks finished on the way. block
// must not be null, since no box is ever stored for it.
const Box &BlockExtents::of(const Block *block)
{
    if (const auto it = m_done.find(block); it != m_done.end())
        return it->second;
    walk_blocks(
        block, m_state,
        [this](Box &acc, const Entity &e) {
            // Every kind is named, so that a new one says where its box comes from.
            switch (e.kind()) {
            case Kind::BlockReference: {
                const auto &ref = static_cast<const BlockReference &>(e);
                // The walk has finished the inserted block by now, so its box is already stored.
                acc.add(of_reference(ref, m_done.at(ref.block)));
                break;
            }
            case Kind::DimAligned:
            case Kind::DimRotated: {
                const auto &d = static_cast<const Dimension &>(e);
                acc.add(layout_dimension(d, m_places->of(d)).bbox());
                break;
            }
            case Kind::Line:
            case Kind::Circle:
            case Kind::Arc:
            case Kind::Ellipse:
            case Kind::Polyline:
            case Kind::Text:
            case Kind::MText:
            case Kind::MLeader:
                acc.add(e.bbox());
                break;
            }
        },
        [this](const Block *b, Box &acc) { m_done[b] = acc; });
    return m_done.at(block);
}

}  // namespace vm::cad

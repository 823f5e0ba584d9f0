// Entities come from slabs, one size class a slab: a tray drawing makes up to two million
// small ones, and the general allocator, growing a worker thread's heap a page at a time,
// spent most of the hole drawing's time on them. A slab goes back to the system as soon as
// its last entity is gone, so a closed drawing keeps no memory.
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include "cad/entities.h"

#if defined(__SANITIZE_ADDRESS__)
#define VM_ENTITY_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VM_ENTITY_POOL 0
#endif
#endif
#ifndef VM_ENTITY_POOL
#define VM_ENTITY_POOL 1  // the sanitizer lane keeps the general allocator, which it checks
#endif

namespace vm::cad {

#if VM_ENTITY_POOL
namespace {

constexpr std::size_t kSlabSize = std::size_t(1) << 20;  // also the slabs' alignment
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 256;  // larger entities come from the general allocator
constexpr std::size_t kClasses = kLargest / kGrain;

struct Slab {
    Slab *prev = nullptr, *next = nullptr;  // in its class's list of slabs with room
    bool listed = false;
    void *freed = nullptr;  // cells given back, linked through their first word
    char *fresh = nullptr;  // cells never handed out start here
    char *end = nullptr;
    std::size_t live = 0;
};

struct SizeClass {
    Slab *current = nullptr;  // where cells are taken
    Slab *room = nullptr;     // other slabs with cells given back
};

constexpr std::size_t kHeader = (sizeof(Slab) + 63) / 64 * 64;

// Slabs are mapped from the system and unmapped when empty, so that their memory goes back
// at once (a general allocator keeps blocks of this size and alignment for itself).
void *map_slab()
{
#if defined(__unix__)
    // Twice the size, then the ends trimmed to leave one aligned slab.
    void *m =
        ::mmap(nullptr, 2 * kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        throw std::bad_alloc();
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t slab = (base + kSlabSize - 1) & ~(kSlabSize - 1);
    if (slab > base)
        ::munmap(m, slab - base);
    if (slab + kSlabSize < base + 2 * kSlabSize)
        ::munmap(reinterpret_cast<void *>(slab + kSlabSize),
                 base + 2 * kSlabSize - slab - kSlabSize);
    return reinterpret_cast<void *>(slab);
#else
    void *m = std::aligned_alloc(kSlabSize, kSlabSize);
    if (!m)
        throw std::bad_alloc();
    return m;
#endif
}

void unmap_slab(void *slab)
{
#if defined(__unix__)
    ::munmap(slab, kSlabSize);
#else
    std::free(slab);
#endif
}

class Pool {
public:
    void *take(std::size_t size)
    {
        const std::size_t cell = (size + kGrain - 1) / kGrain * kGrain;
        SizeClass &c = m_classes[cell / kGrain - 1];
        std::lock_guard<std::mutex> lock(m_mutex);
        Slab *s = c.current;
        if (!s || (!s->freed && s->fresh + cell > s->end)) {
            if ((s = c.room)) {
                unlink(c, s);
            } else {
                void *mem = map_slab();
                s = new (mem) Slab;
                s->fresh = static_cast<char *>(mem) + kHeader;
                s->end = static_cast<char *>(mem) + kSlabSize;
            }
            c.current = s;
        }
        void *p;
        if (s->freed) {
            p = s->freed;
            s->freed = *static_cast<void **>(p);
        } else {
            p = s->fresh;
            s->fresh += cell;
        }
        ++s->live;
        return p;
    }

    void give(void *p, std::size_t size) noexcept
    {
        const std::size_t cell = (size + kGrain - 1) / kGrain * kGrain;
        SizeClass &c = m_classes[cell / kGrain - 1];
        Slab *s = reinterpret_cast<Slab *>(reinterpret_cast<std::uintptr_t>(p) & ~(kSlabSize - 1));
        std::lock_guard<std::mutex> lock(m_mutex);
        *static_cast<void **>(p) = s->freed;
        s->freed = p;
        --s->live;
        if (s == c.current)
            return;
        if (s->live == 0) {
            if (s->listed)
                unlink(c, s);
            s->~Slab();
            unmap_slab(s);
        } else if (!s->listed) {
            s->next = c.room;
            if (c.room)
                c.room->prev = s;
            c.room = s;
            s->listed = true;
        }
    }

private:
    static void unlink(SizeClass &c, Slab *s)
    {
        if (s->prev)
            s->prev->next = s->next;
        else
            c.room = s->next;
        if (s->next)
            s->next->prev = s->prev;
        s->prev = s->next = nullptr;
        s->listed = false;
    }

    std::mutex m_mutex;
    SizeClass m_classes[kClasses];
};

// Never destroyed: entities may outlive every other static object.
Pool &pool()
{
    static Pool *const p = new Pool;
    return *p;
}

}  // namespace

void *Entity::operator new(std::size_t size)
{
    return size <= kLargest ? pool().take(size) : ::operator new(size);
}

void Entity::operator delete(void *p, std::size_t size) noexcept
{
    if (!p)
        return;
    if (size <= kLargest)
        pool().give(p, size);
    else
        ::operator delete(p);
}
#else
void *Entity::operator new(std::size_t size) { return ::operator new(size); }
void Entity::operator delete(void *p, std::size_t) noexcept { ::operator delete(p); }
#endif

}  // namespace vm::cad

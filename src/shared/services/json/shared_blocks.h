#pragma once

#include <QArrayData>
#include <QArrayDataPointer>
#include <new>
#include <utility>

// Room for the small strings of many records (a reply's texts) from blocks that the strings
// share, instead of one allocation each. Every string holds a reference on its block and the
// block goes with the last of them; a string changed later gets its own storage as usual.
// Each thread fills one block at a time. Large strings get a block of their own.
template <typename Char> class SharedBlocks
{
public:
    using Data = QTypedArrayData<Char>;

    // Room for units characters in a block, with refs references on it that the caller hands
    // to the strings made in it (a string holding none of them drops its own with release()).
    // Blocks are charged with a reference per unit ahead, so a take costs no atomic operation.
    static std::pair<Data *, Char *> take(qsizetype units, int refs = 1)
    {
        if (units > largest || refs > units) {
            auto [header, data] = allocate(units);
            if (refs > 1)
                header->ref_.fetchAndAddRelaxed(refs - 1);
            return {header, data};
        }
        Current &current = Current::get();
        if (current.left < units) {
            current.reset();
            auto [header, data] = allocate(blockUnits);
            // Its own reference plus one for each unit: every reference handed out takes a unit.
            header->ref_.fetchAndAddRelaxed(int(blockUnits));
            current.header = header;
            current.next = data;
            current.left = blockUnits;
            current.unclaimed = int(blockUnits) + 1;
        }
        Char *room = current.next;
        current.next += units;
        current.left -= units;
        current.unclaimed -= refs;
        return {current.header, room};
    }

    static void release(Data *header)
    {
        if (!header->deref())
            Data::deallocate(header);
    }

private:
    static constexpr qsizetype blockUnits = 16 * 1024;
    static constexpr qsizetype largest = blockUnits / 8;

    struct Current
    {
        Data *header = nullptr;
        Char *next = nullptr;
        qsizetype left = 0;
        // References charged ahead and not handed out yet, the block's own among them.
        int unclaimed = 0;

        static Current &get()
        {
            thread_local Current current;
            return current;
        }
        void reset()
        {
            if (header && header->ref_.fetchAndSubOrdered(unclaimed) == unclaimed)
                Data::deallocate(header);
            header = nullptr;
            left = 0;
        }
        ~Current() { reset(); }
    };

    static std::pair<Data *, Char *> allocate(qsizetype units)
    {
        auto [header, data] = Data::allocate(units);
        if (!header)
            throw std::bad_alloc();
        return {header, data};
    }
};

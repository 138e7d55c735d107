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

    // Room for units characters in a block; the caller's reference is taken: give each string
    // made in it one more with Data::ref() and drop the caller's with release().
    static std::pair<Data *, Char *> take(qsizetype units)
    {
        if (units > largest)
            return allocate(units);
        Current &current = Current::get();
        if (current.left < units) {
            current.reset();
            auto [header, data] = allocate(blockUnits);
            current.header = header;
            current.next = data;
            current.left = blockUnits;
        }
        Char *room = current.next;
        current.next += units;
        current.left -= units;
        current.header->ref();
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

        static Current &get()
        {
            thread_local Current current;
            return current;
        }
        void reset()
        {
            if (header)
                release(header);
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

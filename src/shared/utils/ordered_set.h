#pragma once

#include <QList>
#include <QSet>
#include <initializer_list>

// A set that remembers the order in which its elements were first added.
template <typename T>
class OrderedSet
{
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items)
    {
        for (const T &item : items)
            insert(item);
    }
    template <typename Range> static OrderedSet fromRange(const Range &range)
    {
        OrderedSet set;
        for (const auto &item : range)
            set.insert(item);
        return set;
    }

    // False when the element was already there (its place stays).
    bool insert(const T &item)
    {
        if (m_index.contains(item))
            return false;
        m_index.insert(item);
        m_items.append(item);
        return true;
    }
    bool remove(const T &item)
    {
        if (!m_index.remove(item))
            return false;
        m_items.removeOne(item);
        return true;
    }
    // Keeps only the elements for which keep(element) holds, in their order.
    template <typename Predicate> void retainIf(Predicate keep)
    {
        QList<T> kept;
        for (const T &item : std::as_const(m_items)) {
            if (keep(item))
                kept.append(item);
            else
                m_index.remove(item);
        }
        m_items = std::move(kept);
    }
    bool contains(const T &item) const { return m_index.contains(item); }
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void clear()
    {
        m_items.clear();
        m_index.clear();
    }
    const QList<T> &items() const { return m_items; }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

    bool operator==(const OrderedSet &other) const { return m_items == other.m_items; }

private:
    QList<T> m_items;
    QSet<T> m_index;
};

#pragma once

#include <QHash>
#include <QList>
#include <utility>

// A map that keeps its keys in the order they were first inserted; replacing the value of a
// key keeps the key's place.
template <typename K, typename V>
class OrderedMap
{
public:
    bool contains(const K &key) const { return m_values.contains(key); }
    const V *find(const K &key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.cend() ? nullptr : &it.value();
    }
    V *find(const K &key)
    {
        const auto it = m_values.find(key);
        return it == m_values.end() ? nullptr : &it.value();
    }
    // The value under key, inserted default-constructed at the end when missing.
    V &entry(const K &key)
    {
        auto it = m_values.find(key);
        if (it == m_values.end()) {
            m_keys.append(key);
            it = m_values.insert(key, V());
        }
        return it.value();
    }
    void insert(const K &key, V value) { entry(key) = std::move(value); }
    bool remove(const K &key)
    {
        if (!m_values.remove(key))
            return false;
        m_keys.removeOne(key);
        return true;
    }
    void clear()
    {
        m_keys.clear();
        m_values.clear();
    }
    const QList<K> &keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    // Visits (key, value) in key order.
    template <typename F> void forEach(F &&visit) const
    {
        for (const K &key : m_keys)
            visit(key, m_values.value(key));
    }

    bool operator==(const OrderedMap &other) const { return m_keys == other.m_keys && m_values == other.m_values; }

private:
    QList<K> m_keys;
    QHash<K, V> m_values;
};

#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// The three media kinds of a server, in the order of the tabs, the badges and every walk
// over all kinds. The media context names the kind on the wire and in stored files.
class ServerMediaTab
{
public:
    enum Value { videos, images, audio };

    constexpr ServerMediaTab(Value value = videos) : m_value(value) {}

    static constexpr std::array<ServerMediaTab, 3> all() { return {videos, images, audio}; }
    // The first tab whose media context equals the text exactly.
    static std::optional<ServerMediaTab> fromMediaContext(QStringView context);
    static std::optional<ServerMediaTab> fromIndex(int index);

    constexpr Value value() const { return m_value; }
    constexpr int index() const { return int(m_value); }
    QString mediaContext() const;
    QString name() const;
    QString toString() const { return QStringLiteral("ServerMediaTab.") + name(); }

    constexpr bool operator==(const ServerMediaTab &) const = default;

private:
    Value m_value;
};

inline size_t qHash(ServerMediaTab tab, size_t seed = 0) noexcept { return qHash(tab.index(), seed); }

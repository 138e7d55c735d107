#pragma once

#include <QVariant>

#include <mpv/client.h>

#include <list>
#include <vector>

// A QVariant (text, bool, number, list) as an mpv_node tree; the builder owns every part
// of the tree until it is destroyed.
class MpvNodeBuilder
{
public:
    explicit MpvNodeBuilder(const QVariant &value);
    MpvNodeBuilder(const MpvNodeBuilder &) = delete;
    MpvNodeBuilder &operator=(const MpvNodeBuilder &) = delete;

    mpv_node *node() { return &m_root; }

private:
    void fill(mpv_node &node, const QVariant &value);
    char *keep(const QByteArray &text);

    mpv_node m_root{};
    std::list<QByteArray> m_texts;
    std::list<std::vector<mpv_node>> m_nodes;
    std::list<mpv_node_list> m_lists;
};

// An mpv_node tree as a QVariant.
QVariant variantFromMpvNode(const mpv_node &node);

/*
 * Converts between QVariant and mpv_node, the tagged union libmpv uses for structured values.
 * Going in, the constructor has fill() walk the variant recursively and point each node at storage
 * the builder keeps in its lists. Coming back, variantFromMpvNode() walks a node tree and copies
 * everything out, so its result does not depend on the tree's lifetime.
 */
#include "core/media/mpv_node.h"

MpvNodeBuilder::MpvNodeBuilder(const QVariant &value)
{
    fill(m_root, value);
}

char *MpvNodeBuilder::keep(const QByteArray &text)
{
    // The list keeps its own QByteArray, and a std::list never moves its elements, so the pointer
    // stays good while later texts are added.
    m_texts.push_back(text);
    return m_texts.back().data();
}

void MpvNodeBuilder::fill(mpv_node &node, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        node.format = MPV_FORMAT_FLAG;
        node.u.flag = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        node.format = MPV_FORMAT_INT64;
        node.u.int64 = value.toLongLong();
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        node.format = MPV_FORMAT_DOUBLE;
        node.u.double_ = value.toDouble();
        return;
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList items = value.toList();
        // The recursion below adds further entries to m_nodes while this reference is in use; a
        // std::list keeps it valid where a vector could reallocate. The array gets its full size
        // up front for the same reason: nodes point into it.
        auto &children = m_nodes.emplace_back(static_cast<size_t>(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i)
            fill(children[static_cast<size_t>(i)], items[i]);
        auto &list = m_lists.emplace_back();
        list.num = static_cast<int>(items.size());
        list.values = children.data();
        list.keys = nullptr;
        node.format = MPV_FORMAT_NODE_ARRAY;
        node.u.list = &list;
        return;
    }
    default:
        node.format = MPV_FORMAT_STRING;
        node.u.string = keep(value.toString().toUtf8());
        return;
    }
}

QVariant variantFromMpvNode(const mpv_node &node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList items;
        for (int i = 0; i < node.u.list->num; ++i)
            items.append(variantFromMpvNode(node.u.list->values[i]));
        return items;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        // QVariantMap sorts by key, so the engine's order is lost, and a repeated key keeps its
        // last value.
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), variantFromMpvNode(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

#pragma once

#include <QSGImageNode>
#include <QSGNode>

// A node that draws one image node and holds the texture it names, through `Pointer` (owned or
// shared), for as long as it draws it.
template <typename Pointer>
class TextureHoldingNode : public QSGNode
{
public:
    // The image node goes first, while the texture it names still exists.
    ~TextureHoldingNode() override { delete image; }

    Pointer texture;
    QSGImageNode *image = nullptr;
};

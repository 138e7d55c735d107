#include "shared/widgets/scroll_fade_edge.h"

#include <QSGGeometryNode>
#include <QSGMaterial>
#include <QSGMaterialShader>

#include <array>
#include <cstring>

namespace {

// The two draws of the blend: the first keeps f of what is drawn, the second adds (1 − f) of
// the backdrop. Both read w = 1 − f from the geometry; with an opacity o below 1 both use o × w,
// which is the gradient of the backdrop drawn over the view at that opacity. Over an opaque
// backdrop one draw of the backdrop at alpha o × w gives the same pixels: Over.
enum class Step { Keep, Add, Over };

struct Uniforms
{
    float matrix[16];
    float opacity;
    float padding[3];
    // The colour drawn is base + o × w × delta.
    float base[4];
    float delta[4];
};
static_assert(sizeof(Uniforms) == 112, "std140 layout of the shader's block");

class FadeMaterial : public QSGMaterial
{
public:
    FadeMaterial(Step step, const std::array<float, 4> &backdrop) : step(step), backdrop(backdrop) { setFlag(Blending); }

    QSGMaterialType *type() const override
    {
        static QSGMaterialType types[3];
        return &types[int(step)];
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial *other) const override
    {
        const auto *that = static_cast<const FadeMaterial *>(other);
        return std::memcmp(backdrop.data(), that->backdrop.data(), sizeof(float) * 4);
    }

    const Step step;
    std::array<float, 4> backdrop;  // premultiplied
};

class FadeShader : public QSGMaterialShader
{
public:
    explicit FadeShader(Step step) : m_step(step)
    {
        setShaderFileName(VertexStage, QStringLiteral(":/shaders/scroll_fade_edge.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/shaders/scroll_fade_edge.frag.qsb"));
        setFlag(UpdatesGraphicsPipelineState);
    }

    bool updateUniformData(RenderState &state, QSGMaterial *material, QSGMaterial *) override
    {
        const auto *fade = static_cast<FadeMaterial *>(material);
        Uniforms uniforms{};
        std::memcpy(uniforms.matrix, state.combinedMatrix().constData(), sizeof(uniforms.matrix));
        uniforms.opacity = state.opacity();
        if (m_step == Step::Keep) {
            uniforms.base[3] = 1;
            uniforms.delta[3] = -1;
        } else {
            // Add and Over both draw o × w of the backdrop; Over's alpha, o × w, is what its
            // blend takes away from what is drawn below.
            std::memcpy(uniforms.delta, fade->backdrop.data(), sizeof(uniforms.delta));
        }
        Q_ASSERT(state.uniformData()->size() >= qsizetype(sizeof(Uniforms)));
        std::memcpy(state.uniformData()->data(), &uniforms, sizeof(Uniforms));
        return true;
    }

    // Keep: drawn × (source alpha). Add: drawn + source. Both apply to the alpha channel too,
    // so a translucent surface keeps the alpha of the blend. Over: source + drawn × (1 − source
    // alpha), which is Keep then Add when the backdrop's own alpha is 1.
    bool updateGraphicsPipelineState(RenderState &, GraphicsPipelineState *state, QSGMaterial *, QSGMaterial *) override
    {
        state->blendEnable = true;
        switch (m_step) {
        case Step::Keep:
            state->srcColor = GraphicsPipelineState::Zero;
            state->dstColor = GraphicsPipelineState::SrcAlpha;
            break;
        case Step::Add:
            state->srcColor = GraphicsPipelineState::One;
            state->dstColor = GraphicsPipelineState::One;
            break;
        case Step::Over:
            state->srcColor = GraphicsPipelineState::One;
            state->dstColor = GraphicsPipelineState::OneMinusSrcAlpha;
            break;
        }
        return true;
    }

private:
    const Step m_step;
};

QSGMaterialShader *FadeMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new FadeShader(step);
}

// A quad over the item whose w runs from 1 at the outer edge to 0 at the inner one.
void fillQuad(QSGGeometry *geometry, const QSizeF &size, bool atTop)
{
    const float outer = atTop ? 0 : float(size.height());
    const float inner = atTop ? float(size.height()) : 0;
    QSGGeometry::TexturedPoint2D *v = geometry->vertexDataAsTexturedPoint2D();
    v[0].set(0, outer, 1, 0);
    v[1].set(float(size.width()), outer, 1, 0);
    v[2].set(0, inner, 0, 0);
    v[3].set(float(size.width()), inner, 0, 0);
}

QSGGeometryNode *makeStep(Step step, const std::array<float, 4> &backdrop)
{
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new FadeMaterial(step, backdrop));
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

} // namespace

ScrollFadeEdge::ScrollFadeEdge(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void ScrollFadeEdge::setBackdrop(const QColor &colour)
{
    if (m_backdrop == colour)
        return;
    m_backdrop = colour;
    update();
    emit backdropChanged();
}

void ScrollFadeEdge::setAtTop(bool atTop)
{
    if (m_atTop == atTop)
        return;
    m_atTop = atTop;
    update();
    emit atTopChanged();
}

void ScrollFadeEdge::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *ScrollFadeEdge::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    const QColor colour = m_backdrop.toRgb();
    const float alpha = float(colour.alphaF());
    const std::array<float, 4> backdrop{float(colour.redF()) * alpha, float(colour.greenF()) * alpha, float(colour.blueF()) * alpha,
                                        alpha};
    // An edge blended over the view with every frame it scrolls: one draw where one does.
    const bool opaque = alpha >= 1;
    QSGNode *node = old;
    const auto stepOf = [](QSGNode *child) { return static_cast<FadeMaterial *>(static_cast<QSGGeometryNode *>(child)->material())->step; };
    if (node && (stepOf(node->firstChild()) == Step::Over) != opaque) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new QSGNode;
        if (opaque) {
            node->appendChildNode(makeStep(Step::Over, backdrop));
        } else {
            node->appendChildNode(makeStep(Step::Keep, backdrop));
            node->appendChildNode(makeStep(Step::Add, backdrop));
        }
    }
    for (QSGNode *child = node->firstChild(); child; child = child->nextSibling()) {
        auto *step = static_cast<QSGGeometryNode *>(child);
        fillQuad(step->geometry(), size(), m_atTop);
        step->markDirty(QSGNode::DirtyGeometry);
        auto *material = static_cast<FadeMaterial *>(step->material());
        if (material->backdrop != backdrop) {
            material->backdrop = backdrop;
            step->markDirty(QSGNode::DirtyMaterial);
        }
    }
    return node;
}

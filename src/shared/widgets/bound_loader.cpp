#include "shared/widgets/bound_loader.h"

#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcBoundLoader, "corvalen.widgets")

BoundLoader::BoundLoader(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemIsFocusScope);
}

BoundLoader::~BoundLoader()
{
    // The item base's destructor unparents the repeater, which then drops its item: by then
    // nothing here may answer.
    for (const auto &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    if (m_repeater)
        disconnect(m_repeater, nullptr, this, nullptr);
    // The repeater's delegate model deletes the item; as a child of ours it would go twice.
    if (m_item)
        m_item->setParent(nullptr);
}

void BoundLoader::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    sync();
    emit activeChanged();
}

void BoundLoader::setSourceComponent(QQmlComponent *component)
{
    if (m_component == component)
        return;
    m_component = component;
    // A new component replaces the item: the old one goes before the delegate changes.
    if (m_repeater)
        m_repeater->setProperty("model", 0);
    sync();
    emit sourceComponentChanged();
}

void BoundLoader::componentComplete()
{
    QQuickItem::componentComplete();
    sync();
}

void BoundLoader::makeRepeater()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // The engine compiles the file once and keeps it; each loader only makes an instance.
    QQmlComponent type(engine, QUrl(QStringLiteral("qrc:/qt/qml/Corvalen/shared/widgets/BoundLoaderRepeater.qml")));
    m_repeater = qobject_cast<QQuickItem *>(type.create(qmlContext(this)));
    if (!m_repeater) {
        qCWarning(lcBoundLoader).noquote() << "BoundLoader has no repeater:" << type.errorString();
        return;
    }
    m_repeater->setParent(this);
    m_repeater->setParentItem(this);
    connect(m_repeater, SIGNAL(itemAdded(int,QQuickItem*)), this, SLOT(itemAdded(int,QQuickItem*)));
    connect(m_repeater, SIGNAL(itemRemoved(int,QQuickItem*)), this, SLOT(itemRemoved(int,QQuickItem*)));
}

void BoundLoader::sync()
{
    const bool shows = m_active && m_component;
    // The repeater comes with the first item: the many loaders of a list's delegates that
    // never load anything cost an item each, not a repeater and its delegate model.
    if (!m_repeater) {
        if (!shows || !isComponentComplete())
            return;
        makeRepeater();
        if (!m_repeater)
            return;
    }
    if (shows)
        m_repeater->setProperty("delegate", QVariant::fromValue(m_component.data()));
    m_repeater->setProperty("model", shows ? 1 : 0);
}

void BoundLoader::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    if (newGeometry != oldGeometry)
        updateSize(true);
    QQuickItem::geometryChange(newGeometry, oldGeometry);
}

void BoundLoader::itemAdded(int, QQuickItem *item)
{
    m_item = item;
    // Found below the loader by name, as the Loader's item is; the delegate model still owns it.
    item->setParent(this);
    const auto follow = [this] { updateSize(false); };
    m_itemConnections = {
        connect(item, &QQuickItem::widthChanged, this, follow),
        connect(item, &QQuickItem::heightChanged, this, follow),
        connect(item, &QQuickItem::implicitWidthChanged, this, follow),
        connect(item, &QQuickItem::implicitHeightChanged, this, follow),
    };
    updateSize(true);
    emit itemChanged();
    emit loaded();
}

void BoundLoader::itemRemoved(int, QQuickItem *item)
{
    if (item != m_item)
        return;
    for (const auto &connection : std::as_const(m_itemConnections))
        disconnect(connection);
    m_itemConnections.clear();
    // The delegate model stops the item's own bindings, not those of the contexts below it,
    // which a Loader's unloading stops too: the loaders and views inside let go of what they
    // made now, so that none of it reads what goes away with this item before the deferred delete.
    const QList<QObject *> inside = item->findChildren<QObject *>();
    for (QObject *object : inside) {
        if (object->inherits("QQuickLoader") || qobject_cast<BoundLoader *>(object))
            object->setProperty("active", false);
        else if (object->inherits("QQuickItemView") || object->inherits("QQuickRepeater"))
            object->setProperty("model", QVariant());
    }
    // The delegate model deletes it later; it is no longer ours to find or to delete.
    item->setParent(nullptr);
    m_item = nullptr;
    emit itemChanged();
}

void BoundLoader::updateSize(bool loaderGeometryChanged)
{
    if (!m_item)
        return;
    const bool updateWidth = loaderGeometryChanged && widthValid();
    const bool updateHeight = loaderGeometryChanged && heightValid();
    if (updateWidth && updateHeight)
        m_item->setSize(size());
    else if (updateWidth)
        m_item->setWidth(width());
    else if (updateHeight)
        m_item->setHeight(height());
    if (m_updatingSize)
        return;
    m_updatingSize = true;
    // With its own size set, the loader reports the item's implicit size; else the item's size.
    setImplicitSize(widthValid() ? m_item->implicitWidth() : m_item->width(),
                    heightValid() ? m_item->implicitHeight() : m_item->height());
    m_updatingSize = false;
}

/*
 * Follows one row of a list model by the text of its serverId role. Setting the model or the id
 * leads to find, as do the model's reset, layout, row and data signals; find scans the rows again,
 * stores the position and emits rowChanged. The getters read their role from that row on demand,
 * so no row data is copied here.
 */
#include "selected_server.h"

#include "shared/utils/app_colours.h"

void SelectedServer::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    // Without this, the former model would go on calling find while another one is shown.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &QAbstractItemModel::modelReset, this, &SelectedServer::find);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &SelectedServer::find);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &SelectedServer::find);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &SelectedServer::find);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, &SelectedServer::find);
        // Covers a changed id as well as new values in the found row, as find emits rowChanged
        // even when the index stays the same.
        connect(m_model, &QAbstractItemModel::dataChanged, this, &SelectedServer::find);
    }
    emit modelChanged();
    find();
}

void SelectedServer::setServerId(const QString &id)
{
    if (m_serverId == id)
        return;
    m_serverId = id;
    emit serverIdChanged();
    find();
}

QString SelectedServer::serverName() const
{
    return listed() ? text("serverName") : QStringLiteral("Unknown Server");
}

QString SelectedServer::accentColourText() const
{
    return listed() ? text("accentColourHex") : QStringLiteral("#FFFFFF");
}

QColor SelectedServer::accentColour() const
{
    const QColor colour = value("accentColour").value<QColor>();
    return colour.isValid() ? colour : AppColours::panel();
}

void SelectedServer::find()
{
    m_index = -1;
    if (m_model && !m_serverId.isEmpty()) {
        // A model without the role gives -1, so the loop is skipped and the server counts as not
        // listed.
        const int role = m_model->roleNames().key("serverId", -1);
        for (int row = 0; role >= 0 && row < m_model->rowCount(); ++row) {
            if (m_model->index(row, 0).data(role).toString() == m_serverId) {
                m_index = row;
                break;
            }
        }
    }
    emit rowChanged();
}

QVariant SelectedServer::value(const QByteArray &role) const
{
    if (!m_model || m_index < 0)
        return {};
    return m_model->index(m_index, 0).data(m_model->roleNames().key(role, -1));
}

#pragma once

#include <QAbstractItemModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The selected server's row of a server list model, found by its "serverId" role and kept up to
// date as the list changes, with the dashboard's fallbacks for a selected id that is not listed.
class SelectedServer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString serverId READ serverId WRITE setServerId NOTIFY serverIdChanged)
    // -1 when no listed server has the id.
    Q_PROPERTY(int index READ index NOTIFY rowChanged)
    Q_PROPERTY(bool listed READ listed NOTIFY rowChanged)
    // "Unknown Server" when not listed.
    Q_PROPERTY(QString serverName READ serverName NOTIFY rowChanged)
    Q_PROPERTY(QString creator READ creator NOTIFY rowChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY rowChanged)
    // The server's accent colour text; "#FFFFFF" when not listed.
    Q_PROPERTY(QString accentColourText READ accentColourText NOTIFY rowChanged)
    // The listed colour; the panel colour when not listed or without one.
    Q_PROPERTY(QColor accentColour READ accentColour NOTIFY rowChanged)

public:
    using QObject::QObject;

    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    QString serverId() const { return m_serverId; }
    void setServerId(const QString &id);

    int index() const { return m_index; }
    bool listed() const { return m_index >= 0; }
    QString serverName() const;
    QString creator() const { return text("creator"); }
    QString bannerUrl() const { return text("bannerUrl"); }
    QString accentColourText() const;
    QColor accentColour() const;

signals:
    void modelChanged();
    void serverIdChanged();
    void rowChanged();

private:
    void find();
    QVariant value(const QByteArray &role) const;
    QString text(const QByteArray &role) const { return value(role).toString(); }

    QPointer<QAbstractItemModel> m_model;
    QString m_serverId;
    int m_index = -1;
};

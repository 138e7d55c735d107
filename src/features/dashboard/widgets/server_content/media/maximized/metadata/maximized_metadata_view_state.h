#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QCoroTask>
#include <QJSValue>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "features/dashboard/models/server_media_tab.h"
#include "features/dashboard/services/media/server_media_item.h"
#include "features/dashboard/widgets/server_content/media/maximized/utils/metadata_json.h"

Q_DECLARE_LOGGING_CATEGORY(lcMetadataView)

// The coloured JSON of the metadata page, one row per line, each made when a view asks for it:
// a large map costs one pass to lay out, and only the lines on screen are ever formatted.
class MetadataLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the metadata page's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The mouse selection, as offsets into the whole text (lines joined by line breaks), so it
    // runs across lines whether or not they are drawn.
    Q_PROPERTY(int selectionStart READ selectionStart NOTIFY selectionChanged)
    Q_PROPERTY(int selectionEnd READ selectionEnd NOTIFY selectionChanged)

public:
    enum Role { HtmlRole = Qt::UserRole + 1, PlainRole, StartRole };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override
    {
        return {{HtmlRole, "html"}, {PlainRole, "plain"}, {StartRole, "start"}};
    }

    void setText(metadata_json::FlatText text);
    int count() const { return int(m_text.lineStarts.size()); }
    // The whole on-screen text, for a selection of everything.
    QString plainText() const { return m_text.text; }
    QString lineHtml(int line) const;
    QString linePlain(int line) const;
    // Where a line starts in the whole text.
    int lineOffset(int line) const;

    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }
    // A press at `position` of `line` starts a selection there; a drag moves its other end.
    Q_INVOKABLE void selectFrom(int line, int position);
    Q_INVOKABLE void extendTo(int line, int position);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE QString selectedText() const;

signals:
    void countChanged();
    void selectionChanged();

private:
    int offsetOf(int line, int position) const;
    void setSelection(int anchor, int cursor);

    metadata_json::FlatText m_text;
    QList<int> m_lineOffsets;
    int m_anchor = 0;
    int m_cursor = 0;
};

// The metadata page: the item's core properties, its metadata map as coloured JSON, and the
// options menu that copies the map or saves it as a ".json" file.
class MaximizedMetadataViewState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the maximized view's state")
    Q_PROPERTY(QString fileTypeIcon READ fileTypeIcon NOTIFY itemChanged)
    Q_PROPERTY(QString fileTypeBadge READ fileTypeBadge NOTIFY itemChanged)
    Q_PROPERTY(QColor pillColour READ pillColour NOTIFY itemChanged)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY itemChanged)
    Q_PROPERTY(QString exactSizeText READ exactSizeText NOTIFY itemChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY itemChanged)
    Q_PROPERTY(MetadataLinesModel *lines READ lines CONSTANT)

public:
    struct Callbacks
    {
        std::function<void()> onClose;
        std::function<void(std::function<void()> close)> onOptionsMenuOpened;
        std::function<void()> onOptionsMenuClosed;
    };

    MaximizedMetadataViewState(ServerMediaItem item, ServerMediaTab tab, Callbacks callbacks, QObject *parent = nullptr);

    void setItem(const ServerMediaItem &item);
    const ServerMediaItem &item() const { return m_item; }

    QString fileTypeIcon() const { return getFileTypeIcon(m_item, m_tab); }
    QString fileTypeBadge() const { return getFileTypeBadge(m_item, m_tab); }
    QColor pillColour() const { return getFileTypePillStyle(fileTypeIcon()); }
    QString fileSizeText() const;
    QString exactSizeText() const { return QString::number(m_item.fileSizeBytes) + QStringLiteral(" bytes"); }
    QString displayName() const { return m_item.originalFilenameDisplay(); }
    MetadataLinesModel *lines() const { return m_lines; }

    static QString getFileTypeIcon(const ServerMediaItem &item, ServerMediaTab tab);
    static QString getFileTypeBadge(const ServerMediaItem &item, ServerMediaTab tab);
    static QColor getFileTypePillStyle(const QString &iconPath);
    // The name the save dialog proposes for a title.
    static QString suggestedFileName(const QString &title);
    // The chosen path with ".json" unless it ends so, letter case ignored.
    static QString withJsonSuffix(const QString &path);
    // The map as exported: two-blank JSON, "{}" for none.
    QByteArray exportText() const;

    Q_INVOKABLE void close();
    // The options menu opened with this close action: the export text of this moment is kept
    // for its "Copy".
    Q_INVOKABLE void optionsMenuOpened(const QJSValue &close);
    Q_INVOKABLE void optionsMenuClosed();
    Q_INVOKABLE void copyMetadata();
    // Asks for the file in the save dialog and writes it; `context` is the page's item.
    Q_INVOKABLE void downloadMetadataJson(QObject *context);
    QCoro::Task<void> exportMetadata(QPointer<QObject> context);
    // Everything shown, for a selection of all and its copy.
    Q_INVOKABLE QString allText() const { return m_lines->plainText(); }
    Q_INVOKABLE void copyText(const QString &text) const;

signals:
    void itemChanged();
    // The page's bubble is to show a success with this text.
    void successNotice(const QString &text);

private:
    void rebuildLines();

    ServerMediaItem m_item;
    const ServerMediaTab m_tab;
    Callbacks m_callbacks;
    MetadataLinesModel *m_lines;
    QByteArray m_menuExportText;
};

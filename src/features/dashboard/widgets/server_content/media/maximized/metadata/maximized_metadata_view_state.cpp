/*
 * Turns a media item's metadata map into lines of coloured, selectable text and lets the user copy
 * the map or save it as a JSON file. The state flattens the map and hands it to the line model,
 * which keeps the whole text, the runs that make up its lines and the offset where each line
 * starts. Views then ask for one line at a time, while the selection is held as two offsets into
 * that same text. The menu's copy and the download go back to the item's map, not to the text on
 * screen.
 */
#include "maximized_metadata_view_state.h"

#include "shared/utils/app_formatters.h"
#include "shared/utils/atomic_file.h"
#include "shared/utils/unhandled_task.h"
#include "shared/widgets/save_dialog/save_dialog.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcMetadataView, "corvalen.media.metadata")

namespace {

using Kind = metadata_json::Run::Kind;

// These paths also tell the file types apart: getFileTypePillStyle chooses its colour by comparing
// an icon path with them.
const QString videoIcon = QStringLiteral("assets/icons/video.svg");
const QString imageIcon = QStringLiteral("assets/icons/image.svg");
const QString audioIcon = QStringLiteral("assets/icons/audio.svg");

// An empty result, given for Plain, tells lineHtml to add the text without a span of its own.
QString colourOf(Kind kind)
{
    switch (kind) {
    case Kind::Key: return QStringLiteral("#00afef");
    case Kind::String: return QStringLiteral("#ffbe1b");
    case Kind::Number: return QStringLiteral("#ec268f");
    case Kind::Boolean: return QStringLiteral("#f57e4e");
    case Kind::Null: return QStringLiteral("#c66161");
    case Kind::Punctuation: return QStringLiteral("#53535d");
    case Kind::Other: return QStringLiteral("#ffffff");
    case Kind::Plain: break;
    }
    return {};
}

bool endsWithIgnoringCase(const QString &text, QLatin1StringView end)
{
    return text.endsWith(end, Qt::CaseInsensitive);
}

} // namespace

int MetadataLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

// lineHtml and linePlain index the line table unchecked, so the row is tested here first. Code
// that calls them directly must pass a line from 0 to count() - 1.
QVariant MetadataLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == HtmlRole)
        return lineHtml(index.row());
    if (role == PlainRole)
        return linePlain(index.row());
    if (role == StartRole)
        return lineOffset(index.row());
    return {};
}

// Replaces the text and what is derived from it inside one model reset, so a view does not meet
// new runs with old offsets. The selection is dropped because its offsets belong to the old text.
void MetadataLinesModel::setText(metadata_json::FlatText text)
{
    const int before = count();
    beginResetModel();
    m_text = std::move(text);
    m_lineOffsets.clear();
    m_lineOffsets.reserve(m_text.lineStarts.size());
    m_lineOffsets.append(0);
    // lineStarts holds indexes into the runs, so the character offsets are found by scanning for
    // breaks. The lines "ab" and "cde" give the offsets 0 and 3.
    for (qsizetype i = 0; i < m_text.text.size(); ++i) {
        if (m_text.text.at(i) == u'\n')
            m_lineOffsets.append(int(i + 1));
    }
    endResetModel();
    setSelection(0, 0);
    if (before != count())
        emit countChanged();
}

// A line past the end gives the start of the last line, and a model without text gives 0.
int MetadataLinesModel::lineOffset(int line) const
{
    if (m_lineOffsets.isEmpty())
        return 0;
    return m_lineOffsets[std::clamp(line, 0, int(m_lineOffsets.size()) - 1)];
}

int MetadataLinesModel::offsetOf(int line, int position) const
{
    if (m_lineOffsets.isEmpty())
        return 0;
    if (line < 0)
        return 0;
    if (line >= m_lineOffsets.size())
        return int(m_text.text.size());
    // A line ends before its line break; the last one at the end of the text.
    const int end = line + 1 < m_lineOffsets.size() ? m_lineOffsets[line + 1] - 1 : int(m_text.text.size());
    return std::clamp(m_lineOffsets[line] + position, m_lineOffsets[line], end);
}

void MetadataLinesModel::setSelection(int anchor, int cursor)
{
    if (anchor == m_anchor && cursor == m_cursor)
        return;
    m_anchor = anchor;
    m_cursor = cursor;
    emit selectionChanged();
}

void MetadataLinesModel::selectFrom(int line, int position)
{
    const int at = offsetOf(line, position);
    setSelection(at, at);
}

// Dragging back past the anchor puts the cursor below it; selectionStart and selectionEnd sort the
// two, so selectedText works in both directions.
void MetadataLinesModel::extendTo(int line, int position)
{
    setSelection(m_anchor, offsetOf(line, position));
}

void MetadataLinesModel::selectAll()
{
    setSelection(0, int(m_text.text.size()));
}

QString MetadataLinesModel::selectedText() const
{
    return m_text.text.mid(selectionStart(), selectionEnd() - selectionStart());
}

// lineStarts[n] is the index of the first run of line n, and the line ends where the next one's
// runs begin or, for the last line, at the end of the runs. The outer pre-wrap span keeps the
// indentation, which rich text would otherwise collapse.
QString MetadataLinesModel::lineHtml(int line) const
{
    const qsizetype first = m_text.lineStarts[line];
    const qsizetype end = line + 1 < m_text.lineStarts.size() ? m_text.lineStarts[line + 1] : m_text.runs.size();
    // The service's texts are shown as they stand: every run is escaped before it is styled.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (qsizetype i = first; i < end; ++i) {
        const auto &run = m_text.runs[i];
        const QString escaped = QStringView(m_text.text).mid(run.start, run.length).toString().toHtmlEscaped();
        const QString colour = colourOf(run.kind);
        if (colour.isEmpty()) {
            html += escaped;
            continue;
        }
        html += QStringLiteral("<span style=\"color:") + colour
                + (run.kind == Kind::Null ? QStringLiteral(";font-style:italic\">") : QStringLiteral("\">")) + escaped
                + QStringLiteral("</span>");
    }
    html += QStringLiteral("</span>");
    return html;
}

// Cuts one stretch from the first run's start to the last run's end, so it relies on the runs of a
// line lying in text order. Runs starting at 10 and 14, the last 3 long, give 14 + 3 - 10 = 7
// characters. A line without runs gives an empty string.
QString MetadataLinesModel::linePlain(int line) const
{
    const qsizetype first = m_text.lineStarts[line];
    const qsizetype end = line + 1 < m_text.lineStarts.size() ? m_text.lineStarts[line + 1] : m_text.runs.size();
    if (first >= end)
        return {};
    const auto &a = m_text.runs[first];
    const auto &b = m_text.runs[end - 1];
    return m_text.text.mid(a.start, b.start + b.length - a.start);
}

MaximizedMetadataViewState::MaximizedMetadataViewState(ServerMediaItem item, ServerMediaTab tab, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_item(std::move(item))
    , m_tab(tab)
    , m_callbacks(std::move(callbacks))
    , m_lines(new MetadataLinesModel(this))
{
    rebuildLines();
}

void MaximizedMetadataViewState::setItem(const ServerMediaItem &item)
{
    if (item == m_item)
        return;
    // Compared before m_item is overwritten. Rebuilding resets the model and clears the selection,
    // so a change to other properties leaves the lines alone.
    const bool metadataChanged = item.metadataJson != m_item.metadataJson;
    m_item = item;
    if (metadataChanged)
        rebuildLines();
    emit itemChanged();
}

void MaximizedMetadataViewState::rebuildLines()
{
    m_lines->setText(metadata_json::flatten(m_item.metadata()));
}

QString MaximizedMetadataViewState::fileSizeText() const
{
    return AppFormatters::formatProgressByteValue(m_item.fileSizeBytes);
}

// The tests run in order and the tab or the content type is enough for a match: on the images tab
// a "video/mp4" item still gets the video icon. An item that matches nothing gets it too.
QString MaximizedMetadataViewState::getFileTypeIcon(const ServerMediaItem &item, ServerMediaTab tab)
{
    const QString &type = item.contentType;
    if (tab == ServerMediaTab::videos || type.contains(QLatin1String("video")))
        return videoIcon;
    if (tab == ServerMediaTab::images || type.contains(QLatin1String("image")))
        return imageIcon;
    if (tab == ServerMediaTab::audio || type.contains(QLatin1String("audio")))
        return audioIcon;
    return videoIcon;
}

// Tries the content type, then the file name, then the tab. "image/jpeg" gives "JPG", while a type
// ending in a slash has no subtype and falls through to the name. Extensions of 1 to 5 characters
// are accepted, so "clip.webm" gives "WEBM" but a six-letter ending is passed over.
QString MaximizedMetadataViewState::getFileTypeBadge(const ServerMediaItem &item, ServerMediaTab tab)
{
    const QString &type = item.contentType;
    if (type.contains(u'/')) {
        const QString subtype = type.mid(type.lastIndexOf(u'/') + 1).toUpper();
        if (!subtype.isEmpty())
            return subtype == u"JPEG" ? QStringLiteral("JPG") : subtype;
    }
    const QString name = item.originalFilenameDisplay();
    if (name.contains(u'.')) {
        const QString extension = name.mid(name.lastIndexOf(u'.') + 1).toUpper();
        if (extension.size() >= 1 && extension.size() <= 5)
            return extension;
    }
    if (tab == ServerMediaTab::audio)
        return QStringLiteral("AUDIO");
    if (tab == ServerMediaTab::images)
        return QStringLiteral("IMG");
    return QStringLiteral("MP4");
}

QColor MaximizedMetadataViewState::getFileTypePillStyle(const QString &iconPath)
{
    if (iconPath == imageIcon)
        return QColor(0xEC, 0x26, 0x8F);
    if (iconPath == audioIcon)
        return QColor(0xFF, 0xE8, 0x00);
    return QColor(0x00, 0xAF, 0xEF);
}

// Builds a file name from a free title. "a/b:.json" loses its suffix, the slash becomes "_" and
// the colon at the end is dropped, which gives "a_b_metadata.json". A title of nothing but
// forbidden characters gives "media_metadata.json", and one that already ends in "_metadata" does
// not get it twice.
QString MaximizedMetadataViewState::suggestedFileName(const QString &title)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F\\x7F]+"));
    QString name = title.trimmed();
    if (endsWithIgnoringCase(name, QLatin1StringView(".json")))
        name = name.chopped(5).trimmed();
    QString cleaned;
    qsizetype at = 0;
    for (auto it = forbidden.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        cleaned += QStringView(name).mid(at, match.capturedStart() - at);
        // A run that reaches the end is dropped rather than replaced.
        if (match.capturedEnd() < name.size())
            cleaned += u'_';
        // Marks the end of the last forbidden run, so the next piece copied starts after it and
        // the tail is picked up below the loop.
        at = match.capturedEnd();
    }
    cleaned += QStringView(name).mid(at);
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("media");
    if (!endsWithIgnoringCase(cleaned, QLatin1StringView("_metadata")))
        cleaned += QStringLiteral("_metadata");
    return cleaned + QStringLiteral(".json");
}

QString MaximizedMetadataViewState::withJsonSuffix(const QString &path)
{
    return endsWithIgnoringCase(path, QLatin1StringView(".json")) ? path : path + QStringLiteral(".json");
}

QByteArray MaximizedMetadataViewState::exportText() const
{
    return metadata_json::exportText(m_item.metadata());
}

void MaximizedMetadataViewState::close()
{
    if (m_callbacks.onClose)
        m_callbacks.onClose();
}

void MaximizedMetadataViewState::optionsMenuOpened(const QJSValue &close)
{
    m_menuExportText = exportText();
    if (m_callbacks.onOptionsMenuOpened) {
        m_callbacks.onOptionsMenuOpened([close]() mutable {
            if (close.isCallable())
                close.call();
        });
    }
}

void MaximizedMetadataViewState::optionsMenuClosed()
{
    if (m_callbacks.onOptionsMenuClosed)
        m_callbacks.onOptionsMenuClosed();
}

// Prefers the text kept when the menu opened, so an item that changes under the open menu does not
// alter what is copied. The kept text is empty until a menu has opened, and then the current map
// is exported.
void MaximizedMetadataViewState::copyMetadata()
{
    copyText(QString::fromUtf8(m_menuExportText.isEmpty() ? exportText() : m_menuExportText));
    emit successNotice(QStringLiteral("Copied"));
}

void MaximizedMetadataViewState::copyText(const QString &text) const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void MaximizedMetadataViewState::downloadMetadataJson(QObject *context)
{
    UnhandledTask::start(exportMetadata(context));
}

// The bytes and the suggested name are taken before the dialog is awaited, so an item that changes
// meanwhile does not affect the file. After the await the state may be gone: the write uses only
// locals of the coroutine, and the notice is sent only if the state still exists.
QCoro::Task<void> MaximizedMetadataViewState::exportMetadata(QPointer<QObject> context)
{
    QPointer<MaximizedMetadataViewState> self(this);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QByteArray bytes = exportText();
    SaveDialogRequest request;
    request.title = QStringLiteral("Download Metadata");
    request.suggestedName = suggestedFileName(m_item.title);
    request.folder = folder;
    request.nameFilters = {QStringLiteral("JSON (*.json)")};
    // With the suffix the dialog itself asks before a typed "report" replaces "report.json".
    request.defaultSuffix = QStringLiteral("json");
    request.context = context;
    const std::optional<QString> chosen = co_await SaveDialog::ask(std::move(request));
    // A cancelled dialog ends here without a notice.
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString path = withJsonSuffix(*chosen);
    if (const std::optional<QString> error = AtomicFile::write(path, bytes)) {
        qCDebug(lcMetadataView).noquote() << "Failed to write metadata JSON file: " + *error;
        co_return;
    }
    if (self)
        emit self->successNotice(QStringLiteral("Downloaded"));
}

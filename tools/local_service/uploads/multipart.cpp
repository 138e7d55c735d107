/*
 * Splits a multipart/form-data body held in memory into parts with name, file name, type and data.
 * The boundary comes from the content type and marks where parts begin and end; the header block
 * of each part is then read line by line. Malformed input gives an empty optional, and parts
 * already collected are discarded.
 */
#include "uploads/multipart.h"

#include <QRegularExpression>

namespace {

QString dispositionParameter(const QByteArray &disposition, const char *name)
{
    // The parameter must follow the start or a semicolon, so that asking for "name" doesn't hit
    // the end of "filename". For `form-data; filename="a.png"; name="file"` it gives "file". Only
    // quoted values are recognised.
    const QRegularExpression pattern(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QLatin1String(name)),
                                     QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

std::optional<QByteArray> multipartBoundary(const QByteArray &contentType)
{
    // Only this test ignores case; the boundary is taken from the original text because boundaries
    // are case-sensitive.
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("boundary=(\"([^\"]+)\"|([^;\\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return std::nullopt;
    // Group 2 is a quoted boundary and group 3 a bare one: `boundary="a b"` gives `a b`, and
    // `boundary=abc; x=y` gives `abc`.
    return (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)).toLatin1();
}

FormPart parsePartHeaders(QByteArrayView headers)
{
    FormPart part;
    for (const QByteArray &line : headers.toByteArray().split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // Lines are split at '\n' alone; trimming removes the '\r' left at the end.
        const QByteArray key = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (key == "content-disposition") {
            part.name = dispositionParameter(value, "name");
            // fileName stays unset for an ordinary field but is set, possibly to an empty string,
            // when a filename parameter is present.
            if (value.contains("filename="))
                part.fileName = dispositionParameter(value, "filename");
        } else if (key == "content-type") {
            part.contentType = value;
        }
    }
    return part;
}

std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body)
{
    const auto boundary = multipartBoundary(contentType);
    if (!boundary || boundary->isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    QList<FormPart> parts;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    // At the top of each round `position` is the start of a delimiter. With boundary "b" and body
    // "--b\r\nH: v\r\n\r\nhi\r\n--b--", headers start at 5 and end at 9, data starts at 13, the
    // next break is at 15, and `position` becomes 17. The "--" at 20 then ends the loop.
    for (;;) {
        position += delimiter.size();
        if (body.mid(position, 2) == "--")
            return parts;
        if (body.mid(position, 2) != "\r\n")
            return std::nullopt;
        position += 2;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        if (headersEnd < 0)
            return std::nullopt;
        FormPart part = parsePartHeaders(QByteArrayView(body).sliced(position, headersEnd - position));
        const qsizetype dataStart = headersEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and kept out of the data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(std::move(part));
        position = next + 2;
    }
}

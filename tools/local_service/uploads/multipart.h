#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A multipart/form-data body split into its parts.
struct FormPart
{
    QString name;
    std::optional<QString> fileName;
    QByteArray contentType;
    QByteArray data;
};

// The boundary of a multipart/form-data content type; none when the type is another or names none.
std::optional<QByteArray> multipartBoundary(const QByteArray &contentType);

// A part's name, file name and type, read from its header lines.
FormPart parsePartHeaders(QByteArrayView headers);

// None when the content type names no boundary or the body is not well formed.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

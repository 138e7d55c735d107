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

// None when the content type names no boundary or the body is not well formed.
std::optional<QList<FormPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

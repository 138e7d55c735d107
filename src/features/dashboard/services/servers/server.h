#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "shared/services/json/record_reader.h"
#include "shared/utils/date_time.h"

// A banner value of the API as a URL: blank gives none, an http(s) URL stays as it is, anything
// else is an object key on the CDN.
std::optional<QString> bannerUrlFromValue(const std::optional<QString> &value);

// One of the user's servers. Callers that change a field build a new record.
struct Server
{
    QString id;
    QString serverName;
    QString creator;
    DateTime creationDate;
    QStringList admins;
    std::optional<QString> bannerUrl;
    QString accentColour;

    bool operator==(const Server &) const = default;

    static Server fromJson(const JsonObject &json);
};

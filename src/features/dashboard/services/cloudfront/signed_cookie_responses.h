#pragma once

#include <QString>

#include "shared/services/json/record_reader.h"

// The signed cookies travel as Set-Cookie headers of the reply; the body only tells when they
// expire, as the ISO-8601 text exactly as received.
struct GetAssetsCloudfrontSignedCookieResponse
{
    QString exp;
    static GetAssetsCloudfrontSignedCookieResponse fromJson(const JsonObject &json);
};

struct GetCloudfrontSignedCookieResponse
{
    QString exp;
    static GetCloudfrontSignedCookieResponse fromJson(const JsonObject &json);
};

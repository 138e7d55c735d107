/*
 * Turns the JSON bodies of the two cookie replies into records that keep only the expiry; the
 * message is read as required, but its value is dropped.
 */
#include "features/dashboard/services/cloudfront/signed_cookie_responses.h"

GetAssetsCloudfrontSignedCookieResponse GetAssetsCloudfrontSignedCookieResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    return {r.requiredText("exp")};
}

GetCloudfrontSignedCookieResponse GetCloudfrontSignedCookieResponse::fromJson(const JsonObject &json)
{
    const RecordReader r(json);
    r.requiredText("message");
    return {r.requiredText("exp")};
}

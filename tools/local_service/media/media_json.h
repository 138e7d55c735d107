#pragma once

#include "http/service_request.h"

struct Comment;
struct MediaRecord;
struct ServiceContext;

namespace media_json {

Json comment(const MediaRecord &media, const Comment &comment);
// One media item; the comment list only where the single-item reply carries it.
Json item(const MediaRecord &media, bool withComments);
// The banner record of the banner endpoint.
Json banner(const MediaRecord &media);

} // namespace media_json

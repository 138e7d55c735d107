// The seen-media document from any text. Beyond not crashing: what is read, written back and
// read again is equal, and its written form is a fixed point. The default tabs compare by
// server, not by order: a document that names a server twice is written in the order of the
// seen sets.
#include "features/dashboard/utils/new_media/seen_media_document.h"
#include "fuzz_check.h"
#include "shared/services/json/json_value.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace {

std::optional<JsonObject> documentOf(const QByteArray &text)
{
    try {
        return JsonDocument::parse(text).toObject();
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

bool sameDefaults(const DefaultTabs &a, const DefaultTabs &b)
{
    bool same = a.size() == b.size();
    a.forEach([&](const QString &server, const ServerMediaTab &tab) {
        const ServerMediaTab *other = b.find(server);
        same = same && other && *other == tab;
    });
    return same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document = documentOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const ServerMediaIds seen = SeenMediaDocument::parseSeen(document);
    const DefaultTabs tabs = SeenMediaDocument::parseDefaultTabs(document);

    const std::string written = SeenMediaDocument::build(seen, tabs).dump();
    const auto back = documentOf(QByteArray::fromStdString(written));
    FUZZ_CHECK(back);
    FUZZ_CHECK(SeenMediaDocument::parseSeen(back) == seen);
    FUZZ_CHECK(sameDefaults(SeenMediaDocument::parseDefaultTabs(back), tabs));
    FUZZ_CHECK(SeenMediaDocument::build(SeenMediaDocument::parseSeen(back), SeenMediaDocument::parseDefaultTabs(back)).dump()
               == written);
    return 0;
}

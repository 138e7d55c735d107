// Decoding a dashboard reply of 10,000 media items into records, against simdjson's bare parse
// of the same bytes (one reused parser, padded input, no records) in the same run. Prints the
// median times and the median ratio.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "features/dashboard/services/dashboard/server_dashboard_records.h"

namespace {

QByteArray dashboardReply(int items)
{
    using json = nlohmann::ordered_json;
    auto id = [](const char *kind, int n) { return std::string(kind) + "-" + std::to_string(100000000 + n) + "-4c1e-9a57-5d2b7e3f"; };
    json media = json::array();
    for (int i = 0; i < items; ++i) {
        json viewers = json::array();
        for (int v = 0; v < i % 5; ++v)
            viewers.push_back(id("u", v));
        media.push_back({
            {"id", id("m", i)},
            {"created_by", id("u", i % 7)},
            {"title", "Holiday clip number " + std::to_string(i)},
            {"description", i % 3 ? json("Filmed at the lake, evening light") : json(nullptr)},
            {"content_type", "video/mp4"},
            {"file_size_bytes", 10485760 + i},
            {"s3_key", "media/server/s1/" + id("m", i) + ".mp4"},
            {"thumbnail_s3_key", "media/server/s1/" + id("m", i) + "_thumb.jpg"},
            {"metadata", {{"format", {{"duration", "12.345600"}, {"format_name", "mov,mp4"}}}, {"width", 1920}}},
            {"upload_date", "2024-05-06T07:08:09.123456Z"},
            {"views", {{"count", i % 5}, {"from", viewers}}},
            {"likes", {{"count", 1}, {"from", json::array({id("u", 1)})}}},
            {"comments", 0},
            {"original_filename", "clip_" + std::to_string(i) + ".mp4"},
        });
    }
    json members = json::array();
    for (int m = 0; m < 7; ++m)
        members.push_back({{"member_id", id("u", m)}, {"username", "user" + std::to_string(m)}, {"identifier", "u#" + std::to_string(m)},
                           {"profile_picture_thumbnail_s3_key", nullptr}, {"is_admin", m == 0},
                           {"join_date", "2024-01-01T00:00:00Z"}, {"creation_date", "2023-01-01T00:00:00Z"},
                           {"videos_uploaded", 1}, {"images_uploaded", 0}, {"audio_uploaded", 0}});
    json reply = {
        {"banner_url", "banners/s1.png"},
        {"message", "ok"},
        {"media_data", {{"media", media}, {"count", items}, {"media_context", "server-video"}}},
        {"members_data", {{"members", members}, {"count", 7}}},
        {"storage_data", {{"brivel_level", 1}, {"capacity_bytes", 1}, {"occupied_bytes", 1}, {"reserved_bytes", 0},
                          {"reserved_count", 0}, {"videos_bytes", 1}, {"images_bytes", 0}, {"audio_bytes", 0},
                          {"videos_count", 1}, {"images_count", 0}, {"audio_count", 0}}},
    };
    return QByteArray::fromStdString(reply.dump());
}

double elapsedMs(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QByteArray reply = dashboardReply(10000);
    // As the HTTP client hands a body over: with spare room after its end for the reader.
    reply.reserve(reply.size() + JsonDocument::padding);
    const simdjson::padded_string padded(reply.constData(), size_t(reply.size()));
    // Both sides alternate, so a change in the machine's load falls on both alike; the first
    // rounds warm caches, parsers and the allocator and are not counted.
    // A count of rounds as the first argument (for a profiler run); else enough for a stable median.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 41;
    const int warmUps = argc > 1 ? 0 : 5;

    simdjson::dom::parser parser;
    qsizetype checksum = 0;
    // The records of a round are released after its clock stops.
    std::optional<GetServerDashboardResponse> kept;
    std::vector<double> bareTimes, recordTimes, ratios;
    for (int round = 0; round < warmUps + runs; ++round) {
        QElapsedTimer timer;
        timer.start();
        simdjson::dom::element root;
        if (parser.parse(padded).get(root) == simdjson::SUCCESS)
            ++checksum;
        const double bare = elapsedMs(timer);

        kept.reset();
        timer.restart();
        const auto object = *JsonDocument::parse(reply).toObject();
        kept = GetServerDashboardResponse::fromJson(object);
        checksum += kept->mediaData->media.size();
        const double records = elapsedMs(timer);

        if (round >= warmUps) {
            bareTimes.push_back(bare);
            recordTimes.push_back(records);
            ratios.push_back(records / bare);
        }
    }

    out << "reply: " << reply.size() / 1024 << " KiB, 10000 media items, " << runs << " rounds (checksum " << checksum << ")\n";
    out << "simdjson bare parse, median: " << QString::number(median(bareTimes), 'f', 2) << " ms\n";
    out << "decode into records, median: " << QString::number(median(recordTimes), 'f', 2) << " ms\n";
    out << "ratio: " << QString::number(median(ratios), 'f', 2) << "x (median of the rounds' ratios; goal <= 4x)\n";
    return 0;
}

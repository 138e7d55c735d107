// The metadata page with 1 MiB of metadata, against a bare nlohmann::ordered_json parse and
// dump of the same text in the same run: the page's share is reading the item's map, laying
// it out as coloured lines and formatting the lines of the first screen (the list view draws
// no others), plus the export text. Prints the median of several rounds and the ratio.
#include <QGuiApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "features/dashboard/widgets/server_content/media/maximized/metadata/maximized_metadata_view_state.h"

namespace {

// Deep nesting, long arrays, every number form, escapes and markup, to at least `bytes`.
QByteArray metadataText(qsizetype bytes)
{
    QByteArray text = R"({"format":{"duration":"12.345","bit_rate":30,"ratio":30.0,"big":1e21,"tiny":1e-7,"id":9007199254740993},"streams":[)";
    int index = 0;
    while (text.size() < bytes) {
        if (index > 0)
            text += ',';
        text += R"({"index":)" + QByteArray::number(index) + R"(,"codec":"h264 \"main\" <b>markup</b>\t\\","sizes":[1,2.5,true],)"
                R"("nested":{"a":{"b":{"c":{"d":[0.1,0.2,0.30000000000000004,null,false,"x"]}}}},"note":"line\nbreak é"})";
        ++index;
    }
    text += "]}";
    return text;
}

template <typename Work> qint64 medianNs(int rounds, Work work)
{
    std::vector<qint64> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QByteArray text = metadataText(1024 * 1024);
    ServerMediaItem item;
    item.title = QStringLiteral("Bench");
    item.contentType = QStringLiteral("video/mp4");
    item.metadataJson = text;
    constexpr int rounds = 15;
    constexpr int screenLines = 60;

    std::size_t sink = 0;
    const qint64 bare = medianNs(rounds, [&] {
        const auto parsed = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size());
        sink += parsed.dump(2).size();
    });
    int lines = 0;
    const qint64 page = medianNs(rounds, [&] {
        MaximizedMetadataViewState state(item, ServerMediaTab::videos, {});
        for (int line = 0; line < std::min(screenLines, state.lines()->count()); ++line)
            sink += state.lines()->lineHtml(line).size();
        sink += state.exportText().size();
        lines = state.lines()->count();
    });
    std::printf("metadata: %lld bytes, %d lines (checksum %zu)\n", qint64(text.size()), lines, sink);
    std::printf("bare parse and dump: %.2f ms\n", double(bare) / 1e6);
    std::printf("page shown and export built: %.2f ms\n", double(page) / 1e6);
    const double ratio = bare > 0 ? double(page) / double(bare) : 0;
    std::printf("metadata page against bare parse and dump: %.2f ms / %.2f ms ratio %.2f (goal <= 3)\n", double(page) / 1e6,
                double(bare) / 1e6, ratio);
    return lines > 0 ? 0 : 1;
}

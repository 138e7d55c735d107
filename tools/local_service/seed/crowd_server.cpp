/*
 * Fills a new server with generated accounts for trying out long member lists. One running index
 * drives everything: it picks the username, identifier, join date and picture, and decides whether
 * the account becomes a member, an admin or a banned user. Accounts go into the context's account
 * store, pictures into its blob store, and the server record holds the ids.
 */
#include "seed/crowd_server.h"

#include "media/media_processing.h"
#include "seed/sample_images.h"
#include "service_context.h"

#include <QColor>
#include <QUuid>

#include <array>
#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr std::array<const char *, 16> kFirst = {"amber", "birch", "cedar", "delta", "ember", "fern", "gale", "heron",
                                                 "iris", "juniper", "kestrel", "linden", "moss", "nova", "onyx", "pike"};
constexpr std::array<const char *, 16> kSecond = {"fox", "river", "stone", "wren", "field", "lake", "moth", "reed",
                                                  "brook", "hill", "owl", "ash", "tide", "vale", "lark", "frost"};

// The first word changes fastest, then the second, and the number goes up after all 256 pairs.
// Index 0 gives amber_fox1, 1 gives birch_fox1, 16 gives amber_river1 and 256 gives amber_fox2.
QString username(int index)
{
    return QLatin1String(kFirst[index % kFirst.size()]) + QLatin1Char('_')
           + QLatin1String(kSecond[(index / kFirst.size()) % kSecond.size()]) + QString::number(index / 256 + 1);
}

// Four capitals or digits, different for neighbouring members.
QString identifier(int index)
{
    // Has exactly 32 characters, leaving out I, O, 0 and 1, which are easily confused. The modulo
    // and division below depend on that length.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString text;
    // The unsigned product may wrap, which is well defined. Because the multiplier is odd, the low
    // 20 bits used here do not repeat within the first 1048576 indexes. Index 0 gives AAAA and
    // index 1 gives TP8Q.
    unsigned value = unsigned(index) * 2654435761u;
    for (int i = 0; i < 4; ++i) {
        text += QLatin1Char(alphabet[value % 32]);
        value /= 32;
    }
    return text;
}

struct Pictures
{
    QByteArray picture;
    QByteArray thumbnail;
};

} // namespace

ServerRecord &addCrowdServer(ServiceContext &context, const QString &name, const QString &creator, const CrowdOptions &options)
{
    ServerRecord &server = context.servers.create(name, creator);
    const wire_time::Instant now = wire_time::now();
    const int generated = options.members + options.bans;
    // Ten steps of three hours before the first generated member, so the server is 30 hours older
    // than that join. The next line needs create() to have entered a first member already.
    server.creationDate = now - 3h * (generated + 10);
    server.members.first().joinDate = server.creationDate;
    for (const QString &member : options.extraMembers) {
        server.members.append({member, now - 24h * 30});
        if (options.extraAdmins.contains(member))
            server.admins.append(member);
    }

    // A few pictures shared by many members: drawing one per member would cost seconds.
    std::array<Pictures, 6> pictures;
    // When pictures are off, the array stays empty and the loop below never reads it; the same
    // test there also avoids a modulo by zero.
    if (options.pictureEvery > 0) {
        const std::array<QColor, 6> colours = {QColor(0, 175, 239), QColor(236, 38, 143), QColor(255, 232, 0),
                                               QColor(80, 200, 120), QColor(250, 140, 60), QColor(150, 110, 230)};
        for (size_t i = 0; i < pictures.size(); ++i) {
            pictures[i].picture = sample_images::avatar(colours[i]);
            pictures[i].thumbnail = MediaProcessor::imageThumbnail(pictures[i].picture, nullptr);
        }
    }

    for (int i = 0; i < generated; ++i) {
        const QString id = context.accounts.addGeneratedAccount(username(i), identifier(i), now - 24h * 400 + 1h * i);
        if (options.pictureEvery > 0 && i % options.pictureEvery == 0) {
            Account *account = context.accounts.byId(id);
            // Counts pictured accounts rather than all accounts, so the six pictures come round in
            // turn. With every tenth account pictured, index 50 gets the last picture and index 60
            // the first again; the plain index modulo six would reach only three of them.
            const Pictures &picture = pictures[size_t(i / options.pictureEvery) % pictures.size()];
            const QString base = QStringLiteral("media/users/") + id + QLatin1Char('/')
                                 + QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('/');
            account->profilePictureS3Key = base + QStringLiteral("avatar.png");
            account->profilePictureThumbnailS3Key = base + QStringLiteral("thumbnail.jpg");
            context.blobs.put(*account->profilePictureS3Key, picture.picture, "image/png");
            context.blobs.put(*account->profilePictureThumbnailS3Key, picture.thumbnail, "image/jpeg");
        }
        // Members come first, joining from oldest to newest three hours apart. The rest are bans
        // running the other way: with 300 members, index 300 was banned 5 hours ago and index 301
        // 10 hours ago.
        if (i < options.members) {
            server.members.append({id, now - 3h * (generated - i)});
            if (i < options.admins)
                server.admins.append(id);
        } else {
            server.bans.append({id, now - 5h * (i - options.members + 1)});
        }
    }
    return server;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// Misbehaviour on demand: per path, delay the answer, hold it until the test releases it,
// answer a given status (or a given picture), drop the connection without answering, or write
// given raw bytes in place of an answer, at once or as a slow drip; for the next N matching
// requests or until cleared.
struct FaultRule
{
    enum class Match { Exact, Prefix };
    enum class Action { Delay, Hold, Status, Drop, Raw, Cut };

    QByteArray method;          // empty: any method
    QString path;               // decoded path without query
    Match match = Match::Exact;
    Action action = Action::Status;
    std::chrono::milliseconds delay{0};
    int status = 500;
    QByteArray body;            // sent with `contentType` when it is not empty
    int times = -1;             // -1: until cleared
    // Delay only: the reply is made when the request arrives and sent after the delay, so it
    // shows the state of that moment (a slow network rather than a slow server).
    bool answerOnArrival = false;
    QByteArray contentType = "application/json";
    // Status only: headers sent with the answer, such as an outsized Set-Cookie.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Raw only: `body` goes on the connection as it stands, `dripBytes` at a time every
    // `dripInterval` (all at once when 0), then the connection closes when `closeAfter`.
    qsizetype dripBytes = 0;
    std::chrono::milliseconds dripInterval{0};
    bool closeAfter = true;
    // Cut only: the usual answer, its connection closed after this many body bytes.
    qint64 cutAfterBytes = 0;
};

// What to do with one request: wait first (a time, or until released), then answer as usual,
// answer a status, or drop.
struct FaultOutcome
{
    std::chrono::milliseconds delay{0};
    bool held = false;
    std::optional<FaultRule> answer;  // Status, Drop or Raw
    bool answerOnArrival = false;
    qint64 cutAfterBytes = -1;
};

class FaultControls
{
public:
    void add(FaultRule rule) { m_rules.append(std::move(rule)); }
    void delay(const QString &path, std::chrono::milliseconds by, int times = -1,
               FaultRule::Match match = FaultRule::Match::Exact);
    void failWith(const QString &path, int status, const QByteArray &body = {}, int times = -1,
                  FaultRule::Match match = FaultRule::Match::Exact);
    void drop(const QString &path, int times = -1, FaultRule::Match match = FaultRule::Match::Exact);
    // The answer waits for LocalService::releaseHeldAnswers(), so a test knows it is in flight.
    void hold(const QString &path, int times = -1, FaultRule::Match match = FaultRule::Match::Exact);
    // Answers 200 with these bytes, whatever the path would serve (a picture for an image view).
    void answerWith(const QString &path, const QByteArray &bytes, const QByteArray &contentType, int times = -1);
    // Writes these bytes as the whole answer; a drip of `dripBytes` every `interval` when both are set.
    void answerRaw(const QString &path, const QByteArray &bytes, qsizetype dripBytes = 0,
                   std::chrono::milliseconds interval = {}, bool closeAfter = true, int times = -1);
    // Answers as usual but closes the connection after `bytes` bytes of the body.
    void cutAfter(const QString &path, qint64 bytes, int times = -1);
    void clear() { m_rules.clear(); }

    // Consumes one use of each rule that applies.
    FaultOutcome take(QByteArrayView method, const QString &path);

private:
    QList<FaultRule> m_rules;
};

/*
 * Keeps an ordered list of fault rules and folds those that match a request into one outcome. The
 * adding methods append without replacing, so several rules can stack on one path. take() walks
 * the list once per request, merges the waits, lets the first answering rule win and uses up
 * counted rules.
 */
#include "faults/fault_controls.h"

namespace {

FaultRule ruleFor(const QString &path, FaultRule::Action action, int times, FaultRule::Match match)
{
    FaultRule rule;
    rule.path = path;
    rule.match = match;
    rule.action = action;
    rule.times = times;
    return rule;
}

} // namespace

void FaultControls::delay(const QString &path, std::chrono::milliseconds by, int times, FaultRule::Match match)
{
    FaultRule rule = ruleFor(path, FaultRule::Action::Delay, times, match);
    rule.delay = by;
    add(rule);
}

void FaultControls::failWith(const QString &path, int status, const QByteArray &body, int times, FaultRule::Match match)
{
    FaultRule rule = ruleFor(path, FaultRule::Action::Status, times, match);
    rule.status = status;
    rule.body = body;
    add(rule);
}

// The usual answer is still made, so a cut combines with a delay or a hold. The rule keeps the
// default exact match.
void FaultControls::cutAfter(const QString &path, qint64 bytes, int times)
{
    FaultRule rule;
    rule.path = path;
    rule.action = FaultRule::Action::Cut;
    rule.cutAfterBytes = bytes;
    rule.times = times;
    m_rules.append(rule);
}

void FaultControls::drop(const QString &path, int times, FaultRule::Match match)
{
    add(ruleFor(path, FaultRule::Action::Drop, times, match));
}

void FaultControls::answerWith(const QString &path, const QByteArray &bytes, const QByteArray &contentType, int times)
{
    FaultRule rule = ruleFor(path, FaultRule::Action::Status, times, FaultRule::Match::Exact);
    rule.status = 200;
    rule.body = bytes;
    rule.contentType = contentType;
    add(rule);
}

void FaultControls::answerRaw(const QString &path, const QByteArray &bytes, qsizetype dripBytes,
                              std::chrono::milliseconds interval, bool closeAfter, int times)
{
    FaultRule rule = ruleFor(path, FaultRule::Action::Raw, times, FaultRule::Match::Exact);
    rule.body = bytes;
    rule.dripBytes = dripBytes;
    rule.dripInterval = interval;
    rule.closeAfter = closeAfter;
    add(rule);
}

void FaultControls::hold(const QString &path, int times, FaultRule::Match match)
{
    add(ruleFor(path, FaultRule::Action::Hold, times, match));
}

FaultOutcome FaultControls::take(QByteArrayView method, const QString &path)
{
    FaultOutcome outcome;
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        // A prefix is compared as plain text, not by segment: "/media" also matches "/mediafile".
        const bool pathMatches = it->match == FaultRule::Match::Exact ? path == it->path : path.startsWith(it->path);
        const bool waits = it->action == FaultRule::Action::Delay || it->action == FaultRule::Action::Hold
                           || it->action == FaultRule::Action::Cut;
        // Once an answer is chosen, later Status, Drop and Raw rules are passed over without
        // losing a use. Two rules with times 1, for 500 and then 503, so answer the first request
        // with 500 and the second with 503.
        const bool applies = pathMatches && (it->method.isEmpty() || it->method == method) && (waits || !outcome.answer);
        if (!applies) {
            ++it;
            continue;
        }
        if (it->action == FaultRule::Action::Delay) {
            // Delays add up: rules of 100 ms and 250 ms make the request wait 350 ms.
            outcome.delay += it->delay;
            outcome.answerOnArrival = outcome.answerOnArrival || it->answerOnArrival;
        } else if (it->action == FaultRule::Action::Hold) {
            outcome.held = true;
        } else if (it->action == FaultRule::Action::Cut) {
            // Each cut overwrites the one before, so the last matching rule decides.
            outcome.cutAfterBytes = it->cutAfterBytes;
        } else {
            outcome.answer = *it;
        }
        // A rule with times 2 is kept at 1 after its first use and erased after its second; zero
        // or less is not counted down and stays until cleared. erase() already returns the next
        // rule, so only the other branch advances.
        if (it->times > 0 && --it->times == 0)
            it = m_rules.erase(it);
        else
            ++it;
    }
    return outcome;
}

#include "faults/fault_controls.h"

void FaultControls::delay(const QString &path, std::chrono::milliseconds by, int times, FaultRule::Match match)
{
    FaultRule rule;
    rule.path = path;
    rule.match = match;
    rule.action = FaultRule::Action::Delay;
    rule.delay = by;
    rule.times = times;
    add(rule);
}

void FaultControls::failWith(const QString &path, int status, const QByteArray &body, int times, FaultRule::Match match)
{
    FaultRule rule;
    rule.path = path;
    rule.match = match;
    rule.action = FaultRule::Action::Status;
    rule.status = status;
    rule.body = body;
    rule.times = times;
    add(rule);
}

void FaultControls::drop(const QString &path, int times, FaultRule::Match match)
{
    FaultRule rule;
    rule.path = path;
    rule.match = match;
    rule.action = FaultRule::Action::Drop;
    rule.times = times;
    add(rule);
}

void FaultControls::hold(const QString &path, int times, FaultRule::Match match)
{
    FaultRule rule;
    rule.path = path;
    rule.match = match;
    rule.action = FaultRule::Action::Hold;
    rule.times = times;
    add(rule);
}

FaultOutcome FaultControls::take(QByteArrayView method, const QString &path)
{
    FaultOutcome outcome;
    for (auto it = m_rules.begin(); it != m_rules.end();) {
        const bool pathMatches = it->match == FaultRule::Match::Exact ? path == it->path : path.startsWith(it->path);
        const bool waits = it->action == FaultRule::Action::Delay || it->action == FaultRule::Action::Hold;
        const bool applies = pathMatches && (it->method.isEmpty() || it->method == method) && (waits || !outcome.answer);
        if (!applies) {
            ++it;
            continue;
        }
        if (it->action == FaultRule::Action::Delay)
            outcome.delay += it->delay;
        else if (it->action == FaultRule::Action::Hold)
            outcome.held = true;
        else
            outcome.answer = *it;
        if (it->times > 0 && --it->times == 0)
            it = m_rules.erase(it);
        else
            ++it;
    }
    return outcome;
}

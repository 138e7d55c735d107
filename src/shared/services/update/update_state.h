#pragma once

#include <QObject>
#include <QString>
#include <optional>

enum class UpdateStatus { Idle, Available, Downloading, Installing, Failed };

struct UpdateState
{
    UpdateStatus status = UpdateStatus::Idle;
    std::optional<QString> version; // absent while idle
    double progress = 0;            // 0 except while downloading; 1 while installing

    bool isBusy() const { return status == UpdateStatus::Downloading || status == UpdateStatus::Installing; }
    bool operator==(const UpdateState &) const = default;
};

// The observable update state: every change notifies.
class UpdateStateNotifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const UpdateState &value() const { return m_value; }
    void setValue(UpdateState value);

signals:
    void changed();

private:
    UpdateState m_value;
};

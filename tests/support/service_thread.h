#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

#include "local_service.h"

// The local service on a thread of its own, for benchmarks: it stands for a remote host, whose
// time to answer must not fall into the frames or waits of the thread that measures.
class ServiceThread
{
public:
    ServiceThread()
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        run([this] { m_service = std::make_unique<LocalService>(); });
    }
    ~ServiceThread()
    {
        run([this] { m_service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }
    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    LocalService *service() const { return m_service.get(); }
    // Runs `work` on the service's thread and returns when it is done.
    void run(const std::function<void()> &work) { QMetaObject::invokeMethod(&m_anchor, work, Qt::BlockingQueuedConnection); }

private:
    QThread m_thread;
    QObject m_anchor;
    std::unique_ptr<LocalService> m_service;
};

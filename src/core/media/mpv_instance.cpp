#include "core/media/mpv_instance.h"

#include "core/media/mpv_library.h"

#include <QCoreApplication>
#include <QThread>
#include <mpv/client.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Handles let go of on another thread (the scene graph's render thread), waiting for the UI
// thread. Plain data shared between threads, so it lives outside the services' owner.
std::mutex releasedMutex;
std::vector<MpvInstance *> released;

void destroyOnUiThread(MpvInstance *instance)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        delete instance;
        return;
    }
    {
        // The routine is added and removed under the lock, so it stays registered while any
        // handle waits.
        const std::lock_guard lock(releasedMutex);
        // A window closed at exit lets go of its handle while the UI thread waits for its render
        // thread, after the event loop has ended: the application object's end destroys it then.
        if (released.empty())
            qAddPostRoutine(&MpvInstance::destroyReleased);
        released.push_back(instance);
    }
    QMetaObject::invokeMethod(app, &MpvInstance::destroyReleased, Qt::QueuedConnection);
}

}  // namespace

std::shared_ptr<MpvInstance> MpvInstance::create(const Options &options, QString *error)
{
    if (!MpvLibrary::acquire(error))
        return nullptr;
    mpv_handle *handle = mpv_create();
    if (!handle) {
        *error = QStringLiteral("the media engine could not be created");
        MpvLibrary::release();
        return nullptr;
    }
    const auto fail = [handle](QString text) {
        mpv_terminate_destroy(handle);
        MpvLibrary::release();
        return text;
    };
    for (const auto &[name, value] : options) {
        const int result = mpv_set_option_string(handle, name.constData(), value.constData());
        if (result < 0) {
            *error = fail(QStringLiteral("option %1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(mpv_error_string(result))));
            return nullptr;
        }
    }
    const int result = mpv_initialize(handle);
    if (result < 0) {
        *error = fail(QString::fromUtf8(mpv_error_string(result)));
        return nullptr;
    }
    return std::shared_ptr<MpvInstance>(new MpvInstance(handle), destroyOnUiThread);
}

void MpvInstance::destroyReleased()
{
    std::vector<MpvInstance *> due;
    {
        const std::lock_guard lock(releasedMutex);
        due = std::exchange(released, {});
        if (!due.empty())
            qRemovePostRoutine(&MpvInstance::destroyReleased);
    }
    for (MpvInstance *instance : due)
        delete instance;
}

MpvInstance::~MpvInstance()
{
    mpv_terminate_destroy(m_handle);
    MpvLibrary::release();
}

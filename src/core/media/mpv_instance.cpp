#include "core/media/mpv_instance.h"

#include <QCoreApplication>
#include <QThread>
#include <mpv/client.h>

namespace {

void destroyOnUiThread(MpvInstance *instance)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        delete instance;
        return;
    }
    QMetaObject::invokeMethod(app, [instance] { delete instance; }, Qt::QueuedConnection);
}

}  // namespace

std::shared_ptr<MpvInstance> MpvInstance::create(const Options &options, QString *error)
{
    mpv_handle *handle = mpv_create();
    if (!handle) {
        *error = QStringLiteral("the media engine could not be created");
        return nullptr;
    }
    for (const auto &[name, value] : options) {
        const int result = mpv_set_option_string(handle, name.constData(), value.constData());
        if (result < 0) {
            *error = QStringLiteral("option %1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(mpv_error_string(result)));
            mpv_terminate_destroy(handle);
            return nullptr;
        }
    }
    const int result = mpv_initialize(handle);
    if (result < 0) {
        *error = QString::fromUtf8(mpv_error_string(result));
        mpv_terminate_destroy(handle);
        return nullptr;
    }
    return std::shared_ptr<MpvInstance>(new MpvInstance(handle), destroyOnUiThread);
}

MpvInstance::~MpvInstance()
{
    mpv_terminate_destroy(m_handle);
}

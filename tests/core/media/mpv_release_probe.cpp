// Started by tst_mpv_instance as a process of its own: a handle let go of on another thread
// after the event loop has run for the last time, as a window closed at exit does, must still
// be destroyed before the process ends. Prints "destroyed" or "still alive".
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <thread>

#include "core/media/media_engine.h"
#include "core/media/mpv_instance.h"
#include "support/mpv_shutdown_watch.h"

int main(int argc, char *argv[])
{
    std::unique_ptr<MpvShutdownWatch> watch;
    {
        QCoreApplication app(argc, argv);
        MediaEngine::initialize();
        QString error;
        std::shared_ptr<MpvInstance> instance = MpvInstance::create({}, &error);
        if (!instance) {
            std::fprintf(stderr, "no handle: %s\n", qPrintable(error));
            return 2;
        }
        watch = std::make_unique<MpvShutdownWatch>(instance->handle());
        std::thread([held = std::move(instance)]() mutable { held.reset(); }).join();
    }
    const bool destroyed = watch->hasShutDown();
    std::puts(destroyed ? "destroyed" : "still alive");
    return destroyed ? 0 : 1;
}

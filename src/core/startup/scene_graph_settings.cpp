/*
 * Chooses OpenGL and sets the environment variables Qt Quick reads, which must happen before a
 * scene graph starts.
 */
#include "core/startup/scene_graph_settings.h"

#include <QByteArray>
#include <QQuickWindow>
#include <QSGRendererInterface>

void SceneGraphSettings::apply()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    for (const char *name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, QByteArray::number(kAtlasSide));
    }
    qputenv("QSG_NO_DEPTH_BUFFER", "1");
}

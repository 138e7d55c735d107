#include "core/frame/app_repaint_boundary.h"

QPointer<AppRepaintBoundary> AppRepaintBoundary::s_current;

AppRepaintBoundary::AppRepaintBoundary(QQuickItem *parent) : QQuickItem(parent)
{
    s_current = this;
}

AppRepaintBoundary::~AppRepaintBoundary()
{
    if (s_current == this)
        s_current = nullptr;
}

AppRepaintBoundary *AppRepaintBoundary::current()
{
    return s_current;
}

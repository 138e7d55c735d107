#include "show_maximized_media_view.h"

void showMaximizedMediaView(QQuickItem *, const MaximizedMediaViewInputs &) {}

import QtQuick

// What BoundLoader makes its item with (see bound_loader.h). The model is set here so that the
// repeater's own delegate model exists, and is complete, before the loader hands it a delegate.
Repeater {
    model: 0
}

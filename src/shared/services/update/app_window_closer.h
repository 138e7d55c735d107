#pragma once

// Ends the application by destroying its window: what the update does once the installer runs.
// The window manager, a layer above, is the one.
class AppWindowCloser
{
public:
    virtual void destroy() = 0;

protected:
    ~AppWindowCloser() = default;
};

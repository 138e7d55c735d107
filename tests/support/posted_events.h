#pragma once

#include <QCoreApplication>

// Delivers posted events and those they post in turn (each pass leaves the newly posted ones
// for the next), to a depth far beyond any chain in the code under test. A check after it
// sees all that posted work would have done, without waiting on the clock.
inline void deliverPostedEvents()
{
    for (int pass = 0; pass < 32; ++pass)
        QCoreApplication::sendPostedEvents();
}

#pragma once

#include <chrono>
#include <optional>

// The result of one API call: the reply's status (500 when it carried none), the record the
// endpoint's parser built, and the clock skew (this machine's UTC time, as TimerSource::utcNow
// reads it, minus the reply's "date"; absent when that header is missing or does not parse).
// A positive skew means this machine's clock is ahead of the API host's.
template <typename T>
struct ApiResponse
{
    int statusCode = 500;
    T data;
    std::optional<std::chrono::microseconds> clockSkew;
};

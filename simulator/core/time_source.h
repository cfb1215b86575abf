// Where the simulator's time comes from. Everything time-driven (the seek
// dwell, the RDS group rate, the broadcast clock time) reads it, so tests can
// step time by hand instead of waiting.
#pragma once

#include <cstdint>

class TimeSource {
public:
    virtual ~TimeSource() = default;
    // Milliseconds since 1970-01-01 UTC.
    virtual int64_t nowMilliseconds() const = 0;
};

// The machine's own time.
class SystemTime : public TimeSource {
public:
    int64_t nowMilliseconds() const override;
};

// Time that moves only when told to.
class ManualTime : public TimeSource {
public:
    explicit ManualTime(int64_t startMilliseconds = 0) : now_(startMilliseconds) {}
    int64_t nowMilliseconds() const override { return now_; }
    void advance(int64_t milliseconds) { now_ += milliseconds; }
    void set(int64_t milliseconds) { now_ = milliseconds; }

private:
    int64_t now_;
};

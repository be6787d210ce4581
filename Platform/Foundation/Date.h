#pragma once
// An instant, kept as seconds since 2001-01-01T00:00:00Z (the reference date of stored records).

#include <compare>

namespace foundation {

struct Date {
    // Seconds between 1970-01-01T00:00:00Z and the reference date.
    static constexpr double referenceFromUnix = 978307200.0;

    double timeIntervalSinceReferenceDate = 0;

    static Date now();
    static Date fromUnix(double secondsSince1970) { return {secondsSince1970 - referenceFromUnix}; }
    double timeIntervalSince1970() const { return timeIntervalSinceReferenceDate + referenceFromUnix; }
    double timeIntervalSince(Date other) const {
        return timeIntervalSinceReferenceDate - other.timeIntervalSinceReferenceDate;
    }
    Date addingTimeInterval(double seconds) const { return {timeIntervalSinceReferenceDate + seconds}; }

    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace foundation

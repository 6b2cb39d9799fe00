// The Status page's graph of both rates over the last minute: each rate
// kept with the time it was measured, painted in the system's colours, the
// top of its scale a round rate above the highest one shown.
#pragma once
#include <windows.h>
#include <deque>

constexpr ULONG64 GRAPH_SPAN_MS = 60000;

struct RatePoint {
    ULONG64 atMs = 0;   // tick count of the measurement
    double sentPerSecond = 0;
    double receivedPerSecond = 0;
};

class CRateHistory {
public:
    // Adds a measurement and forgets those that fell out of the span.
    void Add(const RatePoint& point);
    const std::deque<RatePoint>& Points() const { return m_points; }
    // The top of the scale for the points within the span before nowMs.
    double ScaleTop(ULONG64 nowMs) const;

private:
    std::deque<RatePoint> m_points;   // oldest first
};

// The smallest of 1, 2, 5, 10, 20, 50, 100, 200, 500 B/s, KB/s, MB/s, GB/s
// that is at least peak; never below 1 KB/s.
double RoundScaleTop(double peak);

// Paints the graph into area: the window colour, a frame and a middle line
// in the shadow colour, the received rate filled in the highlight colour,
// the sent rate as a line of lineWidth pixels in the window text colour.
// A rate of 0 lies on the bottom row inside the frame.
void PaintRateGraph(HDC dc, const RECT& area, const CRateHistory& history, ULONG64 nowMs, int lineWidth);

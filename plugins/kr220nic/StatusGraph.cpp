#include "StatusGraph.h"
#include <algorithm>
#include <vector>

void CRateHistory::Add(const RatePoint& point)
{
    m_points.push_back(point);
    // One point older than the span stays, so that the line enters at the left edge.
    while (m_points.size() > 2 && point.atMs - m_points[1].atMs > GRAPH_SPAN_MS)
        m_points.pop_front();
}

double CRateHistory::ScaleTop(ULONG64 nowMs) const
{
    double peak = 0;
    for (const RatePoint& point : m_points) {
        if (nowMs - point.atMs <= GRAPH_SPAN_MS)
            peak = std::max({ peak, point.sentPerSecond, point.receivedPerSecond });
    }
    return RoundScaleTop(peak);
}

double RoundScaleTop(double peak)
{
    const double steps[] = { 1, 2, 5, 10, 20, 50, 100, 200, 500 };
    for (double unit = 1024; unit <= 1024.0 * 1024 * 1024; unit *= 1024) {
        for (double step : steps) {
            if (step * unit >= peak)
                return step * unit;
        }
    }
    return peak;
}

void PaintRateGraph(HDC dc, const RECT& area, const CRateHistory& history, ULONG64 nowMs, int lineWidth)
{
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &area, GetSysColorBrush(COLOR_BTNSHADOW));
    // Inside the frame: x runs over the span, y from the baseline up to the top.
    const int left = area.left + 1;
    const int right = area.right - 1;
    const int top = area.top + 1;
    const int baseline = area.bottom - 2;
    if (right <= left || baseline <= top)
        return;
    RECT middle = { left, (top + baseline) / 2, right, (top + baseline) / 2 + 1 };
    FillRect(dc, &middle, GetSysColorBrush(COLOR_BTNSHADOW));

    const double scale = history.ScaleTop(nowMs);
    auto x = [&](ULONG64 atMs) {
        LONG64 age = static_cast<LONG64>(nowMs - atMs);
        return right - 1 - static_cast<int>(age * (right - 1 - left) / static_cast<LONG64>(GRAPH_SPAN_MS));
    };
    auto y = [&](double rate) {
        double share = std::min(rate / scale, 1.0);
        return baseline - static_cast<int>(share * (baseline - top) + 0.5);
    };
    std::vector<POINT> received, sent;
    for (const RatePoint& point : history.Points()) {
        received.push_back({ x(point.atMs), y(point.receivedPerSecond) });
        sent.push_back({ x(point.atMs), y(point.sentPerSecond) });
    }
    if (received.empty())
        return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, left, top, right, baseline + 1);

    // The received rate as an area down to the baseline.
    std::vector<POINT> areaPoints = received;
    areaPoints.push_back({ received.back().x, baseline + 1 });
    areaPoints.push_back({ received.front().x, baseline + 1 });
    HBRUSH fill = GetSysColorBrush(COLOR_HIGHLIGHT);
    HPEN outline = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
    SelectObject(dc, fill);
    SelectObject(dc, outline);
    Polygon(dc, areaPoints.data(), static_cast<int>(areaPoints.size()));

    HPEN line = CreatePen(PS_SOLID, std::max(lineWidth, 1), GetSysColor(COLOR_WINDOWTEXT));
    SelectObject(dc, line);
    if (sent.size() == 1)
        sent.push_back({ sent.front().x + 1, sent.front().y });
    Polyline(dc, sent.data(), static_cast<int>(sent.size()));
    RestoreDC(dc, saved);
    DeleteObject(line);
    DeleteObject(outline);
}

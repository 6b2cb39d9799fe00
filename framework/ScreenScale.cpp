/*
 * Answers what the screen's DPI is, scales lengths by it, and resamples bitmaps. The DPI is read
 * from the screen once and kept for the life of the process, and every length conversion uses that
 * value. Resampling copies the source into a plain pixel array, then writes weighted averages
 * straight into the memory of a new DIB section. Both buffers share one header layout, so the same
 * row and column arithmetic serves for each.
 */
#include "ScreenScale.h"
#include <vector>

int ScreenDpi()
{
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
        if (screen)
            ReleaseDC(nullptr, screen);
        // Falling back to the design DPI makes the scale factor 1 when the screen gives no answer.
        return value > 0 ? value : DESIGN_DPI;
    }();
    return dpi;
}

int ScaleToScreen(int pixelsAt96)
{
    // MulDiv keeps a 64-bit product and rounds: 5 pixels at 144 DPI are 7.5, so 8.
    return MulDiv(pixelsAt96, ScreenDpi(), DESIGN_DPI);
}

namespace {

// A 32-bit BGRA bitmap of the size, its top row first.
BITMAPINFO TopDownBgraInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first. At 32 bits a row needs no padding, so pixel (x, y)
    // is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// The pixels of bitmap as 32-bit BGRA rows, top row first.
std::vector<RGBQUAD> ReadPixels(HBITMAP bitmap, int width, int height)
{
    std::vector<RGBQUAD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    BITMAPINFO info = TopDownBgraInfo(width, height);
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // A partial read counts as a failure, which the caller recognises by the empty vector.
    if (rows != height)
        pixels.clear();
    return pixels;
}

// How much of source cell [cell, cell + 1) lies in [from, to).
double Overlap(int cell, double from, double to)
{
    double low = cell > from ? cell : from;
    double high = cell + 1 < to ? cell + 1 : to;
    return high > low ? high - low : 0.0;
}

} // namespace

HBITMAP CreateSmoothlyScaledBitmap(HBITMAP bitmap, int width, int height)
{
    BITMAP source = {};
    if (!bitmap || width <= 0 || height <= 0 || !GetObjectA(bitmap, sizeof source, &source))
        return nullptr;
    std::vector<RGBQUAD> in = ReadPixels(bitmap, source.bmWidth, source.bmHeight);
    if (in.empty())
        return nullptr;

    BITMAPINFO info = TopDownBgraInfo(width, height);
    void* bits = nullptr;
    HBITMAP scaled = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!scaled)
        return nullptr;
    auto* out = static_cast<RGBQUAD*>(bits);

    // Source pixels per target pixel. From 2 columns to 3 the step is 0.667, so target column 1
    // covers 0.667 to 1.333 and takes 0.333 from each source column.
    const double stepX = static_cast<double>(source.bmWidth) / width;
    const double stepY = static_cast<double>(source.bmHeight) / height;
    for (int y = 0; y < height; ++y) {
        const double top = y * stepY, bottom = top + stepY;
        for (int x = 0; x < width; ++x) {
            const double left = x * stepX, right = left + stepX;
            double blue = 0, green = 0, red = 0, total = 0;
            // Starts at the source row that contains top. The check against bmHeight keeps a
            // bottom edge rounded slightly too high from reading past the last row.
            for (int sy = static_cast<int>(top); sy < source.bmHeight && sy < bottom; ++sy) {
                const double wy = Overlap(sy, top, bottom);
                for (int sx = static_cast<int>(left); sx < source.bmWidth && sx < right; ++sx) {
                    const double w = wy * Overlap(sx, left, right);
                    const RGBQUAD& p = in[static_cast<size_t>(sy) * static_cast<size_t>(source.bmWidth) + static_cast<size_t>(sx)];
                    blue += w * p.rgbBlue;
                    green += w * p.rgbGreen;
                    red += w * p.rgbRed;
                    total += w;
                }
            }
            RGBQUAD& target = out[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // Dividing by the summed weights, not the nominal area, keeps the average right at
            // clipped edges. Adding 0.5 rounds to nearest, and 255 stays 255.
            if (total > 0) {
                target.rgbBlue = static_cast<BYTE>(blue / total + 0.5);
                target.rgbGreen = static_cast<BYTE>(green / total + 0.5);
                target.rgbRed = static_cast<BYTE>(red / total + 0.5);
            }
            target.rgbReserved = 0;
        }
    }
    GdiFlush();
    return scaled;
}

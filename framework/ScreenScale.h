// The screen's DPI, and sizes the program draws in pixels scaled to it. The
// program is system DPI-aware: one DPI for every window, read once.
#pragma once
#include <windows.h>

// The DPI every size in the program's own drawing is given at.
constexpr int DESIGN_DPI = 96;

// Pixels per logical inch of the screen (96 at 100 %, 144 at 150 %).
int ScreenDpi();

// A length given in pixels at 96 DPI, at the screen's DPI (rounded).
int ScaleToScreen(int pixelsAt96);

// A copy of bitmap stretched to width x height with each target pixel the
// area-weighted average of the source pixels under it, so a picture grows
// smoothly instead of in blocks. The caller owns the result; null on failure.
HBITMAP CreateSmoothlyScaledBitmap(HBITMAP bitmap, int width, int height);

// CPercentProgressCtrl: a progress bar that paints itself: the filled part in
// the bar colour, the rest in the background colour, and a centred text (its
// window text, or else the percentage) that changes colour exactly where the
// filled part ends. It keeps its own range and position.
#pragma once
#include "Controls.h"

class CPercentProgressCtrl : public CProgressCtrl {
    DECLARE_MESSAGE_MAP()
public:
    CPercentProgressCtrl();

    // Stores the range; no check and no redraw.
    void SetRange(int lower, int upper);
    // Stores the position and repaints when the filled part's width changes.
    // Returns the previous position, or -1 (storing nothing) without a window.
    int SetPos(int position);
    // Stores the bar colour; the caller invalidates.
    void SetBarColour(COLORREF colour) { m_barColour = colour; }

    int GetPos() const { return m_position; }
    COLORREF GetBarColour() const { return m_barColour; }

protected:
    void OnPaint();
    LRESULT OnEraseBackground(WPARAM, LPARAM) { return TRUE; }
    LRESULT OnSize(WPARAM w, LPARAM l);
    LRESULT OnSetText(WPARAM w, LPARAM l);
    LRESULT OnGetText(WPARAM w, LPARAM l);

private:
    // The filled part's share of the range; 0 for an empty range.
    double Fraction() const;

    int m_position = 0;
    int m_upper = 100;
    int m_lower = 0;
    CString m_text;
    int m_lastBarWidth = -1;
    COLORREF m_barColour;
    COLORREF m_backgroundColour;
    COLORREF m_textOverBackgroundColour;
    COLORREF m_textOverBarColour;
};

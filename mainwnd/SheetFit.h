// Fitting the embedded property sheet to its pages. The system sizes a sheet
// with its own dialog font; where that font's units differ from the pages'
// (at some DPIs they do), the page area comes out smaller than the pages.
#pragma once
#include "PropertySheet.h"

// Grows sheet, its tab control and the page on top until the page area holds
// the largest page template of the sheet, measured in holder's dialog units
// (the pages use the holder's dialog font). Never shrinks anything.
void GrowSheetToHoldPages(CPropertySheet& sheet, const CWnd& holder);

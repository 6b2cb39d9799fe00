// Fitting the embedded property sheet to its pages. The system sizes a sheet
// with its own dialog font; where that font's units differ from the pages'
// (at some DPIs they do), the page area comes out smaller than the pages and
// cuts them, or larger and runs over the holder's buttons.
#pragma once
#include "PropertySheet.h"

// Sizes sheet, its tab control and the page on top so that the page area is
// as large as the largest page template of the sheet, measured in holder's
// dialog units (the pages use the holder's dialog font). Where the system
// sized it so already (at 96 DPI), nothing changes.
void FitSheetToPages(CPropertySheet& sheet, const CWnd& holder);

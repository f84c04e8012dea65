// The forms' read-only panels: sunken labels on the window background, each
// wide enough for the longest text it will show (its "sample" property).
#pragma once

class QWidget;

// Sizes every label of the form that has a sample, in the font it has now,
// and lets each keep its place when hidden.
void fit_panels(QWidget* form);

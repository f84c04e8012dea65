// Shortest text of a real that reads back to the same value, byte for byte
// what std::to_chars writes without a format (fixed or scientific, whichever
// is shorter, fixed on a tie), in a third of its time: the digits come from
// libfmt's shortest-digit search, and only the layout is ours.
#pragma once

// v must be finite. Writes at most 32 characters; returns the end.
char* real_text(char* out, double v);
char* real_text(char* out, float v);

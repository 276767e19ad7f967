#pragma once
// Number texts of parameter values, independent of the user's locale: the
// decimal point is always '.', and numbers are read in the plain decimal
// forms of the Windows C runtime (no hexadecimal, no "inf" or "nan").

#include "foundation/containers/XString.h"

// The iLength characters at iText, none included.
inline XString ZMTextSlice(const char *iText, int iLength) {
    return iLength > 0 ? XString(iText, iLength) : XString();
}

// Reads iText against iFormat, a subset of the C formatted-input
// conventions: %d (int *), %f (float *), %n (int *: the characters read so
// far, not counted as a field), %% (a literal '%'), white space
// (any run of white space, none included) and literal characters. Returns
// the number of fields stored before the first mismatch, or
// ZM_SCAN_OUTOFRANGE when a number does not fit its field (nothing is
// stored from that number on).
int ZMScanText(const char *iText, const char *iFormat, ...);
constexpr int ZM_SCAN_OUTOFRANGE = -1;

// Formats like snprintf in the "C" locale. Writes the text into oText when
// it is not null (the caller sized it from a call without a buffer) and
// returns the text's length plus one.
int ZMFormatText(char *oText, const char *iFormat, ...) __attribute__((format(printf, 2, 3)));

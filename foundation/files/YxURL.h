#pragma once
// Conversions between file paths and URLs, for the path manager.

#include "foundation/containers/XString.h"

// The URL form of a path: unchanged when it starts with "file://" (any case)
// or holds none of the characters a URL must escape (space \ + , ; = @ [ ] ^
// { }); otherwise "file://" is put in front unless it holds "://" already,
// backslashes become '/' and the other listed characters "%xx" (lower-case
// hexadecimal). Returns 0, or -1 with an empty result for a null text.
int YxPathToURL(const char *iText, XString &oURL);

// Decodes every "%XX" escape (two hexadecimal digits) in place; prefixes such
// as "file://" are left to the caller. "%00" stays as it is: a NUL would end
// the path early and make it name another file.
void YxURLToPath(XString &ioText);

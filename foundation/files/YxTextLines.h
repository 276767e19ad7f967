#pragma once
// Splitting a text held in memory into lines.

#include "foundation/YxTypes.h"

// Copies the line at ioCursor into oBuffer (at most iSize - 1 characters and
// a NUL) and moves the cursor past it and its line feed. A line longer than
// the buffer is cut; its rest is the next line. FALSE, with an empty buffer,
// when the cursor is at the end of the text: nothing after the last line
// feed is a line.
BOOL YxReadLine(const char *&ioCursor, char *oBuffer, int iSize);

#pragma once
// The foundation library's process-wide start-up state.

// The id of the library's log category "YxMath", which foundation code passes
// to YxLogger::SetSource. 0, a category no listener takes, until the library
// start-up registers it.
extern int YxLibraryLogCategory;

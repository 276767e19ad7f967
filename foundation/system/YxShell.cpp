/*
 * Hands the path to the platform layer and turns its answer into a BOOL.
 */
#include "foundation/system/YxShell.h"

#include "platform/system/system.h"

BOOL YxEditFile(const char *iPath) {
    return sys::EditFile(iPath) ? TRUE : FALSE;
}

/*
 * Gives the shared load state its one definition, zero until something sets it.
 */
#include "engine/persistence/ZMObsoleteFileFormat.h"

BOOL ZMObsoleteFileFormat = FALSE;
DWORD ZMLastFileVersion = 0;
DWORD ZMLastFileWriteMode = 0;

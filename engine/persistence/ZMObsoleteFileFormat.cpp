#include "engine/persistence/ZMObsoleteFileFormat.h"

BOOL ZMObsoleteFileFormat = FALSE;

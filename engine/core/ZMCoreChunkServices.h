#pragma once
// What state chunks ask of the engine core (ZMChunkServices), answered from
// the objects, the object manager's load remap and a copy's dependency map.
// The engine start-up installs it; file indices are the composition file's,
// asked through its link (ZMFileLink.h).

// Installs the core's services for every chunk; idempotent.
void ZMInstallCoreChunkServices();

// Installs the image readers of the plug-in manager as the readers of the
// chunks' image forms; idempotent.
void ZMInstallCoreChunkImageServices();

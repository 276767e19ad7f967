#pragma once
// Start-up of the entity classes: gives the engine core the library's link,
// through which the core tells root entities (those without a parent) from
// the others.

void ZMEntityLibraryStartUp();
// Takes the link back from the core.
void ZMEntityLibraryShutdown();

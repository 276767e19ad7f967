#pragma once
// Start-up of the entity classes: gives the engine core the library's link,
// through which the core tells root entities (those without a parent) from
// the others, and the composition file the link through which it attaches
// loaded object animations to entities and characters.

void ZMEntityLibraryStartUp();
// Takes the link back from the core.
void ZMEntityLibraryShutdown();

#pragma once
// Start-up of the behavior library: registers its classes with the class
// registry and gives the engine core the library's link, through which
// every context created afterwards gets its parameter manager.

// Call after the class registry's start-up; the caller updates the class
// hierarchy afterwards, once every class is registered.
void ZMBehaviorLibraryStartUp();
// Takes the link back from the core.
void ZMBehaviorLibraryShutdown();

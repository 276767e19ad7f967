#pragma once
// A fresh class registry for the length of a test: the registry is process
// wide, so each test that registers classes starts it up and shuts it down.

#include "engine/core/ZMClassRegistry.h"

class ZMTestClassRegistry {
public:
    ZMTestClassRegistry();
    ~ZMTestClassRegistry();
    ZMTestClassRegistry(const ZMTestClassRegistry &) = delete;
    ZMTestClassRegistry &operator=(const ZMTestClassRegistry &) = delete;

    // Registers the core's class tree (ids, parents, display names), then
    // updates the hierarchy. ZMObject comes with its own functions; the
    // other classes have no creation function and release objects as the
    // engine's classes do, so that a context can release ZMTestObjects of
    // any of them.
    void RegisterCoreTree();
    // Then the core's own object classes over the tree (ZMRegisterCoreClasses),
    // with their functions, and updates the hierarchy.
    void RegisterCoreObjectClasses();
};

// The display name of a class of the core tree, or null.
const char *ZMTestCoreClassName(ZM_CLASSID iClass);

#pragma once
// The "BBAddons2" library in a block test context; its blocks get the pins
// a stored composition gives them (the library's prototypes record none).

#include "blocks/bbaddons2/BBAddons2Library.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMRuntimeBlockKit.h"

inline ZMBlockTestModule BBAddons2Module() {
    return {"BBAddons2", 1, BBAddons2::ZMGetPluginInfo, BBAddons2::RegisterBehaviorDeclarations};
}

// The block of that declaration in the graph, with its pins, mirrored, on the target.
inline ZMBehavior *AddMirroredBlock(ZMBlockGraph &ioGraph, const char *iName, const Pins &iPins,
                                    ZMObject *iTarget = nullptr) {
    ZMBehavior *block = iTarget ? ioGraph.AddBlock(iName, iTarget) : ioGraph.AddBlock(iName);
    if (block) {
        AddPins(block, iPins);
        ioGraph.Mirror(block);
    }
    return block;
}

#pragma once
// Object animations, characters and their body parts belong to the entity
// library, above the composition file. What the file asks of them when it
// attaches loaded animations goes through this record, which that library
// installs at start-up; without it no animation is attached.

#include "engine/core/ZMTypes.h"

// Any member may be null.
struct ZMAnimationLink {
    // Whether the object animation already animates an entity.
    BOOL (*HasEntity)(ZMObject *iAnimation) = nullptr;
    // The animation animates the entity (a body part or a 3D entity), which is told.
    void (*Attach)(ZMObject *iAnimation, ZMObject *iEntity) = nullptr;
    int (*GetBodyPartCount)(ZMObject *iCharacter) = nullptr;
    ZMObject *(*GetBodyPart)(ZMObject *iCharacter, int iIndex) = nullptr;
    void (*AddAnimation)(ZMObject *iCharacter, ZMObject *iAnimation) = nullptr;
};

// Null forgets the link. The record must outlive its use.
void ZMSetAnimationLink(const ZMAnimationLink *iLink);
// Null when none was given.
const ZMAnimationLink *ZMGetAnimationLink();

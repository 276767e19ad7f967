#pragma once
// Ids of the render engine's classes that the core does not name itself
// (places, cameras, characters, body parts and render objects are named by
// the core, whose scenes and messages treat them apart). They are fixed:
// compositions store objects by class id.

#include "engine/core/ZMClassRegistry.h"

enum ZM_RENDER_CLASSIDS {
    ZMCID_KINEMATICCHAIN = 13,
    ZMCID_OBJECTANIMATION = 15,
    ZMCID_KEYEDANIMATION = 18,
    ZMCID_2DENTITY = 27,
    ZMCID_SPRITE = 28,
    ZMCID_SPRITETEXT = 29,
    ZMCID_MATERIAL = 30,
    ZMCID_TEXTURE = 31,
    ZMCID_MESH = 32,
    ZMCID_TARGETCAMERA = 35,
    ZMCID_CURVEPOINT = 36,
    ZMCID_SPRITE3D = 37,
    ZMCID_LIGHT = 38,
    ZMCID_TARGETLIGHT = 39,
    ZMCID_3DOBJECT = 41,
    ZMCID_CURVE = 43,
    ZMCID_GRID = 50,
    ZMCID_LAYER = 51,
    ZMCID_PATCHMESH = 53,
    ZMCID_3DPOINTCLOUD = 56,
};

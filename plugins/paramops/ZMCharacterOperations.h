#pragma once
// The operation functions that read characters, their body parts and their
// animations, in the contract of ZMParamOpContract.h: a character's root,
// body parts and animations by name or as collections, the character of a
// body part, membership of a body part and the length of an animation.

#include "engine/behavior/parameters/ZMParameterOperation.h"

namespace ZMParamOp {

#define ZM_PARAMOP_FUNCTION(name)                                                                            \
    void name(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iOperand1,                        \
              ZMParameterIn *iOperand2)

// Objects; 0 when nothing is found.
ZM_PARAMOP_FUNCTION(EntityGetCharacter);
ZM_PARAMOP_FUNCTION(CharacterGetRoot);
// Without a matching name the output keeps its value.
ZM_PARAMOP_FUNCTION(CharacterGetBodyPartByName);
ZM_PARAMOP_FUNCTION(CharacterGetAnimationByName);
// Collections, rebuilt in the output's own array; without a character the
// output keeps its value.
ZM_PARAMOP_FUNCTION(CharacterGetAnimations);
ZM_PARAMOP_FUNCTION(CharacterGetBodyParts);
// A test and a reading that leave the output as it was without their objects.
ZM_PARAMOP_FUNCTION(BodyPartIsPartOf);
ZM_PARAMOP_FUNCTION(AnimationGetLength);

#undef ZM_PARAMOP_FUNCTION

} // namespace ZMParamOp

#pragma once
// The execution functions of a "Run ZSL" block. Its record lives in the
// block's first local parameter ("MultiLocal"); each function answers 0.

#include "engine/behavior/ZMBehavior.h"
#include "engine/behavior/ZMBehaviorPrototype.h"

class ZSLBlockScript;

// The prototype of "Run ZSL".
constexpr ZMGUID ZSL_RUN_BLOCK_GUID(0x021E6FA7, 0x6FE74610);

// The record that the block's "MultiLocal" holds, or null.
ZSLBlockScript *ZSLBlockRecord(ZMBehavior *iBlock);
void ZSLSetBlockRecord(ZMBehavior *iBlock, ZSLBlockScript *iRecord);

// Writes "ZSL Script '<name>' is not compiled.".
int ZSLRunNotCompiled(const ZMBehaviorContext &iContext);
// Runs the compiled program.
int ZSLRunDirect(const ZMBehaviorContext &iContext);
// Compiles first when the program holds no code or its parameter text changed.
int ZSLRunIndirect(const ZMBehaviorContext &iContext);

// The block's callback: a record for a new block (also a copy), its
// registration when attached, its release when detached or deleted.
int ZSLRunBlockCallback(const ZMBehaviorContext &iContext);
ZMERROR ZSLCreateRunBlockPrototype(ZMBehaviorPrototype **oPrototype);
ZMObjectDeclaration *ZSLDeclareRunBlock();

#pragma once
// The records with which the compiler's emitter keeps track of positions in
// the word code: where an instruction goes, the words that wait for a label's
// position, the functions of a globals script that other programs call, and
// the words of those calls that wait for the functions' addresses.

#include "script/compiler/ZSLType.h"

class ZSLProgram;

// Where Emit writes: at the end of the word code, or inserted before the word
// at a position. The line is the source line the words come from.
struct ZSLCodePosition {
    static constexpr int APPEND = -1;

    int position = APPEND;
    int line = 0;
};

// A word that receives a label's position when the script is finished.
struct ZSLJumpFixUp {
    int label;
    int position;
};

// A function of a globals script, found by its start label.
struct ZSLPublishedFunction {
    XString *startLabel;
    ZSLFunction *function;
};

// A word of a program that receives the code address of a globals script's
// function once the batch is generated.
struct ZSLCrossReference {
    ZSLFunction *function;
    ZSLProgram *program;
    int position;
};

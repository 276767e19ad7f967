#pragma once
// Stands in for the parameter operation library while tests run: a few
// operations on floats, integers and vectors, registered into a parameter
// manager as the library's initialisation registers its own.
//
//  "Add"       Float + Float -> Float, Integer + Integer -> Integer
//  "Subtract"  Integer - Float -> Float (the first operand minus the second)
//  "Scale"     Vector * Float -> Vector

#include "engine/behavior/parameters/ZMParameterManager.h"

constexpr ZMGUID ZM_TESTOP_ADD(0x4BC87AEA, 0x6B5B643E);
constexpr ZMGUID ZM_TESTOP_SUBTRACT(0x12926657, 0x6228322E);
constexpr ZMGUID ZM_TESTOP_SCALE(0x3A6C1D55, 0x0F1E7B29);

// 0, or the first registration's failure.
ZMERROR ZMRegisterTestOperations(ZMParameterManager *iManager);

// How many times a test operation ran since the last reset.
int ZMGetTestOperationCalls();
void ZMResetTestOperationCalls();

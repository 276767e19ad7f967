#pragma once
// The text functions of the built-in parameter types, as registered in their
// descriptors (ZMPARAMETERSTRINGFUNCTION). Parsing (iWrite 1) stores the
// value read from ioText and returns ZMERR_OK, or returns
// ZMERR_INVALIDPARAMETER and keeps the value for a text that holds none; formatting (iWrite 0) returns the
// text's length plus one and writes the text when ioText is not null.

#include "engine/behavior/parameters/ZMParameterTypes.h"

int ZMIntStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMFloatStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMAngleStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMPercentageStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMTimeStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMSliderStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMBoolStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMStringStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMVectorStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMEulerStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMVector4StringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMVector2StringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMRectStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMBoxStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMMatrixStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMColorStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// "%d Elements"; nothing is parsed.
int ZMCollectionStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// An object id as the object's name.
int ZMObjectStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// An attribute type index as the type's name; a name no type has reads as -1.
int ZMAttributeStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// A message type index as the type's name; a new name becomes a new type,
// "" and "NULL" read as -1.
int ZMMessageStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMEnumStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
int ZMFlagsStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);
// The members' texts joined with ';'.
int ZMStructStringFunc(ZMParameter *iParameter, char *ioText, BOOL iWrite);

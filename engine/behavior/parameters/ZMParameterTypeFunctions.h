#pragma once
// The functions of the built-in types whose values need more than a copy
// of their bytes: created values, values that hold an object the parameter
// owns, and the copies of fixed-size values.

#include "engine/behavior/parameters/ZMParameterTypes.h"

class XObjectArray;

// Copies the destination's size from the source, without resizing.
void ZMFixedCopy(ZMParameter *iDestination, ZMParameter *iSource);
// From a Float only the slider's value; from a slider the whole slider.
void ZMSliderCopy(ZMParameter *iDestination, ZMParameter *iSource);
// Does nothing.
void ZMNoCopy(ZMParameter *iDestination, ZMParameter *iSource);
ZMERROR ZMMatrixCreate(ZMParameter *iParameter);

// A ZM2dCurve owned by the parameter.
ZMERROR ZMCurveCreate(ZMParameter *iParameter);
void ZMCurveDelete(ZMParameter *iParameter);
void ZMCurveSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);
void ZMCurveCopy(ZMParameter *iDestination, ZMParameter *iSource);

// A ZMStateChunk owned by the parameter.
ZMERROR ZMChunkCreate(ZMParameter *iParameter);
void ZMChunkDelete(ZMParameter *iParameter);
void ZMChunkSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);
void ZMChunkCopy(ZMParameter *iDestination, ZMParameter *iSource);

// An XObjectArray owned by the parameter.
ZMERROR ZMCollectionCreate(ZMParameter *iParameter);
void ZMCollectionDelete(ZMParameter *iParameter);
void ZMCollectionSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);
void ZMCollectionCopy(ZMParameter *iDestination, ZMParameter *iSource);
// Ids whose objects are gone leave the array.
void ZMCollectionCheck(ZMParameter *iParameter);
// The array of a Collection parameter, or null.
XObjectArray *ZMGetCollection(ZMParameter *iParameter);

// A pointer valid for one run: saved as nothing, 0 after a load.
void ZMPointerSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);

// A ZMDependencies record owned by the parameter, of the kind (1 copy, 2
// delete, 3 replace, 4 save) the template argument gives.
template <int Kind> ZMERROR ZMDependenciesCreate(ZMParameter *iParameter);
void ZMDependenciesDelete(ZMParameter *iParameter);
template <int Kind> void ZMDependenciesSaveLoad(ZMParameter *iParameter, ZMStateChunk **ioChunk, BOOL iLoad);
void ZMDependenciesCopy(ZMParameter *iDestination, ZMParameter *iSource);

// The "Registered Parameter" enum brought up to date; the value names "Percentage".
ZMERROR ZMRegisteredParameterCreate(ZMParameter *iParameter);

// An object id whose object is gone becomes 0.
void ZMObjectCheck(ZMParameter *iParameter);

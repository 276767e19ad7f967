#pragma once
// Typed parameters made through a context (CreateObject with the parameter
// class, then the type): the core's context cannot see the parameter
// classes, so their typed creation lives here. A dynamic parameter is made
// with the creation option ZM_CREATION_DYNAMIC.

#include "engine/core/ZMTypes.h"

class ZMParameterIn;
class ZMParameterLocal;
class ZMParameterOut;

// Null for a type the context's parameter manager does not know.
ZMParameterIn *ZMCreateParameterIn(ZMContext *iContext, const char *iName, ZMGUID iType, BOOL iDynamic = FALSE);
ZMParameterIn *ZMCreateParameterInByType(ZMContext *iContext, const char *iName, int iType, BOOL iDynamic = FALSE);
// An unknown type gives an output without type.
ZMParameterOut *ZMCreateParameterOut(ZMContext *iContext, const char *iName, ZMGUID iType, BOOL iDynamic = FALSE);
ZMParameterOut *ZMCreateParameterOutByType(ZMContext *iContext, const char *iName, int iType,
                                           BOOL iDynamic = FALSE);
// Null for an unknown type.
ZMParameterLocal *ZMCreateParameterLocalByType(ZMContext *iContext, const char *iName, int iType,
                                               BOOL iDynamic = FALSE);

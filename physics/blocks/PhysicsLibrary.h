#pragma once
// The "Physics" module: a building-block record and the physics manager's
// record, whose initialisation creates the manager and registers the
// library's parameter types and the "Is Physicalized" operation. The player
// registers both records statically.

#include "engine/behavior/ZMDeclarationRegistry.h"

constexpr ZMGUID PHYSICS_LIBRARY_GUID(0x21992370, 0x63737F6E);
constexpr ZMGUID PHYSICS_ISPHYSICALIZED_GUID(0x7546028E, 0x23A90A96);

// The library's types; the five unnamed ones are known by these GUIDs only.
constexpr ZMGUID PHYSICS_IMPULSEFLAGS_GUID(0x1BFE0232, 0x0BB72866);
constexpr ZMGUID PHYSICS_TORQUEFLAGS_GUID(0x3C845723, 0x13DE4E34);
constexpr ZMGUID PHYSICS_PROPERTYFLAGS_GUID(0x10CC773A, 0x7F6B2523);
constexpr ZMGUID PHYSICS_COLLISIONFILTER_GUID(0x10691859, 0x50002BC4);
constexpr ZMGUID PHYSICS_PHYSICALIZEOPTIONS_GUID(0x63AF548A, 0x54C16065);
constexpr ZMGUID PHYSICS_DEBUGFLAGS_GUID(0x134544E7, 0x54EF55DC);
constexpr ZMGUID PHYSICS_CAROFFFLAGS_GUID(0x47596A91, 0x0CA417C6);
constexpr ZMGUID PHYSICS_CARSETTINGSFLAGS_GUID(0x397420A8, 0x2AD81BD4);
constexpr ZMGUID PHYSICS_OBJECTTYPE_GUID(0x0F445B9E, 0x44F23BF4);

namespace Physics {

int ZMGetPluginInfoCount();
// Both records are filled again at every call; null past the count.
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
void RegisterBehaviorDeclarations(XObjectDeclarationArray *oDeclarations);
// Creates the context's physics manager, then the types and the operation; 0.
ZMERROR InitManager(ZMContext *iContext);

} // namespace Physics

class ZMParameterIn;
class ZMParameterOut;

// The "Is Physicalized" operation: 1 in the result when the entity the
// first operand names (through a shared input, its real source) has a
// physics record, else 0.
void IsPhysicalized(ZMContext *iContext, ZMParameterOut *iResult, ZMParameterIn *iFirst,
                    ZMParameterIn *iSecond);

#pragma once
// What the library's blocks share: the receiver attribute of projected
// shadows and the blocks' declarations.

#include "blocks/common/BlockPrototypes.h"

class ZMBeObject;

namespace Visuals {

using namespace Blocks;

constexpr const char *kReceiverAttribute = "Shadow Caster Receiver";
// The name of the channel material projected shadows add to receivers.
constexpr const char *kProjectionMaterialName = "SC Material";

// Set/remove functions of "ZBuffer Only" and "Shadow Caster Receiver".
void DepthOnlySwitch(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);
void ReceiverCleanUp(int iType, BOOL iSet, ZMBeObject *iObject, void *iArgument);

ZMObjectDeclaration *ShadowCasterDeclaration();
ZMERROR CreateShadowCasterPrototype(ZMBehaviorPrototype **oPrototype);
int ShadowCasterBehavior(const ZMBehaviorContext &iContext);
int ShadowCasterCallback(const ZMBehaviorContext &iContext);

ZMObjectDeclaration *MarkSystemDeclaration();
ZMERROR CreateMarkSystemPrototype(ZMBehaviorPrototype **oPrototype);
int MarkSystemBehavior(const ZMBehaviorContext &iContext);
int MarkSystemCallback(const ZMBehaviorContext &iContext);

} // namespace Visuals

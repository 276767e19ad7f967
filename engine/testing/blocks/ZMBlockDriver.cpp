#include "engine/testing/blocks/ZMBlockDriver.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"

#include <gtest/gtest.h>

ZMBehavior *ZMNewBlock(ZMContext &ioContext, ZMGUID iDeclaration, const char *iName) {
    auto *block = static_cast<ZMBehavior *>(ioContext.CreateObject(ZMCID_BEHAVIOR, iName));
    EXPECT_EQ(block->InitFromGuid(iDeclaration), ZMERR_OK) << iName;
    return block;
}

void ZMSetBlockTarget(ZMContext &ioContext, ZMBehavior *iBlock, ZMObject *iTarget) {
    ASSERT_EQ(iBlock->UseTarget(TRUE), ZMERR_OK) << iBlock->GetName();
    ZMParameterIn *target = iBlock->GetTargetParameter();
    ZMParameterLocal *source = ioContext.CreateParameterLocal("Target Source", target->GetGUID());
    const ZM_ID id = iTarget ? iTarget->GetID() : 0;
    source->SetValue(&id, sizeof(id));
    target->SetDirectSource(source);
}

void ZMFeedInput(ZMContext &ioContext, ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize,
                 ZMGUID iType) {
    ZMParameterIn *input = iBlock->GetInputParameter(iPosition);
    ASSERT_NE(input, nullptr) << iPosition;
    ZMParameterLocal *source =
        ioContext.CreateParameterLocal("Source", iType.IsNull() ? input->GetGUID() : iType);
    source->SetValue(iValue, iSize);
    EXPECT_EQ(input->SetDirectSource(source), ZMERR_OK);
}

void ZMSetSetting(ZMBehavior *iBlock, int iPosition, const void *iValue, int iSize) {
    iBlock->SetLocalParameterValue(iPosition, iValue, iSize);
    iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
}

int ZMRunBlock(ZMBehavior *iBlock, int iInput) {
    if (iInput >= 0)
        iBlock->ActivateInput(iInput);
    iBlock->GetContext()->GetBehaviorContext().DeltaTime = 20;
    return iBlock->Execute(20);
}

std::vector<int> ZMTakeOutputs(ZMBehavior *iBlock) {
    std::vector<int> active;
    for (int i = 0; i < iBlock->GetOutputCount(); ++i)
        if (iBlock->IsOutputActive(i)) {
            active.push_back(i);
            iBlock->ActivateOutput(i, FALSE);
        }
    return active;
}

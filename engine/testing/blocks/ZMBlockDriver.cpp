/*
 * Runs a single behavior by calling it directly, with no graph or manager in between. Target and
 * inputs are fed through local parameters created in the context, which the block's parameters
 * then read as direct sources. ZMRunBlock activates and executes, and ZMTakeOutputs reads and
 * clears what fired. Problems are reported as gtest failures, so the helpers belong inside a
 * running test.
 */
#include "engine/testing/blocks/ZMBlockDriver.h"

#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/core/ZMObjectArray.h"
#include "engine/persistence/file/ZMFile.h"

#include <gtest/gtest.h>

ZMBehavior *ZMNewBlock(ZMContext &ioContext, ZMGUID iDeclaration, const char *iName) {
    auto *block = static_cast<ZMBehavior *>(ioContext.CreateObject(ZMCID_BEHAVIOR, iName));
    // A failed initialisation is recorded as a test failure, but the block is still returned and
    // the test goes on with it.
    EXPECT_EQ(block->InitFromGuid(iDeclaration), ZMERR_OK) << iName;
    return block;
}

void ZMSetBlockTarget(ZMContext &ioContext, ZMBehavior *iBlock, ZMObject *iTarget) {
    // A failed ASSERT leaves only this helper; the calling test carries on, with the target unfed.
    ASSERT_EQ(iBlock->UseTarget(TRUE), ZMERR_OK) << iBlock->GetName();
    ZMParameterIn *target = iBlock->GetTargetParameter();
    ZMParameterLocal *source = ioContext.CreateParameterLocal("Target Source", target->GetGUID());
    // The target is passed by ID, not by pointer, and 0 stands for no object.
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
    // The value is stored before the callback, so that a block reading its settings there finds
    // the new one.
    iBlock->SetLocalParameterValue(iPosition, iValue, iSize);
    iBlock->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
}

int ZMRunBlock(ZMBehavior *iBlock, int iInput) {
    if (iInput >= 0)
        iBlock->ActivateInput(iInput);
    // The frame time goes both into the behavior context and into the Execute argument, so a block
    // sees 20 whichever it reads.
    iBlock->GetContext()->GetBehaviorContext().DeltaTime = 20;
    return iBlock->Execute(20);
}

std::vector<int> ZMTakeOutputs(ZMBehavior *iBlock) {
    std::vector<int> active;
    for (int i = 0; i < iBlock->GetOutputCount(); ++i)
        if (iBlock->IsOutputActive(i)) {
            active.push_back(i);
            // Clearing while collecting keeps an output from being reported again after the next
            // run. With outputs 0 and 2 active the result is {0, 2}.
            iBlock->ActivateOutput(i, FALSE);
        }
    return active;
}

std::vector<ZMObject *> ZMSaveAndLoad(ZMContext &ioContext, const std::string &iPath,
                                      const std::vector<ZMObject *> &iObjects) {
    ZMFile *save = ioContext.CreateZMFile();
    EXPECT_EQ(save->StartSave(iPath.c_str(), 0), ZMERR_OK);
    for (ZMObject *object : iObjects)
        EXPECT_EQ(save->SaveObject(object, 0), ZMERR_OK);
    EXPECT_EQ(save->EndSave(), ZMERR_OK);
    // Saving is ended and its file object deleted before a second one opens the same path.
    ioContext.DeleteZMFile(save);
    ZMFile *load = ioContext.CreateZMFile();
    ZMObjectArray loaded;
    EXPECT_EQ(load->LoadFile(iPath.c_str(), &loaded, 0), ZMERR_OK);
    ioContext.DeleteZMFile(load);
    std::vector<ZMObject *> objects;
    for (int i = 0; i < loaded.Size(); ++i)
        objects.push_back(ioContext.GetObject(loaded.GetIdAtPosition(i)));
    return objects;
}

ZMBehavior *ZMLoadedCopy(const std::vector<ZMObject *> &iLoaded, const ZMBehavior *iBlock) {
    for (ZMObject *object : iLoaded) {
        ZMBehavior *script = ZMAsBehavior(object);
        for (int i = 0; script && i < script->GetSubBehaviorCount(); ++i) {
            ZMBehavior *block = script->GetSubBehavior(i);
            // The block itself shares the prototype GUID, so it is ruled out by address. Only
            // direct sub-behaviors are searched, and with several blocks of one prototype the
            // first match is returned, whichever block was asked for.
            if (block != iBlock && block->GetPrototypeGuid() == iBlock->GetPrototypeGuid())
                return block;
        }
    }
    return nullptr;
}

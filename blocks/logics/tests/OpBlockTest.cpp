// "Op" over the parameter manager's operations: the operations older
// behaviors kept by number, the exchange of operands, and the edition of
// the operation through the application's interface.

#include "LogicsFixture.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOperation.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/core/ZMUtilities.h"
#include "engine/testing/behavior/ZMTestOperationLibrary.h"

#include <cstdint>

namespace {

// The operations of version 1 behaviors by number, as their table lists them.
const ZMGUID kTable[133] = {
    {0x5af143aa, 0x24751d48}, {0x7ec428b2, 0x5b8f0ad1}, {0x48ddea00, 0xfed405a0}, {0x4e9426c2, 0x04e50e5f},
    {0x5080d0f5, 0x0f54d081}, {0x51d66b9a, 0x03514475}, {0x31e02e80, 0x7475246b}, {0x30547441, 0x611f682c},
    {0x33cc6b49, 0x3589282b}, {0x67641171, 0x6499077a}, {0x38996b85, 0x334e35c2}, {0x078d5ef5, 0x0a012012},
    {0x748c3502, 0x0fea0cf1}, {0x74a36ef4, 0x61262b24}, {0x287f6201, 0x7fc624ca}, {0x7c2e01a8, 0x6e702206},
    {0x6ea214cb, 0x43be6b56}, {0x6c62476b, 0x7a922973}, {0xcf50abbb, 0x0b50a0c8}, {0x428009b4, 0x1caa5c78},
    {0x3dcb6039, 0x7b744e45}, {0x4a450980, 0x6b230426}, {0x26d81cc1, 0x340273b0}, {0x014405eb, 0x2e087eec},
    {0x0e5c02e8, 0x3aad7bb8}, {0x7c27550b, 0x32a32e99}, {0x5939156e, 0x62ab3472}, {0x4ee13d44, 0x0a2c0241},
    {0x78d43c3a, 0x027d7a26}, {0x55986f7f, 0x0b6e1e63}, {0x599203f6, 0x23b06096}, {0x6a8c4838, 0x7b026566},
    {0x31a7649f, 0x305e5164}, {0x0f9e20cc, 0x6ea10a47}, {0x62280787, 0x1e5a3cb9}, {0x5c7d536d, 0x439e65e3},
    {0x13684596, 0x0ab57f34}, {0x0f9e4f74, 0x0d14175e}, {0x5a4e13fe, 0x628b7ca2}, {0x37f9040e, 0x52c05c4e},
    {0x05841a08, 0x3adc7b84}, {0x6b8c78bd, 0x7b846d3c}, {0x5bf9718f, 0x030b698c}, {0x0dd635d5, 0x47e62a28},
    {0x6b603781, 0x47607025}, {0x265c7d00, 0x5c8f1702}, {0x66ae6c61, 0x038658e8}, {0x472851ba, 0x5ccc2831},
    {0x14a024c7, 0x050d4228}, {0x034551d5, 0x15105f0f}, {0x4e3309de, 0x5de92367}, {0x028e497b, 0x3db86786},
    {0x0d2929e5, 0x66f121de}, {0x55ba1216, 0x1c255f06}, {0x0a8b18b0, 0x526134f9}, {0x21c00e02, 0x300e4c17},
    {0x6d226024, 0x4e591ad8}, {0x51720ddb, 0x4b2b0fc8}, {0x07fd40be, 0x375c1ccf}, {0x1e705297, 0x352407b6},
    {0x28ee420c, 0x5ad223e7}, {0x5a605a7f, 0x2dc05974}, {0x770c1332, 0x49861d5b}, {0x556a69af, 0x076e3f09},
    {0x61323b67, 0x3a282f1c}, {0x54ba6299, 0x51bf236d}, {0x1c7f1a75, 0x7bcc3c4e}, {0x19016e82, 0x13ea0f10},
    {0x19016e82, 0x13ea0f10}, {0x73cd6989, 0x41d46c0d}, {0x06fa39d7, 0x4fe25c7d}, {0x0fc659d5, 0x00b33208},
    {0x62e22f4c, 0x7ba11c6b}, {0x78a0607d, 0x42aa3182}, {0x6a225869, 0x02a151ac}, {0x429c3ff2, 0x0e4a4938},
    {0x12926657, 0x6228322e}, {0x389f72bd, 0x7aef3482}, {0x093d5158, 0x53ef47a0}, {0x764e2b8b, 0x6b430baf},
    {0x54f52b51, 0x564c4812}, {0x35aa0ddb, 0x7a5e3335}, {0x75445df6, 0x3570366b}, {0x57fb4ac0, 0x44ba29c1},
    {0x4b600ce3, 0xf0526471}, {0x144c1161, 0x0ab87cb4}, {0x4bc87aea, 0x6b5b643e}, {0x35ea4f7a, 0x631b0ca0},
    {0x48c20def, 0xfecd00a0}, {0x48c20dee, 0xfec200ad}, {0x48c20ded, 0xfec20da0}, {0x48c20ded, 0xfed12252},
    {0x48c20ded, 0xfed12457}, {0x48c20ded, 0xf15a5781}, {0x660f5c52, 0x0adf7be9}, {0x0ae164ff, 0x3a735fe9},
    {0x44df6f61, 0x5f8f55c8}, {0x3be05df3, 0x143a49e0}, {0x229f54e2, 0x751350bd}, {0x06ea0201, 0x680e3a62},
    {0x53c51abe, 0x0eba68de}, {0x27af3c9f, 0x0dbc4eb3}, {0x05b92e50, 0x5fc91d82}, {0x16581103, 0x0a1977bb},
    {0x6ab94f5a, 0x1a6376a9}, {0x0a547387, 0x410851af}, {0x599c2cb6, 0x3e7d4de8}, {0x48cdca00, 0xfecdc5a0},
    {0x48cdda00, 0xfecdd5a0}, {0x48cdea00, 0xfecde5a0}, {0x48c10000, 0xfec100a0}, {0x48cdfa00, 0xfecdf5a0},
    {0x48c20000, 0xfec200a0}, {0x35cc27a6, 0x25d2209d}, {0x538727e4, 0x1fc54e78}, {0x1ada7470, 0x62097629},
    {0x540e1450, 0x593f1692}, {0x6a5c5061, 0x5efe7428}, {0x68fd46f9, 0x26e07e46}, {0x0cd9471a, 0x52d93818},
    {0x06b94737, 0x20d32c21}, {0x25991e7e, 0x32cc55e7}, {0x513666b8, 0x24fb34cf}, {0x5e866012, 0x5860306d},
    {0x551c20ba, 0x20da6d50}, {0x250020d4, 0x10d51b91}, {0x08333942, 0x00973fd1}, {0x4e084898, 0x52e37010},
    {0x38865f64, 0x5ec70752}, {0x5fd15589, 0x6652037f}, {0x09ae53f3, 0x0dc769d6}, {0x72213b67, 0x52fb2b56},
    {0x39697e76, 0x538376ec},
};
// Entry 8 of the table, and also what a number outside the table falls back to.
constexpr ZMGUID kAddition(0x33cc6b49, 0x3589282b);

// Layout of the block's local 0, which the tests read and write as raw bytes; the size and order
// of the fields have to match what the block stores.
struct Setting {
    ZMDWORD function;
    ZMDWORD swapped;
};

// An operation function as the manager calls it: it reads both operands and writes the sum
// straight into the result's buffer, so it must be registered only for float pins.
void AddFloats(ZMContext *, ZMParameterOut *iResult, ZMParameterIn *iFirst, ZMParameterIn *iSecond) {
    float a = 0, b = 0;
    iFirst->GetValue(&a);
    iSecond->GetValue(&b);
    *static_cast<float *>(iResult->GetWriteDataPtr()) = a + b;
}

// Registers the operations the tests resolve against and builds blocks as older behaviors stored
// them.
class OpBlock : public LogicsFixture {
protected:
    // Runs before a test makes any block, because loading a block looks its operation up among
    // those registered. Addition is registered here only for floats.
    void SetUp() override {
        ZMParameterManager *types = Context().GetParameterManager();
        ASSERT_EQ(ZMRegisterTestOperations(types), ZMERR_OK);
        types->RegisterOperationType(kAddition, "Addition");
        types->RegisterOperationFunction(kAddition, GUID_FLOAT, GUID_FLOAT, GUID_FLOAT, AddFloats);
    }
    // A version 1 behavior as it loads: two locals, the number in local 1.
    ZMBehavior *LoadOlder(int iNumber) {
        ZMBehavior *block = NewBlock("Op");
        block->SetVersion(0x00010000);
        // Older blocks had no third local. Removing it from the block does not destroy it, so that
        // is done here.
        ZMDestroyObject(block->RemoveLocalParameter(2));
        // The older layout keeps the operation's number where the newer one keeps the first half
        // of its GUID. Loading turns the number into a GUID and creates the missing local again.
        block->SetLocalParameterValue(1, &iNumber, sizeof(iNumber));
        block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
        return block;
    }
    // The operation's GUID is split over two locals: the first word in local 1, the second in
    // local 2.
    ZMGUID Operation(ZMBehavior *iBlock) {
        return ZMGUID(GraphOf(iBlock).Local<ZMDWORD>(iBlock, 1), GraphOf(iBlock).Local<ZMDWORD>(iBlock, 2));
    }
    // Both operands and the result share the type T; a test with mixed types has to set its inputs
    // itself.
    template <class T> T Run(ZMBehavior *iBlock, const T &iP1, const T &iP2) {
        SetInput(iBlock, 0, iP1);
        SetInput(iBlock, 1, iP2);
        EXPECT_EQ(Frame(iBlock, {"In"}), Names{"Out"});
        return GraphOf(iBlock).Output<T>(iBlock, 0);
    }
};

TEST_F(OpBlock, EveryOlderNumberLoadsAsItsOperation) {
    // Numbers 67 and 68 name the same operation; the repeated entry has to stay, or every later
    // number would shift by one.
    EXPECT_EQ(kTable[67], kTable[68]);
    for (int number = 0; number < 133; ++number) {
        ZMBehavior *block = LoadOlder(number);
        // Loading must bring the block from two locals back to three.
        ASSERT_EQ(block->GetLocalParameterCount(), 3);
        EXPECT_EQ(block->GetLocalParameter(2)->GetGUID(), GUID_INT);
        EXPECT_EQ(Operation(block), kTable[number]) << number;
    }
    // -1 and 133 lie just outside the table's range of 0 to 132.
    for (int outside : {-1, 133, 100000})
        EXPECT_EQ(Operation(LoadOlder(outside)), kAddition) << outside;
}

TEST_F(OpBlock, AnOlderAdditionRunsOnItsOperands) {
    ZMBehavior *block = LoadOlder(8);
    EXPECT_EQ(Operation(block), kAddition);
    // The operand types match the registered order, so no exchange is needed.
    EXPECT_EQ(GraphOf(block).Local<Setting>(block, 0).swapped, 0u);
    EXPECT_EQ(Run(block, 2.0f, 3.5f), 5.5f);
}

TEST_F(OpBlock, AnOperationFoundOnlyExchangedSetsTheSwapFlag) {
    // The second pin becomes an integer while the first stays a float, the reverse of the order
    // the subtraction accepts.
    ZMBehavior *block = NewBlock("Op", [](ZMBehavior *b) { b->GetInputParameter(1)->SetGUID(GUID_INT); });
    // The block keeps its current version, so the GUID is written directly into the two locals,
    // with no number to convert.
    block->SetLocalParameterValue(1, &ZM_TESTOP_SUBTRACT.d1, sizeof(ZMDWORD));
    block->SetLocalParameterValue(2, &ZM_TESTOP_SUBTRACT.d2, sizeof(ZMDWORD));
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    EXPECT_EQ(GraphOf(block).Local<Setting>(block, 0).swapped, 1u);
    SetInput(block, 0, 0.5f);
    SetInput(block, 1, 3);
    Frame(block, {"In"});
    // With the operands exchanged the result is 3 - 0.5 = 2.5; without the exchange it would be
    // -2.5.
    EXPECT_EQ(GraphOf(block).Output<float>(block, 0), 2.5f) << "the integer first, minus the float";
}

TEST_F(OpBlock, TheFunctionIsNeverTakenFromTheSavedSetting) {
    ZMBehavior *block = LoadOlder(8);
    // A function word that no registered operation produced, as a saved behavior might carry it.
    const Setting forged = {0xDEADBEEF, 0};
    block->SetLocalParameterValue(0, &forged, sizeof(forged));
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_LOAD);
    // Loading clears the word. The operation is then found again from its GUID, so the addition
    // below still gives 1 + 2 = 3.
    EXPECT_EQ(GraphOf(block).Local<Setting>(block, 0).function, 0u);
    EXPECT_EQ(Run(block, 1.0f, 2.0f), 3.0f);
    ZMBehavior *fresh = NewBlock("Op");
    // No load callback follows this write and no operation was chosen, so the output has to stay
    // 0.
    fresh->SetLocalParameterValue(0, &forged, sizeof(forged));
    EXPECT_EQ(Run(fresh, 1.0f, 2.0f), 0.0f) << "without a resolved operation nothing runs";
}

// The application's interface turns the operation into an integer addition.
int EditToIntegerAdd(ZMUICallbackStruct &iRequest, void *iRequests) {
    // Other requests are answered with 0 and not counted, so the counter covers only the request
    // that edits the operation.
    if (iRequest.Reason != 8)
        return 0;
    ++*static_cast<int *>(iRequests);
    // The address of the operation travels as an integer in the request. The change is made in
    // place, and the block picks it up once the callback returns.
    auto *operation = reinterpret_cast<ZMParameterOperation *>(uintptr_t(iRequest.Param1));
    operation->Setup(ZM_TESTOP_ADD, GUID_INT, GUID_INT, GUID_INT);
    return 0;
}

TEST_F(OpBlock, EditingTheSettingsRetypesThePinsToTheChosenOperation) {
    ZMBehavior *block = LoadOlder(8);
    int requests = 0;
    // The interface function has to be installed before the settings callback, which calls it; the
    // counter's address comes back to it as iRequests.
    Context().SetInterfaceMode(TRUE, EditToIntegerAdd, &requests);
    block->CallCallbackFunction(ZMBEHAVIOR_CALLBACK_SETTINGSEDITED);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(Operation(block), ZM_TESTOP_ADD);
    EXPECT_EQ(block->GetInputParameter(0)->GetGUID(), GUID_INT);
    EXPECT_EQ(block->GetInputParameter(1)->GetGUID(), GUID_INT);
    EXPECT_EQ(block->GetOutputParameter(0)->GetGUID(), GUID_INT);
    // The block began as a float addition, so integers add up correctly only if the pins and the
    // function were both replaced.
    EXPECT_EQ(Run(block, 20, 22), 42);
}

} // namespace

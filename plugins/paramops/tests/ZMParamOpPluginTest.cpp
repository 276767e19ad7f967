/*
 * Tests the extension from its plugin record down to the operation objects that use it. The record
 * and the two constant tables are checked without a context. The registration tests then compare
 * those tables, row by row, with what a parameter manager answers, using a fixture whose manager
 * already holds the operations. One test builds its own plugin manager and an empty context
 * instead, to show that initialising the plugins is what fills the manager. The last tests build
 * operation objects and check which function they end up with and in which order it gets its
 * operands.
 */
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "plugins/paramops/ZMArithmeticOperations.h"
#include "plugins/paramops/ZMOperationCatalogue.h"
#include "plugins/paramops/ZMOperationGuids.h"
#include "plugins/paramops/ZMParamOp.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <set>
#include <string>
#include <tuple>

using namespace ZMParamOp;

namespace {

std::string Describe(ZMParameterManager *iManager, const ZMOperationSignature &iRow) {
    // A std::string cannot be built from a null pointer, so an operation without a name is shown
    // as "?".
    const char *operation = iManager->OperationGuidToName(iRow.m_Operation);
    return std::string(operation ? operation : "?") + " " +
           ParamOpTest::Signature(iManager, iRow.m_Operand1, iRow.m_Operand2, iRow.m_Result);
}

// The operation types a parameter manager knows.
int OperationTypeCount(ZMParameterManager *iManager) {
    int count = 0;
    // Relies on the indexes being contiguous and on a null GUID coming back for the first index
    // past the end; an empty manager gives 0.
    while (!iManager->OperationIndexToGuid(count).IsNull())
        ++count;
    return count;
}

TEST(ParamOpPlugin, TheRecordIsAnExtensionWithoutExitAndStaysTheSame) {
    ZMPluginInfo *info = ZMGetPluginInfo(0);
    EXPECT_EQ(info->m_GUID, ZMGUID(0x4C8F620E, 0x64521F0A));
    EXPECT_EQ(info->m_Type, 7);
    EXPECT_TRUE(info->m_Extension == ZMFileExtension(""));
    EXPECT_EQ(info->m_Description, XString("Parameters Operations"));
    EXPECT_EQ(info->m_Author, XString("Zormanel"));
    EXPECT_EQ(info->m_Summary, XString("Parameter Operations"));
    EXPECT_EQ(info->m_Version, 1u);
    EXPECT_EQ(info->m_InitInstanceFct, ParameterOperationsPluginInit);
    EXPECT_EQ(info->m_ExitInstanceFct, nullptr);
    // Writes into the shared record itself, so the next call to ZMGetPluginInfo has to restore the
    // text for the last check to pass.
    info->m_Description = "changed";
    EXPECT_EQ(ZMGetPluginInfo(3), info) << "one record for every index";
    EXPECT_EQ(info->m_Description, XString("Parameters Operations")) << "filled again on every call";
}

TEST(ParamOpCatalogue, OneTableOfDistinctRowsOverItsOwnTypes) {
    std::set<ZMGUID> operations;
    std::set<std::string> names;
    for (const ZMOperationType &type : g_OperationTypes) {
        // The second member of insert's result is false for a duplicate, so a repeated GUID or
        // name fails at the row that repeats it.
        EXPECT_TRUE(operations.insert(type.m_Guid).second) << type.m_Name;
        EXPECT_TRUE(names.insert(type.m_Name).second) << type.m_Name;
        EXPECT_LE(std::string(type.m_Name).size(), 30u) << type.m_Name;
    }
    std::set<std::tuple<ZMGUID, ZMGUID, ZMGUID, ZMGUID>> rows;
    for (const ZMOperationSignature &row : g_OperationSignatures) {
        // The result type is part of the key because the same operation and operands may occur
        // with several results: integer minus float has one row giving a float and another giving
        // an integer.
        EXPECT_TRUE(rows.insert({row.m_Operation, row.m_Operand1, row.m_Operand2, row.m_Result}).second);
        // Needs the set filled by the loop over the types above; a row may not name an operation
        // that the type table lacks.
        EXPECT_TRUE(operations.count(row.m_Operation));
        EXPECT_NE(row.m_Result, GUID_NONE);
        EXPECT_FALSE(row.m_Operand1 == GUID_NONE && row.m_Operand2 != GUID_NONE)
            << "a missing operand is the last";
        EXPECT_NE(row.m_Function, nullptr) << "every row has its function";
    }
    // These pinned values have to be updated together with the tables when a row is added or a
    // type is moved.
    EXPECT_EQ(rows.size(), 425u);
    EXPECT_STREQ(g_OperationTypes[0].m_Name, "Modulo");
    EXPECT_STREQ(g_OperationTypes[179].m_Name, "Get Out Tangent");
    EXPECT_EQ(g_OperationTypes[57].m_Guid.d1, 0xFB556B23u) << "GUID words with the high bit";
}

class ParamOpRegistration : public ParamOpTest {};

TEST_F(ParamOpRegistration, RegistersTheTypesInOrderAndAFunctionForEveryRow) {
    // Fatal on a mismatch, because the loop below pairs the manager's indexes with the table's.
    ASSERT_EQ(OperationTypeCount(Manager()), kOperationTypeCount);
    for (int i = 0; i < kOperationTypeCount; ++i) {
        EXPECT_EQ(Manager()->OperationIndexToGuid(i), g_OperationTypes[i].m_Guid) << i;
        EXPECT_STREQ(Manager()->OperationGuidToName(g_OperationTypes[i].m_Guid), g_OperationTypes[i].m_Name);
    }
    for (const ZMOperationSignature &row : g_OperationSignatures) {
        SCOPED_TRACE(Describe(Manager(), row));
        for (ZMGUID type : {row.m_Operand1, row.m_Operand2, row.m_Result})
            EXPECT_GE(Manager()->GuidToType(type), 0) << "a type the core registers";
        // The lookup takes the result type before the operand types, unlike the order in which
        // Describe prints them.
        EXPECT_EQ(
            Manager()->GetOperationFunction(row.m_Operation, row.m_Result, row.m_Operand1, row.m_Operand2),
            row.m_Function);
        EXPECT_NE(row.m_Function, nullptr);
    }
    // The fixture's manager already holds the operations, so this call registers them again; the
    // count below shows that no type was added twice.
    EXPECT_EQ(ParameterOperationsPluginInit(&Context()), ZMERR_OK) << "a second run changes nothing";
    EXPECT_EQ(OperationTypeCount(Manager()), kOperationTypeCount);
}

TEST_F(ParamOpRegistration, EveryContextGetsTheOperationsThroughTheStaticRegistration) {
    ZMPluginManager plugins;
    // The order gives each category its index: "Extensions" is the eighth name and so has index 7,
    // the type that the plugin record carries.
    for (const char *category : {"Bitmap Readers", "Sound Readers", "Model Readers", "Managers",
                                 "BuildingBlocks", "Render Engines", "Movie Readers", "Extensions"})
        plugins.AddCategory(category);
    plugins.RegisterStaticPlugin(0, ZMGetPluginInfo(0), nullptr, nullptr);
    plugins.RegisterStaticLibrary("ZMParamOp", 1);
    ASSERT_EQ(plugins.GetPluginCount(ZM_PLUGIN_EXTENSION_DLL), 1);
    // A plain context, not the fixture's, whose manager is already filled; the count of 0 before
    // InitializePlugins proves where the operations come from.
    ZMTestContext context;
    ASSERT_EQ(OperationTypeCount(context.GetParameterManager()), 0);
    plugins.InitializePlugins(&context);
    EXPECT_EQ(OperationTypeCount(context.GetParameterManager()), kOperationTypeCount);
    EXPECT_TRUE(plugins.GetPluginEntry(ZM_PLUGIN_EXTENSION_DLL, 0)->m_Active);
}

// The operation object finds its row through the exchange rule and the
// parent types.
TEST_F(ParamOpRegistration, OperationObjectsReachTheirRows) {
    struct Case {
        ZMGUID operation, result, input1, input2;
        ZMParameterOperationFunction expected;
        BOOL swapped;
    } cases[] = {
        {ZM_OP_ADDITION, GUID_FLOAT, GUID_INT, GUID_FLOAT, FloatAdditionOfInteger, TRUE},
        {ZM_OP_SUBTRACTION, GUID_FLOAT, GUID_INT, GUID_FLOAT, FloatSubtractionFromInteger, FALSE},
        {ZM_OP_SUBTRACTION, GUID_INT, GUID_INT, GUID_FLOAT, IntegerSubtractionOfFloat, FALSE},
        {ZM_OP_SUBTRACTION, GUID_INT, GUID_FLOAT, GUID_INT, IntegerSubtractionFromFloat, FALSE},
        {ZM_OP_ADDITION, GUID_FLOAT, GUID_ANGLE, GUID_PERCENTAGE, FloatAddition, FALSE},
        {ZM_OP_SINE, GUID_FLOAT, GUID_TIME, GUID_NONE, FloatSine, FALSE},
        {ZM_OP_MAX, GUID_FLOAT, GUID_INT, GUID_TIME, FloatMaxOfInteger, TRUE},
        {ZM_OP_ADDITION, GUID_INT, GUID_BOOL, GUID_DIRECTION, IntegerAddition, FALSE},
        {ZM_OP_CONVERT, GUID_FLOAT, GUID_BOOL, GUID_NONE, FloatConvertBoolean, FALSE},
        {ZM_OP_CONVERT, GUID_FLOAT, GUID_DIRECTION, GUID_NONE, FloatConvertInteger, FALSE},
        {ZM_OP_INVERSE, GUID_INT, GUID_FLOAT, GUID_NONE, IntegerInverseOfFloat, FALSE},
    };
    // An integer plus a float is found with its operands exchanged, while subtraction has a row
    // for either order and is not swapped. Angle, percentage and time reach the float rows through
    // their parent type, but a boolean converted to float gets its own row before the integer one.
    for (const Case &c : cases) {
        ZMParameterOperation *operation = NewOperation(c.operation, c.result, c.input1, c.input2);
        SCOPED_TRACE(std::string(operation->GetName()) + " " +
                     Signature(Manager(), c.input1, c.input2, c.result));
        EXPECT_EQ(operation->GetOperationFunction(), c.expected);
        EXPECT_EQ(operation->IsSwapped(), c.swapped);
    }
}

TEST_F(ParamOpRegistration, AnExchangedAdditionGetsTheFloatAsOperand1) {
    ZMParameterOperation *add = NewOperation(ZM_OP_ADDITION, GUID_FLOAT, GUID_INT, GUID_FLOAT);
    // 16777217 is 2^24 + 1, which a float cannot hold. Added in double, the sum 16777217.5 rounds
    // to the float 16777218; rounding the integer to float first would give 16777216, so the test
    // also pins the precision of the addition.
    add->GetInParameter1()->SetDirectSource(Source(GUID_INT, 16777217));
    add->GetInParameter2()->SetDirectSource(Source(GUID_FLOAT, 0.5f));
    EXPECT_EQ(Result<float>(add), static_cast<float>(16777217.0 + 0.5));
}

} // namespace

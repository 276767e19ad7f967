// Operation functions run whenever their outputs are read: they must not
// touch the heap. A counting replacement of the global allocation functions
// watches every function of the catalogue.
#include "plugins/paramops/ZMLogicOperations.h"
#include "plugins/paramops/ZMOperationCatalogue.h"
#include "plugins/paramops/tests/ZMParamOpFixture.h"

#include <cstdlib>
#include <new>

namespace {

bool g_Counting = false;
int g_Allocations = 0;

void *Allocate(std::size_t iSize) {
    if (g_Counting)
        ++g_Allocations;
    if (void *block = std::malloc(iSize ? iSize : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t iSize) {
    return Allocate(iSize);
}
void *operator new[](std::size_t iSize) {
    return Allocate(iSize);
}
void *operator new(std::size_t iSize, const std::nothrow_t &) noexcept {
    try {
        return Allocate(iSize);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void *operator new[](std::size_t iSize, const std::nothrow_t &iTag) noexcept {
    return operator new(iSize, iTag);
}
void operator delete(void *iBlock, const std::nothrow_t &) noexcept {
    std::free(iBlock);
}
void operator delete[](void *iBlock, const std::nothrow_t &) noexcept {
    std::free(iBlock);
}
void operator delete(void *iBlock) noexcept {
    std::free(iBlock);
}
void operator delete[](void *iBlock) noexcept {
    std::free(iBlock);
}
void operator delete(void *iBlock, std::size_t) noexcept {
    std::free(iBlock);
}
void operator delete[](void *iBlock, std::size_t) noexcept {
    std::free(iBlock);
}

namespace {

class NoAllocationTest : public ParamOpTest {};

TEST_F(NoAllocationTest, TheFunctionsAllocateNothing) {
    for (const ZMParamOp::ZMOperationSignature &row : ZMParamOp::g_OperationSignatures) {
        // Divisors and the integer range of "Random" are not zero: the test
        // context's console keeps its lines on the heap.
        ZMTestOperand operands[2] = {Of(row.m_Operand1, 2.0), Of(row.m_Operand2, 3.0)};
        for (ZMTestOperand &operand : operands)
            operand.connected = operand.type != GUID_NONE;
        ZMParameterOperation *operation = Build(row.m_Operation, row.m_Result, operands[0], operands[1]);
        // A text or collection takes its size at the first run, and a text
        // parsed into a message registers its name then; from then on no
        // function allocates.
        bool settles = row.m_Result == GUID_STRING || row.m_Result == GUID_OBJECTARRAY ||
                       row.m_Operand1 == GUID_OBJECTARRAY || row.m_Function == ZMParamOp::ConvertFromString;
        for (int run = 0; run < 2; ++run) {
            g_Counting = run == 1 || !settles;
            row.m_Function(&Context(), operation->GetOutParameter(), operation->GetInParameter1(),
                           operation->GetInParameter2());
            g_Counting = false;
        }
        EXPECT_EQ(g_Allocations, 0) << operation->GetName() << " "
                                    << Signature(Manager(), row.m_Operand1, row.m_Operand2, row.m_Result);
        g_Allocations = 0;
    }
    g_Counting = true;
    ::operator delete(::operator new(4));
    g_Counting = false;
    EXPECT_EQ(g_Allocations, 1) << "the hook counts";
}

} // namespace

// An entity's GetPosition and SetPosition as compiled scripts call them (the
// machine saved, the arguments pushed, the entity in ecx, the registered
// thunk called), beside the same loop of virtual calls in C++.

#include "bench/ZMGoalRatios.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "script/compiler/ZSLMachine.h"
#include "script/compiler/ZSLProgram.h"
#include "script/compiler/ZSLRegistry.h"
#include "script/manager/ZSLManager.h"
#include "script/manager/ZSLPlugin.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCalls = 1000;

void Put(std::vector<unsigned char> &ioCode, ZMDWORD iWord) {
    for (int i = 0; i < 4; ++i)
        ioCode.push_back((iWord >> (8 * i)) & 0xFF);
}
ZMDWORD Word(const void *iAddress) {
    return ZMDWORD(reinterpret_cast<uintptr_t>(iAddress));
}

// The entity's method with iZeros null or FALSE words after the position.
void AppendCall(std::vector<unsigned char> &ioCode, ZMDWORD iThunk, const void *iEntity,
                const YxVector &iPosition, int iZeros) {
    ioCode.push_back(0x51); // push ecx
    for (int i = 0; i < iZeros; ++i)
        ioCode.insert(ioCode.end(), {0x6A, 0x00}); // push 0
    ioCode.push_back(0x68);                        // push position
    Put(ioCode, Word(&iPosition));
    ioCode.push_back(0xB9); // mov ecx,entity
    Put(ioCode, Word(iEntity));
    ioCode.push_back(0xB8); // mov eax,thunk
    Put(ioCode, iThunk);
    ioCode.insert(ioCode.end(), {0xFF, 0xD0, 0x59}); // call eax; pop ecx
}

// The engine with its script manager and one entity.
class Scene {
public:
    Scene() {
        ZSL::InitInstance(&m_Engine.Context());
        m_Manager = static_cast<ZSLManager *>(m_Engine.Context().GetManagerByGuid(ZSL_MANAGER_GUID));
        m_Entity = static_cast<ZM3dEntity *>(m_Engine.Context().CreateObject(ZMCID_3DENTITY, "moved"));
    }
    ~Scene() { ZSL::ExitInstance(&m_Engine.Context()); }
    // The first registration of the name: the vector form of SetPosition.
    ZMDWORD Method(const char *iName) {
        ZSLRegistry &registry = *m_Manager->GetRegistry();
        return registry.FindMethods(registry.GetType("Entity3D"), XString(iName))
            ->GetFunctions()[0]
            ->CodeWord1();
    }
    ZM3dEntity *Entity() const { return m_Entity; }

private:
    ZMTestRenderEngine m_Engine;
    ZSLManager *m_Manager = nullptr;
    ZM3dEntity *m_Entity = nullptr;
};

void BM_ScriptEntityGetSetPosition(benchmark::State &state) {
    Scene scene;
    YxVector position(1.0f, 2.0f, 3.0f);
    scene.Entity()->SetPosition(&position);
    std::vector<unsigned char> code = {0xBB}; // mov ebx,count
    Put(code, kCalls);
    const size_t loop = code.size();
    AppendCall(code, scene.Method("GetPosition"), scene.Entity(), position, 1);
    AppendCall(code, scene.Method("SetPosition"), scene.Entity(), position, 2);
    code.insert(code.end(), {0x4B, 0x0F, 0x85}); // dec ebx; jnz loop (near)
    Put(code, ZMDWORD(int(loop) - int(code.size() + 4)));
    code.push_back(0xC3); // ret
    ZSLMachine machine;
    machine.SetSizes(256, 4096);
    ZSLProgram program(nullptr, "Bench");
    program.EmitWord(ZSLOperationWord(ZSLOP_HALT, 0));
    program.SetMachineCode(code.data(), int(code.size()));
    for (auto _ : state)
        machine.Run(&program);
    if (position.x != 1.0f || position.z != 3.0f)
        state.SkipWithError("the position did not come back");
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ScriptEntityGetSetPosition);

__attribute__((optimize("no-devirtualize-speculatively"))) void
BM_CppEntityGetSetPosition(benchmark::State &state) {
    Scene scene;
    ZM3dEntity *entity = scene.Entity();
    YxVector position(1.0f, 2.0f, 3.0f);
    entity->SetPosition(&position);
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) {
            benchmark::DoNotOptimize(entity);
            entity->GetPosition(&position);
            entity->SetPosition(&position);
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_CppEntityGetSetPosition);
ZM_GOAL_PAIR("BM_ScriptEntityGetSetPosition", "BM_CppEntityGetSetPosition", 2.0);

} // namespace

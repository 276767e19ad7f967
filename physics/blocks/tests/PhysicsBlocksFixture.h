/*
 * Builds the world that the physics block tests run in and gives them short ways to make, feed and
 * run blocks. Each pin table lists a block's parameters in order, and the tests feed and read them
 * by position, so table order and the numbers in the tests must change together. A test makes a
 * block with NewBlock or, when its callback needs an owner, with OwnedBlock, feeds its pins, runs
 * it and then asks the manager's world about the body. The context, the frame loop and the graphs
 * are shared by all helpers and live as long as one test.
 */
#pragma once
// The "Physics" module registered in a block test context, and its blocks
// with the pins a composition gives them: the prototypes declare only the
// locals and settings, so each test block gets its inputs, outputs and
// parameters from its block's table.

#include "engine/behavior/ZMDeclarationRegistry.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/behavior/parameters/ZMParameterIn.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterOut.h"
#include "engine/testing/blocks/ZMBlockDriver.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMFrameLoop.h"
#include "physics/PhysicsManager.h"
#include "physics/blocks/PhysicsLibrary.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/entities/ZM3dEntity.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

enum class PinKind { Input, Output };

// A pin's position counts only pins of its own kind. In CollisionPins the output "Object1" is the
// fourth entry, yet it is output parameter 0.
struct PhysicsPin {
    PinKind kind;
    const char *name;
    ZMGUID type;
};

// Handed to the test context by the fixture's constructor, so that the blocks' declarations can be
// found by name.
inline const ZMBlockTestModule kPhysicsModule{"Physics", 2, Physics::ZMGetPluginInfo,
                                              Physics::RegisterBehaviorDeclarations};

// The pins of the blocks as compositions hold them.
inline std::vector<PhysicsPin> PhysicalizePins() {
    // The tests use these positions as plain numbers: 0 fixed, 1 friction, 3 mass, 8 and 9 the
    // dampenings, 10 the surface name and 11 the first mesh. The mesh must stay last, because the
    // settings add further meshes and the ball radius from there on.
    return {{PinKind::Input, "Fixed", GUID_BOOL},
            {PinKind::Input, "Friction", GUID_FLOAT},
            {PinKind::Input, "Elasticity", GUID_FLOAT},
            {PinKind::Input, "Mass", GUID_FLOAT},
            {PinKind::Input, "Collision Group", GUID_STRING},
            {PinKind::Input, "Start Frozen", GUID_BOOL},
            {PinKind::Input, "Enable Collision", GUID_BOOL},
            {PinKind::Input, "Shift Mass Center", GUID_VECTOR},
            {PinKind::Input, "Linear Speed Dampening", GUID_FLOAT},
            {PinKind::Input, "Rot Speed Dampening", GUID_FLOAT},
            {PinKind::Input, "Surface Name", PHYSICS_SURFACE_GUID},
            {PinKind::Input, "Convex 1", GUID_MESH}};
}
// The first five pins agree with PhysicalizePins, but position 5 is the switch for the X friction
// here and "Start Frozen" there.
inline std::vector<PhysicsPin> ModifyPropertiesPins() {
    return {{PinKind::Input, "Fixed", GUID_BOOL},
            {PinKind::Input, "Friction", GUID_FLOAT},
            {PinKind::Input, "Elasticity", GUID_FLOAT},
            {PinKind::Input, "Mass", GUID_FLOAT},
            {PinKind::Input, "Collision Group", GUID_STRING},
            {PinKind::Input, "Enable Diff X Friction", GUID_BOOL},
            {PinKind::Input, "Different X Friction", GUID_FLOAT}};
}
// Outputs in the order of the first five inputs of PhysicalizePins, so a value fed at position 3
// is read back from output 3.
inline std::vector<PhysicsPin> GetPropertiesPins() {
    return {{PinKind::Output, "Fixed", GUID_BOOL},
            {PinKind::Output, "Friction", GUID_FLOAT},
            {PinKind::Output, "Elasticity", GUID_FLOAT},
            {PinKind::Output, "Mass", GUID_FLOAT},
            {PinKind::Output, "Collision Group", GUID_STRING},
            {PinKind::Output, "Mass Center", GUID_VECTOR},
            {PinKind::Output, "Type", PHYSICS_OBJECTTYPE_GUID}};
}
inline std::vector<PhysicsPin> ModifyGlobalsPins() {
    return {{PinKind::Input, "Gravity", GUID_VECTOR},
            {PinKind::Input, "Physics Time Factor", GUID_FLOAT},
            {PinKind::Input, "Simulation Rate [10-200]", GUID_FLOAT},
            {PinKind::Input, "Stop Storing Debug Info", GUID_BOOL},
            {PinKind::Input, "Force Rebuild Surfaces", GUID_BOOL},
            {PinKind::Input, "Unphysicalize Everything", GUID_BOOL}};
}
inline std::vector<PhysicsPin> UnPhysicalizePins() {
    return {{PinKind::Input, "Remove Silently", GUID_BOOL}, {PinKind::Input, "Destroy Surface", GUID_BOOL}};
}
inline std::vector<PhysicsPin> DebugRenderingPins() {
    return {{PinKind::Input, "Show", PHYSICS_DEBUGFLAGS_GUID},
            {PinKind::Input, "Physics Surfaces Rendering Material", GUID_MATERIAL}};
}

inline std::vector<PhysicsPin> CollisionPins() {
    return {{PinKind::Input, "Object1", GUID_3DENTITY},
            {PinKind::Input, "Object2", GUID_3DENTITY},
            {PinKind::Input, "Min Frontal Shock Value", GUID_FLOAT},
            {PinKind::Output, "Object1", GUID_3DENTITY},
            {PinKind::Output, "Object2", GUID_3DENTITY},
            {PinKind::Output, "Normal", GUID_VECTOR},
            {PinKind::Output, "Speed", GUID_VECTOR},
            {PinKind::Output, "Contact Point", GUID_VECTOR},
            {PinKind::Output, "Frontal Shock Value", GUID_FLOAT}};
}

// Blocks made here carry no pins of their own beyond locals and settings, so every helper that
// makes one also runs BuildPins on it.
class PhysicsBlocksFixture : public ::testing::Test {
protected:
    // m_Loop is built from Context(), which reads m_Kit. This works because m_Kit is declared
    // first and is therefore constructed first.
    explicit PhysicsBlocksFixture(ZMBlockTestRender iRender = ZMBlockTestRender::None)
        : m_Kit({.modules = {kPhysicsModule}, .render = iRender}), m_Loop(Context(), m_Kit.Clock()) {}

    ZMTestContext &Context() { return m_Kit.Context(); }
    PhysicsManager *Manager() {
        return static_cast<PhysicsManager *>(Context().GetManagerByGuid(PHYSICS_MANAGER_GUID));
    }

    // The inputs and outputs ("In" and "Out" unless given) and the pins,
    // made on the behavior in order.
    static void BuildPins(ZMBehavior *iBlock, const std::vector<PhysicsPin> &iPins,
                          const std::vector<const char *> &iInputs = {"In"},
                          const std::vector<const char *> &iOutputs = {"Out"}) {
        for (const char *input : iInputs)
            iBlock->CreateInput(input);
        for (const char *output : iOutputs)
            iBlock->CreateOutput(output);
        // Creation order fixes the positions, and pins are appended: a second call on the same
        // behavior would add after the first one's pins.
        for (const PhysicsPin &pin : iPins) {
            if (pin.kind == PinKind::Input)
                iBlock->CreateInputParameter(pin.name, pin.type);
            else
                iBlock->CreateOutputParameter(pin.name, pin.type);
        }
    }
    // A block driven on its own, acting on the target.
    ZMBehavior *NewBlock(const char *iName, const std::vector<PhysicsPin> &iPins, ZMObject *iTarget = nullptr,
                         const std::vector<const char *> &iInputs = {"In"},
                         const std::vector<const char *> &iOutputs = {"Out"}) {
        ZMObjectDeclaration *declaration = FindDeclaration(iName);
        // An EXPECT because the ASSERT macros need a function that returns void; the name is
        // printed to tell which block is not registered.
        EXPECT_NE(declaration, nullptr) << iName;
        ZMBehavior *block = ZMNewBlock(Context(), declaration->GetGuid(), iName);
        BuildPins(block, iPins, iInputs, iOutputs);
        // A null target is set too, which is how the tests get a targetable block that acts on
        // nothing.
        if (block->IsTargetable())
            ZMSetBlockTarget(Context(), block, iTarget);
        return block;
    }
    // The same block in a graph that is a script of a new object, so that
    // its callback finds an owner.
    ZMBehavior *OwnedBlock(const char *iName, const std::vector<PhysicsPin> &iPins,
                           ZMObject *iTarget = nullptr, ZMBeObject *iOwner = nullptr) {
        // The graph is kept by the fixture, so the block returned stays usable until the test
        // ends. The vector holds pointers, so growing it does not move a graph that earlier blocks
        // belong to.
        m_Graphs.push_back(std::make_unique<ZMBlockGraph>(Context()));
        ZMBlockGraph &graph = *m_Graphs.back();
        ZMBehavior *block = graph.AddBlock(iName, iTarget);
        // The pins come before the attach, so that they are already there when the block gets its
        // owner.
        BuildPins(block, iPins);
        graph.AttachTo(iOwner ? iOwner : m_Kit.MakeObject(iName));
        return block;
    }
    template <class T>
    void Feed(ZMBehavior *iBlock, int iPosition, const T &iValue, ZMGUID iType = ZMGUID()) {
        // The bytes of T are passed as they are, so T must be the pin's own type. Feeding 1 to a
        // float pin would pass an integer whose bytes are not those of 1.0f.
        ZMFeedInput(Context(), iBlock, iPosition, &iValue, sizeof(T), iType);
    }
    void FeedText(ZMBehavior *iBlock, int iPosition, const char *iText) {
        // The size includes the terminating zero: "Odd" is passed as 4 bytes. The type is given as
        // a string even for the surface name, whose pin has its own type.
        ZMFeedInput(Context(), iBlock, iPosition, iText, int(std::char_traits<char>::length(iText) + 1),
                    GUID_STRING);
    }
    void FeedObject(ZMBehavior *iBlock, int iPosition, ZMObject *iObject) {
        // Objects travel as their id, with 0 standing for none.
        const ZM_ID id = iObject ? iObject->GetID() : 0;
        ZMFeedInput(Context(), iBlock, iPosition, &id, sizeof(id));
    }
    template <class T> T Setting(ZMBehavior *iBlock, int iPosition) {
        // Zeroed first, so a setting that cannot be read gives 0 and not a random value.
        T value{};
        iBlock->GetLocalParameterValue(iPosition, &value);
        return value;
    }
    template <class T> void SetSettingQuietly(ZMBehavior *iBlock, int iPosition, const T &iValue) {
        // Writes the local alone, and the pins keep their shape. Use it for all but the last of
        // several settings, then ZMSetSetting for the one the block should react to.
        iBlock->SetLocalParameterValue(iPosition, &iValue, sizeof(T));
    }

    // A cube of half size 0.5 with its mesh, at the position.
    ZM3dEntity *Cube(const char *iName, const YxVector &iAt) {
        YxBbox box;
        box.SetCorners(YxVector(-0.5f, -0.5f, -0.5f), YxVector(0.5f, 0.5f, 0.5f));
        // The mesh shares the cube's name, which makes the surface name predictable: the cube
        // "Gone" gives "Gone_Surface".
        return m_Kit.MakeEntity(iName, iAt, nullptr, m_Kit.MakeBoxMesh(iName, box));
    }
    // A "Physicalize" block on the entity fed with its current mesh and
    // surface name, run once; its result.
    int PhysicalizeWithBlock(ZM3dEntity *iEntity, float iMass = 1) {
        ZMBehavior *block = NewBlock("Physicalize", PhysicalizePins(), iEntity);
        // The dampening pins are not fed here, so bodies made this way slow down by the block's
        // own values. Use Undamped where a test computes speeds.
        Feed(block, 3, iMass);
        FeedObject(block, 11, iEntity->GetCurrentMesh());
        XString name;
        FeedText(block, 10, MakeSurfaceName(iEntity, name));
        return ZMRunBlock(block);
    }
    // An undamped cube, fixed when iFixed, through "Physicalize".
    ZM3dEntity *Body(const char *iName, const YxVector &iAt, float iMass = 1, BOOL iFixed = FALSE) {
        return Undamped(Cube(iName, iAt), iMass, iFixed);
    }
    // Takes a cube that may already have been set up and returns it, so that Body can make and
    // physicalize one in a single expression.
    ZM3dEntity *Undamped(ZM3dEntity *iCube, float iMass = 1, BOOL iFixed = FALSE) {
        ZMBehavior *block = NewBlock("Physicalize", PhysicalizePins(), iCube);
        Feed(block, 0, iFixed);
        Feed(block, 3, iMass);
        Feed(block, 8, 0.0f);
        Feed(block, 9, 0.0f);
        FeedObject(block, 11, iCube->GetCurrentMesh());
        XString name;
        FeedText(block, 10, MakeSurfaceName(iCube, name));
        EXPECT_EQ(ZMRunBlock(block), 0);
        return iCube;
    }
    kit::World *World() { return Manager()->GetWorld(); }
    // The entity must be physicalized already, since its record is used without a check. Spin,
    // Speed and Where depend on this too.
    kit::Id BodyOf(ZM3dEntity *iEntity) { return Manager()->GetPhysicsObject(iEntity)->m_Body; }
    // The handle in the block's output 0; 0 without one.
    static ZMDWORD Handle(ZMBehavior *iBlock) {
        ZMDWORD handle = 0;
        if (ZMParameterOut *output = iBlock->GetOutputParameter(0))
            std::memcpy(&handle, output->GetReadDataPtr(), sizeof(handle));
        return handle;
    }
    kit::Vector Spin(ZM3dEntity *iEntity) {
        kit::RotationSpeed turn;
        EXPECT_EQ(World()->GetRotationSpeed(BodyOf(iEntity), turn), kit::Result::Ok);
        return turn.local;
    }
    kit::Vector Speed(ZM3dEntity *iEntity) {
        kit::Vector speed;
        EXPECT_EQ(World()->GetSpeed(BodyOf(iEntity), speed), kit::Result::Ok);
        return speed;
    }
    kit::Vector Where(ZM3dEntity *iEntity) {
        kit::Transform pose;
        EXPECT_EQ(World()->GetTransform(BodyOf(iEntity), pose), kit::Result::Ok);
        return {pose.position[0], pose.position[1], pose.position[2]};
    }
    void Steps(int iCount) {
        // Each call advances the world by exactly one step length, so iCount is a number of
        // internal steps and not of frames. The world is driven directly, without a frame of
        // m_Loop.
        for (int i = 0; i < iCount; ++i)
            ASSERT_EQ(World()->Advance(World()->GetStepLength()), kit::Result::Ok);
    }
    std::vector<std::string> Console() { return Context().GetConsoleTexts(); }

    // Declared before the loop and the graphs, so it is destroyed after them, while they may still
    // need the context.
    ZMBlockTestContext m_Kit;
    ZMFrameLoop m_Loop;
    std::vector<std::unique_ptr<ZMBlockGraph>> m_Graphs;
};

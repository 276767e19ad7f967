/*
 * Tests the callbacks that run before, instead of and after the drawing of an object or mesh,
 * along with a render object's context mask and defaults. Attaching fills a callback record on the
 * object, and temporary entries are also registered with the render manager, which removes them at
 * the next pre-process or pause. Walk plays the part of the renderer and runs the record's three
 * stages. The callbacks append to g_Calls, so a test can compare the exact order of calls.
 */
#include "render/entities/ZMRenderObject.h"

#include "engine/core/ZMContext.h"
#include "engine/core/ZMRenderContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "render/engine/ZMRenderClassIds.h"
#include "render/engine/ZMRenderManager.h"
#include "render/meshes/ZMMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the callbacks saw, in call order: the argument's text.
std::vector<std::string> g_Calls;

// The argument must be a C string, since it is read as one without a check.
void Record(ZMRenderContext *, ZMRenderObject *, void *iArgument) {
    g_Calls.push_back(static_cast<const char *>(iArgument));
}

// Gives the tests a second function, so a pair can differ by function while the argument stays the
// same.
void Other(ZMRenderContext *, ZMRenderObject *, void *) {}

// The added mesh parameter makes this a different function type, which selects the mesh overloads
// of the record.
void RecordMesh(ZMRenderContext *, ZM3dEntity *, ZMMesh *, void *iArgument) {
    g_Calls.push_back(static_cast<const char *>(iArgument));
}

// Appends a post-render callback to the object it is called for.
void AttachAnother(ZMRenderContext *, ZMRenderObject *iObject, void *) {
    g_Calls.push_back("attach");
    iObject->AttachPostRenderCallBack(Record, const_cast<char *>("late"));
}

// Writable arrays convert to void * without a cast, and each gives the same address whenever a
// test names the pair again.
char kA[] = "a";
char kB[] = "b";

class RenderObject : public ::testing::Test {
protected:
    // g_Calls is global and outlives the fixture, so each test has to start by clearing it.
    RenderObject() { g_Calls.clear(); }

    ZMContext &Context() { return m_Engine.Context(); }
    ZMRenderManager *Manager() { return m_Engine.Manager(); }
    ZMRenderObject *NewObject() {
        return static_cast<ZMRenderObject *>(Context().CreateObject(ZMCID_RENDEROBJECT, "Drawn"));
    }
    // Needs an object that already has a record. The assertion only leaves Walk, not the calling
    // test, which would go on with an incomplete g_Calls.
    void Walk(ZMRenderObject *iObject) {
        ZMCallbackRecord *record = iObject->GetCallBacks();
        ASSERT_NE(record, nullptr);
        record->CallPreCallBacks(nullptr, iObject);
        // The call reports whether a render callback ran; only without one does the object's own
        // drawing, noted as "drawn", take place.
        if (!record->CallRenderCallBack(nullptr, iObject))
            g_Calls.push_back("drawn");
        record->CallPostCallBacks(nullptr, iObject);
    }

    ZMTestRenderEngine m_Engine;
};

} // namespace

TEST_F(RenderObject, TemporaryEntriesGoAtTheNextPreProcessPermanentOnesStay) {
    ZMRenderObject *object = NewObject();
    EXPECT_TRUE(object->AttachPreRenderCallBack(Record, kA, TRUE));
    EXPECT_TRUE(object->AttachPreRenderCallBack(Record, kB));
    EXPECT_TRUE(object->AttachPostRenderCallBack(Record, kA, TRUE));
    // Three entries were attached, but the permanent one isn't registered with the manager.
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 2);
    Walk(object);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "b", "drawn", "a"})) << "in insertion order";

    Context().ExecuteManagersPreProcess();
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 0);
    g_Calls.clear();
    Walk(object);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"b", "drawn"}));
    // The pre-process took the entry out of the object's list too, not just out of the manager's.
    EXPECT_FALSE(object->DetachPreRenderCallBack(Record, kA)) << "already gone";
    EXPECT_TRUE(object->DetachPreRenderCallBack(Record, kB));
}

TEST_F(RenderObject, APauseRemovesTheTemporaryEntriesToo) {
    ZMRenderObject *object = NewObject();
    object->AttachPostRenderCallBack(Record, kA, TRUE);
    // A pause has the same effect on temporary entries as the pre-process.
    Context().ExecuteManagersOnPause();
    EXPECT_EQ(object->GetCallBacks()->GetPostCallBackCount(), 0);
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 0);
}

TEST_F(RenderObject, AttachRefusesNullAndRepeatedPairsAndDetachCreatesNothing) {
    ZMRenderObject *object = NewObject();
    // These calls come first, while the object has no record. The first successful attach creates
    // it.
    EXPECT_FALSE(object->DetachPreRenderCallBack(Record, kA));
    EXPECT_FALSE(object->DetachPostRenderCallBack(Record, kA));
    EXPECT_FALSE(object->DetachRenderCallBack());
    EXPECT_FALSE(object->AttachRenderCallBack(nullptr, kA));
    EXPECT_EQ(object->GetCallBacks(), nullptr) << "no record for any of these";

    EXPECT_FALSE(object->AttachPreRenderCallBack(nullptr, kA));
    EXPECT_TRUE(object->AttachPreRenderCallBack(Record, kA));
    // Function and argument alone identify an entry, so asking for other flags doesn't make it a
    // new one.
    EXPECT_FALSE(object->AttachPreRenderCallBack(Record, kA, TRUE, TRUE)) << "the same pair";
    EXPECT_EQ(object->GetCallBacks()->GetCombinedFlags(), 0u) << "the refused entry's flags are not merged";
    EXPECT_TRUE(object->AttachPreRenderCallBack(Record, kB)) << "another argument";
    EXPECT_TRUE(object->AttachPreRenderCallBack(Other, kA)) << "another function";
    EXPECT_TRUE(object->AttachPostRenderCallBack(Record, kA)) << "the same pair in the other list";
    // The refused temporary attach above must not leave a registration behind.
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 0);
}

TEST_F(RenderObject, TheRenderCallbackReplacesTheDrawingUntilDetached) {
    ZMRenderObject *object = NewObject();
    EXPECT_TRUE(object->AttachRenderCallBack(Record, kA));
    EXPECT_TRUE(object->AttachRenderCallBack(Record, kB)) << "replaces the first";
    Walk(object);
    // Neither "a" nor "drawn" appears: one render callback is held at a time, and it takes the
    // place of the drawing.
    EXPECT_EQ(g_Calls, std::vector<std::string>{"b"});
    EXPECT_EQ(object->GetCallBacks()->GetRenderCallBack()->m_Flags, ZMDWORD(ZM_CALLBACK_UNBATCHED));
    EXPECT_FALSE(object->GetCallBacks()->HasUnbatchedCallBacks()) << "its flags are not merged";
    EXPECT_TRUE(object->DetachRenderCallBack());
    // Success here means that a record exists, not that a callback was removed; an object without
    // a record gets FALSE.
    EXPECT_TRUE(object->DetachRenderCallBack()) << "a record without render callback";
    EXPECT_EQ(object->GetCallBacks()->GetRenderCallBack(), nullptr);
}

TEST_F(RenderObject, AnUnbatchedEntryKeepsTheRecordUnbatchedUntilTheLastEntryGoes) {
    ZMRenderObject *object = NewObject();
    object->AttachPreRenderCallBack(Record, kA, FALSE, TRUE);
    object->AttachPostRenderCallBack(Record, kB);
    ZMCallbackRecord *record = object->GetCallBacks();
    EXPECT_TRUE(record->HasUnbatchedCallBacks());
    // Flags are merged when an entry is added but not recomputed when one goes. They return to 0
    // only once the last entry is removed, so the record may stay unbatched longer than its
    // entries need.
    object->DetachPreRenderCallBack(Record, kA);
    EXPECT_TRUE(record->HasUnbatchedCallBacks()) << "a batched entry remains";
    EXPECT_NE(record->GetCombinedFlags(), 0u);
    // The record itself outlives its last entry, so the pointer taken above can still be used.
    object->DetachPostRenderCallBack(Record, kB);
    EXPECT_FALSE(record->HasUnbatchedCallBacks());
    EXPECT_EQ(record->GetCombinedFlags(), 0u);
}

TEST_F(RenderObject, AnEntryAddedDuringTheWalkRunsInIt) {
    ZMRenderObject *object = NewObject();
    object->AttachPostRenderCallBack(AttachAnother, nullptr);
    Walk(object);
    // The new entry lands behind the running one and is still reached. A walk that fixed its end
    // before starting would miss "late".
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"drawn", "attach", "late"}));
}

TEST_F(RenderObject, ADestroyedObjectLeavesNoRegistrationInTheManager) {
    ZMRenderObject *kept = NewObject();
    ZMRenderObject *gone = NewObject();
    kept->AttachPreRenderCallBack(Record, kA, TRUE);
    gone->AttachPreRenderCallBack(Record, kA, TRUE);
    gone->AttachPostRenderCallBack(Record, kB, TRUE);
    // The destroyed object held two of the three registrations. Had they stayed, the pre-process
    // below would work on an object that no longer exists.
    Context().DestroyObject(gone);
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 1) << "only the other object's";
    Context().ExecuteManagersPreProcess();
    EXPECT_EQ(kept->GetCallBacks()->GetPreCallBackCount(), 0);
    kept->AttachPreRenderCallBack(Record, kA, TRUE);
    // Unlike detaching entries one by one, this removes the record as well, so GetCallBacks
    // returns null afterwards.
    kept->DetachAllCallBacks();
    EXPECT_EQ(kept->GetCallBacks(), nullptr);
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 0);
}

TEST_F(RenderObject, BelongsToTheContextsWhoseBitsItCarries) {
    ZMRenderObject *object = NewObject();
    ZMRenderContext first(nullptr), second(nullptr), third(nullptr);
    first.SetRenderContextMask(0x1);
    second.SetRenderContextMask(0x4);
    third.SetRenderContextMask(0x2);
    // The first argument adds bits and the second removes them. The object now carries 0x1 and
    // 0x4, so 0x5 & 0x4 gives 4 and 0x5 & 0x2 gives 0.
    object->ModifyRenderContextMask(0x5, 0);
    EXPECT_EQ(object->BelongsToRenderContext(&first), 0x1);
    // Callers have to test for nonzero; comparing with TRUE would miss this context.
    EXPECT_EQ(object->BelongsToRenderContext(&second), 0x4) << "the masked value, not 1";
    EXPECT_EQ(object->BelongsToRenderContext(&third), 0);
    EXPECT_EQ(object->BelongsToRenderContext(nullptr), 0);
    object->ModifyRenderContextMask(0, 0x1);
    EXPECT_EQ(object->BelongsToRenderContext(&first), 0);
}

TEST_F(RenderObject, KeepsTheBaseDefaultsOfADrawableObject) {
    ZMRenderObject *object = NewObject();
    EXPECT_EQ(object->CanBeHide(), ZMHIERARCHICALHIDE);
    EXPECT_TRUE(object->IsRenderRoot());
    EXPECT_TRUE(object->NeedsRendering());
    EXPECT_FALSE(object->RendersLast());
    // The setter has no effect on this class, and the order stays 0.
    object->SetZOrder(5);
    EXPECT_EQ(object->GetZOrder(), 0);
    const int bare = object->GetMemoryOccupation();
    // The plain object has the same name, so the name's bytes cancel out in the difference.
    ZMBeObject plain(nullptr, "Drawn");
    EXPECT_EQ(bare - plain.GetMemoryOccupation(), 8) << "the mask and the record pointer";
}

TEST_F(RenderObject, ARecordCallsOnlyFunctionsOfItsOwnKind) {
    ZMCallbackRecord objects(ZMCallbackKind::RenderObject);
    ZMCallbackRecord meshes(ZMCallbackKind::Mesh);
    // The function's type picks the overload, and a record refuses the kind it wasn't made for.
    // Storing it anyway would mean calling it later with the wrong parameters.
    EXPECT_FALSE(objects.AddPreCallBack(RecordMesh, kA, 0, nullptr));
    EXPECT_FALSE(objects.SetRenderCallBack(RecordMesh, kA));
    EXPECT_FALSE(meshes.AddPostCallBack(Record, kA, 0, nullptr));
    EXPECT_FALSE(meshes.SetRenderCallBack(Record, kA));
    EXPECT_TRUE(objects.AddPreCallBack(Record, kA, 0, nullptr));
    EXPECT_TRUE(meshes.AddPreCallBack(RecordMesh, kB, 0, nullptr));
    EXPECT_FALSE(meshes.RemovePreCallBack(Record, kB)) << "no object function there";

    // Three arguments select the mesh form of the call and two the object form. Each record is
    // first called in the wrong form, which must do nothing.
    objects.CallPreCallBacks(nullptr, nullptr, nullptr);
    meshes.CallPreCallBacks(nullptr, static_cast<ZMRenderObject *>(nullptr));
    EXPECT_TRUE(g_Calls.empty()) << "neither record called the other kind";
    objects.CallPreCallBacks(nullptr, static_cast<ZMRenderObject *>(nullptr));
    meshes.CallPreCallBacks(nullptr, nullptr, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"a", "b"}));
}

TEST_F(RenderObject, AMeshsTemporaryCallbacksGoWithThePreProcessAndWithTheMesh) {
    ZMMesh *mesh = static_cast<ZMMesh *>(Context().CreateObject(ZMCID_MESH, "Mesh"));
    EXPECT_TRUE(mesh->AddPreRenderCallBack(RecordMesh, kA, TRUE));
    EXPECT_TRUE(mesh->AddPostRenderCallBack(RecordMesh, kB));
    // Null is refused here; the way back to normal drawing is SetDefaultRenderCallBack.
    EXPECT_FALSE(mesh->SetRenderCallBack(nullptr, kA));
    EXPECT_TRUE(mesh->SetRenderCallBack(RecordMesh, kA));
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 1);
    Context().ExecuteManagersPreProcess();
    EXPECT_EQ(mesh->GetCallBacks()->GetPreCallBackCount(), 0);
    EXPECT_TRUE(mesh->RemovePostRenderCallBack(RecordMesh, kB));
    mesh->SetDefaultRenderCallBack();
    // The record is empty only because each entry went its own way: the pre entry with the
    // pre-process, the post entry by removal, the render callback by the reset.
    EXPECT_TRUE(mesh->GetCallBacks()->IsEmpty());
    // This temporary entry is left in place so that destroying the mesh has a registration to
    // withdraw.
    mesh->AddPostRenderCallBack(RecordMesh, kB, TRUE);
    Context().DestroyObject(mesh);
    EXPECT_EQ(Manager()->GetTemporaryCallBackCount(), 0);
}

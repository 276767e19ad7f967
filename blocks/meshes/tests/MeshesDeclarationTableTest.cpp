// The library's whole declaration table in its order, and the mesh blocks'
// prototypes against theirs.

#include "blocks/meshes/tests/MeshesFixture.h"
#include "engine/behavior/ZMBehaviorPrototype.h"
#include "engine/behavior/parameters/ZMParameterGuids.h"
#include "engine/testing/blocks/ZMBlockGraph.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <string>
#include <vector>

namespace {

using Parameter = ZMExpectedParameter;

// Whether every block of the table below is declared yet.
constexpr bool kEveryMeshesBlockIsBuilt = true;

// Holds the expected declarations of the mesh library in two tables and compares the running
// library with them. kTable has one row for each block, with its identity, in registration order;
// kPrototypes adds the pins, parameters and flags of the blocks outside the level of detail
// category. The two are joined by block name through Find, so a name must be spelled the same in
// both. The first test walks the registered names against kTable, the second compares each
// prototype in full, and the third creates each of those blocks in a graph and counts its
// parameters.
const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);

// One row of kTable: what a block's declaration must report apart from its pins and parameters.
// The rows are filled by position, so a new field has to be added to every row in the same place.
struct Declaration {
    const char *name;
    const char *category;
    // The key by which the first test looks the declaration up, so a block registered under a
    // different GUID fails there even if its name is right.
    ZMGUID guid;
    ZMDWORD version;
    ZM_CLASSID compatibleClass;
    // True when the declaration must carry ZMGUID(0, 0) as its author instead of kAuthor. The
    // author's name is expected to be the same in both cases.
    bool zeroAuthor;
};

// These strings are compared whole with the declared category, so the slash and the spacing count.
constexpr const char *kBasic = "Mesh Modifications/Basic";
constexpr const char *kDeformation = "Mesh Modifications/Deformation";
constexpr const char *kLocal = "Mesh Modifications/Local Deformation";
constexpr const char *kMulti = "Mesh Modifications/Multi Mesh";
constexpr const char *kLOD = "Optimizations/Level Of Detail";

// The row order is part of the expectation: it is the order in which the library must register its
// blocks. Rows of one category stand together, but it is the position that is tested, so a new
// block's row goes where its registration falls, and the count of 28 in the first test changes
// with it.
const std::vector<Declaration> kTable = {
    {"Set Vertex Properties", kBasic, ZMGUID(0x696353b2, 0x40667087), 0x00010000, ZMCID_MESH, true},
    {"Set Face Properties", kBasic, ZMGUID(0x1d8e2716, 0x64f47239), 0x00010000, ZMCID_MESH, true},
    {"Set Vertex Count", kBasic, ZMGUID(0x4bf4352e, 0x6c786db2), 0x00010000, ZMCID_MESH, true},
    {"Set Face Count", kBasic, ZMGUID(0x15a14196, 0x69530840), 0x00010000, ZMCID_MESH, true},
    {"Precompute Lighting", kBasic, ZMGUID(0x053a5be9, 0x78cc3e15), 0x00010000, ZMCID_3DOBJECT, true},
    {"Bend", kDeformation, ZMGUID(0x7c9a7008, 0x6b0f1d1f), 0x00020000, ZMCID_3DOBJECT, false},
    {"Explode", kDeformation, ZMGUID(0x002d010a, 0x003d010a), 0x00010000, ZMCID_3DOBJECT, false},
    {"Mesh Morpher", kDeformation, ZMGUID(0xff0d010a, 0x001d010a), 0x00010000, ZMCID_3DOBJECT, false},
    {"Noise", kDeformation, ZMGUID(0x3918083f, 0x77d70f5c), 0x00020000, ZMCID_3DOBJECT, false},
    {"Sine Deform", kDeformation, ZMGUID(0x45123704, 0x72f25769), 0x00020000, ZMCID_3DOBJECT, true},
    {"Multi Mesh Morpher", kDeformation, ZMGUID(0x53da65c4, 0x6f0f194a), 0x00010000, ZMCID_3DOBJECT, false},
    {"Set PatchMesh Steps", kDeformation, ZMGUID(0x50c12830, 0x18033a52), 0x00010000, ZMCID_PATCHMESH, false},
    {"Skin Join", kDeformation, ZMGUID(0x38677c72, 0x4f4715cb), 0x00010000, ZMCID_3DOBJECT, false},
    {"Stretch", kDeformation, ZMGUID(0x22d774f6, 0x4ac542c3), 0x00020000, ZMCID_3DOBJECT, false},
    {"Taper", kDeformation, ZMGUID(0x0e971a6b, 0x210f703a), 0x00020000, ZMCID_3DOBJECT, false},
    {"Twist", kDeformation, ZMGUID(0x75b066af, 0x70371b90), 0x00020000, ZMCID_3DOBJECT, false},
    {"Texture Displace", kLocal, ZMGUID(0x32145678, 0x32145678), 0x00030000, ZMCID_3DOBJECT, true},
    {"Change Referential", kLocal, ZMGUID(0x5f6428f2, 0x04e55c7a), 0x00010000, ZMCID_3DOBJECT, true},
    {"Vertex Translate", kLocal, ZMGUID(0x08032ebc, 0x791960c9), 0x00020000, ZMCID_3DOBJECT, true},
    {"Invert Winding", kLocal, ZMGUID(0x31ce61cd, 0x69a44beb), 0x00010000, ZMCID_MESH, true},
    {"Add Mesh", kMulti, ZMGUID(0x7a1d593e, 0x12c5648d), 0x00010000, ZMCID_3DOBJECT, false},
    {"Remove Mesh", kMulti, ZMGUID(0x0002145e, 0x6e1b2592), 0x00010000, ZMCID_3DOBJECT, false},
    {"Select Mesh", kMulti, ZMGUID(0x43890176, 0x58b2244e), 0x00010000, ZMCID_3DOBJECT, false},
    {"Level Of Detail", kLOD, ZMGUID(0x21465f42, 0x194c71a1), 0x00010000, ZMCID_3DOBJECT, false},
    {"LOD Manager Options", kLOD, ZMGUID(0x2b557187, 0x02027baf), 0x00010000, ZMCID_BEOBJECT, false},
    {"Set LOD Attribute", kLOD, ZMGUID(0x0d360136, 0x63d0633b), 0x00010000, ZMCID_3DENTITY, false},
    {"Get LOD Attribute", kLOD, ZMGUID(0x62bf39fa, 0x53e264c6), 0x00010000, ZMCID_3DENTITY, false},
    {"Set Progressive Mesh Options", kLOD, ZMGUID(0x10357830, 0x18099a52), 0x00010000, ZMCID_MESH, false},
};

// Linear search by exact, case-sensitive name. It returns a pointer into kTable itself, not to a
// copy, which lets the first test work out the row number from the address. An unknown name gives
// null, and each caller asserts on that before using the result.
const Declaration *Find(const std::string &iName) {
    for (const Declaration &d : kTable)
        if (iName == d.name)
            return &d;
    return nullptr;
}

// Takes the names in the order the library registers them and requires each to sit further down
// kTable than the one before. The order check alone would let a block be skipped; the size
// comparison at the end closes that gap, since strictly rising rows that are as many as the
// table's rows must be all of them.
TEST(MeshesDeclarationTable, TheDeclaredBlocksFollowTheTableInItsOrderWithItsData) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    // Written out as a number so that a row lost from the table is noticed even when the library
    // has lost the same block.
    ASSERT_EQ(kTable.size(), 28u);
    const std::vector<std::string> registered = ZMRegisteredBlockNames(Meshes::RegisterBehaviorDeclarations);
    std::size_t next = 0;
    for (const std::string &name : registered) {
        const Declaration *d = Find(name);
        // Fatal, because the row number and all the comparisons below are read through this
        // pointer.
        ASSERT_NE(d, nullptr) << name << " is not in the table";
        // The pointer difference is the row index, as Find returns an element of the vector's
        // contiguous storage. Bend, for example, gives 5.
        const std::size_t row = std::size_t(d - kTable.data());
        // next is the lowest row still allowed. After Bend (row 5) it is 6, so Explode (row 6)
        // passes, and Noise (row 8) would pass too, but a second Bend or a return to Set Face
        // Count (row 3) fails.
        EXPECT_GE(row, next) << name << " out of the table's order";
        next = row + 1;
        const ZMObjectDeclaration *declaration = ZMGetObjectDeclarationFromGuid(d->guid);
        ASSERT_NE(declaration, nullptr) << name << " under another GUID";
        // The lookup went by GUID, so this shows that the declaration found there is really the
        // block of that name and not another one using the same GUID.
        EXPECT_STREQ(declaration->GetName(), d->name);
        EXPECT_STREQ(declaration->GetCategory(), d->category) << name;
        EXPECT_EQ(declaration->GetType(), 4) << name;
        EXPECT_EQ(declaration->GetVersion(), d->version) << name;
        EXPECT_EQ(declaration->GetCompatibleClassId(), d->compatibleClass) << name;
        EXPECT_EQ(declaration->GetAuthorGuid(), d->zeroAuthor ? ZMGUID(0, 0) : kAuthor) << name;
        EXPECT_STREQ(declaration->GetAuthorName(), "Zormanel") << name;
        // Applies to the level of detail blocks as well: no declaration in this library may list a
        // needed manager.
        EXPECT_EQ(declaration->GetManagerNeededCount(), 0) << name;
    }
    // The constant must follow the library: true once the last block is in.
    if constexpr (kEveryMeshesBlockIsBuilt) {
        EXPECT_EQ(registered.size(), kTable.size());
    } else {
        // Makes a constant left at false fail as soon as the last block is registered, so it
        // cannot go stale. This is not a template, so the branch not taken still has to compile.
        EXPECT_LT(registered.size(), kTable.size());
    }
}

} // namespace

namespace {

// The expected shape of one block. Fields are filled by position and the last two have defaults,
// so a row may stop after its locals. Setting callbackMask means writing behaviorFlags first,
// which is why rows such as Select Mesh repeat 0x00040000 before their final 0.
struct Prototype {
    const char *name;
    const char *description;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    // Each entry gives a name and a type GUID, then optionally the default value as text. Order
    // matters, as the lists are compared as sequences of parameters.
    std::vector<Parameter> inParameters;
    std::vector<Parameter> locals;
    // Used when a row gives no flags. Explode ends with a single 0, which replaces this value and
    // leaves callbackMask at its default.
    ZMDWORD behaviorFlags = 0x00040000;
    ZMDWORD callbackMask = 0xFFFFFFFF;
};

// The locals shared by Twist, Taper and Stretch. It has to stay above kPrototypes: both are built
// at start-up in the order they are written, and kPrototypes copies this list while it is being
// built. Bend expects the same two types without these names, so it writes its own list.
const std::vector<Parameter> kCopyAndBox = {{"data", GUID_VOIDBUF}, {"initialBox", GUID_BOX}};

// Rows may stand in any order, since they are matched to kTable by name. What kTable already
// holds, such as GUID, category, version and class, is not repeated here. The descriptions are
// compared as the library spells them, so their wording has to change together with the library's.
const std::vector<Prototype> kPrototypes = {
    {"Twist",
     "Twists an object around an axis. You can choose the angle of twisting and the bias, ranging from -100 "
     "to 100.",
     {"In"},
     {"Out"},
     {{"Angle", GUID_ANGLE, "0:90"},
      {"Bias", GUID_FLOAT, "0.0"},
      {"Axis", GUID_VECTOR, "0,1,0"},
      {"Reset Mesh", GUID_BOOL, "TRUE"},
      {"Normal Recalculation", GUID_BOOL, "TRUE"}},
     kCopyAndBox},
    {"Taper",
     "Modifies the mesh by scaling one end of it and changes the amount of tapering and the curvature of the "
     "effect.",
     {"In"},
     {"Out"},
     {{"Amount", GUID_FLOAT, "0.1"},
      {"Curve", GUID_FLOAT, "0.0"},
      {"Axis", GUID_VECTOR, "0,0,1"},
      {"Symmetry", GUID_BOOL, "FALSE"},
      {"Modify First Axis", GUID_BOOL, "TRUE"},
      {"Modify Second Axis", GUID_BOOL, "TRUE"},
      {"Reset Mesh", GUID_BOOL, "TRUE"},
      {"Normal Recalculation", GUID_BOOL, "TRUE"}},
     kCopyAndBox},
    {"Stretch",
     "Stretches an object, equivalent to scaling it with a stretch factor along the selected axis and with "
     "the "
     "opposite factor along the two other axes.",
     {"In"},
     {"Out"},
     {{"Stretch", GUID_FLOAT, "0.1"},
      {"Amplify", GUID_FLOAT, "0.0"},
      {"Axis", GUID_VECTOR, "0,0,1"},
      {"Reset Mesh", GUID_BOOL, "TRUE"}},
     kCopyAndBox},
    {"Bend",
     "Bends a mesh uniformly along an axis with an angle and a direction of bending.",
     {"In"},
     {"Exit"},
     {{"Angle", GUID_ANGLE, "0:90"},
      {"Direction", GUID_FLOAT, "0.0"},
      {"Axis", GUID_VECTOR, "0,0,1"},
      {"Reset Mesh", GUID_BOOL, "TRUE"},
      {"Normal Recalculation", GUID_BOOL, "TRUE"}},
     {{nullptr, GUID_VOIDBUF}, {nullptr, GUID_BOX}}},
    {"Noise",
     "Displaces the vertices of the mesh with a random vector.",
     {"In"},
     {"Out"},
     {{"Seed", GUID_FLOAT, "0.1"},
      {"Scale", GUID_FLOAT, "50.0"},
      {"Axis", GUID_VECTOR, "0.1,0,0"},
      {"Reset Mesh", GUID_BOOL, "TRUE"}},
     {{"data", GUID_VOIDBUF}}},
    {"Sine Deform",
     "Applies a time-dependent sinusoidal deformation to each vertice of the mesh.",
     {"In"},
     {"Out"},
     {{"Deform Axis", GUID_VECTOR, "1,1,1"},
      {"Magnitude", GUID_FLOAT, "1"},
      {"Wave Length", GUID_FLOAT, "1"},
      {"Reset Mesh", GUID_BOOL, "TRUE"}},
     {{"Time", GUID_FLOAT}, {"Vertex Array", GUID_VOIDBUF}}},
    {"Vertex Translate",
     "Translates one or more vertices of the current mesh.",
     {"In", "Reset"},
     {"Out"},
     {{"Vertex Start Index", GUID_INT, "0"},
      {"Vertex Count", GUID_INT, "1"},
      {"Translation Vector", GUID_VECTOR, "0,0,0"},
      {"Translation Referential", GUID_3DENTITY}},
     {{"Vertex Array", GUID_VOIDBUF}}},
    {"Explode",
     "Makes an object appear to explode by spreading out its faces from the barycenter of the object.",
     {"In", "Loop In"},
     {"Out", "Loop Out"},
     {{"Duration (ms)", GUID_INT, "1000"},
      {"Explosion Curve", GUID_2DCURVE},
      {"Max Distance Factor", GUID_FLOAT, "2"},
      {"Spreading Direction", GUID_VECTOR},
      {"Rotation", GUID_BOOL, "TRUE"},
      {"Deformation", GUID_BOOL, "FALSE"}},
     {{nullptr, GUID_INT},
      {nullptr, GUID_FLOAT},
      {"curveDeltaX", GUID_FLOAT},
      {"baryCenter", GUID_VECTOR},
      {"alpha", GUID_FLOAT},
      {"mesh saved", GUID_MESH},
      {"new mesh", GUID_MESH}},
     0},
    {"Skin Join",
     "Deforms a join so it sticks on the objects it's joined.",
     {"On", "Off"},
     {},
     {{"Threshold", GUID_FLOAT, "0.2"}, {"Object 1", GUID_OBJECT3D}, {"Object 2", GUID_OBJECT3D}},
     {{"Joined Objects", GUID_OBJECTARRAY},
      {"Correspondance", GUID_VOIDBUF},
      {"Is Joining", GUID_BOOL},
      {"Temporary Joined Object Info", GUID_VOIDBUF}},
     0x00000200},
    {"Select Mesh",
     "Selects which mesh should be used to represent the 3D entity.",
     {"In"},
     {"Out"},
     {{"Mesh", GUID_MESH}, {"Add If Missing", GUID_BOOL, "TRUE"}},
     {},
     0x00040000,
     0},
    {"Remove Mesh",
     "Removes a mesh from the selected 3d Entity.",
     {"In"},
     {"Out"},
     {{"Mesh", GUID_MESH}},
     {},
     0x00040000,
     0},
    {"Add Mesh",
     "Adds a mesh to the selected 3d Entity.",
     {"In"},
     {"Out"},
     {{"Mesh", GUID_MESH}},
     {},
     0x00040000,
     0},
    {"Invert Winding",
     "Inverse the orientation of the faces of a mesh.",
     {"In"},
     {"Out"},
     {},
     {},
     0x00040000,
     0},
    {"Texture Displace",
     "Displaces the vertices of the mesh, according to the luminosity of the texture mapped to this vertex.",
     {"In"},
     {"Out"},
     {{"Texture", GUID_TEXTURE},
      {"Red Scale", GUID_PERCENTAGE, "20"},
      {"Green Scale", GUID_PERCENTAGE, "20"},
      {"Blue Scale", GUID_PERCENTAGE, "20"},
      {"Alpha Scale", GUID_PERCENTAGE, "20"},
      {"Min Texture Source Rectangle", GUID_2DVECTOR, "0,0"},
      {"Max Texture Source Rectangle", GUID_2DVECTOR, "-1,-1"},
      {"Reset Mesh", GUID_BOOL, "FALSE"},
      {"Normal Recalculation", GUID_BOOL, "TRUE"}},
     {{"3D Displacement", GUID_BOOL, "TRUE", true}},
     0x00040000,
     0},
    {"Change Referential",
     "Change the referential of a specified object, with another object referential.",
     {"In"},
     {"Out"},
     {{"Referential to match", GUID_3DENTITY}},
     {},
     0x00040000,
     0},
    {"Set PatchMesh Steps",
     "Sets number of steps used to render a PatchMesh.",
     {"In"},
     {"Out"},
     {{"Steps", GUID_INT, "1"}},
     {},
     0x00040000,
     0},
    {"Set Face Count",
     "Set the number of faces of a mesh.",
     {"In"},
     {"Out"},
     {{"Face Count", GUID_INT, "100"}},
     {},
     0x00040000,
     0},
    {"Precompute Lighting",
     "Precompute the lighting of an object.",
     {"In"},
     {"Out"},
     {{"Specular", GUID_BOOL, "FALSE"}},
     {},
     0x00040000,
     0},
    {"Set Vertex Count",
     "Set the number of Vertexs of a mesh.",
     {"In"},
     {"Out"},
     {{"Vertex Count", GUID_INT, "100"}},
     {},
     0x00040000,
     0},
    {"Set Face Properties",
     "Set the properties of a Face.",
     {"In"},
     {"Out"},
     {{"Face Index", GUID_INT},
      {"Face Material", GUID_MATERIAL},
      {"Face Vertex Indices", GUID_VECTOR, "0,1,2"}},
     {},
     0x00040000,
     0},
    {"Set Vertex Properties",
     "Set the properties of a vertex.",
     {"In"},
     {"Out"},
     {{"Vertex Index", GUID_INT},
      {"Vertex Position", GUID_VECTOR},
      {"Vertex Normal", GUID_VECTOR},
      {"Vertex Color", GUID_COLOR, "128,128,128,255"},
      {"Vertex Specular Color", GUID_COLOR, "0,0,0,0"},
      {"Vertex UV", GUID_2DVECTOR},
      {"UV Channel", GUID_INT, "-1"}},
     {},
     0x00040000,
     0},
    {"Mesh Morpher",
     "Makes a mesh out of two (that must have the same number of vertices).",
     {"In"},
     {"Out"},
     {{"Start Mesh", GUID_MESH},
      {"End Mesh", GUID_MESH},
      {"Effect Value", GUID_PERCENTAGE, "50"},
      {"Calculate Vertices Normals", GUID_BOOL, "FALSE"},
      {"Calculate Faces Normals", GUID_BOOL, "FALSE"}},
     {{"initial mesh", GUID_MESH}, {"created mesh", GUID_MESH}},
     0},
    {"Multi Mesh Morpher",
     "Transforms the current mesh so it matches the interpolation of other meshes (ie there vertice)",
     {"In"},
     {"Out"},
     {{"Mesh 1", GUID_MESH}, {"Coef 1", GUID_FLOAT, "0"}, {"Mesh 2", GUID_MESH}, {"Coef 2", GUID_FLOAT, "1"}},
     {{"Mesh Count", GUID_INT, "2", true},
      {"Calculate Normals", GUID_BOOL, "TRUE", true},
      {"Use Relative Morphing", GUID_BOOL, "FALSE", true}},
     0x04040000},
};

// Puts each expected declaration together from both tables: description, flags and mask come from
// the prototype row, the rest of the identity from the kTable row of the same name. The parameters
// and pins are then compared list by list.
TEST(MeshesDeclarationTable, TheMeshBlocksAreDeclaredAsTheirTableSays) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    for (const Prototype &b : kPrototypes) {
        const Declaration *d = Find(b.name);
        // Ends the whole test, so a name that has no row in kTable also leaves the blocks after it
        // unchecked.
        ASSERT_NE(d, nullptr) << b.name;
        const ZMBehaviorPrototype *prototype = ZMExpectDeclaredBlock(
            {b.name, d->guid, b.description, d->category, d->version, d->compatibleClass,
             d->zeroAuthor ? ZMGUID(0, 0) : kAuthor, ZMGUID(0, 0), 1, b.behaviorFlags, b.callbackMask});
        // Without a prototype there are no lists to compare, and the loop goes on to the next
        // block. The empty list passed before the locals is the same for every block, which is why
        // Prototype has no field for it.
        if (prototype)
            ZMExpectPrototypeLists(prototype, b.inputs, b.outputs, b.inParameters, {}, b.locals, b.name);
    }
}

// Goes one step beyond the declarations: each block is created by its name alone, and the live
// block must have as many parameters as its row lists. Explode, for example, must come out with 6
// inputs and 7 locals.
TEST(MeshesDeclarationTable, EachMeshBlockIsMadeByNameInAGraph) {
    ZMBlockTestContext kit({.modules = {MeshesModule()}});
    for (const Prototype &b : kPrototypes) {
        // A new graph for each block, destroyed at the end of the pass, so blocks do not share a
        // graph and each graph is gone before the kit whose context it uses.
        ZMBlockGraph graph(kit.Context(), b.name);
        ASSERT_NE(graph.Block(), nullptr) << b.name;
        EXPECT_EQ(graph.Block()->GetInputParameterCount(), int(b.inParameters.size())) << b.name;
        // Counts the locals of the created block, including those whose row gives them a default,
        // such as the three of Multi Mesh Morpher.
        EXPECT_EQ(graph.Block()->GetLocalParameterCount(), int(b.locals.size())) << b.name;
    }
}

} // namespace

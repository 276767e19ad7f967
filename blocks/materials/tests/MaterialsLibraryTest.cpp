// The module's record for any index, its three types, of which the exit
// removes two (a parameter of "Write Mode" then finds its type gone), and
// its blocks against the library's whole table.

#include "blocks/materials/MaterialsLibrary.h"
#include "engine/behavior/parameters/ZMParameterLocal.h"
#include "engine/behavior/parameters/ZMParameterManager.h"
#include "engine/behavior/parameters/ZMParameterTypes.h"
#include "engine/testing/blocks/ZMBlockTestContext.h"
#include "engine/testing/blocks/ZMLibraryChecks.h"
#include "render/engine/ZMRenderClassIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The library's table is whole only once every block of it is built: the
// count of its declarations is checked then.
constexpr bool kEveryMaterialsBlockIsBuilt = true;

// Author GUID expected for every row of the table except "Change Texture Video Format".
// ZMExpectDeclaredBlock gets the whole row, so a new block needs the right one of these two
// constants as well as its own GUID.
const ZMGUID kAuthor(0x5A4F524D, 0x414E454C);
// Used by a single row, "Change Texture Video Format". Giving that row kAuthor for the sake of
// uniformity would change what the test expects of the declaration.
const ZMGUID kCompanyAuthor(0x2893440a, 0x6c1f0ed7);

// The library's blocks in its order.
const ZMExpectedBlock kBlocks[] = {
    {"Movie Player", ZMGUID(0x778d16d4, 0x1dd60060), "Plays a Movie (avi)", "Materials-Textures/Animation",
     0x00010000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Texture Scroller", ZMGUID(0xf11d010a, 0xfb1d010a),
     "Scrolls the UV coords of a mesh's material (or one of its channel).", "Materials-Textures/Animation",
     0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Texture Sine", ZMGUID(0x4fe0646e, 0x7e0635c9),
     "Produces a sinusoidal displacement on the UV coords of a mesh's material (or one of its channel).",
     "Materials-Textures/Animation", 0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0, 0xFFFFFFFF},
    {"Set Current Slot", ZMGUID(0xaaaa213a, 0xeaa8d52a), "Changes the current slot of the texture.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Ambient", ZMGUID(0xaaaaaaaa, 0xaeae1287), "Sets the Ambient Color of a Material.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Color Key", ZMGUID(0x41bb5af1, 0x01eb26e9),
     "Sets the transparent color key of the selected texture.", "Materials-Textures/Basic", 0x00010000,
     ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Dest Blend", ZMGUID(0x036d1a87, 0xdf0a670c),
     "Sets the Destination Mode when Blending is used on the material of the 3D entity.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 4, 0x00040000, 0},
    {"Set Blend Modes", ZMGUID(0x2f572a66, 0x6a9a0088), "Sets the blend modes of a Material.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Diffuse", ZMGUID(0xe1e1e1e1, 0x1e1e1e1e), "Sets the Diffuse Color of a Material",
     "Materials-Textures/Basic", 0x00020000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Emissive", ZMGUID(0xd1d1d1d1, 0x30303030), "Sets the Emissive Color of a Material",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Fill Mode", ZMGUID(0xc5c4c3c2, 0x8c8c8c8c),
     "Sets the fill mode of a Material : 1 = Point, 2 = WireFrame, 3 = Solid.", "Materials-Textures/Basic",
     0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Lighting Mode", ZMGUID(0x45899665, 0x45211254),
     "Sets the Lit mode of a mesh (lighting / no lighting).", "Materials-Textures/Basic", 0x00010000,
     ZMCID_3DENTITY, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Material", ZMGUID(0x37865d50, 0x2e285fab),
     "Sets the material of the 3D Entity (or replace an existing one).", "Materials-Textures/Basic",
     0x00010000, ZMCID_3DENTITY, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Material 3DSprite", ZMGUID(0x3ddd6d33, 0xa54d5c48), "Sets the material of the 3D Sprite.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_SPRITE3D, kAuthor, ZMGUID(), 4, 0x00040000, 0},
    {"Set Specular Power", ZMGUID(0x45454545, 0x15151515),
     "Sets the Power value of the Material (specular shape of the reflected light).",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 4, 0x00040000, 0},
    {"Set Prelit Color", ZMGUID(0x60415d44, 0x0d0174ea),
     "Sets the color of a Prelit 3D Entity ( and Prelit the 3D Entity if it wasn't )",
     "Materials-Textures/Basic", 0x00010000, ZMCID_3DENTITY, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Shade Mode", ZMGUID(0x95195195, 0x98795198), "Sets the Shade Mode of a Material",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Specular", ZMGUID(0x20202020, 0x30303030), "Sets the Specular Color of a Material",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Src Blend", ZMGUID(0x40234ddc, 0x012da700), "Sets the Source mode when Blending the Material.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 4, 0x00040000, 0},
    {"Set Texture", ZMGUID(0xeb123eb5, 0x5be321be), "Sets the Texture of a Material.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Texture Mag", ZMGUID(0xda495631, 0xde155488),
     "Sets the Material Filtering Mode when it is magnified.", "Materials-Textures/Basic", 0x00010000,
     ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Texture Min", ZMGUID(0x12589321, 0x32587123),
     "Sets the Material Filtering Mode when it is minimized.", "Materials-Textures/Basic", 0x00010000,
     ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Transparent", ZMGUID(0x2fc37564, 0x299a2c9d),
     "Puts the Transparent flag to a Mesh (Allow Transparency to be applied with no ZBuffer problems)",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Both Sided", ZMGUID(0x76319845, 0x48593399),
     "Sets the Material to be rendered even if the face normals doesn't faces the camera.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Wrap Mode", ZMGUID(0x12a5498d, 0x65657512),
     "Sets the way the texture applied to the mesh will be tiled.", "Materials-Textures/Basic", 0x00010000,
     ZMCID_3DENTITY, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Material Z Buffer", ZMGUID(0x1144022f, 0x68fd055c),
     "Sets the Z buffer rendering options of the material.", "Materials-Textures/Basic", 0x00010000,
     ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Alpha Test", ZMGUID(0x1cb5661e, 0x5b5d3fda), "Setups the Alpha Test of a Material.",
     "Materials-Textures/Basic", 0x00010000, ZMCID_MATERIAL, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Activate Channel", ZMGUID(0x55566666, 0x66666444),
     "Activates or Deactivates a specific Channel of the Mesh.", "Materials-Textures/Channel", 0x00010000,
     ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Add Channel", ZMGUID(0x89658965, 0x36654789), "Adds a Channel Material to the 3D Entity.",
     "Materials-Textures/Channel", 0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Remove Channel", ZMGUID(0x4a462e58, 0x022e369b), "Removes a channel material from the 3D Entity.",
     "Materials-Textures/Channel", 0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Channel Dest Blend", ZMGUID(0x2f5a0eb9, 0x27067e93),
     "Sets the dest mode when Blending the Material of a specific channel.", "Materials-Textures/Channel",
     0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Channel Material", ZMGUID(0x2e0a6b92, 0x366a3f9b),
     "Sets the Material of a Channel applied to the 3D Entity.", "Materials-Textures/Channel", 0x00010000,
     ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set Channel Src Blend", ZMGUID(0x3b9b0e7f, 0xb1316800),
     "Sets the Source mode when Blending the Material of a specific channel.", "Materials-Textures/Channel",
     0x00010000, ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Write In Texture", ZMGUID(0x1d57024d, 0x7c064238), "Write a colored pixel in the texture.",
     "Materials-Textures/Texture", 0x00010000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set MipMap Level", ZMGUID(0x3ebe40f2, 0x3fa41377), "Set the MipMap level of the texture.",
     "Materials-Textures/Texture", 0x00010000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Change Texture Size", ZMGUID(0x7a7c4d7b, 0x468d0f33), "Change the size of the texture.",
     "Materials-Textures/Texture", 0x00010000, ZMCID_TEXTURE, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Change Texture Video Format", ZMGUID(0xf56d92ef, 0x41eb20c1),
     "Changes the desired video memory format of the texture applied to", "Materials-Textures/Texture",
     0x00010000, ZMCID_TEXTURE, kCompanyAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Environment Mapping", ZMGUID(0x10d1c997, 0x99dabef4),
     "Sets a 3D Entity to be rendered with 'pseudo' Environment Mapping.", "Materials-Textures/Mapping",
     0x00010005, ZMCID_3DOBJECT, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Planar Mapping", ZMGUID(0x2a6a3fa3, 0x3280407d), "Maps an Object according to the Planar.",
     "Materials-Textures/Mapping", 0x00010000, ZMCID_3DOBJECT, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Cylindrical Mapping", ZMGUID(0x770a5fc9, 0x7bbe2aed), "Maps an Object according to the Cylindrical.",
     "Materials-Textures/Mapping", 0x00010000, ZMCID_3DOBJECT, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Spherical Mapping", ZMGUID(0x5e40778e, 0x44f36cf3), "Maps an Object according to the Spherical.",
     "Materials-Textures/Mapping", 0x00010000, ZMCID_3DOBJECT, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Screen Mapping", ZMGUID(0x58ef12ca, 0x26805940), "Maps an Object according to the screen.",
     "Materials-Textures/Mapping", 0x00010000, ZMCID_3DOBJECT, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Copy Mapping", ZMGUID(0x086a487c, 0x3cd44acb),
     "Copies the texture coordinates from a mesh to another mesh,", "Materials-Textures/Mapping", 0x00010000,
     ZMCID_MESH, kAuthor, ZMGUID(), 1, 0x00040000, 0},
    {"Set MipMap Texture", ZMGUID(0x6e407fcf, 0x0eff06a5),
     "Set the 'Full Size Texture' to contain the given mipmap textures.", "Materials-Textures/Texture",
     0x00010000, ZMCID_BEOBJECT, kAuthor, ZMGUID(), 1, 0x04000200, 0xFFFFFFFF},
};

// Same body as the inline function in MaterialsFixture.h, which this file does not include. The
// unnamed namespace gives this one internal linkage, so the two do not clash at link time, but a
// change to how the module is described has to be made in both places.
ZMBlockTestModule MaterialsModule() {
    // The last two members are function pointers: whoever receives the description can ask for the
    // plugin record and have the blocks declared without naming the Materials namespace.
    return {"Materials", 1, Materials::ZMGetPluginInfo, Materials::RegisterBehaviorDeclarations};
}

// Types that must be gone after the module's exit. The tests address them by position, 0 for
// "Write Mode" and 1 for "Texture Video Format", so reordering the rows changes what those tests
// check. The long enum text is split over adjacent literals, which the language joins with nothing
// between them: "16 bits ", "ARGB " and "1555=5" become "16 bits ARGB 1555=5", so the trailing
// spaces matter.
const ZMExpectedType kRemoved[] = {
    {"Write Mode", ZMGUID(0x675e3903, 0x7a06003c), ZM_PARAMETERTYPE_ENUMS | ZM_PARAMETERTYPE_HIDDEN,
     "Replace=0,Blend=1,Add Saturate=2,Add Unsat.=3"},
    {"Texture Video Format", ZMGUID(0x2c1e5d83, 0x37b9284b), ZM_PARAMETERTYPE_ENUMS,
     "32 bits ARGB 8888=0,32 bits RGB 888=1,24 bits RGB 888=2,16 bits RGB 565=3,16 bits RGB 555=4,16 bits "
     "ARGB "
     "1555=5,16 bits ARGB 4444=6,8 bits RGB 332=7,8 bits ARGB 2222=8,Compressed DXT1=9,Compressed "
     "DXT3=10,Compressed DXT5=11,V8U8 BumpMap=12,L6V5U5 BumpMap=13,16 Bits R float16=14,32 Bits RG "
     "float16=15,64 Bits RGBA float16=16,32 Bits R float32=17,64 Bits RG float32=18,128 Bits RGBA "
     "float32=19"},
};
// The type that must still be registered after the exit, kept apart from kRemoved so that each
// array can be handed whole to one check. Its values are single bits that combine: FlipU with
// Reflective Mapping is 1 + 8 = 9.
const ZMExpectedType kKept[] = {
    {"", ZMGUID(0x11416cd2, 0x293c701e), ZM_PARAMETERTYPE_FLAGS | ZM_PARAMETERTYPE_HIDDEN,
     "FlipU=1,FlipV=2,Use Ref Orientation=4,Reflective Mapping=8"},
};

// Covers the plugin entry points by calling them directly, with no context built, so it depends on
// nothing the module does when it starts.
TEST(MaterialsLibrary, AnyIndexGivesTheOneRecordWithItsInitAndExit) {
    // An assertion rather than an expectation, because the out-of-range cases below only mean
    // something if index 0 is the one valid index.
    ASSERT_EQ(Materials::ZMGetPluginInfoCount(), 1);
    // Compares pointers, not contents: index 3 lies past the count of 1 and must still give the
    // very same record, not an equal one.
    EXPECT_EQ(Materials::ZMGetPluginInfo(3), Materials::ZMGetPluginInfo(0));
    // The negative side of the same rule. The result is dereferenced at once, so the function has
    // to return a record here and not null.
    ZMExpectPluginRecord(*Materials::ZMGetPluginInfo(-1),
                         {ZMGUID(0x4c47773a, 0x108369ae), "Material building blocks", "Materials", 4, true});
    // Compares function addresses, so a wrapper that did the same work would fail. The record has
    // to carry the library's own init and exit functions.
    EXPECT_EQ(Materials::ZMGetPluginInfo(0)->m_InitInstanceFct, Materials::MaterialsPluginInit);
    EXPECT_EQ(Materials::ZMGetPluginInfo(0)->m_ExitInstanceFct, Materials::MaterialsPluginExit);
}

// The arrays group the types by what happens to them at exit, not by registration order, so
// presence and order are checked in separate steps.
TEST(MaterialsLibrary, TheTypesComeInTheLibrarysOrder) {
    ZMBlockTestContext kit({.modules = {MaterialsModule()}});
    // Obtained from the kit's context, so it is used only while the kit is alive. Constructing the
    // kit has already started the module, which is why the types can be looked up straight away.
    ZMParameterManager *types = kit.Context().GetParameterManager();
    ZMExpectParameterTypes(types, kRemoved);
    ZMExpectParameterTypes(types, kKept);
    // Only the distance from this id is tested, so the number the first type receives is free to
    // change.
    const int write = types->GuidToType(kRemoved[0].guid);
    // The kept type sits between the two removed ones. If "Write Mode" were given id 60, the
    // mapping flags would have to be 61 and "Texture Video Format" 62. Registering another type in
    // between, or swapping two registrations, breaks this.
    EXPECT_EQ(types->GuidToType(kKept[0].guid), write + 1);
    EXPECT_EQ(types->GuidToType(kRemoved[1].guid), write + 2);
}

// Walks the declared names and the table together. The row index only moves forward, so the names
// must appear in the table's order, while table rows may be skipped during the walk; the count at
// the end is what rules out skipped rows.
TEST(MaterialsLibrary, TheDeclaredBlocksFollowTheLibrarysTableInItsOrder) {
    // Pins the table itself, so that dropping a row from it cannot pass unnoticed together with
    // dropping the block. Adding a block means changing this number too.
    ASSERT_EQ(std::size(kBlocks), 44u);
    // Not named again below, but it lives to the end of the test and so keeps the module started
    // while the blocks are checked.
    ZMBlockTestContext kit({.modules = {MaterialsModule()}});
    const std::vector<std::string> names = ZMRegisteredBlockNames(Materials::RegisterBehaviorDeclarations);
    // With no names the loop would not run at all, and with the flag above set to false the test
    // would then pass having checked nothing.
    ASSERT_FALSE(names.empty());
    std::size_t row = 0;
    for (const std::string &name : names) {
        // Skips rows that have no declared block. The bound is tested first, so the name is never
        // read past the last row.
        while (row < std::size(kBlocks) && name != kBlocks[row].name)
            ++row;
        // Reaching the end means the name is unknown, repeated or too early in the table. If
        // "Texture Sine" (row 2) were declared before "Movie Player" (row 0), the search for the
        // latter would start at row 3 and run out at 44. The assertion also guards the indexing
        // that follows.
        ASSERT_LT(row, std::size(kBlocks)) << name << " out of the table's order";
        // The increment takes effect after the row is picked, so a matched row is used up and a
        // second declaration of the same name cannot match it again.
        ZMExpectDeclaredBlock(kBlocks[row++]);
    }
    // Each name has consumed a different row, so equal counts mean that no row was skipped. With
    // 43 blocks declared in the right order the loop would pass and only this check would fail.
    // Setting the flag to false allows a partly built library.
    if (kEveryMaterialsBlockIsBuilt) {
        EXPECT_EQ(names.size(), std::size(kBlocks));
    }
}

// Follows two live parameters across the module's exit, one of a type that is removed and one of a
// type that stays, so the effect on existing parameters is seen as well as the effect on the type
// list.
TEST(MaterialsLibrary, AfterTheExitAWriteModeParameterFindsItsTypeGoneAndTheMappingFlagsStay) {
    ZMBlockTestContext kit({.modules = {MaterialsModule()}});
    // Fetched before the exit and used again after it, which relies on the context and its manager
    // outliving the modules.
    ZMParameterManager *types = kit.Context().GetParameterManager();
    // Both parameters have to be created before the exit, since they are made from type GUIDs and
    // one of those types is about to disappear.
    ZMParameter *mode = kit.Context().CreateParameterLocal("Mode", kRemoved[0].guid);
    ZMParameter *options = kit.Context().CreateParameterLocal("Options", kKept[0].guid);
    // Both pointers are dereferenced below, so a failed creation must end the test here.
    ASSERT_NE(mode, nullptr);
    ASSERT_NE(options, nullptr);
    // Establishes the starting state: the parameter does report its type now, so the different
    // answer later can be put down to the exit.
    EXPECT_EQ(mode->GetGUID(), kRemoved[0].guid);
    // Ends the modules while the kit and its context stay alive. Letting the kit go out of scope
    // instead would leave no manager or parameters to inspect.
    kit.ExitModules();
    ZMExpectNoParameterTypes(types, kRemoved);
    ZMExpectParameterTypes(types, kKept);
    // The parameter object outlives its type. It must answer with a default-constructed GUID here
    // and -1 as its type id below, not with the values it had before the exit.
    EXPECT_EQ(mode->GetGUID(), ZMGUID()) << "its type unregistered";
    EXPECT_EQ(mode->GetType(), -1);
    // The counterpart to the checks on the other parameter: it went through the same exit and
    // keeps its GUID, which shows that the loss comes from the removal of one type and not from
    // the exit disturbing every parameter.
    EXPECT_EQ(options->GetGUID(), kKept[0].guid);
}

} // namespace

// The channel and material setters, one table: each changes exactly its
// property of the material, the mesh, its channels or the 3D sprite, to the
// value it reads or to its fallback, and nothing else.

#include "blocks/materials/tests/MaterialsFixture.h"
#include "foundation/math/YxColor.h"
#include "render/entities/ZM3dEntity.h"
#include "render/entities/ZMSprite3D.h"
#include "render/meshes/ZMMesh.h"

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Fired = std::vector<std::string>;

// Runs each setter block on a prepared scene and compares the state before and after as text.
// Cases lists what to feed a block's inputs and how the state should change; the main test reads
// the scene, applies that change to the copy, runs the block and expects the two states to be
// equal. Describe and DescribeChannels produce the text, and Put and Channel edit it, so their
// formats have to agree. The other tests reuse the scene or the table for missing targets, an
// entity without a mesh, and finer points of Set Diffuse and Add Channel.
std::string Text(const YxColor &iColor) {
    char text[64];
    std::snprintf(text, sizeof(text), "(%g,%g,%g,%g)", iColor.r, iColor.g, iColor.b, iColor.a);
    return text;
}

// Gives null a name of its own, so that a cleared texture or sprite material is a visible value
// that a case can expect.
std::string NameOf(ZMObject *iObject) {
    return iObject ? iObject->GetName() : "none";
}

// Every property a setter may change, as text, so that a failure shows it.
struct State {
    // The items here and in mesh have the form key, space, value, by which Put finds them;
    // channels holds one item per channel in the layout that Channel writes.
    std::vector<std::string> material;
    std::vector<std::string> mesh;
    std::vector<std::string> channels;
    std::string sprite;
    // Compares member by member and item by item, so a list that grew or shrank counts as a
    // difference too.
    bool operator==(const State &) const = default;
};

// GoogleTest finds this by its name next to the type and uses it to print both states when
// EXPECT_EQ fails.
void PrintTo(const State &iState, std::ostream *oStream) {
    for (const auto *list : {&iState.material, &iState.mesh, &iState.channels})
        for (const std::string &item : *list)
            *oStream << item << " ";
    *oStream << "sprite " << iState.sprite;
}

std::vector<std::string> Describe(ZMMaterial *iMaterial) {
    ZMMaterial &m = *iMaterial;
    // The order of the keys matters where one begins another: Put looks for "texture " and takes
    // the first match, so the texture's item must stay ahead of "texture blend".
    return {"power " + std::to_string(m.GetPower()),
            "ambient " + Text(m.GetAmbient()),
            "diffuse " + Text(m.GetDiffuse()),
            "specular " + Text(m.GetSpecular()),
            "emissive " + Text(m.GetEmissive()),
            "texture " + NameOf(m.GetTexture()),
            "texture blend " + std::to_string(m.GetTextureBlendMode()),
            "min " + std::to_string(m.GetTextureMinMode()),
            "mag " + std::to_string(m.GetTextureMagMode()),
            "address " + std::to_string(m.GetTextureAddressMode()),
            "source " + std::to_string(m.GetSourceBlend()),
            "dest " + std::to_string(m.GetDestBlend()),
            "two sided " + std::to_string(m.IsTwoSided()),
            "z write " + std::to_string(m.ZWriteEnabled()),
            "blend " + std::to_string(m.AlphaBlendEnabled()),
            "z func " + std::to_string(m.GetZFunc()),
            "perspective " + std::to_string(m.PerspectiveCorrectionEnabled()),
            "fill " + std::to_string(m.GetFillMode()),
            "shade " + std::to_string(m.GetShadeMode()),
            "alpha test " + std::to_string(m.AlphaTestEnabled()),
            "alpha func " + std::to_string(m.GetAlphaFunc()),
            "alpha ref " + std::to_string(m.GetAlphaRef())};
}

// The one value all vertices share, or "mixed".
template <class Get> std::string Shared(ZMMesh *iMesh, Get iGet) {
    char text[16];
    // Reads vertex 0 without a check, so the mesh needs at least one vertex. The text is eight hex
    // digits, as in "ffff0000".
    std::snprintf(text, sizeof(text), "%08x", unsigned(iGet(iMesh, 0)));
    // One differing vertex is enough for "mixed", so a setter that colours only part of the mesh
    // fails its case.
    for (int i = 1; i < iMesh->GetVertexCount(); ++i)
        if (iGet(iMesh, i) != iGet(iMesh, 0))
            return "mixed";
    return text;
}

std::vector<std::string> Describe(ZMMesh *iMesh) {
    // The flag test is reduced to 0 or 1 so that it matches the TRUE and FALSE that the cases put.
    std::vector<std::string> mesh = {
        "transparent " + std::to_string((iMesh->GetFlags() & YXMESH_FORCETRANSPARENCY) != 0),
        "wrap " + std::to_string(iMesh->GetWrapMode()), "lit " + std::to_string(iMesh->GetLitMode()),
        "colours " + Shared(iMesh, [](ZMMesh *m, int i) { return m->GetVertexColor(i); }),
        "speculars " + Shared(iMesh, [](ZMMesh *m, int i) { return m->GetVertexSpecularColor(i); })};
    for (int i = 0; i < iMesh->GetMaterialCount(); ++i)
        mesh.push_back("material " + NameOf(iMesh->GetMaterial(i)));
    return mesh;
}

std::vector<std::string> DescribeChannels(ZMMesh *iMesh) {
    std::vector<std::string> channels;
    // Everything about a channel goes into one item, so a case states the channel's material, both
    // blends and its activity together even if only one of them changes.
    for (int i = 0; i < iMesh->GetChannelCount(); ++i)
        channels.push_back("channel " + NameOf(iMesh->GetChannelMaterial(i)) + " " +
                           std::to_string(iMesh->GetChannelSourceBlend(i)) + " " +
                           std::to_string(iMesh->GetChannelDestBlend(i)) + " " +
                           std::to_string(iMesh->IsChannelActive(i)));
    return channels;
}

// What the setters act on, each property away from every block's fallback.
struct Scene {
    // The target of the material blocks. Its properties are described in full, while other and
    // channel show up in the state by name only.
    ZMMaterial *material;
    ZMMaterial *other;
    ZMMaterial *channel;
    ZMTexture *texture;
    ZMMesh *mesh;
    ZM3dEntity *entity;
    ZMSprite3D *sprite;

    // The result is text, so it stays as it was while the scene changes.
    State Read() const {
        return {Describe(material), Describe(mesh), DescribeChannels(mesh), NameOf(sprite->GetMaterial())};
    }
};

enum class Target { Material, Mesh, Entity, Sprite };

// One run of one block. The table fills the fields by position, so a new field belongs at the end
// with a default, and a case that sets pin has to give prepare as well.
struct Case {
    const char *label;
    const char *block;
    Target target;
    // Feeds the block's inputs; none leaves every input without a source.
    std::function<void(ZMBlockGraph &, ZMBehavior *, const Scene &)> feed;
    // Turns the state before the run into the one expected after it.
    std::function<void(State &, const Scene &)> change;
    // Run before the state is read.
    std::function<void(const Scene &)> prepare = nullptr;
    // The input that is activated. Set Transparent is the block run through both: 0 sets the flag
    // and 1 clears it.
    int pin = 0;
};

// Replaces the item that starts with the key.
void Put(std::vector<std::string> &ioList, const std::string &iKey, const std::string &iValue) {
    // The space is part of the match, so a key does not match a longer word that merely starts the
    // same. The first match wins.
    for (std::string &item : ioList)
        if (item.compare(0, iKey.size() + 1, iKey + " ") == 0) {
            item = iKey + " " + iValue;
            return;
        }
    // A key that no item has would otherwise leave the expected state unchanged and hide a slip in
    // the table.
    ADD_FAILURE() << "no " << iKey;
}
void Put(std::vector<std::string> &ioList, const std::string &iKey, int iValue) {
    Put(ioList, iKey, std::to_string(iValue));
}
// Text rounds to six significant digits, so colours are compared as printed: 0.1f reads 0.1 on
// both sides.
void Put(std::vector<std::string> &ioList, const std::string &iKey, const YxColor &iValue) {
    Put(ioList, iKey, Text(iValue));
}

const YxColor kRed(1, 0, 0, 1);
// The fallback of the ambient, emissive and specular colours; its alpha is 1.
const YxColor kBlack(0, 0, 0, 1);

template <class T> auto Feed(std::initializer_list<std::pair<int, T>> iValues) {
    // The values are copied because the array behind an initializer_list does not outlive the
    // expression that created it, while the table keeps the returned lambda until the program
    // ends.
    std::vector<std::pair<int, T>> values(iValues);
    return [values](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
        for (const auto &[position, value] : values)
            graph.SetInput(block, position, value);
    };
}
// Leaves the inputs without a source, which is what makes a block use its fallback.
const auto kNothing = [](ZMBlockGraph &, ZMBehavior *, const Scene &) {};
// For cases in which the block must end well and yet change nothing.
const auto kUnchanged = [](State &, const Scene &) {};

// Has to spell a channel exactly as DescribeChannels does, with single spaces and the activity as
// a number.
std::string Channel(const char *iMaterial, int iSource, int iDest, int iActive) {
    return std::string("channel ") + iMaterial + " " + std::to_string(iSource) + " " + std::to_string(iDest) +
           " " + std::to_string(iActive);
}

const std::vector<Case> &Cases() {
    // Built on the first call and kept, so the reference handed out stays valid across the tests.
    static const std::vector<Case> cases = {
        {"read", "Set Ambient", Target::Material, Feed<YxColor>({{0, YxColor(0.2f, 0.4f, 0.6f, 0.8f)}}),
         [](State &s, const Scene &) { Put(s.material, "ambient", YxColor(0.2f, 0.4f, 0.6f, 0.8f)); }},
        {"fallback", "Set Ambient", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "ambient", kBlack); }},
        {"read", "Set Dest Blend", Target::Material, Feed<int>({{0, YXBLEND_DESTCOLOR}}),
         [](State &s, const Scene &) { Put(s.material, "dest", YXBLEND_DESTCOLOR); }},
        {"fallback", "Set Dest Blend", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "dest", YXBLEND_ZERO); }},
        {"read", "Set Blend Modes", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             // All four inputs get a value away from the scene's. Without sources this block has
             // no fallbacks to write, which the case after this one checks.
             graph.SetInput<BOOL>(block, 0, TRUE);
             graph.SetInput<int>(block, 1, YXBLEND_SRCCOLOR);
             graph.SetInput<int>(block, 2, YXBLEND_INVSRCCOLOR);
             graph.SetInput<int>(block, 3, YXTEXTUREBLEND_COPY);
         },
         [](State &s, const Scene &) {
             Put(s.material, "blend", TRUE);
             Put(s.material, "source", YXBLEND_SRCCOLOR);
             Put(s.material, "dest", YXBLEND_INVSRCCOLOR);
             Put(s.material, "texture blend", YXTEXTUREBLEND_COPY);
         }},
        {"unread: untouched", "Set Blend Modes", Target::Material, kNothing, kUnchanged},
        {"read, alpha kept", "Set Diffuse", Target::Material, Feed<YxColor>({{0, YxColor(0.1f, 0.2f, 0.3f, 0.9f)}}),
         [](State &s, const Scene &) { Put(s.material, "diffuse", YxColor(0.1f, 0.2f, 0.3f, 0.25f)); }},
        {"read with its alpha", "Set Diffuse", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             // Input 1 decides about alpha. Here it is FALSE and the colour's 0.5 is taken; left
             // without a source, as in the case above, it keeps the material's 0.25 and drops the
             // colour's 0.9.
             graph.SetInput(block, 0, YxColor(0.1f, 0.2f, 0.3f, 0.5f));
             graph.SetInput<BOOL>(block, 1, FALSE);
         },
         [](State &s, const Scene &) { Put(s.material, "diffuse", YxColor(0.1f, 0.2f, 0.3f, 0.5f)); }},
        {"fallback", "Set Diffuse", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "diffuse", YxColor(1, 1, 1, 0.25f)); }},
        {"read", "Set Emissive", Target::Material, Feed<YxColor>({{0, kRed}}),
         [](State &s, const Scene &) { Put(s.material, "emissive", kRed); }},
        {"fallback", "Set Emissive", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "emissive", kBlack); }},
        {"read", "Set Fill Mode", Target::Material, Feed<int>({{0, YXFILL_POINT}}),
         [](State &s, const Scene &) { Put(s.material, "fill", YXFILL_POINT); }},
        {"fallback", "Set Fill Mode", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "fill", YXFILL_WIREFRAME); }},
        {"read", "Set Specular Power", Target::Material, Feed<float>({{0, 12.5f}}),
         [](State &s, const Scene &) { Put(s.material, "power", std::to_string(12.5f)); }},
        {"fallback", "Set Specular Power", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "power", std::to_string(0.0f)); }},
        {"read", "Set Shade Mode", Target::Material, Feed<int>({{0, YXSHADE_GOURAUD}}),
         [](State &s, const Scene &) { Put(s.material, "shade", YXSHADE_GOURAUD); },
         [](const Scene &scene) { scene.material->SetShadeMode(YXSHADE_FLAT); }},
        {"fallback", "Set Shade Mode", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "shade", YXSHADE_FLAT); }},
        {"read", "Set Specular", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             // Input 1 is the specular power. It has no fallback: the next case leaves it without
             // a source and expects the scene's power of 7 to remain.
             graph.SetInput(block, 0, kRed);
             graph.SetInput(block, 1, 33.0f);
         },
         [](State &s, const Scene &) {
             Put(s.material, "specular", kRed);
             Put(s.material, "power", std::to_string(33.0f));
         }},
        {"fallback, power unread", "Set Specular", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "specular", kBlack); }},
        {"read", "Set Src Blend", Target::Material, Feed<int>({{0, YXBLEND_DESTALPHA}}),
         [](State &s, const Scene &) { Put(s.material, "source", YXBLEND_DESTALPHA); }},
        {"fallback", "Set Src Blend", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "source", YXBLEND_ONE); }},
        {"read", "Set Texture", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) {
             // A source holding null is not the same as no source. Of the two cases that follow,
             // the first expects the texture to be cleared and the second expects it to stay; both
             // set a texture beforehand to show the difference.
             graph.SetObject(block, 0, scene.texture);
             graph.SetInput<BOOL>(block, 1, TRUE);
             graph.SetInput<int>(block, 2, YXTEXTURE_ADDRESSMIRROR);
         },
         [](State &s, const Scene &) {
             Put(s.material, "texture", "Texture");
             Put(s.material, "perspective", TRUE);
             Put(s.material, "address", YXTEXTURE_ADDRESSMIRROR);
         }},
        {"a source holding none clears it", "Set Texture", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) { graph.SetObject(block, 0, nullptr); },
         [](State &s, const Scene &) { Put(s.material, "texture", "none"); },
         [](const Scene &scene) { scene.material->SetTexture(scene.texture); }},
        {"no source: the texture stays", "Set Texture", Target::Material, kNothing, kUnchanged,
         [](const Scene &scene) { scene.material->SetTexture(scene.texture); }},
        {"read", "Set Texture Mag", Target::Material, Feed<int>({{0, YXTEXTUREFILTER_ANISOTROPIC}}),
         [](State &s, const Scene &) { Put(s.material, "mag", YXTEXTUREFILTER_ANISOTROPIC); }},
        {"fallback", "Set Texture Mag", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "mag", YXTEXTUREFILTER_LINEAR); }},
        {"read", "Set Texture Min", Target::Material, Feed<int>({{0, YXTEXTUREFILTER_MIPLINEAR}}),
         [](State &s, const Scene &) { Put(s.material, "min", YXTEXTUREFILTER_MIPLINEAR); }},
        {"fallback", "Set Texture Min", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "min", YXTEXTUREFILTER_LINEAR); }},
        {"read", "Set Both Sided", Target::Material, Feed<BOOL>({{0, FALSE}}),
         [](State &s, const Scene &) { Put(s.material, "two sided", FALSE); },
         [](const Scene &scene) { scene.material->SetTwoSided(TRUE); }},
        {"fallback", "Set Both Sided", Target::Material, kNothing,
         [](State &s, const Scene &) { Put(s.material, "two sided", TRUE); }},
        {"read", "Set Material Z Buffer", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             // The scene starts with z writing off, where writing FALSE would show nothing; the
             // case's prepare step turns it on first.
             graph.SetInput<BOOL>(block, 0, FALSE);
             graph.SetInput<int>(block, 1, YXCMP_GREATER);
         },
         [](State &s, const Scene &) {
             Put(s.material, "z write", FALSE);
             Put(s.material, "z func", YXCMP_GREATER);
         },
         [](const Scene &scene) { scene.material->EnableZWrite(TRUE); }},
        {"fallback", "Set Material Z Buffer", Target::Material, kNothing,
         [](State &s, const Scene &) {
             // The scene has FALSE and YXCMP_ALWAYS, so both fallbacks have to be written for the
             // case to pass.
             Put(s.material, "z write", TRUE);
             Put(s.material, "z func", YXCMP_LESSEQUAL);
         }},
        {"read", "Set Alpha Test", Target::Material,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             graph.SetInput<BOOL>(block, 0, TRUE);
             graph.SetInput<int>(block, 1, YXCMP_LESS);
             graph.SetInput<int>(block, 2, 200);
         },
         [](State &s, const Scene &) {
             Put(s.material, "alpha test", TRUE);
             Put(s.material, "alpha func", YXCMP_LESS);
             Put(s.material, "alpha ref", 200);
         }},
        {"unread: untouched", "Set Alpha Test", Target::Material, kNothing, kUnchanged},
        {"read", "Set Lighting Mode", Target::Entity, Feed<int>({{0, YX_LITMESH}}),
         [](State &s, const Scene &) { Put(s.mesh, "lit", YX_LITMESH); },
         [](const Scene &scene) { scene.mesh->SetLitMode(YX_PRELITMESH); }},
        {"fallback", "Set Lighting Mode", Target::Entity, kNothing,
         [](State &s, const Scene &) { Put(s.mesh, "lit", YX_PRELITMESH); }},
        {"applied to the whole mesh", "Set Material", Target::Entity,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) { graph.SetObject(block, 0, scene.other); },
         [](State &s, const Scene &) { Put(s.mesh, "material", "Other"); }},
        {"replacing one", "Set Material", Target::Entity,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) {
             // Input 1 names the material to replace. The mesh has only that one, so the result
             // equals that of the whole-mesh case.
             graph.SetObject(block, 0, scene.other);
             graph.SetObject(block, 1, scene.material);
         },
         [](State &s, const Scene &) { Put(s.mesh, "material", "Other"); }},
        {"on a 3D sprite", "Set Material", Target::Sprite,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) { graph.SetObject(block, 0, scene.other); },
         [](State &s, const Scene &) { s.sprite = "Other"; }},
        {"read", "Set Material 3DSprite", Target::Sprite,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) { graph.SetObject(block, 0, scene.other); },
         [](State &s, const Scene &) { s.sprite = "Other"; }},
        {"read", "Set Prelit Color", Target::Entity,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             graph.SetInput(block, 0, kRed);
             graph.SetInput(block, 1, YxColor(0, 0, 1, 0));
         },
         [](State &s, const Scene &) {
             // The lit mode changes along with the colours. In the packed form alpha is the
             // highest byte, then red, green and blue: (1, 0, 0, 1) is ffff0000 and (0, 0, 1, 0)
             // is 000000ff.
             Put(s.mesh, "lit", YX_PRELITMESH);
             Put(s.mesh, "colours", "ffff0000");
             Put(s.mesh, "speculars", "000000ff");
         }},
        {"fallback", "Set Prelit Color", Target::Entity, kNothing,
         [](State &s, const Scene &) {
             // The fallback is white with an alpha byte of 0x80, and a specular colour of zero in
             // all four channels.
             Put(s.mesh, "lit", YX_PRELITMESH);
             Put(s.mesh, "colours", "80ffffff");
             Put(s.mesh, "speculars", "00000000");
         }},
        {"on a 3D sprite: its material", "Set Prelit Color", Target::Sprite,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             graph.SetInput(block, 0, kRed);
             graph.SetInput(block, 1, YxColor(0, 0, 1, 0));
         },
         [](State &s, const Scene &) {
             // A sprite takes the same inputs, but they go to the diffuse and specular colours of
             // its material, which prepare attaches before the state is read.
             Put(s.material, "diffuse", kRed);
             Put(s.material, "specular", YxColor(0, 0, 1, 0));
         },
         [](const Scene &scene) { scene.sprite->SetMaterial(scene.material); }},
        {"set", "Set Transparent", Target::Mesh, kNothing,
         [](State &s, const Scene &) { Put(s.mesh, "transparent", TRUE); }},
        {"unset", "Set Transparent", Target::Mesh, kNothing,
         [](State &s, const Scene &) { Put(s.mesh, "transparent", FALSE); },
         [](const Scene &scene) { scene.mesh->SetTransparent(TRUE); }, 1},
        {"read", "Set Wrap Mode", Target::Entity, Feed<int>({{0, YXTEXTURE_WRAPU}}),
         [](State &s, const Scene &) { Put(s.mesh, "wrap", YXTEXTURE_WRAPU); }},
        {"fallback", "Set Wrap Mode", Target::Entity, kNothing,
         [](State &s, const Scene &) { Put(s.mesh, "wrap", 0); }},
        {"read", "Activate Channel", Target::Mesh,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &) {
             // The prepare step switches the channel off so that TRUE is a change. In the fallback
             // case the channel starts active and is switched off, and the index left unread means
             // channel 0.
             graph.SetInput(block, 0, 0);
             graph.SetInput<BOOL>(block, 1, TRUE);
         },
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_ONE, YXBLEND_ZERO, TRUE); },
         [](const Scene &scene) { scene.mesh->ActivateChannel(0, FALSE); }},
        {"fallback", "Activate Channel", Target::Mesh, kNothing,
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_ONE, YXBLEND_ZERO, FALSE); }},
        {"read", "Add Channel", Target::Mesh,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) { graph.SetObject(block, 0, scene.other); },
         [](State &s, const Scene &) { s.channels.push_back(Channel("Other", YXBLEND_ZERO, YXBLEND_SRCCOLOR, TRUE)); }},
        {"by index", "Remove Channel", Target::Mesh, Feed<int>({{0, 0}}),
         [](State &s, const Scene &) { s.channels.clear(); }},
        {"by material", "Remove Channel", Target::Mesh,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) { graph.SetObject(block, 1, scene.channel); },
         [](State &s, const Scene &) { s.channels.clear(); }},
        {"-1 without material: none", "Remove Channel", Target::Mesh, kNothing, kUnchanged},
        {"an index past the channels: none", "Remove Channel", Target::Mesh, Feed<int>({{0, 1}}), kUnchanged},
        {"read", "Set Channel Dest Blend", Target::Mesh, Feed<int>({{0, 0}, {1, YXBLEND_DESTALPHA}}),
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_ONE, YXBLEND_DESTALPHA, TRUE); }},
        {"fallback", "Set Channel Dest Blend", Target::Mesh, kNothing,
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_ONE, YXBLEND_INVSRCALPHA, TRUE); }},
        {"read", "Set Channel Material", Target::Mesh,
         [](ZMBlockGraph &graph, ZMBehavior *block, const Scene &scene) {
             // Changing the material leaves the channel's blend modes and activity as they were.
             // An index outside the channels, such as 3 or -1 in the cases below, must change
             // nothing and still give ZMBR_OK.
             graph.SetInput(block, 0, 0);
             graph.SetObject(block, 1, scene.other);
         },
         [](State &s, const Scene &) { s.channels[0] = Channel("Other", YXBLEND_ONE, YXBLEND_ZERO, TRUE); }},
        {"read", "Set Channel Src Blend", Target::Mesh, Feed<int>({{0, 0}, {1, YXBLEND_DESTCOLOR}}),
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_DESTCOLOR, YXBLEND_ZERO, TRUE); }},
        {"fallback", "Set Channel Src Blend", Target::Mesh, kNothing,
         [](State &s, const Scene &) { s.channels[0] = Channel("Channel", YXBLEND_SRCALPHA, YXBLEND_ZERO, TRUE); }},
        {"a channel past the last: none", "Set Channel Src Blend", Target::Mesh,
         Feed<int>({{0, 3}, {1, YXBLEND_DESTCOLOR}}), kUnchanged},
        {"a negative channel: none", "Set Channel Dest Blend", Target::Mesh,
         Feed<int>({{0, -1}, {1, YXBLEND_DESTCOLOR}}), kUnchanged},
    };
    return cases;
}

class MaterialSettersTest : public MaterialsFixture {
protected:
    Scene MakeScene() {
        Scene scene{NewMaterial("Material"),
                    NewMaterial("Other"),
                    NewMaterial("Channel"),
                    NewTexture("Texture"),
                    nullptr,
                    nullptr,
                    nullptr};
        ZMMaterial &m = *scene.material;
        // The values from here on differ from what the cases expect, with prepare steps making up
        // for the few that match, so a block that does nothing cannot pass by chance.
        m.SetPower(7);
        m.SetAmbient(YxColor(0.1f, 0.1f, 0.1f, 0.1f));
        m.SetDiffuse(YxColor(0.5f, 0.5f, 0.5f, 0.25f));
        m.SetSpecular(YxColor(0.3f, 0.3f, 0.3f, 0.3f));
        m.SetEmissive(YxColor(0.6f, 0.6f, 0.6f, 0.6f));
        m.SetTextureBlendMode(YXTEXTUREBLEND_DECAL);
        m.SetTextureMinMode(YXTEXTUREFILTER_NEAREST);
        m.SetTextureMagMode(YXTEXTUREFILTER_NEAREST);
        m.SetTextureAddressMode(YXTEXTURE_ADDRESSCLAMP);
        m.SetSourceBlend(YXBLEND_ZERO);
        m.SetDestBlend(YXBLEND_ONE);
        m.SetTwoSided(FALSE);
        m.EnableZWrite(FALSE);
        m.EnableAlphaBlend(FALSE);
        m.SetZFunc(YXCMP_ALWAYS);
        m.EnablePerpectiveCorrection(FALSE);
        m.SetFillMode(YXFILL_SOLID);
        m.SetShadeMode(YXSHADE_GOURAUD);
        m.EnableAlphaTest(FALSE);
        m.SetAlphaFunc(YXCMP_NEVER);
        m.SetAlphaRef(9);
        scene.mesh = m_Kit.MakeBoxMesh("Mesh", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)), 0xFF203040,
                                       scene.material);
        scene.mesh->SetWrapMode(YXTEXTURE_WRAPMODE(3));
        scene.mesh->SetLitMode(YX_LITMESH);
        // The cases address this channel as 0. An ASSERT is not possible here, since the function
        // returns a value.
        EXPECT_EQ(scene.mesh->AddChannel(scene.channel), 0);
        // Set Channel Src Blend and Set Channel Dest Blend fall back to YXBLEND_SRCALPHA and
        // YXBLEND_INVSRCALPHA, so a start of ONE and ZERO shows both.
        scene.mesh->SetChannelSourceBlend(0, YXBLEND_ONE);
        scene.mesh->SetChannelDestBlend(0, YXBLEND_ZERO);
        scene.entity = m_Kit.MakeEntity("Entity", YxVector(0, 0, 0), nullptr, scene.mesh);
        scene.sprite = m_Kit.MakeSprite3D("Sprite");
        return scene;
    }
    static ZMObject *TargetOf(const Scene &iScene, Target iTarget) {
        switch (iTarget) {
        case Target::Material:
            return iScene.material;
        case Target::Mesh:
            return iScene.mesh;
        case Target::Entity:
            return iScene.entity;
        case Target::Sprite:
            return iScene.sprite;
        }
        return nullptr;
    }
};

TEST_F(MaterialSettersTest, EachChangesExactlyItsPropertyToTheReadValueOrItsFallback) {
    for (const Case &c : Cases()) {
        SCOPED_TRACE(std::string(c.block) + ": " + c.label);
        // A new scene for each case, so that no change carries over into the next one.
        const Scene scene = MakeScene();
        // Cases aimed at the entity work through its current mesh; with another one, the state
        // read would miss their effect.
        ASSERT_EQ(scene.entity->GetCurrentMesh(), scene.mesh);
        if (c.prepare)
            c.prepare(scene);
        // Read after prepare, so that its changes belong to both states, and before the block
        // runs.
        State expected = scene.Read();
        c.change(expected, scene);
        ZMBehavior *block = Graph(c.block, TargetOf(scene, c.target));
        c.feed(*m_Graph, block, scene);
        EXPECT_EQ(m_Graph->Frame({c.pin}), Fired{"Out"});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_OK);
        // Compares everything, so a property changed by the way fails the case just as a wanted
        // change that is missing does.
        EXPECT_EQ(scene.Read(), expected);
    }
}

TEST_F(MaterialSettersTest, WithoutTargetEachEndsInATargetError) {
    // One scene serves all cases since none of the blocks is given a target, and a single check at
    // the end covers them together.
    const Scene scene = MakeScene();
    const State before = scene.Read();
    for (const Case &c : Cases()) {
        SCOPED_TRACE(c.block);
        ZMBehavior *block = Graph(c.block, nullptr);
        m_Graph->Frame({c.pin});
        EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR);
    }
    EXPECT_EQ(scene.Read(), before);
}

TEST_F(MaterialSettersTest, AnEntityWithoutMeshTakesNoSetting) {
    const Scene scene = MakeScene();
    ZM3dEntity *empty = m_Kit.MakeEntity("Empty");
    const State before = scene.Read();
    // What counts as an error differs by block: two report one, and two end with ZMBR_OK although
    // they had nothing to set.
    const std::pair<const char *, int> results[] = {
        {"Set Lighting Mode", ZMBR_PARAMETERERROR},
        {"Set Prelit Color", ZMBR_TARGETERROR},
        {"Set Wrap Mode", ZMBR_OK},
        {"Set Material", ZMBR_OK},
    };
    for (const auto &[name, result] : results) {
        SCOPED_TRACE(name);
        ZMBehavior *block = Graph(name, empty);
        m_Graph->SetObject(block, 0, scene.other);
        m_Graph->Frame({0});
        EXPECT_EQ(ZMBlockGraph::Result(block), result);
    }
    EXPECT_EQ(scene.Read(), before);
}

TEST_F(MaterialSettersTest, SetDiffuseKeepingAlphaNeverChangesItWhateverTheColoursAlpha) {
    const Scene scene = MakeScene();
    ZMBehavior *block = Graph("Set Diffuse", scene.material);
    // The same block runs four times, with alphas from 0 to beyond 1.
    for (float alpha : {0.0f, 0.5f, 1.0f, 2.0f}) {
        m_Graph->SetInput(block, 0, YxColor(0.2f, 0.3f, 0.4f, alpha));
        m_Graph->SetInput<BOOL>(block, 1, TRUE);
        m_Graph->Frame({0});
        // Exact, because the stored alpha should not be touched at all, not merely come out close.
        EXPECT_EQ(scene.material->GetDiffuse().a, 0.25f) << alpha;
        EXPECT_EQ(scene.material->GetDiffuse().g, 0.3f);
        // Even an alpha below 1 must not turn blending on, unlike in the next test.
        EXPECT_FALSE(scene.material->AlphaBlendEnabled());
    }
}

TEST_F(MaterialSettersTest, AnOlderSetDiffuseBlendsByTheColoursAlpha) {
    const Scene scene = MakeScene();
    ZMBehavior *block = Graph("Set Diffuse", scene.material);
    // With this version number the block also sets the blending state from the colour's alpha,
    // which the test goes through in three steps: below 1, exactly 1 and above 1.
    block->SetVersion(0x00010000);
    // Takes the colour's alpha; with TRUE the material's own would be kept.
    m_Graph->SetInput<BOOL>(block, 1, FALSE);
    m_Graph->SetInput(block, 0, YxColor(1, 1, 1, 0.5f));
    m_Graph->Frame({0});
    EXPECT_TRUE(scene.material->AlphaBlendEnabled());
    // The scene starts with ZERO and ONE, so both modes checked here come from the block.
    EXPECT_EQ(scene.material->GetSourceBlend(), YXBLEND_SRCALPHA);
    EXPECT_EQ(scene.material->GetDestBlend(), YXBLEND_INVSRCALPHA);
    EXPECT_EQ(scene.material->GetDiffuse().a, 0.5f);

    m_Graph->SetInput(block, 0, YxColor(1, 1, 1, 1));
    m_Graph->Frame({0});
    EXPECT_FALSE(scene.material->AlphaBlendEnabled()) << "opaque: blending off";

    // The step before switched blending off, so it is switched on by hand; otherwise an untouched
    // state and one switched off would look the same.
    scene.material->EnableAlphaBlend(TRUE);
    m_Graph->SetInput(block, 0, YxColor(1, 1, 1, 1.5f));
    m_Graph->Frame({0});
    EXPECT_TRUE(scene.material->AlphaBlendEnabled()) << "above 1: blending untouched";
}

TEST_F(MaterialSettersTest, AddChannelGivesTheNewChannelsIndex) {
    const Scene scene = MakeScene();
    ZMBehavior *block = Graph("Add Channel", scene.mesh);
    m_Graph->SetObject(block, 0, scene.other);
    m_Graph->Frame({0});
    // The scene's mesh already has channel 0, so the new one gets index 1.
    EXPECT_EQ(m_Graph->Output<int>(block, 0), 1);
    EXPECT_EQ(scene.mesh->GetChannelMaterial(1), scene.other);
}

} // namespace

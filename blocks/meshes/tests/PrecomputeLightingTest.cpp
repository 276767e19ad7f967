// "Precompute Lighting" on a lit box of two materials, moved away from the
// origin, against a numpy reference of point, spot and directional lighting
// with specular; the base colour without lights; the lights it must leave
// out; and the error without a mesh.

#include "blocks/meshes/tests/DeformationFixture.h"
#include "engine/core/ZMLevel.h"
#include "engine/core/ZMScene.h"
#include "foundation/math/YxColor.h"
#include "platform/testing/PythonOracle.h"
#include "render/engine/ZMMaterial.h"
#include "render/entities/ZMLight.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

using Fired = std::vector<std::string>;

// Input: ambient, object position, eye, specular flag, the light count and
// per light its type, position, direction, colour, range, attenuations, hot
// spot and fall-off; then the vertex count and per vertex its position,
// normal and material (ambient, diffuse with alpha, specular, emissive,
// power). Output: each vertex's packed channels a, r, g, b.
const char *kNumpyPrelight = R"PY(
import sys
import numpy as np
w = [float(x) for x in sys.stdin.read().split()]
at = 0
def take(n=1):
    global at
    at += n
    return np.array(w[at - n:at]) if n > 1 else w[at - 1]
ambient, origin, eye = take(3), take(3), take(3)
spec_on = take() != 0
lights = []
for _ in range(int(take())):
    lights.append(dict(kind=int(take()), pos=take(3), dir=take(3), col=take(3), range=take(),
                       att=take(3), hot=take(), fall=take()))
for _ in range(int(take())):
    p, n = take(3), take(3)
    m_amb, m_dif, m_spe, m_emi, power = take(3), take(4), take(3), take(3), take()
    dsum, ssum = np.zeros(3), np.zeros(3)
    for l in lights:
        toward = (l['pos'] - origin) if l['kind'] == 1 else -l['dir'] / np.linalg.norm(l['dir'])
        k = 1.0
        if l['kind'] in (1, 2):
            lp = l['pos'] - origin
            axis = -l['dir'] / np.linalg.norm(l['dir'])
            toward = lp if l['kind'] == 1 else axis
            v = lp - p
            d = np.linalg.norm(v)
            if d >= l['range']:
                continue
            x = (l['range'] - d) / l['range']
            k = l['att'][0] + l['att'][1] * x + l['att'][2] * x * x
            if l['kind'] == 2:
                c = np.dot(v / d, axis)
                cf, ch = np.cos(l['fall'] / 2), np.cos(l['hot'] / 2)
                s = 0.0 if c <= cf else 1.0 if c > ch else (c - cf) / (ch - cf)
                k *= s
            i = k * np.dot(n, v) / d
        else:
            i = np.dot(n, toward)
        if i > 0:
            dsum += i * l['col']
        if spec_on and power != 0:
            half = eye / np.linalg.norm(eye) + toward
            h = np.dot(n, half / np.linalg.norm(half))
            if h > 0 and k > 0:
                ssum += h ** power * k * l['col']
    rgb = ssum * m_spe + dsum * m_dif[:3] + ambient * m_amb + m_emi
    out = [np.clip(m_dif[3], 0, 1)] + list(np.clip(rgb, 0, 1))
    print(' '.join(str(int(c * 255)) for c in out))
)PY";

// One set of values feeds both the engine material and the reference script, so the two sides
// cannot differ in their input. The diffuse alpha becomes the alpha of the vertex colour.
struct Material {
    YxColor ambient, diffuse, specular, emissive;
    float power;
};

// Like the material, it is used for the engine light and for the script. The type is written as a
// number: the script treats 1 as a point light, 2 as a spot and the rest as directional.
struct Light {
    YXLIGHT_TYPE type;
    YxVector position, direction;
    YxColor color;
    float range;
    float attenuation[3];
    // Full cone angles in radians, which the script halves before taking the cosine. For a spot
    // they must differ, because the falloff divides by the difference of the two cosines.
    float hotSpot, fallOff;
};

// Away from the origin so that light positions have to be brought into the object's space. The
// object is not turned, so a subtraction does it: a light at (1.5, 3.5, -1) becomes (0.5, 3, 1).
const YxVector kObjectAt(1, 0.5f, -2);
// The script uses only the direction from the world origin to this point, the same for all
// vertices, when it builds the half vector for specular.
const YxVector kEye(2, 5, -10);
const ZMDWORD kAmbient = 0xFF336699;

class PrecomputeLightingTest : public DeformationFixture {
protected:
    // Ambient colour and viewpoint are set up before any block runs, since both enter the colours
    // that the tests expect.
    PrecomputeLightingTest() {
        m_Kit.LevelScene()->SetAmbientLightColor(kAmbient);
        Render()->GetViewpoint()->SetPosition(&kEye);
    }

    ZMMaterial *NewMaterial(const char *iName, const Material &iColors) {
        auto *material = static_cast<ZMMaterial *>(Context().CreateObject(ZMCID_MATERIAL, iName));
        material->SetAmbient(iColors.ambient);
        material->SetDiffuse(iColors.diffuse);
        material->SetSpecular(iColors.specular);
        material->SetEmissive(iColors.emissive);
        material->SetPower(iColors.power);
        return material;
    }
    // A lit box whose first three sides have the first material and the
    // others the second; its object stands at kObjectAt.
    ZM3dEntity *LitBox(ZMMaterial *iFirst, ZMMaterial *iSecond) {
        ZMMesh *mesh = m_Kit.MakeBoxMesh("Lit", YxBbox(YxVector(-1, -1, -1), YxVector(1, 1, 1)), 0, iFirst);
        // A side has two faces and four vertices. Three sides are faces 0 to 5 and vertices 0 to
        // 11, which is why the tests give vertices below 12 the first material.
        for (int f = 6; f < mesh->GetFaceCount(); ++f)
            mesh->SetFaceMaterial(f, iSecond);
        // The mesh starts out lit, so finding it prelit afterwards shows that the block changed
        // the mode.
        mesh->SetLitMode(YX_LITMESH);
        // The normals are used by the block and are also read back for the script, so they have to
        // exist before the frame.
        mesh->BuildNormals();
        ZM3dEntity *object = Target(mesh);
        object->SetPosition(&kObjectAt);
        return object;
    }
    // A target light in the level, active in its scene.
    ZMLight *AddLight(const Light &iLight, bool iInScene = true, ZM_CLASSID iClass = ZMCID_TARGETLIGHT) {
        auto *light = static_cast<ZMLight *>(Context().CreateObject(iClass, "Light"));
        light->SetType(iLight.type);
        light->SetPosition(&iLight.position);
        // The up vector must not be parallel to the direction or no orientation can be built from
        // the two. A light pointing along (0, -1, 0) therefore takes the x axis.
        const YxVector up = std::fabs(iLight.direction.y) > 0.9f ? YxVector(1, 0, 0) : YxVector(0, 1, 0);
        light->SetOrientation(&iLight.direction, &up);
        light->SetColor(iLight.color);
        light->SetRange(iLight.range);
        light->SetConstantAttenuation(iLight.attenuation[0]);
        light->SetLinearAttenuation(iLight.attenuation[1]);
        light->SetQuadraticAttenuation(iLight.attenuation[2]);
        light->SetHotSpot(iLight.hotSpot);
        light->SetFallOff(iLight.fallOff);
        light->SetSpecularFlag(TRUE);
        light->Show();
        EXPECT_EQ(m_Kit.Level()->AddObject(light), ZMERR_OK);
        // A light added to the level but not activated stays outside the scene, which one test
        // uses to prove that such a light is left out.
        if (iInScene)
            m_Kit.LevelScene()->Activate(light, FALSE);
        return light;
    }
    ZMBehavior *Lighter(ZM3dEntity *iTarget, BOOL iSpecular) {
        ZMBehavior *block = Deformer("Precompute Lighting", iTarget);
        GraphOf().SetInput(block, 0, iSpecular);
        return block;
    }
    // Each number is followed by a space. The script splits its input on blanks and reads by
    // position alone, so the order of these calls has to match the order in which it takes the
    // values.
    static void Put(std::ostream &oInput, const YxVector &iVector) {
        oInput << iVector.x << " " << iVector.y << " " << iVector.z << " ";
    }
    // Only the diffuse colour is written with alpha, since the script takes four numbers for it
    // and three for the other colours. One number more or less would shift everything after it.
    static void Put(std::ostream &oInput, const YxColor &iColor, bool iAlpha = false) {
        oInput << iColor.r << " " << iColor.g << " " << iColor.b << " ";
        if (iAlpha)
            oInput << iColor.a << " ";
    }
    static void ExpectChannels(ZMDWORD iColor, const int iExpected[4], const std::string &iWhat) {
        // The shift binds tighter than the mask, so each channel is moved down first and then cut
        // to a byte: 0xFF336699 gives 255, 51, 102 and 153.
        const int channels[4] = {int(iColor >> 24), int(iColor >> 16 & 0xFF), int(iColor >> 8 & 0xFF),
                                 int(iColor & 0xFF)};
        // One step of difference is allowed because the script computes in double precision and
        // cuts off the fraction, so a value close to a whole number can fall on either side.
        for (int c = 0; c < 4; ++c)
            EXPECT_LE(std::abs(channels[c] - iExpected[c]), 1) << iWhat << " channel " << c;
    }
};

// The two materials differ in every colour, in alpha and in power, so a vertex lit with the wrong
// one stands out. The alphas 0.75 and 0.5 become 191 and 127 in the script's output.
const Material kFirst{{0.5f, 0.25f, 1, 1}, {0.8f, 0.6f, 0.4f, 0.75f}, {1, 1, 1, 1}, {0.05f, 0, 0.1f, 1}, 8};
const Material kSecond{{1, 1, 0.5f, 1}, {0.3f, 0.9f, 0.7f, 0.5f}, {0.5f, 0.5f, 0.2f, 1}, {0, 0.1f, 0, 1}, 1};

TEST_F(PrecomputeLightingTest, PointSpotAndDirectionalLightsWithSpecularEqualTheReference) {
    // Each light takes another path through the falloff: the point light only fades with distance,
    // the spot fades with distance and angle, and the directional light uses neither, so its range
    // of 0 does not switch it off.
    const Light lights[] = {
        {YX_LIGHTPOINT, {1.5f, 3.5f, -1.0f}, {0, -1, 0}, {0.9f, 0.7f, 0.5f, 1}, 6, {0.6f, 0.3f, 0.2f}, 0, 0},
        {YX_LIGHTSPOT,
         {4.5f, 0.8f, -2.2f},
         {-1, 0, 0},
         {0.2f, 0.6f, 0.9f, 1},
         9,
         {0.5f, 0.5f, 0.4f},
         0.5f,
         1.6f},
        {YX_LIGHTDIREC, {0, 0, 0}, {0.3f, -0.5f, 0.8f}, {0.4f, 0.4f, 0.3f, 1}, 0, {1, 0, 0}, 0, 0},
    };
    // The same scene runs without and with specular. Materials, box and lights are made anew each
    // time, because the block leaves its mesh prelit.
    for (const BOOL specular : {FALSE, TRUE}) {
        ZMMaterial *first = NewMaterial("First", kFirst), *second = NewMaterial("Second", kSecond);
        ZM3dEntity *object = LitBox(first, second);
        std::vector<ZMLight *> made;
        for (const Light &l : lights)
            made.push_back(AddLight(l));
        Lighter(object, specular);
        EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
        // The lights have done their work once the frame is drawn. Left alive, they would light
        // the second pass as well, with six lights where the script is told of three.
        for (ZMLight *light : made)
            Context().DestroyObject(light);

        std::ostringstream input;
        // Nine significant digits are enough to bring a float back unchanged, so the text between
        // the two programs adds no error.
        input.precision(9);
        Put(input, YxColor(kAmbient));
        Put(input, kObjectAt);
        Put(input, kEye);
        input << int(specular) << " " << std::size(lights) << "\n";
        for (const Light &l : lights) {
            input << int(l.type) << " ";
            Put(input, l.position);
            Put(input, l.direction);
            Put(input, l.color);
            input << l.range << " " << l.attenuation[0] << " " << l.attenuation[1] << " " << l.attenuation[2]
                  << " " << l.hotSpot << " " << l.fallOff << "\n";
        }
        // Positions and normals are taken from the mesh the block worked on, in its own space; the
        // script moves the lights to match.
        ZMMesh *mesh = object->GetCurrentMesh();
        input << mesh->GetVertexCount() << "\n";
        for (int v = 0; v < mesh->GetVertexCount(); ++v) {
            YxVector position, normal;
            mesh->GetVertexPosition(v, &position);
            mesh->GetVertexNormal(v, &normal);
            Put(input, position);
            Put(input, normal);
            const Material &m = v < 12 ? kFirst : kSecond;
            Put(input, m.ambient);
            Put(input, m.diffuse, true);
            Put(input, m.specular);
            Put(input, m.emissive);
            input << m.power << "\n";
        }
        const PythonOracleResult oracle = RunPythonOracle(kNumpyPrelight, input.str());
        ASSERT_TRUE(oracle.ok) << oracle.output;
        std::istringstream expected(oracle.output);
        for (int v = 0; v < mesh->GetVertexCount(); ++v) {
            int channels[4];
            // The script prints four numbers for each vertex. Output that is too short stops the
            // test here, before unset channels could be compared.
            for (int &c : channels)
                ASSERT_TRUE(expected >> c) << oracle.output;
            ExpectChannels(mesh->GetVertexColor(v), channels,
                           "vertex " + std::to_string(v) + (specular ? " with specular" : ""));
            // The script adds the highlight to the vertex colour itself, so the mesh's separate
            // specular colour has to be zero even in the pass with specular.
            EXPECT_EQ(mesh->GetVertexSpecularColor(v), 0u);
        }
        EXPECT_EQ(mesh->GetLitMode(), YX_PRELITMESH);
    }
}

TEST_F(PrecomputeLightingTest, WithoutTargetLightsEveryVertexGetsTheBaseColourWithTheDiffuseAlpha) {
    ZMMaterial *first = NewMaterial("First", kFirst), *second = NewMaterial("Second", kSecond);
    ZM3dEntity *object = LitBox(first, second);
    // Lights it must not see: a plain light, and a target light outside the scene.
    const Light bright{YX_LIGHTPOINT, {1, 0.5f, -4}, {0, 0, 1}, {1, 1, 1, 1}, 50, {1, 0, 0}, 0, 0};
    // Both lights are strong enough to show if they were used: 2 units in front of the box's
    // center, with range 50 and no fading. The first has the wrong class, the second is not active
    // in the scene.
    AddLight(bright, true, ZMCID_LIGHT);
    AddLight(bright, false);
    Lighter(object, TRUE);
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    const YxColor ambient(kAmbient);
    ZMMesh *mesh = object->GetCurrentMesh();
    for (int v = 0; v < mesh->GetVertexCount(); ++v) {
        const Material &m = v < 12 ? kFirst : kSecond;
        // Ambient times the material's ambient plus emissive, capped at 1. The first material
        // gives 0.2 * 0.5 + 0.05 = 0.15 red, 0.4 * 0.25 = 0.1 green and 0.6 + 0.1 = 0.7 blue.
        const YxColor base(std::min(1.0f, ambient.r * m.ambient.r + m.emissive.r),
                           std::min(1.0f, ambient.g * m.ambient.g + m.emissive.g),
                           std::min(1.0f, ambient.b * m.ambient.b + m.emissive.b), m.diffuse.a);
        // Compared exactly, without the tolerance of the reference test, since both colours are
        // packed by the engine and no light adds rounding of its own.
        EXPECT_EQ(mesh->GetVertexColor(v), base.GetRGBA()) << "vertex " << v;
    }
}

TEST_F(PrecomputeLightingTest, WithoutAMeshItFiresOutAndEndsAsAnError) {
    ZMBehavior *block = Lighter(Target(nullptr), FALSE);
    // The output fires even though there is nothing to light, so a graph goes on; the failure
    // shows only in the block's result.
    EXPECT_EQ(GraphOf().Frame({0}), Fired{"Out"});
    EXPECT_EQ(ZMBlockGraph::Result(block), ZMBR_TARGETERROR);
}

} // namespace

// Every transform operation, run at random on a small hierarchy, against
// matrices the test recomputes in double precision.
#include "engine/core/ZMContext.h"
#include "engine/testing/render/ZMTestRenderEngine.h"
#include "foundation/system/YxProcessor.h"
#include "render/entities/ZM3dEntity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// An absolute limit per matrix element or vector component, not a relative one. It suits the small
// positions and scales used here.
constexpr double kTolerance = 1e-5;

typedef std::array<std::array<double, 4>, 4> Matrix;

// Takes a copy, so a matrix saved before an operation does not change when the engine updates its
// own.
Matrix ToDouble(const YxMatrix &iMatrix) {
    Matrix m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] = iMatrix[i][j];
    return m;
}

// The affine product of the engine's convention: a point goes through
// iSecond first, then through iFirst.
Matrix Product(const Matrix &iFirst, const Matrix &iSecond) {
    Matrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            // Points are row vectors and row 3 holds the translation, so iFirst's translation is
            // added to that row alone. With a parent moved by (0, 0, 10) and a local offset of (5,
            // 0, 0), row 3 becomes (5, 0, 10).
            double s = i == 3 ? iFirst[3][j] : 0.0;
            for (int k = 0; k < 3; ++k)
                s += iSecond[i][k] * iFirst[k][j];
            r[i][j] = s;
        }
        r[i][3] = i == 3 ? 1.0 : 0.0;
    }
    return r;
}

// Works for affine matrices whose 3 by 3 part has a nonzero determinant; nothing here checks for
// that.
Matrix Inverse(const Matrix &m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // The row indices come from j and the column indices from i, which gives the
            // transposed cofactor that an inverse needs. Counting cyclically also takes care of
            // the signs: for i = 0, j = 1 it yields m[2][1] * m[0][2] - m[2][2] * m[0][1].
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
        }
    // The inverse must send the original translation back to the origin, so its own is the negated
    // translation run through the inverted 3 by 3 part. The loop above has to be finished first.
    for (int j = 0; j < 3; ++j)
        r[3][j] = -(m[3][0] * r[0][j] + m[3][1] * r[1][j] + m[3][2] * r[2][j]);
    r[3][3] = 1.0;
    return r;
}

::testing::AssertionResult Near(const Matrix &iActual, const Matrix &iExpected) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(iActual[i][j] - iExpected[i][j]) > kTolerance)
                return ::testing::AssertionFailure() << "element " << i << "," << j << ": " << iActual[i][j]
                                                     << " instead of " << iExpected[i][j];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Near(const YxVector &iActual, const YxVector &iExpected) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(iActual[i] - iExpected[i]) > kTolerance)
            return ::testing::AssertionFailure()
                   << "component " << i << ": " << iActual[i] << " instead of " << iExpected[i];
    return ::testing::AssertionSuccess();
}

// Run with the math library's plain and SSE paths.
class Oracle : public ::testing::TestWithParam<bool> {
protected:
    // The processor features are read before anything changes them, so the destructor can put them
    // back. The constant seed lets a failing step be repeated and gives both math paths the same
    // random sequence.
    Oracle() : m_Features(YxGetProcessorFeatures()), m_Random(20261227) {
        // The first argument names features to switch on, the second features to switch off. The
        // parameter decides which of the two receives the SSE bit.
        YxModifyProcessorFeatures(GetParam() ? YX_PROCESSOR_FEATURE_SSE : 0,
                                  GetParam() ? 0 : YX_PROCESSOR_FEATURE_SSE);
        // The order has to match the indices in the accessors below.
        for (const char *name : {"Root", "Child", "Grandchild", "Still", "Leaf", "Reference"})
            m_Entities.push_back(
                static_cast<ZM3dEntity *>(m_Engine.Context().CreateObject(ZMCID_3DENTITY, name)));
        Child()->SetParent(Root(), FALSE);
        Grandchild()->SetParent(Child(), FALSE);
        Still()->SetParent(Child(), FALSE);
        Leaf()->SetParent(Root(), FALSE);
        // From here on this child keeps its place in the world when an ancestor moves, which the
        // hierarchy check treats as a special case.
        Still()->ModifyMoveableFlags(YX_MOVEABLE_DONTUPDATEFROMPARENT, 0);
        YxVector axis(1, 2, 3);
        // Turned, scaled unevenly and moved off the origin, so that an operation that ignored part
        // of the reference frame would give a different result. It is never a target and stays as
        // set here.
        Reference()->Rotate(&axis, 0.7f);
        Reference()->SetScale(1.3f, 0.8f, 1.1f, FALSE, FALSE);
        Reference()->SetPosition(2, -1, 0.5f);
    }

    ZM3dEntity *Root() { return m_Entities[0]; }
    ZM3dEntity *Child() { return m_Entities[1]; }
    ZM3dEntity *Grandchild() { return m_Entities[2]; }
    ZM3dEntity *Still() { return m_Entities[3]; }
    ZM3dEntity *Leaf() { return m_Entities[4]; }
    ZM3dEntity *Reference() { return m_Entities[5]; }

    float Uniform(float iLow, float iHigh) {
        return std::uniform_real_distribution<float>(iLow, iHigh)(m_Random);
    }
    int Pick(int iCount) { return std::uniform_int_distribution<int>(0, iCount - 1)(m_Random); }
    YxVector Vector(float iRange) {
        return YxVector(Uniform(-iRange, iRange), Uniform(-iRange, iRange), Uniform(-iRange, iRange));
    }
    // Factors between 0.6 and 1.5 stay clear of zero, so the matrices built from them can be
    // inverted.
    YxVector Scale() { return YxVector(Uniform(0.6f, 1.5f), Uniform(0.6f, 1.5f), Uniform(0.6f, 1.5f)); }
    YxMatrix Affine() {
        YxQuaternion turn(Normalize(Vector(1) + YxVector(0.1f)), Uniform(-3, 3));
        YxMatrix m;
        m.RecomposeMatrix(Vector(3), Scale(), turn);
        return m;
    }

    // The world matrix follows the local one for every entity that follows
    // its parent; the still child keeps its world matrix when an ancestor moves.
    void CheckHierarchy(ZM3dEntity *iTarget, const std::vector<Matrix> &iBefore) {
        for (size_t e = 0; e < m_Entities.size(); ++e) {
            ZM3dEntity *entity = m_Entities[e];
            SCOPED_TRACE(entity->GetName());
            const Matrix world = ToDouble(entity->GetWorldMatrix());
            // When the still child is itself the target it did move, so it is then held to the
            // parent-times-local rule like the others.
            if (entity == Still() && iTarget != Still())
                EXPECT_TRUE(Near(world, iBefore[e])) << "it does not follow its parent";
            else if (ZM3dEntity *parent = entity->GetParent())
                EXPECT_TRUE(Near(
                    world, Product(ToDouble(parent->GetWorldMatrix()), ToDouble(entity->GetLocalMatrix()))));
            else
                EXPECT_TRUE(Near(world, ToDouble(entity->GetLocalMatrix())));
            // Compared with an inverse computed from the world matrix just read, so an outdated
            // cached inverse shows up at the first step that leaves one behind.
            EXPECT_TRUE(Near(ToDouble(entity->GetInverseWorldMatrix()), Inverse(world)));
        }
    }

    ~Oracle() override {
        // Switches the SSE bit back on if it was set at the start, and off if it was not. The
        // setting is reached through free functions rather than the fixture, so leaving it changed
        // would affect tests that run later.
        YxModifyProcessorFeatures(m_Features & YX_PROCESSOR_FEATURE_SSE,
                                  ~m_Features & YX_PROCESSOR_FEATURE_SSE);
    }

    DWORD m_Features;
    ZMTestRenderEngine m_Engine;
    std::mt19937 m_Random;
    std::vector<ZM3dEntity *> m_Entities;
};

} // namespace

TEST_P(Oracle, EveryTransformKeepsWorldEqualToParentTimesLocalAndTheInverseExact) {
    // One random call: the entity to change, the frame its arguments are given in (null for the
    // world), and whether its children keep their world matrices.
    struct Step {
        ZM3dEntity *target;
        ZM3dEntity *reference;
        BOOL keep;
    };
    // Each operation checks its own promise after the common checks.
    const std::vector<std::pair<std::string, std::function<void(Step &)>>> operations = {
        {"SetPosition",
         [&](Step &s) {
             const YxVector p = Vector(3);
             // The inverse must be as valid after the move as it was before. A move leaves the 3
             // by 3 part alone, so the inverse needs just a new translation; the hierarchy check
             // then confirms its numbers.
             const BOOL inverseWasValid =
                 (s.target->GetMoveableFlags() & YX_MOVEABLE_INVERSEWORLDMATVALID) != 0;
             s.target->SetPosition(&p, s.reference, s.keep);
             EXPECT_EQ((s.target->GetMoveableFlags() & YX_MOVEABLE_INVERSEWORLDMATVALID) != 0,
                       inverseWasValid)
                 << "patched, not dropped";
             YxVector back;
             s.target->GetPosition(&back, s.reference);
             EXPECT_TRUE(Near(back, p));
         }},
        {"Translate",
         [&](Step &s) {
             YxVector before, after;
             s.target->GetPosition(&before);
             const YxVector v = Vector(0.5f);
             // Null as reference means world axes, so the world position must change by exactly v.
             s.target->Translate(&v, nullptr, s.keep);
             s.target->GetPosition(&after);
             EXPECT_TRUE(Near(after, before + v));
         }},
        {"TranslateInReference",
         [&](Step &s) {
             const YxVector v = Vector(0.5f);
             // No check of its own here: v is expressed in the reference's axes, and the common
             // checks cover the resulting matrices.
             s.target->Translate(&v, s.reference, s.keep);
         }},
        {"Rotate",
         [&](Step &s) {
             YxVector before, after;
             s.target->GetPosition(&before);
             const YxVector axis = Vector(1) + YxVector(0.1f);
             // The axis is read in the reference frame, but the reference is not the pivot, so the
             // world position must stay where it was.
             s.target->Rotate(&axis, Uniform(-2, 2), s.reference, s.keep);
             s.target->GetPosition(&after);
             EXPECT_TRUE(Near(after, before)) << "it turns about its own position";
         }},
        {"SetScaleLocal",
         [&](Step &s) {
             const YxVector scale = Scale();
             // The last argument chooses between local scale (TRUE) and world scale (FALSE). The
             // value is read back the same way it was set.
             s.target->SetScale(&scale, s.keep, TRUE);
             YxVector back;
             s.target->GetScale(&back, TRUE);
             EXPECT_TRUE(Near(back, scale));
         }},
        {"SetScaleWorld",
         [&](Step &s) {
             const YxVector scale = Scale();
             s.target->SetScale(&scale, s.keep, FALSE);
             YxVector back;
             s.target->GetScale(&back, FALSE);
             EXPECT_TRUE(Near(back, scale));
         }},
        {"AddScale",
         [&](Step &s) {
             const YxVector scale(Uniform(0.9f, 1.1f), Uniform(0.9f, 1.1f), Uniform(0.9f, 1.1f));
             s.target->AddScale(&scale, s.keep, Pick(2));
         }},
        {"SetOrientation",
         [&](Step &s) {
             // The offsets keep both vectors away from zero: the z of dir and the y of up cannot
             // drop below 0.5.
             const YxVector dir = Vector(1) + YxVector(0, 0, 1.5f), up = Vector(1) + YxVector(0, 1.5f, 0);
             s.target->SetOrientation(&dir, &up, nullptr, s.reference, s.keep);
         }},
        {"SetQuaternion",
         [&](Step &s) {
             const YxQuaternion q(Normalize(Vector(1) + YxVector(0.1f)), Uniform(-3, 3));
             s.target->SetQuaternion(&q, s.reference, s.keep, Pick(2));
         }},
        {"LookAt",
         [&](Step &s) {
             const YxVector p = Vector(5);
             s.target->LookAt(&p, s.reference, s.keep);
         }},
        {"SetLocalMatrix",
         [&](Step &s) {
             const YxMatrix m = Affine();
             s.target->SetLocalMatrix(m, s.keep);
             EXPECT_TRUE(Near(ToDouble(s.target->GetLocalMatrix()), ToDouble(m)));
         }},
        {"SetWorldMatrix",
         [&](Step &s) {
             const YxMatrix m = Affine();
             s.target->SetWorldMatrix(m, s.keep);
             EXPECT_TRUE(Near(ToDouble(s.target->GetWorldMatrix()), ToDouble(m)));
         }},
        {"ConstructLocalMatrix",
         [&](Step &s) {
             const YxQuaternion q(Normalize(Vector(1) + YxVector(0.1f)), Uniform(-3, 3));
             // The Construct calls take no argument for keeping the children, so the loop below
             // leaves them out of that check.
             EXPECT_TRUE(s.target->ConstructLocalMatrix(Vector(3), Scale(), q));
         }},
        {"ConstructWorldMatrix",
         [&](Step &s) {
             const YxQuaternion q(Normalize(Vector(1) + YxVector(0.1f)), Uniform(-3, 3));
             EXPECT_TRUE(s.target->ConstructWorldMatrix(Vector(3), Scale(), q));
         }},
    };
    // Covers a root, two levels below it, the child that does not follow and a child without
    // children of its own.
    ZM3dEntity *const targets[] = {Root(), Child(), Grandchild(), Still(), Leaf()};
    for (int i = 0; i < 600; ++i) {
        Step step{targets[Pick(5)], nullptr, Pick(2)};
        ZM3dEntity *const references[] = {nullptr, Reference(), step.target->GetParent(), Grandchild()};
        step.reference = references[Pick(4)];
        // The list can offer the target as its own reference; the world frame is used instead.
        if (step.reference == step.target)
            step.reference = nullptr;
        // Has to be filled before the operation runs. The still child and the kept children are
        // both compared with this snapshot.
        std::vector<Matrix> before;
        for (ZM3dEntity *entity : m_Entities)
            before.push_back(ToDouble(entity->GetWorldMatrix()));
        const auto &[name, operation] = operations[Pick(int(operations.size()))];
        // Names the step, operation and target in any failure message, which is enough to find the
        // call in the random sequence.
        SCOPED_TRACE(std::to_string(i) + " " + name + " on " + step.target->GetName() +
                     (step.keep ? ", keeping children" : ""));
        operation(step);
        CheckHierarchy(step.target, before);
        if (!step.keep || (name.rfind("Construct", 0) == 0))
            continue;
        // The target has moved, but its direct children were to be kept, so their world matrices
        // must equal the snapshot.
        for (int c = 0; c < step.target->GetChildrenCount(); ++c) {
            ZM3dEntity *child = step.target->GetChild(c);
            // The snapshot is indexed like m_Entities, so the child is looked up there first. It
            // is always found, as the hierarchy is built from those entities alone.
            const size_t index = std::find(m_Entities.begin(), m_Entities.end(), child) - m_Entities.begin();
            EXPECT_TRUE(Near(ToDouble(child->GetWorldMatrix()), before[index]))
                << child->GetName() << " stays";
        }
        // Steps build on one another, so after one failure the following ones would mostly repeat
        // the same error.
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(MathPaths, Oracle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &iInfo) {
                             // Ends up in the test's name, so a failure shows which math path it
                             // belongs to.
                             return iInfo.param ? "SSE" : "Plain";
                         });

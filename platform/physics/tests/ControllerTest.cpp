// Controllers: run once per internal step in the order of their
// priorities, their frequency shortening the step, told of their cores'
// deletion, and deleted by their id and by the world's end.

#include "KitScene.h"

#include "platform/physics/phantom.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Each recorded callback and the destructor append to one log, held by reference and shared by all
// controllers of a test, so a single list comparison checks their order across controllers. The
// log has to outlive every controller.
class Logged : public kit::Controller {
public:
    Logged(kit::World &world, std::vector<std::string> &log, std::string name, int priority,
           double frequency = 1)
        : kit::Controller(world), m_Log(log), m_Name(std::move(name)), m_Priority(priority),
          m_Frequency(frequency) {}
    ~Logged() override { m_Log.push_back(m_Name + " deleted"); }

    void RemoveCore(kit::Id core) override {
        // The world reads the cores through GetCores, so erasing the id here is what stops this
        // controller from naming a deleted core. An id that is not in the list changes nothing.
        m_Log.push_back(m_Name + " remove");
        std::erase(cores, core);
    }
    double GetMinimumFrequency() const override { return m_Frequency; }
    const std::vector<kit::Id> &GetCores() const override { return cores; }
    void CoreAboutToBeDeleted(kit::Id) override { m_Log.push_back(m_Name + " about"); }
    void Step(double seconds) override {
        m_Log.push_back(m_Name);
        steps.push_back(seconds);
    }
    int GetPriority() const override { return m_Priority; }

    std::vector<kit::Id> cores;
    std::vector<double> steps;

private:
    std::vector<std::string> &m_Log;
    std::string m_Name;
    int m_Priority;
    double m_Frequency;
};

class Controllers : public KitWorld {
protected:
    // The controllers the world deletes write into the log.
    void TearDown() override { world.reset(); }
    // Declared in the derived fixture, so it is destroyed before the base's world. Without the
    // reset in TearDown, ~Logged would append to a log that no longer exists.
    std::vector<std::string> log;
};

TEST_F(Controllers, TheyRunOncePerInternalStepLowerPriorityFirst) {
    // Constructing a controller with the world is enough to register it. The two of priority 1500
    // show that equal priorities run in the order of creation.
    auto *late = new Logged(*world, log, "late", 1500);
    auto *early = new Logged(*world, log, "early", 10);
    auto *second = new Logged(*world, log, "late too", 1500);
    EXPECT_EQ(world->GetKind(late->GetId()), kit::ObjectKind::Controller);
    // Two and a half steps of time run two whole steps, hence two rounds of three entries.
    ASSERT_EQ(world->Advance(world->GetStepLength() * 2.5), kit::Result::Ok);
    const std::vector<std::string> expected = {"early", "late", "late too", "early", "late", "late too"};
    EXPECT_EQ(log, expected);
    // The seconds handed over have passed through float, so the exact comparison needs the same
    // rounding.
    EXPECT_EQ(early->steps, std::vector<double>(2, double(float(world->GetStepLength()))));
    (void)second;
}

TEST_F(Controllers, ANeedForMoreStepsShortensThemButNeverBelowAMillisecond) {
    struct Case {
        double frequency;
        double step;
    };
    // A need below the world's 66 steps per second changes nothing, 200 gives steps of 0.005, 1e9
    // is held at 0.001, and zero and NaN count as no need.
    const Case cases[] = {
        {1, 1.0 / 66}, {200, 1.0 / 200}, {1e9, 0.001}, {0, 1.0 / 66}, {std::nan(""), 1.0 / 66}};
    for (const Case &c : cases) {
        auto *controller = new Logged(*world, log, "c", 0, c.frequency);
        ASSERT_EQ(world->Advance(0.05), kit::Result::Ok);
        ASSERT_FALSE(controller->steps.empty()) << c.frequency;
        EXPECT_NEAR(controller->steps.front(), c.step, 1e-6) << c.frequency;
        // Ends this controller's demand before the next case; left alive, the one asking for 1e9
        // would still shorten the steps of the cases after it.
        EXPECT_EQ(world->Destroy(controller->GetId()), kit::Result::Ok);
    }
    EXPECT_DOUBLE_EQ(world->GetStepLength(), 1.0 / 66);
}

TEST_F(Controllers, ACoreDeletedIsAnnouncedThenRemoved) {
    auto *controller = new Logged(*world, log, "c", 0);
    const kit::Id ball = Ball(0.5, Template(), {});
    controller->cores = {ball};
    ASSERT_EQ(world->DeleteBody(ball, kit::Deletion::Immediate), kit::Result::Ok);
    // The world is never advanced here, so no plain "c" from Step stands between the two entries.
    EXPECT_EQ(log, (std::vector<std::string>{"c about", "c remove"}));
    EXPECT_TRUE(controller->cores.empty());
}

TEST_F(Controllers, TheWorldDeletesThemByIdAndAtItsEndACallerMayDeleteOne) {
    auto *byId = new Logged(*world, log, "by id", 0);
    const kit::Id id = byId->GetId();
    ASSERT_EQ(world->Destroy(id), kit::Result::Ok);
    EXPECT_EQ(world->GetKind(id), kit::ObjectKind::None);
    EXPECT_EQ(world->Destroy(id), kit::Result::UnknownId);
    auto *own = new Logged(*world, log, "own", 0);
    const kit::Id ownId = own->GetId();
    // Deleting it directly also takes its id out of the world. Otherwise the reset below would
    // delete it a second time, and "own deleted" appears just once.
    delete own;
    EXPECT_EQ(world->GetKind(ownId), kit::ObjectKind::None);
    new Logged(*world, log, "at end", 0);
    world.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"by id deleted", "own deleted", "at end deleted"}));
}

} // namespace

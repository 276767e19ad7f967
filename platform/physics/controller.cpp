// Controllers: the callers' objects the world runs before each internal
// step, in the order of their priorities, and the world's book of them.

#include "platform/physics/physics_internal.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

constexpr double kShortestStep = 0.001;

} // namespace

Controller::Controller(World &world) : m_World(static_cast<WorldImpl *>(&world)) {
    if (m_World->AddController(this, m_Id) != Result::Ok)
        m_Id = kNoId;
}

Controller::~Controller() {
    if (m_Id != kNoId)
        m_World->RemoveController(m_Id);
}

Result WorldImpl::AddController(Controller *controller, Id &out) {
    uint32_t slot;
    if (!TakeSlot(slot))
        return Result::InvalidParam;
    m_Slots[slot].controller = controller;
    out = IdOf(slot);
    m_Controllers.push_back(out);
    return Result::Ok;
}

void WorldImpl::RemoveController(Id id) {
    if (!FindController(id))
        return;
    std::erase(m_Controllers, id);
    std::erase_if(m_Buoyancies, [id](const std::pair<Id, Id> &entry) { return entry.first == id; });
    FreeSlot(id);
}

Controller *WorldImpl::FindController(Id id) const {
    const Slot *slot = SlotOf(id);
    return slot ? slot->controller : nullptr;
}

void WorldImpl::RunControllers(double step) {
    std::vector<Controller *> due;
    for (Id id : m_Controllers)
        due.push_back(FindController(id));
    std::stable_sort(due.begin(), due.end(), [](const Controller *a, const Controller *b) {
        return a->GetPriority() < b->GetPriority();
    });
    for (Controller *controller : due)
        controller->Step(step);
}

double WorldImpl::StepNow() const {
    double step = m_StepLength;
    for (Id id : m_Controllers) {
        const double frequency = FindController(id)->GetMinimumFrequency();
        // A frequency that is not finite and positive asks for nothing; none
        // shortens the step below a millisecond.
        if (std::isfinite(frequency) && frequency > 0)
            step = std::min(step, std::max(1 / frequency, kShortestStep));
    }
    return step;
}

} // namespace kit

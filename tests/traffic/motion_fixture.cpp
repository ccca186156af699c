/*
 * Test fixture for traffic motion, with helpers its tests share. SetUp clears the global traffic
 * and fixes the clock, week slot, settings, QNH and random seed, so every test starts from the
 * same state; TearDown clears the traffic again and turns parking off. addAct builds an Act from a
 * made-up head for its size class and appends it to liveActs. run then steps the ground movement
 * one tick at a time. takeEvents and hasEvent let a test read the client events those steps
 * queued.
 */
#include "traffic/motion_fixture.h"

#include "app/mainloop.h"
#include "app/startup.h"
#include "foundation/random.h"
#include "foundation/settingscatalogue.h"
#include "foundation/sizeclasses.h"
#include "foundation/standoptions.h"
#include "links/qnhreader.h"

#include <algorithm>
#include <mutex>

namespace {
// The half spans (nautical miles) of a light, bizjet, large, heavy, fast and rotary test type.
constexpr double spans[] = {5.5 * metre, 8.0 * metre, 17.9 * metre, 32.4 * metre, 6.0 * metre, 6.0 * metre};

// Builds a head from per-class limits: airline is the callsign's first three characters, type is
// "T" plus the class number. sizeClass must index spans, 0 to 5.
ActHead lf_headOf(std::uint32_t sizeClass, std::uint32_t flightId, const std::string& callsign)
{
    const auto c = static_cast<std::int32_t>(sizeClass);
    ActHead head;
    head.identity.callsign = callsign;
    head.identity.airline = callsign.substr(0, 3);
    head.identity.type = "T" + std::to_string(sizeClass);
    head.identity.registration = "PH-" + callsign;
    head.sizeClass = sizeClass;
    head.flightId = flightId;
    head.wingspan = spans[sizeClass];
    head.staticCgHeight = 9.5;
    head.staticPitch = 0.0087;
    head.rotationPitch = gf_rotationPitchDegrees(c) * degToRad;
    head.climbPitch = gf_climbPitchDegrees(c) * degToRad;
    // The turn step starts equal to the turn rate.
    head.turnRate = head.turnStep = gf_turnRate(c);
    head.accelLimit = gf_climbStep(c);
    head.pushSpeed = gf_pushSpeed(c);
    head.flareTicks = gf_flareTicks(c);
    head.rollOutSlots = gf_rollOutSlots(c);
    head.rotationTicks = gf_rotationTicks(c);
    head.pitchUpTicks = gf_pitchUpTicks(c);
    return head;
}
} // namespace

void Motion::SetUp()
{
    gf_testClearTraffic();
    staticConflictChecks.clear();
    // Fixed start tick; run advances it by one per step.
    tickCounter = 100000;
    currentWeekSlot = WeekSlot{3, 20}.value();
    apfEditCount = 0;
    staticParkingActive = true;
    softLearningAllowed = true;
    for (auto* setting : {&LIGHT_AIRCRAFT, &HELICOPTERS, &HIGH_PERF_AIRCRAFT, &LEARN_SOFT})
        setting->value = true;
    LOG.value = false;
    RANDOM.value = false;
    lateralRadiusNm = 40.0;
    currentQnh = 1013;
    gf_setCurrentUserAircraft({});
    // A fixed seed makes random draws repeat from test to test.
    gf_seedRandomEngine(7);
}

void Motion::TearDown()
{
    gf_testClearTraffic();
    staticConflictChecks.clear();
    staticParkingActive = false;
}

Act& Motion::addAct(std::uint32_t sizeClass, LatLon at, double headingDegrees, std::uint32_t phase,
                    const std::string& callsign)
{
    // Each added act gets the next flight id. Its object id is derived from that flight id, so
    // different flights get different objects.
    const std::uint32_t flightId = nextFlightId++;
    // Every phase except airborne and take-off counts as on the ground.
    const bool onGround = phase != phaseAirborne && phase != phaseTakeOff;
    // The path starts as one point at the position: speed 0, altitude 0, due now.
    Act act = lf_newAct(lf_headOf(sizeClass, flightId, callsign), {point(at, 0.0, 0)}, 0.0);
    act.base.status = statusCreated;
    act.base.objectId = flightId - 0x400000 + 10;
    act.latitude = at.first;
    act.longitude = at.second;
    act.heading = headingDegrees * degToRad;
    act.phase = phase;
    // Only a parked act remembers the stand as its previous phase; any other act remembers the
    // ground.
    act.previousPhase = phase == phaseAtStand ? phaseAtStand : phaseGround;
    act.onGround = onGround ? 1 : 0;
    // On the ground the nose rests at the head's static pitch; in the air it starts level.
    act.pitch = onGround ? act.base.head.staticPitch : 0.0;
    return liveActs.emplace_back(std::move(act));
}

Act& Motion::hovering(LatLon at, double headingDegrees, double altitude, double elevation)
{
    // Parks the airport at the same spot before adding the act. The act's altitude and its first
    // path point's altitude are then set together, so they agree.
    gf_testPark(at, elevation);
    Act& added = addAct(rotorcraftClass, at, headingDegrees, phaseAirborne);
    added.altitude = added.path.front().altitude = altitude;
    added.path.front().airborne = 1;
    return added;
}

PathPoint Motion::point(LatLon at, double speed, std::int64_t dueIn, double altitude)
{
    // tick and reportTick are both now plus dueIn, cast to 32 bits. The point is airborne only
    // when its altitude is above 0, so a point at 0 ft lies on the ground.
    return {.latitude = at.first,
            .longitude = at.second,
            .altitude = altitude,
            .speed = speed,
            .trueAirSpeed = speed,
            .tick = static_cast<std::uint32_t>(gf_now() + dueIn),
            .reportTick = static_cast<std::uint32_t>(gf_now() + dueIn),
            .airborne = static_cast<std::uint8_t>(altitude > 0.0 ? 1 : 0)};
}

void gf_testPark(LatLon at, double elevation)
{
    gf_setParkAirport({.code = "EHAM", .iata = "AMS", .latitude = at.first, .longitude = at.second,
                       .elevation = elevation});
}

StandRecord& gf_testAddStand(const std::string& name, LatLon at, double headingDegrees, double radiusMetres)
{
    // Stand numbers follow the list's size after the add, so the first stand added to an empty
    // list is number 1.
    StandRecord& stand =
        parkStands.emplace_back(name, StandOptions{}, at.first, at.second, headingDegrees * degToRad, radiusMetres,
                                false, false, false);
    stand.standNumber = static_cast<std::uint32_t>(parkStands.size());
    return stand;
}

void Motion::run(std::int64_t ticks)
{
    // Each step runs before the clock advances, so the movement code sees the tick it runs in.
    for (std::int64_t i = 0; i < ticks; ++i) {
        lf_groundMovementTick();
        ++tickCounter;
    }
}

std::vector<ClientEventItem> Motion::takeEvents()
{
    // Swapping under the queue's mutex empties the queue, so the next call returns only events
    // queued after this one.
    std::lock_guard lock(simQueues.mutex);
    std::vector<ClientEventItem> taken;
    taken.swap(simQueues.events);
    return taken;
}

bool Motion::hasEvent(const std::vector<ClientEventItem>& events, std::uint32_t eventId, std::uint32_t value)
{
    // True when any event matches both the id and the value.
    return std::any_of(events.begin(), events.end(),
                       [&](const ClientEventItem& e) { return e.eventId == eventId && e.value == value; });
}

double Motion::halfSpan(std::uint32_t sizeClass) { return spans[sizeClass]; }

LatLon gf_offset(LatLon from, double bearingDegrees, double distanceNm)
{
    return gf_destinationPoint(from, bearingDegrees * degToRad, distanceNm * feetPerNm);
}


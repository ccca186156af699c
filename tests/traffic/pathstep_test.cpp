// Path stepping: standing still at a repeated position, arrival at the stand, predictions
// until the aircraft ends, rotation and climb-out, and the landing flare.
#include "traffic/motion_fixture.h"

#include "foundation/sizeclasses.h"
#include "links/simids.h"

#include <fmt/format.h>

#include <cmath>
#include <tuple>

namespace {
// Airport reference point for most tests; the heading-90 tests move east of it.
const LatLon amsterdam{52.3086, 4.7639};
const LatLon lasVegas{36.0840, -115.1537};
} // namespace

// A path with two points at the same spot, due now and 500 ticks on, holds the aircraft where it
// stands until the second point's tick. Only then does it head for the point 0.05 nm east.
TEST_F(Motion, ARepeatedPositionHoldsTheAircraftUntilItsTick)
{
    Act& added = addAct(largeClass, amsterdam, 90.0, phaseGround);
    const std::uint32_t id = added.base.head.flightId;
    added.path = {point(amsterdam, 0.0, 0), point(amsterdam, 0.0, 500), point(gf_offset(amsterdam, 90.0, 0.05), 10.0, 1500)};
    // 499 ticks stops one tick short of the repeated point's due tick.
    run(499);
    EXPECT_EQ(act(id)->path.front().hold, 1);
    EXPECT_EQ(act(id)->latitude, amsterdam.first);
    EXPECT_EQ(act(id)->longitude, amsterdam.second);
    // While it holds, rate2 is exactly zero.
    EXPECT_EQ(act(id)->rate2, 0.0);
    run(100);
    // Heading 90 means east, so moving shows as a growing longitude.
    EXPECT_GT(act(id)->longitude, amsterdam.second) << "moving on after the hold";
}

// The second point is due 200 ticks in the past, so the front must hold. The expected due tick is
// the front's own tick plus 25, not a count taken at the first tick and frozen.
TEST_F(Motion, AHoldBehindAnEarlierPointLastsTheShortestHoldNotAFrozenCount)
{
    Act& added = addAct(largeClass, amsterdam, 90.0, phaseGround);
    const std::uint32_t id = added.base.head.flightId;
    const std::int64_t start = gf_now();
    added.path = {point(amsterdam, 0.0, 0), point(amsterdam, 0.0, -200)};
    added.path.front().tick = static_cast<std::uint32_t>(start + 1); // put in front "due on the next tick"
    added.predictionCount = 3; // no bounds while predicting
    run(2);
    // Front was due at start+1; the hold pushes it to start+26.
    EXPECT_EQ(act(id)->path.front().tick, static_cast<std::uint32_t>(start + 1 + 25));
}

// Three cases. With path and shown aircraft both 1.5 m off the stand, it parks. At 2.5 m it does
// not. With the path on the stand but the aircraft shown 5 m off, it does not park either. Parking
// means three things: phase at stand, an engine-shutdown event of value 0, and parkedSlot set to
// the current slot.
TEST_F(Motion, AnAircraftWithin2MetresOfItsStandParksFartherOffItTaxisOntoItAgain)
{
    // Its path that far from the stand, and the aircraft shown that far from it.
    const LatLon stand = gf_offset(amsterdam, 0.0, 0.3);
    for (const auto& [offset, shownOff, parked] :
         {std::tuple{1.5, 1.5, true}, std::tuple{2.5, 2.5, false}, std::tuple{0.0, 5.0, false}}) {
        // Clearing traffic and draining events keeps each case's events and stands apart from the
        // case before.
        gf_testClearTraffic();
        takeEvents();
        StandRecord& s = gf_testAddStand("A1", stand, 180.0, 30.0);
        // The path starts offset metres east of the stand, and the base position is the stand
        // itself.
        Act& added = addAct(largeClass, gf_offset(stand, 90.0, offset * metre), 180.0, phaseToStand);
        added.base.latitude = stand.first;
        added.base.longitude = stand.second;
        added.base.standNumber = s.standNumber;
        const LatLon shown = gf_offset(stand, 90.0, shownOff * metre);
        // The shown aircraft is given the base object's id and placed shownOff metres east, so the
        // shown and path distances can differ.
        added.shown.set = 1;
        added.shown.objectId = added.base.objectId;
        added.shown.latitude = shown.first;
        added.shown.longitude = shown.second;
        const std::uint32_t id = added.base.head.flightId;
        run(1);
        ASSERT_NE(act(id), nullptr);
        EXPECT_EQ(act(id)->phase, parked ? phaseAtStand : phaseToStand) << offset << " m off";
        EXPECT_EQ(hasEvent(takeEvents(), ceEngineShutdown, 0), parked);
        EXPECT_EQ(act(id)->base.parkedSlot == gf_slotNow(), parked);
    }
}

// With no reports, an act is predicted point by point until it ends. An airborne act gets 8
// points, a rolling ground act 10. Each prediction is counted by a change in the last path point's
// tick.
TEST_F(Motion, WithoutReportsAnAircraftIsPredictedAFixedNumberOfPointsThenRemoved)
{
    struct Case {
        std::uint32_t phase;
        std::int32_t points;
    };
    for (const Case& c : {Case{phaseAirborne, 8}, Case{phaseGround, 10}}) {
        gf_testClearTraffic();
        Act& added = addAct(largeClass, amsterdam, 90.0, c.phase);
        // Airborne case: the front flies at 250 kt at 5,000 ft.
        if (c.phase == phaseAirborne)
            added.path.front() = point(amsterdam, 250.0, 0, 5000.0);
        else
            added.takeOff = 1; // rolling, so that the predictions move
        const std::uint32_t id = added.base.head.flightId;
        std::int32_t predicted = 0;
        std::uint32_t lastTick = added.path.back().tick;
        // Stops once the status leaves created, or after 20,000 ticks.
        for (std::int64_t t = 0; t < 20000 && act(id)->base.status == statusCreated; ++t) {
            run(1);
            const Act& a = *act(id);
            // A new last tick means one more predicted point was appended.
            if (a.path.back().tick != lastTick) {
                ++predicted;
                lastTick = a.path.back().tick;
            }
        }
        EXPECT_EQ(predicted, c.points);
        EXPECT_EQ(act(id)->base.status, statusRemoving);
        // Exactly one removal is queued, for this act's object.
        ASSERT_EQ(removalQueue.size(), 1u);
        EXPECT_EQ(removalQueue.front(), act(id)->base.objectId);
    }
}

// A parked act gets a single point 60,480,000 ticks ahead, a week as the test's name has it. It
// keeps its stand occupied until then.
TEST_F(Motion, AParkedAircraftIsPredictedOneWeekAheadAndRemovedAfterIt)
{
    StandRecord& s = gf_testAddStand("A1", amsterdam, 90.0, 30.0);
    s.occupied = 1;
    Act& added = addAct(largeClass, amsterdam, 90.0, phaseAtStand);
    added.base.standNumber = s.standNumber;
    added.path.front().hold = 1;
    const std::uint32_t id = added.base.head.flightId;
    const std::int64_t start = gf_now();
    run(1);
    ASSERT_EQ(act(id)->path.size(), 1u);
    EXPECT_EQ(act(id)->path.front().tick, static_cast<std::uint32_t>(start + 60480000));
    EXPECT_EQ(parkStands.front().occupied, 1) << "still there, it holds its stand";
    // Moves the clock straight to that point's tick; one more step removes the act and frees the
    // stand.
    tickCounter = static_cast<std::int32_t>(act(id)->path.front().tick);
    run(1);
    EXPECT_EQ(act(id)->base.status, statusRemoving);
    EXPECT_EQ(parkStands.front().occupied, 0) << "freed as it goes";
}

// The user sits far outside the 40 nm lateralRadiusNm set in SetUp. An act with no reports there
// is removed on its first step rather than predicted.
TEST_F(Motion, AFarAircraftWithoutReportsIsNotPredicted)
{
    UserAircraft user;
    user.latitude = 50.0;
    user.longitude = 4.0;
    gf_setCurrentUserAircraft(user);
    Act& added = addAct(largeClass, amsterdam, 90.0, phaseAirborne);
    added.path.front() = point(amsterdam, 250.0, 0, 5000.0);
    run(1);
    EXPECT_EQ(act(added.base.head.flightId)->base.status, statusRemoving) << "138 nm away with a 40 nm range";
}

// A heavy on its take-off roll. The path climbs at 2,000 fpm: 500 ft at 1 nm due in 2,000 ticks,
// then 1,500 ft at 3 nm due in 6,000. The loop records the first step index at which each happens:
// the rotation pitch is reached, the climb pitch is reached, a gear event of value 0 is sent, and
// the phase turns airborne.
TEST_F(Motion, AHeavyRotatesFor250TicksClimbsOutFor400AndRaisesTheGearAfter300)
{
    Act& added = addAct(heavyClass, amsterdam, 90.0, phaseGround);
    const std::uint32_t id = added.base.head.flightId;
    added.takeOff = 1;
    added.path = {point(amsterdam, 150.0, 0), point(gf_offset(amsterdam, 90.0, 1.0), 170.0, 2000, 500.0),
                  point(gf_offset(amsterdam, 90.0, 3.0), 180.0, 6000, 1500.0)};
    added.path[1].verticalSpeed = added.path[2].verticalSpeed = 2000.0;
    const std::int64_t start = gf_now();
    std::int64_t rotated = -1, climbing = -1, gearUp = -1, airborne = -1;
    for (std::int64_t t = 0; t < 700; ++t) {
        run(1);
        const Act& a = *act(id);
        // Exact equality: the pitch must settle exactly on the head's values, not near them.
        if (rotated < 0 && a.pitch == a.base.head.rotationPitch)
            rotated = t;
        if (climbing < 0 && a.pitch == a.base.head.climbPitch)
            climbing = t;
        // Events are drained every step, so the gear event is found at the step that sent it.
        if (gearUp < 0 && hasEvent(takeEvents(), ceGear, 0))
            gearUp = t;
        if (airborne < 0 && a.phase == phaseAirborne)
            airborne = t;
        // Altitude must stay a number through every step of the rotation and climb.
        EXPECT_FALSE(std::isnan(a.altitude));
    }
    EXPECT_EQ(act(id)->previousPhase, phaseTakeOff);
    // The expected indexes chain: rotation at 249, gear at 550 (301 steps later), climb pitch and
    // airborne at 649 (400 steps after rotation).
    EXPECT_EQ(rotated, 249) << "the 250th tick reaches the rotation pitch";
    EXPECT_EQ(climbing, 649) << "400 ticks later the climb pitch";
    EXPECT_EQ(gearUp, 550);
    EXPECT_EQ(airborne, 649);
    EXPECT_GT(act(id)->altitude, 0.0);
    EXPECT_EQ(act(id)->onGround, 0);
    (void)start;
}

// A rolling act lifts off on its first step only when two things hold: its level points ahead are
// airborne, and they are at least at its lift-off speed. One knot slower, or the same speed on the
// ground, and it stays rolling.
TEST_F(Motion, ARollingAircraftWhoseReportsLevelOffLiftsOffOnlyAtItsLiftOffSpeedInTheAir)
{
    const double liftOff = gf_liftOffSpeed(static_cast<std::int32_t>(largeClass));
    struct Case {
        double speed;    // knots of the points after the front, level
        bool airborne;   // those points
        bool liftsOff;
    };
    for (const Case& c : {Case{liftOff, true, true}, Case{liftOff - 1.0, true, false}, Case{liftOff, false, false}}) {
        gf_testClearTraffic();
        Act& added = addAct(largeClass, amsterdam, 90.0, phaseGround);
        const std::uint32_t id = added.base.head.flightId;
        added.takeOff = 1;
        // point() marks a point airborne only above 0 ft, so 300 ft makes the points airborne and
        // 0 keeps them on the ground.
        const double feet = c.airborne ? 300.0 : 0.0;
        added.path = {point(amsterdam, c.speed, 0), point(gf_offset(amsterdam, 90.0, 0.5), c.speed, 1000, feet),
                      point(gf_offset(amsterdam, 90.0, 1.0), c.speed, 2000, feet)};
        run(1);
        EXPECT_EQ(act(id)->phase == phaseTakeOff, c.liftsOff) << c.speed << " kt, airborne " << c.airborne;
    }
}

// Flare stages are entered at heights of 30, 20, 10 and 3 ft, one at a time. The pitch never goes
// below the flare's limit. The first throttle-closed event comes at or after stage 3, within 100
// steps. At the end the altitude step is -0.025.
TEST_F(Motion, TheFlareTakesItsStagesAtTheirHeightsAndClosesTheThrottleAt10Feet)
{
    gf_testPark(amsterdam, 0.0);
    Act& added = addAct(largeClass, gf_offset(amsterdam, 270.0, 1.0), 90.0, phaseAirborne);
    const std::uint32_t id = added.base.head.flightId;
    added.landing = 1;
    added.heightAboveGround = 60.0;
    // 9.5 is the head's staticCgHeight, so altitude less 9.5 is the height the test reads: 45 at
    // the start.
    added.altitude = 9.5 + 45.0;
    added.base.throttleStep = 1;
    added.path = {point(gf_offset(amsterdam, 270.0, 1.0), 130.0, 0, added.altitude),
                  point(gf_offset(amsterdam, 270.0, 0.5), 130.0, 1400, 0.0)};
    // Heights at which stages 1 to 4 are entered.
    const double stages[] = {30.0, 20.0, 10.0, 3.0};
    std::uint32_t stage = 0;
    std::int64_t closing = -1, closed = -1; // ticks: stage 3, and the throttle closed where the aircraft shown is there
    // Ends when stage 4 is reached, or after 1,300 steps.
    for (std::int64_t t = 0; t < 1300 && stage < 4; ++t) {
        // Height taken before the step, so a stage change is judged by the height it was crossed
        // from.
        const double before = act(id)->altitude - 9.5;
        run(1);
        const Act& a = *act(id);
        EXPECT_GE(a.pitch, -0.06981317007977318 - 1e-12) << "never beyond the flare pitch";
        if (hasEvent(takeEvents(), ceThrottle, 0) && closed < 0)
            closed = t;
        if (a.flareStage == stage)
            continue;
        ASSERT_EQ(a.flareStage, stage + 1) << "one stage at a time at this sink rate";
        // The stage must start within 0.2 below its height. Stage 3, for example, needs a height
        // before the step in (9.8, 10].
        EXPECT_LE(before, stages[stage]) << "stage " << a.flareStage;
        EXPECT_GT(before, stages[stage] - 0.2);
        if (a.flareStage == 1) {
            // The global landingFlag is set by the time stage 1 begins.
            EXPECT_TRUE(landingFlag);
        }
        // Keeps the step of stage 3 for the throttle checks after the loop.
        closing = a.flareStage == 3 ? t : closing;
        stage = a.flareStage;
    }
    EXPECT_EQ(stage, 4u);
    EXPECT_GE(closed, closing) << "the throttle closes at stage 3 ...";
    EXPECT_LT(closed - closing, 100) << "... within a second, as the aircraft shown comes there";
    EXPECT_DOUBLE_EQ(act(id)->altitudeStep, -0.025);
}

// One lf_predictPoint call per case, from a front point at lastSpeed. Ground states follow a speed
// ladder: a roll at 61 kt is predicted at 110 kt, and 0.0917 nm ahead (110 kt × 3 s / 3,600).
// Taxiing below 30 kt is predicted at 0 kt, as a hold. In the air, a 1,500 fpm climb over 8 s
// gains 200 ft.
TEST_F(Motion, APredictedPointFollowsTheSpeedLadderOfItsStateAndLiesSpeedTimesItsIntervalAhead)
{
    enum State { rolling, taxiing, rollingOut, flying, landing, climbing, leaving, parked, firstSeenRolling, climbingSlowly,
                 liftedOff };
    struct Case {
        State state;
        double lastSpeed;
        std::int32_t predictions; // this one included
        double speed, verticalSpeed, climb;
        std::int64_t ticks; // after the last point
    };
    const Case cases[] = {
        {rolling, 30, 10, 40, 0, 0, 300},       {rolling, 31, 10, 80, 0, 0, 300},
        {rolling, 60, 10, 80, 0, 0, 300},       {rolling, 61, 10, 110, 0, 0, 300},
        {rolling, 100, 10, 110, 0, 0, 300},     {rolling, 101, 10, 150, 600, 0, 300},
        {rolling, 140, 10, 150, 600, 0, 300},   {rolling, 141, 10, 170, 1200, 0, 300},
        {rolling, 160, 10, 170, 1200, 0, 300},  {rolling, 161, 10, 180, 2400, 0, 300},
        {taxiing, 20, 10, 0, 0, 0, 300},        {taxiing, 29, 10, 0, 0, 0, 300},
        {taxiing, 30, 10, 30, 0, 0, 300},       {taxiing, 84, 10, 84, 0, 0, 300}, // on a runway
        {rollingOut, 140, 10, 100, 0, 0, 300},
        {rollingOut, 139, 10, 80, 0, 0, 300},   {rollingOut, 100, 10, 80, 0, 0, 300},
        {rollingOut, 99, 10, 60, 0, 0, 300},    {rollingOut, 80, 10, 60, 0, 0, 300},
        {rollingOut, 79, 10, 30, 0, 0, 300},    {rollingOut, 60, 10, 30, 0, 0, 300},
        {rollingOut, 59, 10, 20, 0, 0, 300},    {firstSeenRolling, 100, 10, 80, 0, 0, 300},
        {firstSeenRolling, 59, 10, 20, 0, 0, 300}, {flying, 200, 8, 190, 0, 0, 800},
        {flying, 0.5, 8, 110, 0, 0, 800}, // a garbage speed: the slowest its class flies
        {landing, 200, 5, 180, -667, -80.04, 800},
        {landing, 200, 4, 200, -667, -80.04, 800}, {climbing, 160, 8, 152, 1500, 200, 800},
        {leaving, 5, 1, 0, 0, 0, 30000},        {parked, 0, 1, 0, 0, 0, 60480000},
        {climbingSlowly, 160, 8, 152, 600, 80, 800}, // its reports last climbed at 600 ft a minute
        // Shown still on the runway, its path's last point in the air: a light aircraft's touch-and-go
        // climbs on at its speed, not at the roll's next step.
        {liftedOff, 67, 10, 67, 0, 0, 300},
    };
    // Indexed by State, so the phases must stay in the enum's order.
    const std::uint32_t phases[] = {phaseGround, phaseGround,  phaseGround, phaseAirborne, phaseAirborne,
                                    phaseTakeOff, phaseLeaving, phaseAtStand, phaseGround, phaseTakeOff,
                                    phaseGround};
    for (const Case& c : cases) {
        gf_testClearTraffic();
        StandRecord& stand = gf_testAddStand("A1", amsterdam, 90.0, 40.0);
        stand.occupied = 1;
        // Only the flying states start off the ground.
        const bool air = c.state == flying || c.state == landing || c.state == climbing || c.state == climbingSlowly;
        Act& a = addAct(largeClass, amsterdam, 90.0, phases[c.state]);
        a.onGround = !air;
        a.base.standNumber = stand.standNumber;
        // A lifted-off act is still on its take-off roll, with its front point 250 ft up.
        a.takeOff = c.state == rolling || c.state == liftedOff;
        a.landingRoll = c.state == rollingOut;
        a.landing = c.state == landing;
        // Only this state starts with the rolling ground state, never having stood or taxied.
        if (c.state == firstSeenRolling) // it never stood or taxied
            a.groundState = groundRolling;
        a.predictionCount = c.predictions;
        if (c.state == climbingSlowly)
            a.trail.climb = 600.0;
        const double altitude = air ? 3000.0 : c.state == liftedOff ? 250.0 : 0.0;
        // Keeps a copy of the front as it was, to measure the new point against.
        const PathPoint last = a.path.front() = point(amsterdam, c.lastSpeed, 0, altitude);
        lf_predictPoint(a);
        ASSERT_EQ(a.path.size(), 2u);
        const PathPoint& p = a.path.back();
        const std::string what = fmt::format("state {} at {} kt", static_cast<int>(c.state), c.lastSpeed);
        EXPECT_EQ(p.speed, c.speed) << what;
        EXPECT_EQ(p.verticalSpeed, c.verticalSpeed) << what;
        EXPECT_NEAR(p.altitude - last.altitude, c.climb, 1e-9) << what;
        // 3 s on the ground and 8 s in the air, the intervals that the cases' 300 and 800 ticks
        // stand for.
        const double seconds = air ? 8.0 : 3.0;
        EXPECT_NEAR(gf_distanceNm(last.latitude, last.longitude, p.latitude, p.longitude), c.speed * seconds / 3600.0,
                    1e-7)
            << what;
        // A predicted point holds exactly when its speed is 0.
        EXPECT_EQ(p.hold, c.speed == 0.0 ? 1 : 0) << what;
        EXPECT_EQ(static_cast<std::int64_t>(p.tick) - last.tick, c.ticks) << what;
        // The stand was marked occupied before the call, and a prediction must leave it so.
        EXPECT_EQ(stand.occupied, 1) << what << ": a prediction frees no stand";
    }
}

// A helicopter and an airliner each roll from the field to an air report 0.3 nm east, due in 1,950
// ticks, and then turn south. After one step the next point must be that report itself, and it
// must fall due within 2,000 ticks.
TEST_F(Motion, ALiftOffIsTimedAsOneSegmentAlsoWhereTheWayTurnsSharplyAfterIt)
{
    // A helicopter on its pad and a slow airliner, at an airport 2,181 ft up, each on its way to its
    // first report in the air, the way then turning sharply. Broken at a midpoint timed at half the
    // speeds, the helicopter's lift-off fell due 7 s after that report (N237SH at Las Vegas flew
    // 20 s late, 500 m behind its reports); the lift-off goes straight to the report, on its time.
    gf_testPark(lasVegas, 2181.0);
    for (const std::uint32_t sizeClass : {rotorcraftClass, largeClass}) {
        gf_testClearTraffic();
        Act& added = addAct(sizeClass, lasVegas, 90.0, phaseGround);
        const std::uint32_t id = added.base.head.flightId;
        // The act sits its CG height above the 2,181 ft elevation.
        added.altitude = 2181.0 + added.base.head.staticCgHeight;
        added.takeOff = 1;
        const LatLon air = gf_offset(lasVegas, 90.0, 0.3);
        // The airliner rolls at 10 kt; the helicopter starts from a standstill.
        added.path = {point(lasVegas, sizeClass == largeClass ? 10.0 : 0.0, 0), point(air, 55.0, 1950, 2375.0),
                      point(gf_offset(air, 180.0, 0.3), 61.0, 2900, 2525.0)};
        run(1);
        const PathPoint& next = act(id)->path.front();
        EXPECT_EQ(next.latitude, air.first) << sizeClass << ": the report is next";
        EXPECT_EQ(next.longitude, air.second) << sizeClass;
        // The bound allows 50 ticks over the report's own 1,950.
        EXPECT_LE(gf_ticksUntil(next), 2000) << sizeClass << ": ticks until it falls due (its report's 1950)";
    }
}

// What an aircraft shown in the simulator can do: the rates of its speed and turn by motion class
// and phase, and the speeds between which it flies.
#include "traffic/shownlimits.h"

#include "foundation/sizeclasses.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr double fastestTaxi = 40.0;  // knots: the most a fixed-wing aircraft taxis at off the runway
// On the ground, where its path decides where it stands and turns off to it, its marks fall due no more
// than a few seconds after its path is there, and taxiing never before it (the way there may turn off
// to a stand); on a runway and in the air the path's own roll, climb, turns and predictions lie off
// its reports.
constexpr double pathKept = 5.0;
// Over a leg of 12 s or more it flies the speed its reports move at, not the noise of their times.
constexpr double leg = 12.0;
constexpr Tuning taxiTuning{1.0, 6.0, 0.0, 1.0, 0.5, 0.0, pathKept, 0.0, leg};
constexpr Tuning hoverTaxiTuning{1.0, 6.0, 0.0, 1.0, 0.5, pathKept, pathKept, 0.0, leg};
constexpr Tuning runwayTuning{1.0, 6.0, 0.0, 1.0, 0.5, unbounded, pathKept, 0.0, leg};
constexpr Tuning hoverTuning{1.0, 6.0, 0.0, 1.0, 0.5, unbounded, unbounded, 0.0, leg};
constexpr Tuning airTuning{3.0, 100.0, 0.5, 0.0, 1.0, unbounded, unbounded, 2.0, leg};
// By motion class (Light, Bizjet, Large, Heavy, HighPerf, Rotorcraft).
struct ClassLimits {
    double roll;      // knots a second, speeding up on the take-off roll
    double airUp, airDown; // in the air: at climb thrust an airliner speeds up faster than its drag slows it
    double taxi;      // speeding up, taxiing
    double braking;   // on the ground
    double slowest;   // knots of air speed in the air
    double fastest;   // knots over the ground
    double banked;    // degrees a second times knots: a turn at its bank (30 degrees, 34 for a helicopter)
    double taxiing;   // knots: the most it taxis at off the runway (a helicopter hover-taxis, ...
    const Tuning* taxiPlan; // ... planned as a fixed-wing aircraft rolls on a runway)
    NoseModel nose;   // but hovering
};
constexpr std::array<ClassLimits, 6> classLimits{{
    {4.0, 1.5, 1.5, 2.5, 5.0, 45.0, 250.0, 655.0, fastestTaxi, &taxiTuning, NoseModel::alongWay},
    {6.0, 2.5, 2.5, 2.0, 7.0, 90.0, 550.0, 655.0, fastestTaxi, &taxiTuning, NoseModel::alongWay},
    {5.0, 3.0, 2.0, 2.0, 7.0, 110.0, 600.0, 655.0, fastestTaxi, &taxiTuning, NoseModel::alongWay},
    {4.0, 1.5, 1.5, 1.5, 6.0, 120.0, 650.0, 655.0, fastestTaxi, &taxiTuning, NoseModel::alongWay},
    {8.0, 4.0, 4.0, 3.0, 8.0, 110.0, 1000.0, 655.0, fastestTaxi, &taxiTuning, NoseModel::alongWay},
    {4.0, 3.0, 3.0, 3.0, 5.0, 0.0, 200.0, 740.0, 200.0, &hoverTaxiTuning, NoseModel::ontoWay},
}};
constexpr double fastestRoll = 1.35;  // times its lift-off speed, the most it rolls at
constexpr double overReports = 40.0;  // knots over its reports' speed it may always fly
constexpr double fastestLow = 350.0;  // knots over the ground below 10,000 ft: 250 of air speed and a strong wind
constexpr double lowAltitude = 10000.0;
constexpr double windMargin = 30.0;     // knots of headwind allowed where the reports tell no air speed
constexpr double plannedBraking = 0.5;  // of its braking, to plan a stop with: room to spare
constexpr double slowestTurn = 3.5;       // degrees a second any aircraft may turn in the air
constexpr double groundSideForce = 0.25 * gravity; // metres a second squared in a turn on the ground
constexpr double hoverSpeed = 15.0;       // knots: slower, a helicopter hovers ...
constexpr double hoverTurn = 45.0;        // ... and may turn the way it moves this many degrees a second

// The motion table: each class's rows, by phase. No aircraft rolls much faster than it lifts off, nor
// taxis at a runway's speed: a taxiing aircraft whose feed jumps ahead would race after it. In its
// first climb, at take-off thrust, it speeds up as on its roll and flies no slower than it lifted off.
using MotionTable = std::array<std::array<PhaseMotion, shownPhases>, classLimits.size()>;
MotionTable lf_motionTable()
{
    MotionTable table;
    for (std::size_t k = 0; k < classLimits.size(); ++k) {
        const ClassLimits& c = classLimits[k];
        const double braking = c.braking * plannedBraking;
        const double liftOff = gf_liftOffSpeed(static_cast<std::int32_t>(k));
        const double runway = std::max(fastestRoll * liftOff, c.taxiing);
        const auto row = [&](double slowest, double fastest, double up, double down, TurnModel turn, NoseModel nose, const Tuning& tuning) {
            return PhaseMotion{{slowest, fastest, up, down, braking}, turn, nose, tuning};
        };
        const TurnModel steered = TurnModel::steered, banked = TurnModel::banked;
        table[k] = {row(0.0, c.taxiing, c.taxi, c.braking, steered, c.nose, *c.taxiPlan),  // taxi
                    row(0.0, runway, c.roll, 0.0, steered, c.nose, runwayTuning),           // roll: it never slows
                    row(0.0, runway, c.taxi, c.braking, steered, c.nose, runwayTuning),     // roll-out
                    row(std::max(c.slowest, liftOff), 0.0, std::max(c.airUp, c.roll), c.airDown, banked, c.nose, airTuning), // climb
                    row(c.slowest, 0.0, c.airUp, c.airDown, banked, c.nose, airTuning),     // air
                    row(0.0, c.taxiing, c.taxi, c.braking, TurnModel::hovering, NoseModel::kept, hoverTuning)}; // hover
    }
    return table;
}

const ClassLimits& lf_limits(const Act& act) { return classLimits.at(std::min<std::uint32_t>(gf_motionClassOf(act.base.head), 5)); }
} // namespace

const PhaseMotion& gf_phaseMotion(const ShownMotion& s)
{
    static const MotionTable table = lf_motionTable();
    return table.at(std::min<std::size_t>(s.motionClass, classLimits.size() - 1)).at(static_cast<std::size_t>(s.phase));
}

ShownPhase gf_shownPhase(const Act& act)
{
    const ShownMotion& s = act.shown;
    if (gf_isRotorcraft(s) && s.speed < hoverSpeed)
        return ShownPhase::hover;
    if (act.takeOff) // its roll, then its first climb
        return s.onGround ? ShownPhase::roll : ShownPhase::climb;
    // On the ground it rolls out on a runway from its touch-down (or created so), or where its reports
    // go at a speed only a runway sees; elsewhere it taxis.
    const bool runway = s.rolling || gf_fieldSpeed(act) >= rollingSpeed;
    return !s.onGround ? ShownPhase::air : runway ? ShownPhase::rollOut : ShownPhase::taxi;
}

SpeedLimits gf_speedLimits(const Act& act, double groundSpeed, double airSpeed)
{
    const ShownMotion& s = act.shown;
    SpeedLimits l = gf_phaseMotion(s).speeds;
    // The slowest it flies holds for its air speed: over the ground the wind adds or takes.
    const double wind = airSpeed > 0.0 && groundSpeed > 0.0 ? groundSpeed - airSpeed : -windMargin;
    l.slowest = l.slowest > 0.0 ? std::max(l.slowest + wind, 0.5 * l.slowest) : 0.0;
    l.fastest = l.fastest > 0.0 ? l.fastest : gf_fastestOverGround(act, s.altitude);
    return l;
}

double gf_fastestOverGround(const Act& act, double altitude)
{
    const double fastest = lf_limits(act).fastest;
    // No limit holds it below the speed its own reports fly.
    return std::max(altitude < lowAltitude ? std::min(fastest, fastestLow) : fastest, gf_fieldSpeed(act) + overReports);
}

double gf_slowestInTheAir(const Act& act) { return lf_limits(act).slowest; }

double gf_fieldSpeed(const Act& act)
{
    // The middle one of the next three reported speeds (of two the faster): a garbage speed decides nothing.
    const std::size_t n = act.path.size();
    return n == 0 ? act.shown.speed : gf_middle(act.path[0].speed, n > 1 ? act.path[1].speed : -unbounded, n > 2 ? act.path[2].speed : unbounded);
}

double gf_flownSpeed(const Act& act, std::size_t from)
{
    const PathPoint* first = nullptr;
    const PathPoint* last = nullptr;
    double metres = 0.0;
    // Reports lie a few kilometres apart at most: a flat earth about the first measures them (the
    // great circle's trigonometry, for every plan of every aircraft, costs the tick dearly).
    const double eastScale = from < act.path.size() ? std::cos(act.path[from].latitude * degToRad) : 1.0;
    for (std::size_t k = from; k < act.path.size() && k < from + reportsAhead; ++k) {
        const PathPoint& p = act.path[k];
        if (!p.airborne)
            return 0.0;
        if (p.reportTick == 0 || (last && p.reportTick <= last->reportTick))
            continue;
        if (last)
            metres += std::hypot(p.latitude - last->latitude, gf_longitudeDelta(p.longitude, last->longitude) * eastScale) * metresPerDegree;
        first = first ? first : &p;
        last = &p;
    }
    const double seconds = first ? (last->reportTick - first->reportTick) * tickSeconds : 0.0;
    return seconds < flownLeast ? 0.0 : metres / seconds / knot;
}

double gf_turnableSpeed(const Act& act, double curvature)
{
    // Where the turn this curve needs at a speed meets the most it may turn (gf_turnLimit).
    if (curvature <= 1e-9)
        return 1e9;
    const double classRate = act.base.head.turnRate / tickSeconds;
    switch (gf_phaseMotion(act.shown).turn) {
    case TurnModel::steered:
        return std::min(classRate, std::sqrt(groundSideForce * curvature)) / (knot * curvature);
    case TurnModel::hovering:
        return hoverTurn * degToRad / (knot * curvature);
    case TurnModel::banked:
        break;
    }
    const double banked = lf_limits(act).banked;
    const double knots = std::max(std::sqrt(banked * degToRad / (knot * curvature)), slowestTurn * degToRad / (knot * curvature));
    return std::min(knots, classRate / (knot * curvature));
}

double gf_turnLimit(const Act& act, double knots, TurnModel model)
{
    const double classRate = act.base.head.turnRate / tickSeconds;
    switch (model) {
    case TurnModel::steered:
        return std::min(classRate, groundSideForce / std::max(knots * knot, 0.1));
    case TurnModel::hovering:
        return hoverTurn * degToRad;
    case TurnModel::banked:
        break;
    }
    const double banked = lf_limits(act).banked;
    return std::min(classRate, std::max(banked / std::max(knots, 1.0), slowestTurn) * degToRad);
}

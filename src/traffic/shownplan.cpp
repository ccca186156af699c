// What a shown aircraft aims for until its next plan. Its speed flies the leg of the way to a mark
// (where and when a report put the aircraft) a dozen seconds or more on at the leg's mean speed, so as
// to be there at that time, within its class's rates. It brakes back from each stop and bend ahead. It steers at a point a little
// ahead on the way, turning at most as its class can; its height and attitude are the path's where it
// is along the way, so that it comes down, touches down and lifts off where its path did.
#include "traffic/shownway.h"

#include "foundation/sizeclasses.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ranges>
#include <utility>

namespace {
constexpr double overdue = 3.0;         // s a leg to a stop is flown in at least, also once it is due
constexpr double garbageShare = 0.5;    // of how fast its positions move: a reported speed so far off is garbage
constexpr double curveSeconds = 6.0;    // of flight over which the way's turn ahead is judged ...
constexpr double curveLeast = 200.0;    // ... metres at least
constexpr double turnLooked = 4.0;      // turn radii farther along the way looked for a point it can turn to
constexpr double climbLimit = 7000.0 / 60.0;   // feet a second up ...
constexpr double descentLimit = 6000.0 / 60.0; // ... and down
constexpr double verticalAcceleration = 16.0;  // feet a second squared (half a g) its climb or descent changes by
constexpr double easeSeconds = 1.0;            // it closes on its height at most this fast
constexpr double heightLook = 3.0;             // s ahead over which its height's climb or descent is taken
constexpr double planSeconds = planTicks * tickSeconds;
constexpr double openStep = 10.0;      // s: beyond its last mark its schedule goes on as its last leg, ...
constexpr double reachSeconds = 60.0;  // ... within which it meets its schedule, or where its reports jumped is made again
constexpr double boundSeconds = 10.0;  // behind its path: made again only where it lags more
constexpr double pathSeconds = 5.0;    // ahead over which its path's speed is taken
constexpr double leadSeconds = 15.0;   // a hovering helicopter keeps its nose where it points unless its reports put it this far on ...
constexpr double leadLeast = 25.0;     // ... farther off than this (metres) than it hovers about:
constexpr double facingTurn = 20.0;    // then it turns its nose toward its way this many degrees a second ...
constexpr double facing = 45.0;        // ... and speeds up only once its nose is this near it
constexpr double behindIt = 90.0;      // degrees off its nose beyond which its way lies behind it
constexpr double approachHeight = 1000.0; // feet above the ground: lower on an approach, its path decides its height

// Where it steers (lf_steer): the turn toward the point, how far off that point lies (metres), and
// whether it is the way's end, which does not move on as it comes nearer.
struct Steer {
    double error = 0.0, metres = 0.0;
    bool end = false;
};

// What one plan works with, found once.
struct Plan {
    double now;       // tick
    SpeedLimits limits;
    double path;      // knots: how fast its path moves on over the next seconds
    double reported;  // knots: the speed its next reports give
    double airSpeed;  // knots: the air speed its next report gives
};

double lf_rate(double wanted, double seconds, double most) { return std::clamp(wanted / seconds, -most, most); }

// The share of its speed a ground aircraft keeps while its way lies `error` off its nose: what can
// stop turns slowly.
double lf_turningShare(double error) { return (1.0 + std::cos(error)) / 2.0; }

Plan lf_plan(const Act& act)
{
    const double now = static_cast<double>(gf_now());
    // The wind from the next report's speeds, where its positions agree with them: a garbage speed
    // field is no wind.
    const PathPoint next = act.path.empty() ? PathPoint{} : act.path.front();
    const double reported = gf_reportedSpeed(act);
    const bool agrees = std::abs(reported - next.speed) <= flownAgrees * next.speed;
    return {now, gf_speedLimits(act, agrees ? next.speed : 0.0, next.trueAirSpeed),
            (gf_placeAt(act.shown, now + pathSeconds / tickSeconds, &WayPoint::pathTick) - gf_pathPlace(act.shown)) / pathSeconds / knot,
            reported, next.trueAirSpeed};
}

const Tuning& lf_tuning(const ShownMotion& s) { return gf_phaseMotion(s).tuning; }

// Whether, its reports having jumped farther on than its class can fly in their time (within the
// minute since that fell due), it lies so far behind its path that, speeding up at its rate to the
// fastest its class flies, it would not come within the bound of it in time: then it is made again.
// A lag its rates made is flown off; taxiing it catches up at a taxi's speed. A new object is given
// its first minute: a path that races on faster than its class flies would have it made again and again.
bool lf_outOfReach(const Act& act, const Plan& plan)
{
    const ShownMotion& s = act.shown;
    const bool jumped = plan.now >= s.jumpTick && plan.now - s.jumpTick < reachSeconds / tickSeconds;
    if (!jumped || s.phase == ShownPhase::taxi || s.lag <= boundSeconds || plan.now - s.createdTick < reachSeconds / tickSeconds)
        return false;
    const double v0 = s.speed * knot, fastest = plan.limits.fastest * knot, path = plan.path * knot;
    const double rising = std::clamp((fastest - v0) / (plan.limits.up * knot), 0.0, reachSeconds);
    const double flown = (v0 + fastest) / 2.0 * rising + fastest * (reachSeconds - rising);
    return flown - path * reachSeconds < gf_pathPlace(s) - s.place - boundSeconds * path;
}

// Braking at its class's rate, it is no faster than `knots` once `metres` on.
double lf_brakedFrom(double metres, double knots, const SpeedLimits& limits)
{
    const double v = knots * knot;
    return std::sqrt(v * v + 2.0 * limits.braking * knot * std::max(metres, 0.0)) / knot;
}

// A mark ahead (metres a second): how far on and how soon it is due, the slowest and fastest it may fly
// the leg there (about its schedule's and its reports' speeds there: no faster nor slower catching
// up); whether it stands there, where its legs end.
struct Mark {
    double metres, seconds, lowest, top;
    bool stop;
};

// The first two marks ahead (the leg flies to the first; the way's speed now takes both).
struct Marks {
    std::array<Mark, 2> at{};
    std::size_t count = 0;
};

// When a mark falls due: when its report puts the aircraft there, but no farther from when its path
// is there than its phase keeps it.
double lf_due(const WayPoint& p, const Tuning& t)
{
    return std::clamp(p.tick, p.pathTick - t.aheadKept / tickSeconds, p.pathTick + t.behindKept / tickSeconds);
}

// The marks ahead of it, to the first where its reports stand; beyond the last its schedule goes on at
// the speed its reports give there (none where its path stops) until it is a minute off. In the air a
// reported speed far off how fast the schedule's positions move is garbage: theirs decides. (Each plan
// takes them: nothing here takes memory from the heap.)
Marks lf_marksAhead(const Act& act, const Plan& plan)
{
    const ShownMotion& s = act.shown;
    const Tuning& t = lf_tuning(s);
    const auto isMark = [](const WayPoint& p) { return p.mark != 0; };
    // How fast its positions move over the legs ahead (the first from the mark before it), where they
    // span 20 s or more.
    double flown = 0.0;
    if (const auto first = std::ranges::find_if(s.ahead, isMark); first != s.ahead.end()) {
        const WayPoint& last = *std::ranges::find_if(s.ahead | std::views::reverse, isMark);
        const double seconds = (first->since + lf_due(last, t) - lf_due(*first, t)) * tickSeconds;
        flown = seconds >= flownLeast ? (first->into * first->since + last.at - first->at) / seconds : 0.0;
    }
    Marks found;
    const auto add = [&found](const Mark& m) { found.at[found.count++] = m; return found.count == found.at.size(); };
    const double slowest = plan.limits.slowest * knot;
    double endAt = s.place, endDue = plan.now, last = plan.reported * knot, into = last;
    bool firstLeg = true;
    for (const WayPoint& p : s.ahead) {
        if (!p.mark)
            continue;
        const double due = lf_due(p, t), seconds = (due - plan.now) * tickSeconds;
        // The leg's speed by the schedule: the first mark's is the one the schedule gives it, or with
        // no mark before it, from here.
        const bool fromHere = firstLeg && p.since <= 0.0;
        const double legSeconds = firstLeg && !fromHere ? p.since * tickSeconds : (due - endDue) * tickSeconds;
        const double legMetres = firstLeg && !fromHere ? p.into * p.since : p.at - endAt;
        const double scheduled = legSeconds > 0.0 ? legMetres / legSeconds : 0.0;
        const double reported = gf_agreedSpeed(p.speed * knot, p.ground ? 0.0 : flown, garbageShare);
        const double leg = scheduled > 0.0 ? scheduled : reported;
        firstLeg = false;
        endAt = p.at;
        endDue = due;
        into = std::max(leg, reported);
        last = reported * (!(p.stop || p.end) && p.speed > 0.0); // where it or its path stops it leaves no more
        // Where its reports stand it stands until they move on, also once it is there.
        const bool ahead = p.at > s.place || (p.stop && seconds > 0.0);
        if (ahead && (seconds >= t.leg || p.stop) &&
            (add({std::max(p.at - s.place, 0.0), seconds,
                  std::max(slowest, gf_slowerThanReported(std::min(leg, reported) / knot) * knot) * (slowest > 0.0 && !p.stop),
                  gf_fasterThanReported(std::max(leg, reported) / knot) * knot, p.stop != 0}) || p.stop))
            return found;
    }
    // It may still arrive at the last mark as fast as it went into it.
    const double top = gf_fasterThanReported(std::max(last, into) / knot) * knot;
    for (double beyond = openStep; (endDue - plan.now) * tickSeconds + beyond <= reachSeconds; beyond += openStep) {
        const double seconds = (endDue - plan.now) * tickSeconds + beyond;
        if (seconds >= t.leg && add({std::max(endAt + last * beyond - s.place, 0.0), seconds, slowest * (last > 0.0), top, last == 0.0}))
            break;
    }
    return found;
}

// The speed (knots) it aims for this plan, and its leg's mean speed: that mean, to the first mark ahead
// due a leg's seconds on or more (the feed's times are a second or two off, unevenly: over a leg that
// long it flies the speed its reports move at, not their noise), within the leg's speeds, braking back
// from the stop ahead. Its rates bring it there (lf_planSpeed).
std::pair<double, double> lf_legSpeed(const Act& act, const Plan& plan)
{
    const ShownMotion& s = act.shown;
    const double slowest = plan.limits.slowest * knot, fastest = plan.limits.fastest * knot;
    const Marks marks = lf_marksAhead(act, plan);
    if (marks.count == 0)
        return {s.speed, s.speed};
    const Mark& m = marks.at[0];
    const double top = std::max(std::min(fastest, m.top), slowest);
    const double mean = m.metres / std::max(m.seconds, overdue); // a stop it is late for: on to it
    double target = std::min(std::max(mean, m.lowest), top);
    if (m.stop)
        target = std::min(target, lf_brakedFrom(m.metres / knot, 0.0, plan.limits) * knot);
    return {target / knot, std::clamp(mean, 0.0, top) / knot};
}

// How far ahead on the way it steers (metres). On the ground, off its way, it looks at least as far on
// as it lies off it, up to the way's known end: it comes back onto its way at a slant rather than aim
// at a point beside or behind it, and does not run on past where its path stops. In the air, behind
// its path, it looks farther ahead: it cuts the corners of a way it cannot follow in time.
double lf_look(const ShownMotion& s)
{
    const Tuning& t = lf_tuning(s);
    const double behind = std::max(gf_pathPlace(s) - s.place, 0.0);
    const double back = std::min(s.offWay, gf_wayPoint(s, gf_wayPoints(s) - 1).at - s.place) * t.offShare;
    return std::max({s.speed * knot * t.look, t.lookLeast, back}) + behind * t.cutShare;
}

// The fastest it may go now to take the bends of the way ahead no faster than it can turn round them:
// on the ground the turn onto the point it steers at where that is the way's end or behind it (faster,
// it would circle about the point or pass it by), and a share of the leg's speed (`cruise`) while its
// way lies off its nose; in the air the way's turn over the next seconds of flight, but no slower than
// its reports go (the corners it cuts slow it less).
double lf_bendsAhead(const Act& act, const Plan& plan, const Steer& steer, double cruise)
{
    const ShownMotion& s = act.shown;
    // The arc from the way it moves to the point curves by twice the sine of the turn over the distance.
    if (gf_phaseMotion(s).turn == TurnModel::steered) {
        const WayPoint& end = gf_wayPoint(s, gf_wayPoints(s) - 1);
        const double stop = end.end ? lf_brakedFrom(end.at - s.place, 0.0, plan.limits) : unbounded;
        const double onto = steer.end || std::abs(steer.error) > behindIt * degToRad
                                ? gf_turnableSpeed(act, 2.0 * std::abs(std::sin(steer.error)) / steer.metres)
                                : unbounded;
        return std::min({stop, onto, std::max(cruise, s.speed) * lf_turningShare(steer.error)});
    }
    const double half = std::max({s.speed * knot * curveSeconds, curveLeast, lf_look(s)}) / 2.0;
    const WayPoint a{s.east, s.north}; // from where it is: off its way, it comes back onto it at a slant
    const WayPoint b = gf_pointAt(s, s.place + half), c = gf_pointAt(s, s.place + 2.0 * half);
    const Flat first{b.east - a.east, b.north - a.north}, second{c.east - b.east, c.north - b.north};
    if (gf_length(first) < 1.0 || gf_length(second) < 1.0)
        return unbounded;
    const double curvature = std::abs(std::atan2(gf_cross(first, second), gf_dot(first, second))) / half;
    return std::max({gf_turnableSpeed(act, curvature), plan.reported, plan.path});
}

// How far its nose points off the way toward the point it steers at (radians).
double lf_noseOff(const ShownMotion& s, double error) { return gf_angleDiff(s.heading, std::atan2(s.wayEast, s.wayNorth) + error); }

// Where its reports put a hovering helicopter a few seconds on, from where it is (metres east and
// north): farther off than it hovers about, they lead it off, whether it flies off or hover-taxis
// along a row of pads.
Flat lf_lead(const Act& act, const Plan& plan)
{
    const ShownMotion& s = act.shown;
    const WayPoint then = gf_pointAt(s, gf_placeAt(s, plan.now + leadSeconds / tickSeconds));
    return {then.east - s.east, then.north - s.north};
}

// A hovering helicopter led off (its nose turns toward its way: lf_planTurn) speeds up only once it
// faces its way: it does not set off or move on backwards or sideways, and on the ground, where its
// reports turn back behind it, it stops and turns about. Hovering about, it keeps its nose, and on
// the ground it does not creep off behind it after the few metres its positions wander on a pad.
// The most it may go (knots); `lead`: where its reports put it (lf_lead), `off`: how far its nose
// points off its way (radians), `leads`: whether they lead it off.
double lf_hover(const ShownMotion& s, Flat lead, bool leads, double off)
{
    const double most = leads && std::abs(off) > facing * degToRad ? s.speed : unbounded;
    // On the ground it moves nowhere behind its nose where it steers, unless its reports lead it on ahead
    // (its way wanders on a pad).
    const bool back = !leads || std::abs(gf_angleDiff(s.heading, std::atan2(lead.east, lead.north))) > behindIt * degToRad;
    return s.onGround && back && std::abs(off) > behindIt * degToRad ? 0.0 : most;
}

// The speed it aims for: the leg's, slower for the bends ahead and as its nose lets it (`nose`, knots).
void lf_planSpeed(Act& act, const Plan& plan, const Steer& steer, double knots, double cruise, double nose)
{
    ShownMotion& s = act.shown;
    const double most = std::min(lf_bendsAhead(act, plan, steer, cruise), nose);
    s.targetSpeed = std::clamp(std::min(knots, most), 0.0, plan.limits.fastest);
    s.speedStep = std::clamp((s.targetSpeed - s.speed) / planSeconds, -plan.limits.down, plan.limits.up) * tickSeconds;
}

// Where it steers: the turn (radians) from the way it moves to the way toward a point a little ahead
// on the way, and how far off that point lies. In the air that point lies outside the circle it turns
// on at its fastest turn: a point inside it would be circled, or flown away from. Where the way bends
// back sharper than it can turn, it steers farther along the way, at the first point it can turn to;
// with none, straight on.
Steer lf_steer(Act& act)
{
    ShownMotion& s = act.shown;
    const double look = lf_look(s);
    // On the ground, and a hovering helicopter, turns as tight as it needs: no point lies inside its turn.
    const TurnModel turn = gf_phaseMotion(s).turn;
    const double radius = turn == TurnModel::banked ? s.speed * knot / gf_turnLimit(act, s.speed, turn) : 0.0;
    const Flat way{s.wayEast, s.wayNorth};
    // A bounded search: a class without a turn rate gives no radius to step by.
    for (int k = 0; k <= 2.0 * turnLooked; ++k) {
        const double ahead = look + k * radius / 2.0;
        const WayPoint aim = gf_pointAt(s, s.place + ahead);
        const Flat to{aim.east - s.east, aim.north - s.north};
        const double metres = gf_length(to);
        if (metres < 0.1)
            return {};
        const double error = std::atan2(gf_cross(to, way), gf_dot(to, way));
        const double side = error > 0.0 ? 1.0 : -1.0; // the centre lies right of the way it moves for a right turn
        const Flat centre{side * s.wayNorth * radius, -side * s.wayEast * radius};
        if (gf_length({to.east - centre.east, to.north - centre.north}) >= radius)
            return {error, metres, aim.at >= gf_wayPoint(s, gf_wayPoints(s) - 1).at};
    }
    return {};
}

// Its turn and its nose, and the most its nose lets it go (knots).
double lf_planTurn(Act& act, const Plan& plan, double error)
{
    ShownMotion& s = act.shown;
    const PhaseMotion& row = gf_phaseMotion(s);
    const double seconds = row.tuning.turnSeconds, most = gf_turnLimit(act, s.speed, row.turn), rate = lf_rate(error, seconds, most);
    s.turnStep = rate * tickSeconds;
    s.turnCos = std::cos(s.turnStep);
    s.turnSin = std::sin(s.turnStep);
    double nose = unbounded;
    switch (row.nose) {
    case NoseModel::alongWay:
        s.noseStep = s.turnStep;
        break;
    case NoseModel::ontoWay:
        s.noseStep = lf_rate(gf_angleDiff(s.heading, std::atan2(s.wayEast, s.wayNorth)) + error, seconds, most) * tickSeconds;
        break;
    case NoseModel::kept: { // but led off, it turns toward its way at a steady rate
        const double turn = facingTurn * degToRad * planSeconds, off = lf_noseOff(s, error);
        const Flat lead = lf_lead(act, plan);
        const bool leads = gf_length(lead) > leadLeast;
        s.noseStep = leads ? std::clamp(off, -turn, turn) / planSeconds * tickSeconds : 0.0;
        nose = lf_hover(s, lead, leads, off);
        break;
    }
    }
    // Banked as its turn needs (a negative bank turns right).
    s.targetBank = row.turn == TurnModel::banked ? std::clamp(-std::atan(s.speed * knot * rate / gravity), -s.maxBank, s.maxBank) : 0.0;
    return nose;
}

// The lowest it may be shown in the air: on the ground under it, as the simulator tells it (the park
// airport's elevation is not the ground everywhere around it), else at the park airport the airport's.
double lf_floor(const Act& act)
{
    const double cg = act.base.head.staticCgHeight;
    if (!std::isnan(act.groundUnder))
        return act.groundUnder + cg;
    const ParkAirport park = gf_parkAirport();
    if (park.code.empty() || !gf_withinNm(act.shown.latitude, act.shown.longitude, park.latitude, park.longitude, parkAirportReachNm))
        return -unbounded;
    return park.elevation + cg;
}

// Whether the way's own height holds at its place `there`, ahead of its path: its path flies, and the
// way ahead there lies in the air above the height of a flare, and on an approach above its height.
bool lf_wayHeightHolds(const Act& act, const WayPoint& there, double floor)
{
    const ShownMotion& s = act.shown;
    const auto next = std::ranges::lower_bound(s.ahead, there.at, {}, &WayPoint::at); // the points ahead are in order
    return (!act.landing || there.altitude > floor + approachHeight) && !s.way.back().ground && next != s.ahead.end() &&
           !next->ground && next->altitude > floor + flareStartHeight;
}

// The path's height at a place of the way (`floor`: the lowest it may be shown). Ahead of its path,
// where the way's own height holds there, that: a path late on a descent would hold the aircraft
// ahead of it high above its reports. Low on an approach or a climb, or where the way ahead is not
// known, it is where its path, climbing or coming down on as it does now, will be when there, to where
// that levels off: the path decides how it comes down and where it lifts off, and its reports' heights
// near the ground are noisy (the pressure altitudes of a high-pressure day).
WayPoint lf_heightAt(const Act& act, double place, double floor)
{
    const ShownMotion& s = act.shown;
    const double path = gf_pathPlace(s);
    WayPoint there = gf_pointAt(s, place);
    if (place <= path)
        return there;
    // Past where its reports come down to the ground a fixed-wing aircraft is down, also ahead of its
    // path: an approach slower than the slowest it flies would have it float on above the runway
    // until its path lands. (A helicopter slows down as far as it needs.)
    if (there.ground && !gf_isRotorcraft(s)) {
        there.altitude = std::isfinite(floor) ? floor : there.altitude;
        return there;
    }
    if (lf_wayHeightHolds(act, there, floor))
        return there;
    WayPoint p = s.way.back();
    const double level = act.path.empty() ? p.altitude : act.path.front().altitude; // where its path levels off
    const double ticks = std::max(there.pathTick - static_cast<double>(gf_now()), 0.0); // until its path is there
    if (!p.ground)
        p.altitude = std::clamp(p.altitude + act.altitudeStep * ticks, std::min(p.altitude, level), std::max(p.altitude, level));
    return p;
}

// Its height and attitude where it is due `seconds` on, never below the ground: in the air behind its reports,
// on time with them to a flare's height; lower, its way there (on time, lagging, it would land short, then bounce).
WayPoint lf_dueHeight(const Act& act, double seconds, double floor)
{
    const double ahead = act.shown.place + act.shown.speed * knot * seconds;
    const double reports = gf_placeAt(act.shown, static_cast<double>(gf_now()) + seconds / tickSeconds);
    WayPoint due = lf_heightAt(act, ahead, floor);
    if (const double low = std::min(due.altitude, floor + flareStartHeight); reports > ahead && !due.ground) {
        const WayPoint then = lf_heightAt(act, reports, floor);
        due.pitch = then.altitude > low ? then.pitch : due.pitch;
        due.altitude = std::max(then.altitude, low);
    }
    due.altitude = std::max(due.altitude, floor);
    return due;
}

void lf_planHeight(Act& act)
{
    ShownMotion& s = act.shown;
    const double floor = s.floorAltitude = lf_floor(act);
    const WayPoint here = lf_heightAt(act, s.place, floor);
    const WayPoint next = lf_dueHeight(act, planSeconds, floor), later = lf_dueHeight(act, heightLook, floor);
    // On a runway from its touch-down until it slows to taxi.
    s.rolling = here.ground && (s.rolling || !s.onGround) && s.speed >= runwaySpeed;
    s.onGround = here.ground;
    s.phase = gf_shownPhase(act);
    s.targetPitch = next.pitch;
    // It climbs or comes down as its height does over the next seconds (it rounds off a level-off), closing on
    // where it is due at the next plan and easing off as it nears; its climb changes no faster than an aircraft's.
    const double moving = std::clamp((later.altitude - next.altitude) / (heightLook - planSeconds), -descentLimit, climbLimit);
    const double off = next.altitude - moving * planSeconds - s.altitude;
    const double closing = std::copysign(std::min(std::abs(off) / easeSeconds, std::sqrt(verticalAcceleration * std::abs(off))), off);
    const double rate = s.verticalRate / 60.0, change = verticalAcceleration * planSeconds;
    s.climbStep = std::clamp(std::clamp(moving + closing, rate - change, rate + change), -descentLimit, climbLimit) * tickSeconds;
}
} // namespace

double gf_reportedSpeed(const Act& act)
{
    return gf_agreedSpeed(gf_fieldSpeed(act), gf_flownSpeed(act));
}

double gf_wayNowSpeed(const Act& act)
{
    const Plan plan = lf_plan(act);
    const Marks marks = lf_marksAhead(act, plan);
    // The middle one of its reports' speed and its first two legs' speeds: a garbage one decides nothing. A reported
    // speed below the slowest it flies is the feed's (some send one for minutes after a take-off): its air speed stands in.
    const double reported = plan.reported < plan.limits.slowest ? plan.airSpeed : plan.reported;
    std::array<double, 2> legs{reported, reported};
    for (std::size_t k = 0; k < marks.count; ++k) {
        const double from = k == 0 ? 0.0 : marks.at[k - 1].metres, since = k == 0 ? 0.0 : marks.at[k - 1].seconds;
        legs[k] = (marks.at[k].metres - from) / std::max(marks.at[k].seconds - since, 1.0) / knot;
    }
    return std::clamp(gf_middle(reported, legs[0], legs[1]), plan.limits.slowest, plan.limits.fastest);
}

bool gf_planShown(Act& act)
{
    ShownMotion& s = act.shown;
    gf_traceThePath(act);
    gf_findPlace(s);
    gf_dropPassed(s);
    // Its height first: whether it is on the ground decides the limits it is planned with.
    lf_planHeight(act);
    const Plan plan = lf_plan(act);
    s.lag = (plan.now - gf_pointAt(s, s.place).pathTick) * tickSeconds;
    if (lf_outOfReach(act, plan))
        return false;
    const auto [knots, cruise] = lf_legSpeed(act, plan);
    const Steer steer = lf_steer(act);
    const double nose = lf_planTurn(act, plan, steer.error);
    lf_planSpeed(act, plan, steer, knots, cruise, nose);
    return true;
}

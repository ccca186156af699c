// Real recordings of the feed replayed whole through the traffic manager, against a simulator
// that answers on the next tick, and what a watcher of the simulator sees of the positions sent:
// no lurch of speed, no swing of the heading, no take-off roll that slows, whatever the feed did;
// arrivals touch down where their reports come down.
// TARNWICK_REPLAY_OUT=<folder> also writes there, per recording, the records sent and the
// positions shown as the run's stand-ins record them, for tools/run/replayfigures.py, with a "path"
// line beside each position: where the path put the aircraft, its phase and both ground flags; each
// creation ends with the flight's hex id, for tools/run/nevershown.py.
#include "traffic/replay_fixture.h"

#include "foundation/winstring.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <span>

namespace {
struct Sample {
    double time; // of the reports it shows (30 s before it was sent)
    double latitude, longitude, altitude, heading;
};

struct Recording {
    refgen::World (*world)(std::size_t, std::uint32_t); // reference data and liveries that know its traffic
    const char* file;  // under tests/data/recordings
    const char* stands; // ditto: the stand lines of tools/run/recording_stands.py
    LatLon airport;
    const char* code;
    const char* iata;
    double elevation;
    // At the standard QNH and at the others, and with the user in the air:
    std::array<std::size_t, 3> balloons; // episodes left
    // The flights whose absences are left, each at most 2 s: made again where their reports jump
    // beyond what they can fly, or for a new callsign.
    std::array<const char*, 2> absent;
};

// Knots between two samples.
double lf_knots(const Sample& a, const Sample& b)
{
    return gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude) / ((b.time - a.time) / 3600.0);
}

// Runs of flagged samples (at most 5 s apart), as the watcher counts its episodes.
struct Flags {
    std::size_t judged = 0, flagged = 0, episodes = 0;
    std::string first; // the first episodes, for the message
    double last = -1e9;

    void add(bool bad, const Sample& s, std::uint32_t object, const std::string& what)
    {
        ++judged;
        if (!bad)
            return;
        ++flagged;
        if (s.time - last > 5.0) {
            ++episodes;
            if (first.size() < 600)
                first += fmt::format("\n  object {} at {:.0f}: {}", object, s.time, what);
        }
        last = s.time;
    }
};

// What a watcher of the simulator counts of the positions shown.
struct Watched {
    Flags lurches, swings, rollsSlowing, balloons, jumps, bounces;
};

class Recordings : public Replay {
protected:
    std::map<std::uint32_t, std::uint32_t> flightOf; // the flight each object shows
    std::map<std::uint32_t, std::vector<Reported>> reports; // of each flight
    std::set<std::uint32_t> rotorcraft;                     // the objects that show helicopters

    // Plays a recording of one flight from the airport: the farthest (metres) the aircraft is shown
    // from where its reports put it at its delayed time.
    double farthestFromReports(const std::string& relative, LatLon airport)
    {
        std::vector<std::string> records;
        const auto flights = lf_readRecording(relative, elevation, records);
        const std::vector<Reported>& flown = flights.begin()->second;
        const double first = lf_stamp(records.front());
        double farthest = 0.0;
        play(records, airport, false, lf_spanTicks(records) + reportLifetimeTicks, [&] {
            const double t = first + static_cast<double>(gf_now() - startTick - reportLifetimeTicks) / 100.0;
            for (const Act& a : liveActs)
                if (const auto r = lf_reportedAt(flown, t); r && a.base.status == statusCreated)
                    farthest = std::max(farthest, gf_distanceNm(a.shown.latitude, a.shown.longitude, r->latitude, r->longitude));
            return true;
        });
        return farthest * metresPerNm;
    }

    void readStands(const std::string& relative)
    {
        stands.clear();
        std::ifstream in(gf_testSourcePath("tests/data/recordings/" + std::string(relative)));
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string kind, airport, number, ramp;
            double latitude = 0.0, longitude = 0.0, heading = 0.0;
            if (fields >> kind >> airport >> number >> ramp >> latitude >> longitude >> heading && kind == "stand")
                stands.emplace_back("g" + number, latitude, longitude, heading);
        }
    }

    // Plays the recording, the user parked at its airport or cruising above it (no park airport);
    // the positions sent to each object every tenth of a second.
    std::map<std::uint32_t, std::vector<Sample>> replayWhole(const Recording& r, const std::string& out, bool air = false)
    {
        elevation = r.elevation;
        parkCode = r.code;
        parkIata = r.iata;
        radiusNm = parkedRadiusNm;
        if (air)
            userInTheAir();
        readStands(r.stands);
        rotorcraft.clear();
        std::vector<std::string> records;
        reports = lf_readRecording(std::string("tests/data/recordings/") + r.file, elevation, records);
        const double first = lf_stamp(records.front());
        const auto ticks = static_cast<std::int64_t>((lf_stamp(records.back()) - first) * 100.0) + 6000;
        std::map<std::uint32_t, std::vector<Sample>> shown;
        std::ofstream track;
        if (!out.empty()) {
            std::ofstream sent(std::filesystem::path(gf_utf8ToUtf16(out + "\\sent.txt")));
            for (const std::string& record : records)
                sent << fmt::format("{:.1f}\t{}\n", lf_stamp(record), record);
            track.open(std::filesystem::path(gf_utf8ToUtf16(out + "\\aitrack.txt")));
            // Where the watcher stands, and the stands it knows (tools/run/replayfigures.py).
            std::ofstream(std::filesystem::path(gf_utf8ToUtf16(out + "\\world.txt")))
                << fmt::format("airport {}\nuser {:.4f},{:.4f}\nelevation {:.0f}\nradius {:.0f}\n", r.code, r.airport.first,
                               r.airport.second, r.elevation, radiusNm);
            std::ofstream(std::filesystem::path(gf_utf8ToUtf16(out + "\\stands.txt")))
                << gf_testReadFile(gf_testSourcePath("tests/data/recordings/" + std::string(r.stands)));
        }
        std::set<std::uint32_t> present;
        const std::size_t logged = log.text().size(); // the log of this replay begins here
        play(records, r.airport, false, ticks, [&] {
            const double sentAt = first + static_cast<double>(gf_now() - 1 - startTick) / 100.0;
            std::set<std::uint32_t> now;
            const auto seen = [&](std::uint32_t id, double latitude, double longitude, double altitude) {
                now.insert(id);
                if (present.contains(id))
                    return;
                const Act* a = gf_findActByObject(id);
                if (a != nullptr)
                    flightOf[id] = a->base.head.flightId;
                if (a != nullptr && gf_isRotorcraft(a->base.head))
                    rotorcraft.insert(id);
                if (track.is_open())
                    track << fmt::format("{:.2f}\tcreate\t1\t{}\t{}\t{:.7f}\t{:.7f}\t{:.1f}\t0\tlive\t{}\n", sentAt, id,
                                         a ? a->callsign() : "?", latitude, longitude, altitude, a ? a->base.head.flightId : 0);
            };
            // The simulator shows an object from its creation, before it settles and is moved.
            for (const std::uint32_t id : objects)
                if (const Act* a = gf_findActByObject(id); a != nullptr && a->base.status != statusCreated)
                    seen(id, a->shown.createdLatitude, a->shown.createdLongitude, a->shown.createdAltitude);
            for (const AiPosition& p : positions) {
                seen(p.objectId, p.latitude, p.longitude, p.altitude);
                if ((gf_now() - startTick) % 10 != 0)
                    continue;
                shown[p.objectId].push_back({sentAt - reportLifetimeTicks / 100.0, p.latitude, p.longitude,
                                             p.altitude, p.heading});
                if (track.is_open()) {
                    track << fmt::format("{:.2f}\tpos\t{}\t{:.7f}\t{:.7f}\t{:.1f}\t{:.2f}\n", sentAt, p.objectId,
                                         p.latitude, p.longitude, p.altitude, p.heading * radToDeg);
                    if (const Act* a = gf_findActByObject(p.objectId))
                        track << fmt::format("{:.2f}\tpath\t{}\t{:.7f}\t{:.7f}\t{:.1f}\t{:.2f}\t{}\t{}\t{}\t{:.1f}\t{:.1f}"
                                             "\t{:.1f}\t{:.1f}\n", sentAt,
                                             p.objectId, a->latitude, a->longitude, a->altitude, a->heading * radToDeg,
                                             a->phase, int(a->onGround), int(a->shown.onGround), a->shown.speed,
                                             a->shown.targetSpeed, a->shown.lag, a->shown.way.empty() ? 0.0 : gf_length({a->shown.way.back().east - a->shown.east, a->shown.way.back().north - a->shown.north}));
                }
            }
            for (const std::uint32_t id : present)
                if (!now.contains(id) && track.is_open())
                    track << fmt::format("{:.2f}\tremove\t{}\n", sentAt, id);
            present = std::move(now);
            return true;
        });
        if (track.is_open()) // the reasons of the removals, for the watcher's absences
            std::ofstream(std::filesystem::path(gf_utf8ToUtf16(out + "\\Log.txt"))) << log.text().substr(logged);
        return shown;
    }

    Watched watch(const Recording& r, const std::map<std::uint32_t, std::vector<Sample>>& shown) const
    {
        Watched w;
        for (const auto& [object, samples] : shown) {
            // Below 1,500 ft above the airport, 200 ft or more above where its reports in the air, at
            // most 15 s apart, put it.
            for (const Sample& a : samples)
                if (const auto reported = lf_reportedAt(reports.at(flightOf.at(object)), a.time, 15.0);
                    reported && !reported->ground && reported->altitude < r.elevation + 1500.0)
                    w.balloons.add(a.altitude - std::max(reported->altitude, r.elevation) >= 200.0, a, object,
                                   fmt::format("{} {:.0f} ft above {:.0f}", presence.at(object).callsign, a.altitude,
                                               reported->altitude));
            // Where it flies within a minute of sample k (600 samples), before it or after.
            const auto airborneWithin = [&](std::size_t from, std::size_t to) {
                for (std::size_t j = from; j < std::min(to, samples.size()); ++j)
                    if (samples[j].altitude > r.elevation + 100.0 && std::abs(samples[j].time - samples[from].time) < 60.0)
                        return true;
                return false;
            };
            // Slow or standing, it never jumps or spins from one sample to the next.
            for (std::size_t k = 2; k < samples.size(); ++k) {
                const Sample& a = samples[k - 1];
                const Sample& b = samples[k];
                if (b.time - a.time > 0.5 || lf_knots(samples[k - 2], a) >= 5.0)
                    continue;
                const double metres = gf_distanceNm(a.latitude, a.longitude, b.latitude, b.longitude) * metresPerNm;
                const double turn = std::abs(gf_angleDiff(a.heading, b.heading)) * radToDeg;
                w.jumps.add(metres > 2.0 || turn > 20.0, b, object,
                            fmt::format("{} {:.1f} m, {:.0f} degrees", presence.at(object).callsign, metres, turn));
            }
            for (std::size_t k = 0; k + 40 < samples.size(); ++k) {
                const Sample& a = samples[k];
                const Sample& b = samples[k + 20];
                const Sample& c = samples[k + 40];
                if (c.time - a.time > 4.5) // not shown all the while
                    continue;
                const double before = lf_knots(a, b), after = lf_knots(b, c);
                const double larger = std::max(before, after);
                if (larger >= 5.0)
                    w.lurches.add(std::abs(before - after) > 20.0 && std::abs(before - after) > 0.15 * larger, a, object,
                                  fmt::format("{:.0f} then {:.0f} kt", before, after));
                // A take-off roll (of a fixed-wing aircraft, on the ground at the airport, not flown
                // within the last minute, flown within the next) never slows. Farther off, level at
                // the airport's height is a flight over lower ground (a helicopter east of Las Vegas).
                const bool atAirport = std::abs(a.altitude - r.elevation) < 20.0 &&
                                       gf_distanceNm(a.latitude, a.longitude, r.airport.first, r.airport.second) <=
                                           parkAirportReachNm;
                const bool ground = atAirport && a.altitude == c.altitude;
                // Down there from the air (50 ft up 10 s before), it stays down: no bounce within 3 s.
                if (atAirport && k >= 100 && samples[k - 100].altitude >= r.elevation + 50.0 && a.time - samples[k - 100].time < 10.5)
                    w.bounces.add(std::ranges::max(std::span(samples).subspan(k, 30), {}, &Sample::altitude).altitude >= a.altitude + 10.0,
                                  a, object, presence.at(object).callsign);
                if (ground && !rotorcraft.contains(object) && before > 60.0 && after < before - 4.0 &&
                    airborneWithin(k + 40, k + 640) && !airborneWithin(k > 600 ? k - 600 : 0, k))
                    w.rollsSlowing.add(true, a, object, fmt::format("{:.0f} then {:.0f} kt", before, after));
                if (a.altitude > r.elevation + 100.0 && b.altitude > r.elevation + 100.0 && before > 60.0) {
                    const double rate = std::abs(gf_angleDiff(a.heading, b.heading)) * radToDeg / 2.0;
                    w.swings.add(rate > 764.0 / before && rate > 4.0, a, object,
                                 fmt::format("{:.1f} deg/s at {:.0f} kt", rate, before));
                }
            }
        }
        return w;
    }
};

// The shared recordings, and what is left of them at the standard QNH and at the others.
const Recording recordings[] = {
    // SWA266 is given a new callsign, SWA237. FFT2058, N644SB and N407LF, whose reports stand still and
    // then jump on, are flown there, not made again. With the user in the air, out of the park
    // airport's reach: SWA410 200 ft above its reports for a moment.
    {refgen::lasVegasWorld, "klas_20190305.rttfc", "klas_stands.txt", {36.0840, -115.1537}, "KLAS", "LAS", 2181.0,
     {0, 0, 1}, {"SWA266", "SWA266"}},
    // ASA1094 is given a new callsign, ASA6.
    {refgen::losAngelesWorld, "klax_20200617.rttfc", "klax_stands.txt", {33.9425, -118.4081}, "KLAX", "LAX", 125.0,
     {0, 0, 0}, {"ASA1094", "ASA1094"}},
};
} // namespace

TEST_F(Recordings, WholeRecordingsShowNoLurchAndNoSwing)
{
    const char* out = std::getenv("TARNWICK_REPLAY_OUT");
    // At the standard QNH and at two RealTraffic sends from stations nearby (TARNWICK_TEST_QNH adds
    // another, for its figures).
    std::vector<std::int32_t> qnhs{1013, 1020, 1006};
    if (const char* more = std::getenv("TARNWICK_TEST_QNH"))
        qnhs.push_back(std::atoi(more));
    // The user parked at the airport, and cruising above it: no park airport and the live radius
    // of 40 nm, many more flights, over other airfields too (touch-and-goes at Long Beach).
    for (const bool air : {false, true})
    for (std::size_t atQnh = 0; atQnh < qnhs.size(); ++atQnh)
    for (const Recording& r : recordings) {
        const std::int32_t sent = qnhs[atQnh];
        const std::size_t known = air ? 2 : std::min<std::size_t>(atQnh, 1);
        const std::string user = air ? "air-" : "";
        SCOPED_TRACE(fmt::format("{} at {} hPa, the user {}", r.file, sent, air ? "in the air" : "parked"));
        qnh = sent;
        // TARNWICK_REPLAY_ONLY=klax-air-1013, say, plays that replay alone.
        if (const char* only = std::getenv("TARNWICK_REPLAY_ONLY"); only && fmt::format("{}-{}{}", std::string(r.file).substr(0, 4), user, sent) != only)
            continue;
        loadWorld(r.world);
        const std::string folder = out ? fmt::format("{}\\{}-{}{}", out, std::string(r.file).substr(0, 4), user, sent) : "";
        if (out)
            std::filesystem::create_directories(gf_utf8ToUtf16(folder));
        const auto shown = replayWhole(r, folder, air);
        const auto [lurches, swings, rollsSlowing, balloons, jumps, bounces] = watch(r, shown);
        EXPECT_GT(shown.size(), 20u) << r.file << ": aircraft shown";
        EXPECT_GT(lurches.judged, 100000u) << r.file;
        EXPECT_EQ(lurches.flagged, 0u) << r.file << ": " << lurches.episodes << " lurches" << lurches.first;
        EXPECT_EQ(rollsSlowing.flagged, 0u) << r.file << ": " << rollsSlowing.episodes << " take-off rolls slowing"
                                            << rollsSlowing.first;
        EXPECT_GT(swings.judged, 10000u) << r.file;
        EXPECT_EQ(swings.flagged, 0u) << r.file << ": " << swings.episodes << " swings" << swings.first;
        EXPECT_GT(balloons.judged, 10000u) << r.file;
        EXPECT_LE(balloons.episodes, r.balloons[known]) << r.file << ": balloons" << balloons.first;
        EXPECT_GT(jumps.judged, 10000u) << r.file;
        EXPECT_EQ(jumps.flagged, 0u) << r.file << ": " << jumps.episodes << " jumps" << jumps.first;
        EXPECT_EQ(bounces.flagged, 0u) << r.file << ": " << bounces.episodes << " bounces" << bounces.first;
        std::size_t madeAgain = 0;
        for (const auto& [object, o] : presence) {
            EXPECT_TRUE(std::isinf(o.removed) || !o.reason.empty()) << r.file << ": " << o.callsign << " removed without a reason";
            madeAgain += o.reason.find("out of reach") != std::string::npos;
        }
        EXPECT_LE(madeAgain, 1u) << r.file << ": made again out of reach of its path";
        for (const Act& a : liveActs) // its lights and engines as its path left them where it stands
            EXPECT_TRUE(!a.shown.settling || a.shown.heldEvents.empty()) << r.file << ": " << a.callsign() << " holds events where it stands";
        if (air)
            continue;
        // Never gone while its reports go on; nothing created only to be removed.
        const std::vector<Absence> absences = lf_absences(presence, reports, r.airport, 8.0);
        const std::string absentKnown = fmt::format(" {} ", r.absent[known]);
        for (const Absence& a : absences) {
            EXPECT_NE(absentKnown.find(" " + a.callsign + " "), std::string::npos) << r.file << ": absent" << lf_describe({a});
            EXPECT_LE(a.seconds, 2.0) << r.file << ": absent" << lf_describe({a});
        }
        EXPECT_EQ(removedSoon(), "") << r.file;
    }
}

TEST_F(Recordings, ArrivalsTouchDownOnTheWayTheirReportsComeDown)
{
    // klas_arrivals.rttfc, Las Vegas: five arrivals from two minutes before their first ground
    // report to 20 s after; their last reports in the air lie up to 231 ft below the airport without
    // a QNH, 0.5-2.2 km short of their first ground report, and with a QNH of 1006 hPa from a mile
    // out; with 1020 hPa, near the day's, SWA1971 flares 25 and 50 ft below it at 147 and 125 kt.
    // PRM1's report 1.3 km short is given the airport's own altitude: at its 119 kt that is on the
    // ground, the next ones in the air again. Where each is first shown on the ground lies on the
    // way from its last report in the air to its first on the ground.
    const Recording r{refgen::lasVegasWorld, "klas_arrivals.rttfc", "klas_stands.txt", {36.0840, -115.1537}, "KLAS", "LAS", 2181.0, {}, {}};
    loadWorld(r.world);
    elevation = r.elevation;
    std::vector<std::string> records;
    const auto flights = lf_readRecording("tests/data/recordings/klas_arrivals.rttfc", elevation, records);
    for (std::string& record : records)
        if (std::vector<std::string> f = lf_fields(record); f[9] == "PRM1" && f[14] == "1551820043.8") {
            f[4] = "2181";
            record = lf_record(f, lf_stamp(record));
        }
    for (const std::int32_t sent : {1013, 1006, 1020}) {
        qnh = sent;
        std::map<std::uint32_t, LatLon> down;
        const auto ticks = lf_spanTicks(records) + 6000;
        play(records, r.airport, false, ticks, [&] {
            for (const Act& a : liveActs)
                if (a.base.status == statusCreated && a.shown.onGround)
                    down.try_emplace(a.base.head.flightId, a.shown.latitude, a.shown.longitude);
            return true;
        });
        EXPECT_EQ(down.size(), 5u) << sent << " hPa: arrivals shown down (one without a type is not shown)";
        for (const auto& [id, at] : down) {
            const std::vector<Reported>& reports = flights.at(id);
            const auto b = std::find_if(reports.begin() + 1, reports.end(), [](const Reported& p) { return p.ground; });
            ASSERT_NE(b, reports.end()) << id;
            const auto a = b - 1;
            const double off = lf_offTrack({{a->latitude, a->longitude, 0.0}, {b->latitude, b->longitude, 0.0}},
                                           {a->latitude, a->longitude}, at.first, at.second);
            EXPECT_LT(off * metresPerNm, 300.0) << id << " at " << sent << " hPa: metres from the way down";
        }
    }
}

TEST_F(Recordings, AnArrivalShownAheadOfItsPathTouchesDownWhereItsReportsDo)
{
    // klax_fji1810.rttfc: FJI1810, an A350 landing at Los Angeles, from its first report to its first
    // on the ground, 33 s after its last in the air and 1.6 km on, at 56 kt. With the user in the air
    // no landing is flagged, and on final it is shown 5 s ahead of its path, at its reports' 121-126
    // kt. Through the gap its path slows more than the aircraft can fly: it floated on above the
    // runway, 10 s ahead of its path, and came down when its path did, 535 m past the report on the
    // ground. Down, it rolls out as its reports do: it does not stop on the runway to let its path
    // come (it braked to 48 kt within 10 s), and slows toward its report's 56 kt and the time that
    // puts it there.
    loadWorld(refgen::losAngelesWorld);
    elevation = 125.0;
    userInTheAir();
    std::vector<std::string> records;
    const auto flights = lf_readRecording("tests/data/recordings/klax_fji1810.rttfc", elevation, records);
    std::optional<LatLon> down;
    double slowest = 1e9; // knots on the runway in its first 10 s there
    double downAt = 0.0;
    const auto ticks = lf_spanTicks(records);
    play(records, losAngeles, false, ticks + 9000, [&] {
        for (const Act& a : liveActs) {
            if (a.base.status != statusCreated || !a.shown.onGround)
                continue;
            if (!down) {
                down = LatLon{a.shown.latitude, a.shown.longitude};
                downAt = static_cast<double>(gf_now());
            } else if (static_cast<double>(gf_now()) - downAt <= 1000.0) {
                slowest = std::min(slowest, a.shown.speed);
            }
        }
        return true;
    });
    ASSERT_TRUE(down.has_value()) << "shown down";
    const std::vector<Reported>& reports = flights.begin()->second;
    const Reported& b = reports.back();
    const Reported& a = reports[reports.size() - 2];
    const double off = lf_offTrack({{a.latitude, a.longitude, 0.0}, {b.latitude, b.longitude, 0.0}}, {a.latitude, a.longitude},
                                   down->first, down->second);
    EXPECT_LT(off * metresPerNm, 100.0) << "metres from the way its reports come down";
    EXPECT_GT(slowest, runwaySpeed) << "knots on the runway in its first 10 s there";
}

TEST_F(Recordings, AClimbOutWhoseFeedStandsStillAtATaxisSpeedStaysInTheAir)
{
    // klas_swa2278.rttfc: SWA2278 climbing out of Las Vegas from 3,450 to 11,100 ft, its speed sent
    // as 20 kt throughout, its position standing still for 10-70 s at a time and then jumping on.
    // With the user in the air no park airport tells the ground, and a taxi's speed put each
    // position sent again on the ground: it was shown standing on the desert floor 12 km from the
    // field for a minute, its reports at 9,125 ft.
    loadWorld(refgen::lasVegasWorld);
    elevation = 2181.0;
    userInTheAir();
    std::vector<std::string> records;
    lf_readRecording("tests/data/recordings/klas_swa2278.rttfc", elevation, records);
    bool shown = false, onGround = false;
    const auto ticks = lf_spanTicks(records);
    play(records, lasVegas, false, ticks + 3000, [&] {
        for (const Act& a : liveActs)
            if (a.base.status == statusCreated) {
                shown = true;
                onGround = onGround || a.shown.onGround;
            }
        return true;
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(onGround) << "shown on the ground";
}

TEST_F(Recordings, AHelicopterCirclingThroughGapsInItsReportsStaysOnItsCircle)
{
    // klax_n223la_circling.rttfc: N223LA, a news helicopter circling left at 45-60 kt over a scene
    // 6 nm east of Los Angeles, reported every 6-46 s, tracks turning 6-8 degrees a second. Through a
    // gap its path was predicted straight on along its heading, and came back across the circle to
    // its next report: shown 1.4 km from where its reports put it.
    atLosAngeles();
    EXPECT_LT(farthestFromReports("tests/data/recordings/klax_n223la_circling.rttfc", losAngeles), 800.0)
        << "metres from its reports at most";
    EXPECT_FALSE(presence.empty());
}

TEST_F(Recordings, ATaxiingAirlinerWithOneReportInTheAirStaysOnTheGroundUntilItsRoll)
{
    // klax_ual1693.rttfc: UAL1693 at Los Angeles from its first report, standing, over the one report of its taxi
    // that says 75 ft and airborne, at 17 kt, to its first report in the air after its take-off
    // roll. With the QNH of 1020 hPa that report lies 140 ft above the field; it is on the ground
    // all the same, and the aircraft taxis on until its roll.
    atLosAngeles();
    for (const std::int32_t sent : {1013, 1020}) {
        qnh = sent;
        std::vector<std::string> records;
        lf_readRecording("tests/data/recordings/klax_ual1693.rttfc", elevation, records);
        const double first = lf_stamp(records.front());
        const double roll = 1592424036.0 + reportLifetimeTicks / 100.0; // its roll's first report falls due
        double highest = 0.0; // above the field, before its roll
        bool shown = false;
        const auto ticks = static_cast<std::int64_t>((lf_stamp(records.back()) - first) * 100.0);
        play(records, losAngeles, false, ticks + 3000, [&] {
            const double now = first + static_cast<double>(gf_now() - startTick) / 100.0;
            for (const Act& a : liveActs)
                if (a.base.status == statusCreated && now < roll) {
                    shown = true;
                    highest = std::max(highest, a.shown.altitude - elevation);
                }
            return true;
        });
        EXPECT_TRUE(shown) << sent << " hPa";
        EXPECT_LT(highest, 20.0) << sent << " hPa: feet above the field before its roll";
    }
}

TEST_F(Recordings, AnAirlinerWhoseReportsStandStaysWhereItStands)
{
    // An airliner reported standing at 0 kt, its positions wandering 10-40 m about its stand and its
    // track any way, now and then for a report or two at a taxi's speed. Driving after them it looped
    // about its stand: a point behind it lay inside the circle it turned on, and off its way it sped
    // up to come back onto it, up to 41 kt and 220 m from where its reports put it.
    struct Case {
        const char* file;
        bool atVegas, userInTheAir;
    };
    // AAL1908 at Las Vegas stands for 23 minutes; SWA648 at Los Angeles stands for minutes, a few
    // reports at 2 kt among them, before it taxis out.
    for (const auto& [file, atVegas, inTheAir] : {Case{"klas_aal1908.rttfc", true, false}, Case{"klax_swa648.rttfc", false, true}}) {
        if (atVegas) { // in the Las Vegas world, the park airport's codes left as the fixture has them
            loadWorld(refgen::lasVegasWorld);
            elevation = 2181.0;
        } else {
            atLosAngeles();
        }
        if (inTheAir)
            userInTheAir();
        EXPECT_LT(farthestFromReports(std::string("tests/data/recordings/") + file, atVegas ? lasVegas : losAngeles), 80.0)
            << file << ": metres from its reports at most";
        EXPECT_FALSE(presence.empty()) << file;
    }
}

TEST_F(Recordings, AnAirlinerCreepingOnToItsStandAtAStandingSpeedStandsThere)
{
    // klax_ual1616.rttfc: UAL1616 at Los Angeles from its taxi in to its stand. Its last report at a
    // taxi's speed lies 30 m short of the stand; the next, 44 s later, says 0 kt there. It stopped
    // where its speed said stop and stood 30 m short for good.
    atLosAngeles();
    std::vector<std::string> records;
    const auto flights = lf_readRecording("tests/data/recordings/klax_ual1616.rttfc", elevation, records);
    const Reported& stand = flights.begin()->second.back();
    double off = 1e9;
    play(records, losAngeles, false, lf_spanTicks(records) + reportLifetimeTicks + 6000, [&] {
        for (const Act& a : liveActs)
            if (a.base.status == statusCreated)
                off = gf_distanceNm(a.shown.latitude, a.shown.longitude, stand.latitude, stand.longitude) * metresPerNm;
        return true;
    });
    EXPECT_LT(off, 10.0) << "metres from its stand at the end";
}

TEST_F(Recordings, AnArrivalThatStopsBesideItsStandParksOnIt)
{
    // klax_aal1331.rttfc: AAL1331 at Los Angeles, shown stopped 17 m beyond its stand, never parked.
    atLosAngeles();
    std::vector<std::string> records;
    const Reported at = lf_readRecording("tests/data/recordings/klax_aal1331.rttfc", elevation, records).begin()->second.back();
    stands = {{"g6", at.latitude, at.longitude, 56.2}};
    bool parked = false;
    play(records, losAngeles, false, lf_spanTicks(records) + 9000, [&] {
        const Act* a = liveActs.empty() ? nullptr : &liveActs.front();
        parked = a && gf_parked(*a) && gf_distanceNm(a->shown.latitude, a->shown.longitude, at.latitude, at.longitude) < 1e-3;
        return !parked;
    });
    EXPECT_TRUE(parked) << "on its stand";
}

// Geocoding against a real HTTP server on 127.0.0.1: the queries sent, how answers are judged, the spacing of
// requests, and the batches over people in a real encrypted database.
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/common/errors.h"
#include "core/services/geocoding_service.h"
#include "support/loopback_server.h"
#include "support/repository_fixture.h"
#include "support/temp_dir.h"

namespace tavrel::core::services {
namespace {

using G = GeocodingService;
using Steady = std::chrono::steady_clock;

// The standard good answer of these tests: a kind that is not refused, and coordinates that read
// as 47.4979 and 19.0402 once the blanks around the longitude are skipped.
const std::string kHit = R"([{"class":"place","type":"house","lat":"47.4979","lon":" 19.0402 "}])";

// Runs a loopback HTTP server next to the repository and points the geocoding service at it. A
// request to /search is recorded, then answered from the scripted list or by the answerFor
// callback. Recording happens on the server's threads while the test reads on its own, so the
// shared lists are guarded by the mutex.
class GeocodingServerTest : public tavrel::test::RepositoryFixture {
protected:
    // The defaults describe a successful answer with no hit, which is what a request gets once the
    // scripted list has run out.
    struct Answer {
        int Status = 200;
        std::string Body = "[]";
        std::string Location = {};  // a redirect's target
    };

    void SetUp() override {
        server.Server().Get("/search", [this](const httplib::Request& req, httplib::Response& res) {
            Answer answer;
            std::string query;  // the decoded pairs, ordered by key
            {
                std::lock_guard lock(mutex);
                arrivals.push_back(Steady::now());
                userAgents.push_back(req.get_header_value("User-Agent"));
                // The parameters are iterated in key order, not in the order sent, so expected
                // texts begin with city or country and place q after limit.
                for (const auto& [key, value] : req.params) query += (query.empty() ? "" : "&") + key + "=" + value;
                queries.push_back(query);
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
            }
            // Called after the lock is released, because the mutex is not recursive: a callback
            // that used Queries or Answers would otherwise block forever. Its result replaces a
            // scripted answer.
            if (answerFor) answer = answerFor(query);
            res.status = answer.Status;
            if (!answer.Location.empty()) res.set_header("Location", answer.Location);
            res.set_content(answer.Body, "application/json");
        });
        server.Start();
        // Comes after Start, so that the service is pointed at a server that is already listening.
        G::UseTestServer(server.Base() + "/search?");
    }
    // The server address is static state of the service and would outlive the fixture, so it is
    // taken back before the server stops. Otherwise the next test in the process would inherit it.
    void TearDown() override {
        G::UseTestServer("");
        server.Stop();
    }
    void Answers(std::vector<Answer> list) {
        std::lock_guard lock(mutex);
        answers.assign(list.begin(), list.end());
    }
    std::vector<std::string> Queries() {
        std::lock_guard lock(mutex);
        return queries;
    }
    // For tests that care about the answer and not about the query text. No usable hit gives no
    // value; a failed request throws.
    std::optional<Coordinates> QueryOnce() { return G::Query(std::vector<QueryPair>{{"q", "x"}}); }

    // Inside the fixture this name hides the type, which is why the type is written
    // entities::Person here and in the tests.
    entities::Person Person(std::string_view id, std::string name, Text address) {
        entities::Person p;
        p.Id = Guid::Parse(id);
        // The copy must come before the move on the next line, which leaves name without a
        // dependable value.
        p.FullName = name;
        p.DisplayName = std::move(name);
        p.Address = std::move(address);
        return p;
    }

    // Declared before server, whose initializer uses this path; members are built in declaration
    // order and destroyed in reverse.
    tavrel::test::TempDir folder;
    tavrel::test::LoopbackServer server{folder / "www"};
    // Guards answers, queries, arrivals and userAgents. It does not cover answerFor.
    std::mutex mutex;
    std::deque<Answer> answers;
    std::function<Answer(const std::string& query)> answerFor;  // set before the first request
    std::vector<std::string> queries;
    std::vector<Steady::time_point> arrivals;
    std::vector<std::string> userAgents;
};

// A hit that cannot be used yields no value and is not an error. Answers are taken in order, so
// case and request stay in step as long as one query sends one request. The requests pass the
// throttle gate, so an added case lengthens the test by one spacing.
TEST_F(GeocodingServerTest, JudgesOnlyTheFirstHit) {
    struct Case {
        const char* what;
        std::string body;
        std::optional<Coordinates> expected;
    };
    // Numbers must be read to their end: "+18.4e0" is accepted as 18.4, but "47,4979" is refused,
    // where a reader stopping at the comma would return 47. Latitude 91 parses well and fails only
    // the range check.
    const std::vector<Case> cases = {
        {"a usable hit, white space around a number", kHit, Coordinates{47.4979, 19.0402}},
        {"no kind member", R"([{"class":"building","lat":"-33.9","lon":"+18.4e0"}])", Coordinates{-33.9, 18.4}},
        {"empty array", "[]", std::nullopt},
        {"object root", R"({"lat":"1","lon":"2"})", std::nullopt},
        {"administrative area", R"([{"class":"boundary","type":"house","lat":"1","lon":"2"}])", std::nullopt},
        {"refused kind in other letter case, later hit ignored",
         R"([{"class":"place","type":"City","lat":"1","lon":"2"},{"lat":"3","lon":"4"}])", std::nullopt},
        {"NaN", R"([{"lat":"NaN","lon":"2"}])", std::nullopt},
        {"off the globe", R"([{"lat":"91","lon":"2"}])", std::nullopt},
        {"decimal comma", R"([{"lat":"47,4979","lon":"19"}])", std::nullopt},
        {"a coordinate missing or null", R"([{"lat":"1","lon":null}])", std::nullopt},
    };
    std::vector<Answer> list;
    for (const auto& c : cases) list.push_back({200, c.body});
    Answers(list);
    for (const auto& c : cases) EXPECT_EQ(QueryOnce(), c.expected) << c.what;
}

// Two kinds of failure are told apart: an answer that arrives but has the wrong shape is a
// FormatError, while a bad status or an excessive size is an InvalidOperationError.
TEST_F(GeocodingServerTest, FailuresAreErrorsThatNameNoAddress) {
    struct Case {
        const char* what;
        Answer answer;
        bool format;  // FormatError, else InvalidOperationError
    };
    // The 500 case carries a good hit, so the status must be judged before the body. The oversized
    // body is a valid empty array; its two brackets push it two bytes past the limit, so size
    // alone causes the refusal.
    const std::vector<Case> cases = {
        {"not JSON", {200, "<html>busy</html>"}, true},
        {"a number where a text belongs", {200, R"([{"lat":47.5,"lon":"19"}])"}, true},
        {"a hit that is no object", {200, "[1]"}, true},
        {"not found", {404, "[]"}, false},
        {"server error", {500, kHit}, false},
        {"oversized", {200, "[" + std::string(G::kMaxAnswerBytes, ' ') + "]"}, false},
    };
    std::vector<Answer> list;
    for (const auto& c : cases) list.push_back(c.answer);
    Answers(list);
    for (const auto& c : cases) {
        try {
            G::Query(std::vector<QueryPair>{{"q", "Secret utca 1"}});
            // Records the failure without leaving the loop, so the later cases still meet their
            // own answers.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const FormatError& e) {
            EXPECT_TRUE(c.format) << c.what << ": " << e.what();
        } catch (const InvalidOperationError& e) {
            EXPECT_FALSE(c.format) << c.what << ": " << e.what();
            // The message may contain neither the address searched for nor the server contacted,
            // as an error text can end up where personal data does not belong.
            EXPECT_EQ(std::string(e.what()).find("Secret"), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("127.0.0.1"), std::string::npos) << e.what();
        }
    }
}

TEST_F(GeocodingServerTest, ARedirectToAnotherSchemeIsRefusedWithoutNamingTheAddress) {
    // The searched word also stands in the redirect target, so a message quoting either the query
    // or the target would be caught.
    Answers({{302, "", "ftp://127.0.0.1/search?q=Secret"}});
    try {
        G::Query(std::vector<QueryPair>{{"q", "Secret utca 1"}});
        ADD_FAILURE() << "no error";
    } catch (const NotSupportedError& e) {
        EXPECT_EQ(std::string(e.what()).find("Secret"), std::string::npos) << e.what();
    }
}

TEST_F(GeocodingServerTest, SendsStructuredThenFreeFormQueries) {
    const std::string fixed = "dedupe=1&format=json&limit=1";
    // The structured query finds nothing, which triggers the free-form one, and that one gets the
    // hit.
    Answers({{200, "[]"}, {200, kHit}});
    // The unit "2. em. 3." is cut off, "u." becomes "utca" and the country is trimmed. The
    // free-form text joins street, city and country but leaves out the postcode.
    EXPECT_EQ(G::Geocode("1051 Budapest, Fő u. 1. 2. em. 3.", " Magyarország "), (Coordinates{47.4979, 19.0402}));
    EXPECT_EQ(Queries(), (std::vector<std::string>{
                             "city=Budapest&country=Magyarország&" + fixed + "&postalcode=1051&street=Fő utca 1.",
                             fixed + "&q=Fő utca 1., Budapest, Magyarország"}));
    EXPECT_EQ(userAgents, (std::vector<std::string>(2, std::string(G::kUserAgent))));

    // A structured hit is the only request; a blank address sends the country alone; an error stops the fallback.
    {
        // Forgets the two queries of the first part, so that the comparison below covers only the
        // calls that follow.
        std::lock_guard lock(mutex);
        queries.clear();
    }
    Answers({{200, kHit}, {200, "[]"}, {500, "[]"}});
    // No country is given here, and only blanks in the next call; both times "Hungary" is sent
    // instead.
    EXPECT_TRUE(G::Geocode("Kossuth tér 3", {}));
    EXPECT_FALSE(G::Geocode("   ", "  "));
    EXPECT_THROW(G::Geocode("Tisza utca 4", {}), InvalidOperationError);
    EXPECT_EQ(Queries(), (std::vector<std::string>{"country=Hungary&" + fixed + "&street=Kossuth tér 3",
                                                   fixed + "&q=Hungary", "country=Hungary&" + fixed + "&street=Tisza utca 4"}));
}

// First measures the gate directly, then the requests that go through it. Both rounds race three
// threads, since sequential calls would not show whether the gate also holds under contention.
TEST_F(GeocodingServerTest, ConcurrentCallersPassTheGateAtLeast1100MsApart) {
    constexpr int kCallers = 3;
    // The spacing is decided at the gate: its own pass times, taken by callers racing for it.
    std::vector<Steady::time_point> passes(kCallers);
    {
        std::vector<std::jthread> callers;
        // A thread writes only its own element of a vector sized beforehand, so no lock is needed.
        // The end of the block joins the threads before the times are read.
        for (auto& pass : passes) callers.emplace_back([&pass] { pass = G::Throttle(); });
    }
    // The order in which the callers got through is not fixed, so the times are sorted before
    // neighbours are compared.
    std::sort(passes.begin(), passes.end());
    for (std::size_t i = 1; i < passes.size(); ++i) EXPECT_GE(passes[i] - passes[i - 1], G::kSpacing) << "pass " << i;

    // Requests take the same gate. An arrival carries the loopback's delay, so the server can tell only that
    // every request came and that none came before the gate can have let it through.
    const Steady::time_point lastPass = passes.back();
    {
        std::vector<std::jthread> callers;
        for (int i = 0; i < kCallers; ++i) callers.emplace_back([this] { QueryOnce(); });
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(arrivals.size(), std::size_t{kCallers});
    std::sort(arrivals.begin(), arrivals.end());
    // The bound counts from the last pass of the first round: request 0 can arrive no sooner than
    // one spacing after it, request 2 no sooner than three. Gaps between arrivals are not
    // compared, as loopback delays could shrink them.
    for (int i = 0; i < kCallers; ++i)
        EXPECT_GE(arrivals[i] - lastPass, (i + 1) * G::kSpacing) << "request " << i;
}

// The batch must add the coordinates to the person as stored when the answer arrives. Saving the
// copy it read at the start would wipe out an edit made during the wait.
TEST_F(GeocodingServerTest, ABatchKeepsAnEditMadeDuringIt) {
    auto& people = repo.People();
    entities::Person anna = Person("00000000-0000-0000-0000-00000000000a", "Kiss Anna", "1051 Budapest, Fő utca 1");
    entities::Person bela = Person("00000000-0000-0000-0000-00000000000b", "Nagy Béla", "Kossuth tér 3");
    bela.Latitude = 47.0;  // one coordinate only: looked up again
    entities::Person done = Person("00000000-0000-0000-0000-00000000000c", "Done", "Tisza utca 4");
    // With both coordinates present this person is skipped when force is off; the blank address
    // below is skipped too. That leaves Anna and Béla, hence a total of 2.
    done.Latitude = 46.0;
    done.Longitude = 20.0;
    entities::Person blank = Person("00000000-0000-0000-0000-00000000000d", "Blank", "  ");
    for (const auto& p : {anna, bela, done, blank}) people.SavePerson(p);

    // While Anna's request is answered, someone edits her.
    answerFor = [&](const std::string& query) {
        // Béla's street does not match, so both of his queries get an empty array and he ends up
        // in Failed.
        if (query.find("Fő utca") == std::string::npos) return Answer{};
        // Runs on a server thread while the batch waits for this very answer, which places the
        // edit between its reading and its saving of Anna.
        entities::Person edited = *people.FindPerson(anna.Id);
        edited.Email = "anna@example.org";
        people.SavePerson(edited);
        return Answer{200, kHit};
    };
    std::vector<std::pair<int, int>> progress;
    auto result = G::GeocodePeople(repo, false, [&](int d, int t) { progress.emplace_back(d, t); });

    EXPECT_EQ(result.Total, 2);
    EXPECT_EQ(result.Geocoded, 1);
    EXPECT_EQ(result.Failed, (std::vector<Text>{"Nagy Béla"}));
    // Progress is reported after a person is finished, with a failed lookup counting as finished.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    auto stored = *people.FindPerson(anna.Id);
    EXPECT_EQ(stored.Email, "anna@example.org");
    EXPECT_EQ(stored.Latitude, 47.4979);
    EXPECT_EQ(stored.Longitude, 19.0402);
    // SavePerson keeps the UpdatedAt it is given, so the edit above did not advance the stamp; the
    // later time comes from the batch storing the coordinates.
    EXPECT_GT(stored.UpdatedAt.UtcTicks(), anna.UpdatedAt.UtcTicks());
    EXPECT_EQ(Queries().size(), 3u);  // Anna structured; Béla structured and free-form
}

// Relies on the batch taking the three people in the order of their ids, which is also the order
// of saving but not that of their names.
TEST_F(GeocodingServerTest, ForceLooksUpEveryAddressAnErrorMovesOnAndACancellationEndsTheBatch) {
    auto& people = repo.People();
    entities::Person placed = Person("00000000-0000-0000-0000-00000000000a", "Placed", "Kossuth tér 3");
    placed.Latitude = 46.0;
    placed.Longitude = 20.0;
    entities::Person broken = Person("00000000-0000-0000-0000-00000000000b", "Broken", "Tisza utca 4");
    entities::Person last = Person("00000000-0000-0000-0000-00000000000c", "Last", "Fő utca 9");
    for (const auto& p : {placed, broken, last}) people.SavePerson(p);

    std::stop_source cancel;
    answerFor = [&](const std::string& query) {
        if (query.find("Tisza") != std::string::npos) return Answer{500, "[]"};
        // Cancels and then still returns a good hit, so the batch has to discard an answer that
        // arrived after the cancellation.
        if (query.find("Fő utca 9") != std::string::npos) cancel.request_stop();  // while the request runs
        return Answer{200, kHit};
    };
    std::vector<std::pair<int, int>> progress;
    EXPECT_THROW(G::GeocodePeople(repo, true, [&](int d, int t) { progress.emplace_back(d, t); }, cancel.get_token()),
                 OperationCanceledError);

    // The error of the second person was counted and the batch went on; the cancelled third is neither saved
    // nor reported.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    // The old latitude of 46.0 was replaced, which shows both that force looks up placed people
    // and that results are saved person by person: the first survives the end of the batch.
    EXPECT_EQ(people.FindPerson(placed.Id)->Latitude, 47.4979);
    EXPECT_FALSE(people.FindPerson(last.Id)->Latitude);
    EXPECT_EQ(Queries().size(), 3u);  // no free-form query after the error
}

// The four people cover both coordinates, one of each alone, and none, because the two operations
// draw the line differently.
TEST_F(GeocodingServerTest, ResyncAndClearCountAndChangeOnlyCoordinates) {
    auto& people = repo.People();
    entities::Person both = Person("00000000-0000-0000-0000-00000000000a", "Both", "x");
    both.Latitude = 47.5;
    both.Longitude = 19.0;
    both.Notes = "kept";
    entities::Person latOnly = Person("00000000-0000-0000-0000-00000000000b", "Lat", "x");
    latOnly.Latitude = 1.0;
    entities::Person lonOnly = Person("00000000-0000-0000-0000-00000000000c", "Lon", "x");
    lonOnly.Longitude = 2.0;
    entities::Person none = Person("00000000-0000-0000-0000-00000000000d", "None", "x");
    for (const auto& p : {both, latOnly, lonOnly, none}) people.SavePerson(p);

    // Only a person with both coordinates is counted and given a new stamp.
    EXPECT_EQ(G::ResyncCoordinates(repo), 1);
    EXPECT_GT(people.FindPerson(both.Id)->UpdatedAt.UtcTicks(), both.UpdatedAt.UtcTicks());
    // Half a position is not resynced, so the stamp is still the one the person was saved with.
    EXPECT_EQ(people.FindPerson(latOnly.Id)->UpdatedAt, latOnly.UpdatedAt);
    // Clearing counts people with at least one coordinate, so the two halves are included: 3 of
    // the 4.
    EXPECT_EQ(G::ClearAllCoordinates(repo), 3);
    for (const auto& p : people.GetAllPeople()) {
        EXPECT_FALSE(p.Latitude) << *p.DisplayName;
        EXPECT_FALSE(p.Longitude) << *p.DisplayName;
    }
    EXPECT_EQ(people.FindPerson(both.Id)->Notes, "kept");
    // A person who had nothing to clear is not saved again, so the stamp does not move.
    EXPECT_EQ(people.FindPerson(none.Id)->UpdatedAt, none.UpdatedAt);
    // Both operations work on the database alone and send no request.
    EXPECT_TRUE(Queries().empty());
}

}  // namespace
}  // namespace tavrel::core::services

// The feeds a sync server lists joining a tree: 5,000 new ones (the most one sync adds) into
// a list of 20,000 in 500 folders, and one slice of the window's (sync_runner::slice). The
// whole should stay near a second on the sync's worker side and a slice within its 40 ms.
// A first sync with a server of 20,000 feeds, the 5,000 it adds included. And a queue of a
// million marks sent to a server on loopback that takes them: the bytes
// the sync writes ("written", from /proc/self/io) stay near the queue's own size, not its
// size again for every 500 sent.

#include "platform/tree_view.h"
#include "reading/read_state.h"
#include "sync/sync.h"
#include "sync/ttrss_client.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<orvik::sync::new_feed> server_feeds(int count, const std::string& prefix) {
    std::vector<orvik::sync::new_feed> feeds;
    feeds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        feeds.push_back({"https://news" + std::to_string(i % 977) + ".example.org/" + prefix +
                             std::to_string(i),
                         "Feed " + std::to_string(i), "Folder " + std::to_string(i % 500)});
    return feeds;
}

void add_5000_into_20000(benchmark::State& state) {
    const auto existing = server_feeds(20000, "old");
    const auto incoming = server_feeds(5000, "new");
    for (auto _ : state) {
        state.PauseTiming();
        platform::tree_view tree;
        orvik::sync::add_feeds(tree, existing);
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::sync::add_feeds(tree, incoming));
    }
}
BENCHMARK(add_5000_into_20000)->Unit(benchmark::kMillisecond);

void one_slice_into_20000(benchmark::State& state) {
    const auto existing = server_feeds(20000, "old");
    const auto incoming = server_feeds(5000, "new");
    for (auto _ : state) {
        state.PauseTiming();
        platform::tree_view tree;
        orvik::sync::add_feeds(tree, existing);
        std::vector<platform::tree_node*> added;
        state.ResumeTiming();
        benchmark::DoNotOptimize(orvik::sync::add_feeds_until(
            tree, incoming, 0, std::chrono::steady_clock::now() + std::chrono::milliseconds(40),
            added));
    }
}
BENCHMARK(one_slice_into_20000)->Unit(benchmark::kMillisecond);

// Bytes this process has written with write calls so far.
double written_bytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// A server on loopback that takes every mark and lists `feeds` feeds, none with articles.
class loopback_server {
public:
    explicit loopback_server(int feeds) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 1; i <= feeds; ++i)
            list.push_back({{"id", i},
                            {"cat_id", 0},
                            {"title", "Feed " + std::to_string(i)},
                            {"feed_url", "https://news" + std::to_string(i % 977) +
                                             ".example.org/" + std::to_string(i)}});
        feeds_ = list.dump();
        server_.Post("/api/", [this](const httplib::Request& req, httplib::Response& res) {
            const auto request = nlohmann::json::parse(req.body, nullptr, false);
            const std::string op = request.is_object() ? request.value("op", "") : "";
            if (op == "getFeeds") {
                res.set_content(R"({"seq":0,"status":0,"content":)" + feeds_ + "}",
                                "application/json");
                return;
            }
            nlohmann::json content = nlohmann::json::array();
            if (op == "login")
                content = {{"session_id", "s"}, {"api_level", 18}};
            else if (op == "updateArticle" || op == "logout")
                content = {{"status", "OK"}};
            res.set_content(nlohmann::json{{"seq", 0}, {"status", 0}, {"content", content}}.dump(),
                            "application/json");
        });
        server_.set_tcp_nodelay(true); // as a real server answers: no wait on the delayed ACK
        port_ = server_.bind_to_any_port("127.0.0.1");
        serving_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~loopback_server() {
        server_.stop();
        serving_.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    std::string feeds_;
    httplib::Server server_;
    int port_ = 0;
    std::thread serving_;
};

std::filesystem::path scratch_dir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvik-bench-sync-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// A new user's first sync with a server of 20,000 feeds: the sync's side, then the tree's.
void first_sync_of_20000_feeds(benchmark::State& state) {
    loopback_server server(20000);
    for (auto _ : state) {
        state.PauseTiming();
        const std::filesystem::path dir = scratch_dir();
        orvik::read_state store;
        orvik::sync::synchronizer sync(dir.string() + "/", store);
        platform::tree_view tree;
        state.ResumeTiming();
        const auto result = sync.run({server.address(), "admin", "password"}, {});
        orvik::sync::add_feeds(tree, result.feeds_to_add);
        if (!result.ok || result.feeds_to_add.size() != 5000)
            state.SkipWithError(("sync failed: " + result.reason).c_str());
    }
    std::filesystem::remove_all(scratch_dir());
}
BENCHMARK(first_sync_of_20000_feeds)->Unit(benchmark::kMillisecond);

void send_a_million_marks(benchmark::State& state) {
    loopback_server server(0);
    const std::string address = server.address();
    const std::filesystem::path dir = scratch_dir();
    const nlohmann::json account = {{"server", orvik::sync::api_address(address)},
                                    {"user", "admin"}};
    std::string queue = "orvik-sync-queue 2 " + account.dump() + "\n";
    for (int i = 1; i <= 1000000; ++i)
        queue += "read " + std::to_string(i) + "\n";
    double written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sync-queue.txt") << queue;
        std::ofstream(dir / "sync.json") << account.dump();
        orvik::read_state store;
        orvik::sync::synchronizer sync(dir.string() + "/", store);
        const double before = written_bytes();
        state.ResumeTiming();
        const auto result = sync.run({address, "admin", "password"}, {});
        state.PauseTiming();
        written = written_bytes() - before;
        if (!result.ok || result.marks_sent != 1000000)
            state.SkipWithError(("sync failed: " + result.reason).c_str());
        state.ResumeTiming();
    }
    state.counters["written"] = written;
    state.counters["queue"] = static_cast<double>(queue.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(send_a_million_marks)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();

#pragma once
// A real HTTP server on 127.0.0.1 for tests: it serves the files of a folder under /files/, runs the handlers a
// test adds, and keeps the path of every request. Binaries that use it link cpp-httplib.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrel::test {

// An httplib server on a free port of 127.0.0.1, listening on a thread of its own between Start and Stop. A
// class whose handlers use its own members stops it in its own destructor, before those members go.
class LoopbackListener {
public:
    LoopbackListener() = default;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    virtual ~LoopbackListener() { Stop(); }

    httplib::Server& Server() { return server_; }
    void Start() {
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() does nothing before the accept loop runs, so wait for it.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

protected:
    httplib::Server server_;

private:
    std::thread thread_;
    int port_ = 0;
};

// A server on 127.0.0.1 serving the files of its folder under /files/, plus handlers a test adds; it keeps the
// path of every request.
class LoopbackServer : public LoopbackListener {
public:
    explicit LoopbackServer(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);  // a mount point must exist
        server_.set_mount_point("/files", folder_.string());
        server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(mutex_);
            paths_.push_back(req.path);
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    ~LoopbackServer() override { Stop(); }

    std::string FileUrl(const std::string& name) const { return Base() + "/files/" + name; }
    void WriteFile(const std::string& name, std::string_view content) const {
        std::filesystem::path path = folder_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    std::vector<std::string> Paths() {
        std::lock_guard lock(mutex_);
        return paths_;
    }

private:
    std::filesystem::path folder_;
    std::mutex mutex_;
    std::vector<std::string> paths_;
};

}  // namespace tavrel::test

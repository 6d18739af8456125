#pragma once
// Real servers for the network tests, all on 127.0.0.1: an HTTP(S) server in this process and
// a tinyproxy child process with a throw-away configuration.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace net_test {

// A port on 127.0.0.1 that was free a moment ago (nothing listens on it now).
int free_loopback_port();

// A bare socket listening on a free port of 127.0.0.1, for servers that answer byte by
// byte; its port goes to `port`. The caller closes it.
int listen_on_loopback(int& port);

// Lets go handlers that stall until released: on release() and, however the test ends, on
// destruction. A handler keeps held() by value, since it may still ask after the test ended
// (a handler put to sleep on a busy machine wakes up late).
class release_gate {
public:
    release_gate() = default;
    ~release_gate() { release(); }
    release_gate(const release_gate&) = delete;
    release_gate& operator=(const release_gate&) = delete;

    void release() { *released_ = true; }
    std::function<bool()> held() const {
        return [released = released_] { return !*released; };
    }

private:
    std::shared_ptr<std::atomic<bool>> released_ = std::make_shared<std::atomic<bool>>(false);
};

// An httplib server: register the routes through routes(), then start(); stopped on destruction.
class local_server {
public:
    explicit local_server(std::unique_ptr<httplib::Server> server = nullptr);
    ~local_server();
    local_server(const local_server&) = delete;
    local_server& operator=(const local_server&) = delete;

    httplib::Server& routes() { return *server_; }
    void start();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (or https for a TLS server).
    std::string url(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_ = "http";
    std::thread thread_;
    int port_ = 0;
};

// A child process, killed and reaped on destruction.
class child_process {
public:
    explicit child_process(const std::vector<std::string>& argv);
    ~child_process();
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;
    bool running() const { return pid_ > 0; }

private:
    int pid_ = -1;
};

// tinyproxy on a free loopback port; with a user name it demands Basic authentication.
class tinyproxy_server {
public:
    static bool available();
    explicit tinyproxy_server(const std::string& user = "", const std::string& password = "");
    int port() const { return port_; }
    // Whether it accepted connections within a few seconds of starting.
    bool ready() const { return ready_; }

private:
    test_support::temp_dir dir_;
    int port_ = 0;
    std::unique_ptr<child_process> process_;
    bool ready_ = false;
};

// A self-signed certificate for "localhost" made with the openssl command, or empty paths when
// the command is missing.
struct certificate_files {
    std::string certificate, key;
};
certificate_files make_self_signed_certificate(const test_support::temp_dir& dir);

// A zlib (deflate) or gzip stream of `text`, as a server sends a compressed body.
std::string compressed(const std::string& text, bool gzip);

} // namespace net_test

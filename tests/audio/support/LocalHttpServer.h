#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the network stream tests and benchmarks: each
// path serves a body with its own behaviour (throttled, paused, dropped, redirected,
// silent, with or without Content-Length, with or without range support). One thread
// accepts, one thread serves each connection; all stop promptly when the server goes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
    struct Route {
        std::string body;
        int status = 200;
        std::string contentType = "audio/mpeg";
        bool contentLength = true;               // false: the body ends when the connection closes
        bool ranges = false;                     // answer "Range: bytes=N-" with 206
        size_t chunkBytes = 0;                   // send in pieces of this size (0: all at once)
        std::chrono::milliseconds chunkDelay{0}; // between the pieces
        size_t pauseAfter = SIZE_MAX;            // body bytes after which to pause once
        std::chrono::milliseconds pauseFor{0};
        size_t dropAfter = SIZE_MAX; // body bytes after which to close the connection
        std::string redirectTo;      // answer 302 to this path
        bool silent = false;         // accept the request and never answer
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    void Serve(const std::string& path, Route route);
    std::string Url(const std::string& path) const;
    // Range starts requested for path so far, in order ("" for a request without a range).
    std::vector<std::string> RangesRequested(const std::string& path) const;

private:
    void AcceptLoop();
    void Handle(int fd);
    bool SendAll(int fd, const char* data, size_t size);
    // Sleeps unless the server stops first; false when it stops.
    bool Pause(std::chrono::milliseconds duration);

    int listener = -1;
    uint16_t port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable stopped;
    std::map<std::string, Route> routes;
    std::map<std::string, std::vector<std::string>> ranges;
    std::vector<int> connections;
    std::vector<std::thread> workers;
    std::thread acceptor;
};

#pragma once
// A small HTTP/1.1 file server on 127.0.0.1 for the player tests: each path has its bytes
// and can be made slow to answer (a long connect) or slow to deliver (a throttled stream).
// Every request's path is logged in the order the requests arrived.
//
// Threads: an accept thread and one thread per connection, all ended and joined by the
// destructor (a slow answer is cut short).
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
    struct Resource {
        std::string body;
        int answerDelayMs = 0;  // before the status line
        int bytesPerSecond = 0; // 0: as fast as the socket takes it
        size_t fastBytes = 0;   // sent at once before the throttle begins
    };

    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Before the first request for the path.
    void Add(const std::string& path, Resource resource);
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    std::vector<std::string> RequestedPaths() const;

private:
    void AcceptLoop();
    void Serve(int client);
    // Sleeps up to ms; false when the server is stopping.
    bool Pause(int ms);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::condition_variable stopSignal;
    std::map<std::string, Resource> resources; // guarded by mutex
    std::vector<std::string> requested;        // guarded by mutex
    std::vector<std::thread> connections;      // guarded by mutex
    std::thread acceptThread;
};

/*
 * Runs a loopback HTTP server for tests. The constructor binds a free port and starts an accept
 * thread, which gives each connection its own worker thread running Handle. Handle reads the
 * request head, finds the Route registered with Serve for the path and records the requested range
 * start. It then answers with an error, a redirect, silence, or the body paced by the route's
 * chunk, pause and drop settings. Routes, recorded ranges, open connections and workers share one
 * mutex. Stopping is signalled by an atomic flag and a condition variable, so pauses and loops end
 * early before the destructor tears everything down.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

LocalHttpServer::LocalHttpServer() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // Port 0 lets the kernel choose a free port; getsockname then reads the chosen one back into
    // port, which Url needs.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 64);
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // The accept thread starts last, once the listener and port are ready.
    acceptor = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The flag and the notify wake every Pause, so silent or paused workers return before they are
    // joined.
    stopping = true;
    stopped.notify_all();
    // The acceptor is joined first so no worker is added to workers while that list is walked
    // below.
    acceptor.join();
    {
        std::lock_guard lock(mutex);
        for (int fd : connections) {
            // Shutting the sockets down unblocks workers waiting in recv or send.
            shutdown(fd, SHUT_RDWR);
        }
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    close(listener);
}

void LocalHttpServer::Serve(const std::string& path, Route route) {
    std::lock_guard lock(mutex);
    routes[path] = std::move(route);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> LocalHttpServer::RangesRequested(const std::string& path) const {
    std::lock_guard lock(mutex);
    auto it = ranges.find(path);
    return it == ranges.end() ? std::vector<std::string>{} : it->second;
}

void LocalHttpServer::AcceptLoop() {
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The 50 ms timeout bounds how long the loop takes to notice stopping.
        if (poll(&p, 1, 50) <= 0) {
            continue;
        }
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Headers and body go out in separate writes; without this the body would wait
        // for the client's delayed acknowledgement of the headers.
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The mutex guards connections and workers, which the destructor and Handle also touch.
        std::lock_guard lock(mutex);
        connections.push_back(fd);
        workers.emplace_back([this, fd] { Handle(fd); });
    }
}

bool LocalHttpServer::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    // wait_for with a predicate returns true only when stopping became true, so the negation gives
    // true when the full duration passed.
    return !stopped.wait_for(lock, duration, [&] { return stopping.load(); });
}

bool LocalHttpServer::SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // The loop resumes after partial sends. MSG_NOSIGNAL turns a closed peer into an error
        // return instead of SIGPIPE.
        ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

void LocalHttpServer::Handle(int fd) {
    std::string request;
    char buffer[4096];
    // Reads only up to the blank line that ends the headers; any request body is ignored.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    char path[1024] = "";
    // A request that is not GET leaves path empty, so it is looked up and recorded under "".
    std::sscanf(request.c_str(), "GET %1023s", path);
    size_t rangeStart = 0;
    bool hasRange = false;
    size_t rangeAt = request.find("\r\nRange: bytes=");
    if (rangeAt != std::string::npos) {
        // Only the open-ended form "bytes=N-" is parsed, and only N is kept.
        hasRange = std::sscanf(request.c_str() + rangeAt, "\r\nRange: bytes=%zu-", &rangeStart) == 1;
    }

    Route route;
    bool found = false;
    {
        std::lock_guard lock(mutex);
        auto it = routes.find(path);
        if (it != routes.end()) {
            route = it->second;
            found = true;
        }
        // Every request is recorded, unknown paths included, so RangesRequested also shows
        // retries.
        ranges[path].push_back(hasRange ? std::to_string(rangeStart) : "");
    }
    if (found && route.silent) {
        Pause(std::chrono::hours(1));
    } else if (!found || route.status != 200) {
        int status = found ? route.status : 404;
        std::string head =
            "HTTP/1.1 " + std::to_string(status) + " Error\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, head.data(), head.size());
    } else if (!route.redirectTo.empty()) {
        std::string head = "HTTP/1.1 302 Found\r\nLocation: " + Url(route.redirectTo) +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(fd, head.data(), head.size());
    } else {
        // The range is ignored unless the route allows ranges; start is clamped to the body size.
        // Example: a 10-byte body with "bytes=4-" gives 206, "Content-Range: bytes 4-9/10" and
        // Content-Length 6.
        size_t start = route.ranges && hasRange ? std::min(rangeStart, route.body.size()) : 0;
        std::string head = start > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        head += "Content-Type: " + route.contentType + "\r\nConnection: close\r\n";
        if (route.ranges) {
            head += "Accept-Ranges: bytes\r\n";
        }
        if (start > 0) {
            head += "Content-Range: bytes " + std::to_string(start) + "-" +
                    std::to_string(route.body.size() - 1) + "/" + std::to_string(route.body.size()) + "\r\n";
        }
        if (route.contentLength) {
            head += "Content-Length: " + std::to_string(route.body.size() - start) + "\r\n";
        }
        head += "\r\n";
        bool open = SendAll(fd, head.data(), head.size());
        size_t sent = 0; // body bytes of this response
        size_t remaining = route.body.size() - start;
        // Each piece is cut by chunkBytes, by what is left before dropAfter, and at pauseAfter.
        // With chunkBytes 4 and pauseAfter 5, the pieces are 4, then 1, then the pause, then 4
        // more.
        while (open && remaining > 0 && sent < route.dropAfter) {
            size_t piece = route.chunkBytes == 0 ? remaining : std::min(route.chunkBytes, remaining);
            piece = std::min(piece, route.dropAfter - sent);
            if (sent < route.pauseAfter && sent + piece > route.pauseAfter) {
                piece = route.pauseAfter - sent;
            }
            open = SendAll(fd, route.body.data() + start + sent, piece);
            sent += piece;
            remaining -= piece;
            // sent only grows, so it equals pauseAfter at most once and the pause happens once.
            if (sent == route.pauseAfter) {
                open = open && Pause(route.pauseFor);
            }
            if (route.chunkDelay.count() > 0) {
                open = open && Pause(route.chunkDelay);
            }
        }
    }
    shutdown(fd, SHUT_RDWR);
    std::lock_guard lock(mutex);
    // The descriptor leaves connections before close, so the destructor cannot shut down a reused
    // descriptor number.
    std::erase(connections, fd);
    close(fd);
}

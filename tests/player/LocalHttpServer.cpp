/*
 * Serves in-memory byte bodies over HTTP on the loopback interface, on a port the kernel picks.
 * The constructor binds the socket and starts an accept thread, which polls the listener and
 * starts one thread per connection. Each connection thread reads the request path, logs it, and
 * answers either 404 or 200, optionally after a delay and with a throttled body. The resource map,
 * the request log and the thread list share one mutex, while stopping together with stopSignal
 * lets every poll and pause end early. The destructor stops and joins the accept thread first,
 * then the connection threads, and closes the listener last.
 */
#include "LocalHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// This poll timeout bounds how long each loop can take to notice that stopping was set.
constexpr int POLL_MS = 50;

// send may write only part of the buffer, so the loop advances by what was sent. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE.
bool SendAll(int socket, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0) {
            return false;
        }
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// The request line's path, once the whole header has arrived; "" on a broken request.
std::string ReadRequestPath(int client, const std::atomic<bool>& stopping) {
    std::string request;
    char buffer[2048];
    // The loop reads until the blank line that ends the header. If stopping interrupts it, the
    // partial text is parsed anyway.
    while (request.find("\r\n\r\n") == std::string::npos && !stopping) {
        pollfd waiter{client, POLLIN, 0};
        if (::poll(&waiter, 1, POLL_MS) <= 0) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        // recv returns 0 when the peer closed the connection and a negative value on error; both
        // count as a broken request.
        if (got <= 0) {
            return "";
        }
        request.append(buffer, static_cast<size_t>(got));
    }
    // For "GET /a.mp3 HTTP/1.1", start is 3 and end is 10, so substr(4, 6) yields "/a.mp3". A
    // request line with fewer than two spaces yields "".
    const size_t start = request.find(' ');
    const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
    return end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int reuse = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, and getsockname then reads the chosen port back.
    address.sin_port = 0;
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    acceptThread = std::thread([this] { AcceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    {
        // stopping is set under the mutex so that a Pause which has just checked its predicate
        // cannot miss the notification.
        std::lock_guard lock(mutex);
        stopping = true;
    }
    stopSignal.notify_all();
    // The accept thread is joined first, so no connection thread can be added after the swap
    // below.
    acceptThread.join();
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex);
        // The threads are swapped out under the lock but joined outside it, because Serve takes
        // the same mutex.
        running.swap(connections);
    }
    for (std::thread& connection : running) {
        connection.join();
    }
    ::close(listener);
}

void LocalHttpServer::Add(const std::string& path, Resource resource) {
    std::lock_guard lock(mutex);
    resources[path] = std::move(resource);
}

std::string LocalHttpServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

std::vector<std::string> LocalHttpServer::RequestedPaths() const {
    std::lock_guard lock(mutex);
    return requested;
}

void LocalHttpServer::AcceptLoop() {
    while (!stopping) {
        pollfd waiter{listener, POLLIN, 0};
        if (::poll(&waiter, 1, POLL_MS) <= 0) {
            continue;
        }
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        std::lock_guard lock(mutex);
        connections.emplace_back([this, client] {
            Serve(client);
            ::close(client);
        });
    }
}

bool LocalHttpServer::Pause(int ms) {
    std::unique_lock lock(mutex);
    // A predicate of true means stopping was set, so Pause returns true only when the whole delay
    // passed. A delay of 0 returns at once.
    return !stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping.load(); });
}

void LocalHttpServer::Serve(int client) {
    const std::string path = ReadRequestPath(client, stopping);
    if (path.empty()) {
        return;
    }
    Resource resource;
    bool found = false;
    {
        std::lock_guard lock(mutex);
        requested.push_back(path);
        const auto it = resources.find(path);
        found = it != resources.end();
        if (found) {
            // The resource is copied so the lock is not held while the slow answer and body go
            // out.
            resource = it->second;
        }
    }
    if (!found) {
        const std::string notFound =
            "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(client, notFound.data(), notFound.size());
        return;
    }
    if (!Pause(resource.answerDelayMs)) {
        return;
    }
    const std::string header =
        "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nConnection: close\r\nContent-Length: " +
        std::to_string(resource.body.size()) + "\r\n\r\n";
    if (!SendAll(client, header.data(), header.size())) {
        return;
    }
    const std::string& body = resource.body;
    // With no throttle the whole body is sent at once. For example, a 100 000-byte body with 80
    // 000 fast bytes at 10 000 B/s sends 80 000 bytes now and then 20 chunks of 1 000 bytes, one
    // every 100 ms.
    const size_t fast = std::min(resource.bytesPerSecond > 0 ? resource.fastBytes : body.size(), body.size());
    if (!SendAll(client, body.data(), fast)) {
        return;
    }
    // The throttled rest goes out in tenths of a second's worth.
    const size_t chunk = std::max(1, resource.bytesPerSecond / 10);
    for (size_t offset = fast; offset < body.size(); offset += chunk) {
        if (!Pause(100) || !SendAll(client, body.data() + offset, std::min(chunk, body.size() - offset))) {
            return;
        }
    }
    ::shutdown(client, SHUT_WR);
}

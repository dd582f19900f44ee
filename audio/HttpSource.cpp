/*
 * Runs one libcurl transfer at a time on the download thread, from Run through Transfer. Each
 * response's first body block goes through BeginResponse, which checks the status and
 * Content-Range and sets how many bytes to skip; OnData then writes blocks to the spool at the
 * cursor. Readers wait on the condition variable until their offset is in the spool, the download
 * is done, or they are interrupted. A read far from the cursor sets restartAt and wakes the multi
 * handle, which ends the running transfer so Run starts a range request there. A transfer that
 * runs into bytes already spooled stops and resumes at the next gap.
 */
#include "audio/HttpSource.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// A read this far ahead of the running transfer starts a range request instead of waiting.
constexpr uint64_t RANGE_JUMP_BYTES = 64 * 1024;
// The longest the download thread sleeps in libcurl before it looks at its flags again;
// Close and range requests wake it at once.
constexpr int POLL_MS = 1000;

// Global libcurl setup must happen once per process before any handle is made; call_once keeps
// concurrent Start calls from racing on it.
void InitCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The value of a header line when its name matches (ignoring case), trimmed.
std::optional<std::string_view> HeaderValue(std::string_view line, std::string_view name) {
    // The name must be lowercase, since only the line's characters are lowered, and the colon must
    // follow it directly. Example: the line Content-Range: bytes 0-99/100 with its line end, asked
    // for content-range, yields bytes 0-99/100.
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return std::nullopt;
    }
    for (size_t i = 0; i < name.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) {
            return std::nullopt;
        }
    }
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front()))) {
        value.remove_prefix(1);
    }
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) {
        value.remove_suffix(1);
    }
    return value;
}

} // namespace

HttpSource::HttpSource(std::string url, uint64_t base, DOWNLOADPROC* proc, void* user, Timeouts timeouts)
    : url(std::move(url)), base(base), proc(proc), user(user), timeouts(timeouts) {}

std::shared_ptr<HttpSource> HttpSource::Start(const std::string& url, uint64_t offset, DOWNLOADPROC* proc,
                                              void* user, Timeouts timeouts) {
    InitCurl();
    // A shared_ptr so the thread's copy can keep the object alive; on the null returns it is
    // released here, and with no thread started its destructor only wakes and frees the multi
    // handle.
    std::shared_ptr<HttpSource> source(new HttpSource(url, offset, proc, user, timeouts));
    source->multi = curl_multi_init();
    if (!source->multi || !source->spool.Open()) {
        return nullptr;
    }
    // The thread keeps its own reference: a callback may close the source on this thread.
    source->thread = std::thread([self = source] { self->Run(); });
    return source;
}

HttpSource::~HttpSource() {
    // Close ends the download thread before the multi handle it polls is freed; when the last
    // reference is the thread's own, this runs on that thread after Run has returned and Close
    // detaches instead of joining.
    Close();
    if (multi) {
        curl_multi_cleanup(static_cast<CURLM*>(multi));
    }
}

void HttpSource::Close() {
    {
        std::lock_guard lock(mutex);
        // Set under the lock so readers and the transfer loop, which test it under the same lock,
        // cannot miss it between their check and their wait.
        closing = true;
    }
    changed.notify_all();
    if (multi) {
        // Cuts curl_multi_poll short instead of letting it sleep up to POLL_MS.
        curl_multi_wakeup(static_cast<CURLM*>(multi));
    }
    if (thread.joinable()) {
        // A download callback may close the source on this very thread, and a thread cannot join
        // itself, so it is detached then.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void HttpSource::Interrupt() {
    {
        std::lock_guard lock(mutex);
        interrupted = true;
    }
    // Wakes blocked reads, which see the flag and return -1.
    changed.notify_all();
}

void HttpSource::ClearInterrupt() {
    std::lock_guard lock(mutex);
    // Nothing waits for the flag to clear, so no notification is sent.
    interrupted = false;
}

bool HttpSource::Interrupted() const {
    std::lock_guard lock(mutex);
    // A closing source also reports interrupted, matching ReadAt, which fails for both.
    return interrupted || closing;
}

int64_t HttpSource::ReadAt(uint64_t offset, void* buffer, size_t size) {
    std::unique_lock lock(mutex);
    for (;;) {
        // Checked on every pass, so an Interrupt or Close during the wait makes the read fail.
        if (interrupted || closing) {
            return -1;
        }
        int64_t length = total.load();
        // Only a known size can answer an offset past the end without waiting.
        if (length >= 0 && offset >= static_cast<uint64_t>(length)) {
            return 0;
        }
        uint64_t present = spool.PresentFrom(offset);
        if (present > 0) {
            // The copy runs without the mutex and reads at most the bytes present from offset on,
            // so a short count comes back rather than a wait.
            lock.unlock();
            return spool.ReadAt(offset, buffer, static_cast<size_t>(std::min<uint64_t>(size, present)));
        }
        if (done) {
            return 0; // a download that broke off ends the stream where its data ends
        }
        // May ask the download thread to jump to offset; a read just ahead of the transfer waits
        // for it instead.
        RequestRangeLocked(offset);
        // Counted so Starved reports true while any read is blocked.
        ++waiting;
        if (waitDeadline) {
            changed.wait_until(lock, *waitDeadline);
        } else {
            changed.wait(lock);
        }
        --waiting;
        // Reaching the deadline fails the read even if bytes arrived at the same moment; any
        // earlier wake-up, spurious or not, loops back and checks again.
        if (waitDeadline && std::chrono::steady_clock::now() >= *waitDeadline) {
            return -1;
        }
    }
}

void HttpSource::LimitWaits(std::optional<std::chrono::steady_clock::time_point> deadline) {
    {
        std::lock_guard lock(mutex);
        waitDeadline = deadline;
    }
    // Readers already waiting re-wait against the new deadline, or without one.
    changed.notify_all();
}

void HttpSource::RequestRangeLocked(uint64_t offset) {
    int64_t length = total.load();
    // Example with rangesAccepted and a known size: cursor 100000 and offset 150000 is 50000
    // ahead, within RANGE_JUMP_BYTES, so the reader waits for the running transfer; offset 200000,
    // or any offset behind cursor, asks for a restart. The same offset is asked for once.
    if (!rangesAccepted || length < 0 || offset >= static_cast<uint64_t>(length) ||
        (offset >= cursor && offset - cursor <= RANGE_JUMP_BYTES) ||
        restartAt == static_cast<int64_t>(offset)) {
        return;
    }
    restartAt = static_cast<int64_t>(offset);
    // Ends the poll so Transfer's loop sees restartAt and breaks off.
    curl_multi_wakeup(static_cast<CURLM*>(multi));
}

void HttpSource::Run() {
    // A stream offset; Transfer adds base to it for the request.
    uint64_t from = 0;
    for (;;) {
        Outcome outcome = Transfer(from);
        std::lock_guard lock(mutex);
        if (outcome == Outcome::Restart) {
            from = static_cast<uint64_t>(restartAt);
            // Reset so the next transfer is not broken off at once; a later request sets it again.
            restartAt = -1;
            continue;
        }
        int64_t length = total.load();
        bool progressed = cursor > from;
        if (outcome == Outcome::Complete && rangesAccepted && length >= 0 && progressed) {
            // Range requests may have left gaps behind; fetch those too (unless the server
            // keeps ending its answers early: then the data ends where it ends).
            std::optional<uint64_t> gap = spool.FirstGap(cursor, static_cast<uint64_t>(length));
            if (gap) {
                from = *gap;
                continue;
            }
        }
        // Failed, Closed, or a complete download with nothing left to fetch end the loop.
        break;
    }
    {
        std::lock_guard lock(mutex);
        // Lets waiting reads return 0 for bytes that will not come.
        done = true;
    }
    changed.notify_all();
}

HttpSource::Outcome HttpSource::Transfer(uint64_t from) {
    // A new easy handle per transfer; BeginResponse reads the response details from it inside the
    // write callback.
    easy = curl_easy_init();
    if (!easy) {
        return Outcome::Failed;
    }
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "http"); // "www..." locations have no scheme
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // An HTTP error status ends the transfer as Failed instead of delivering its body.
    curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
    // libcurl must not use signals when it runs on a thread of its own.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    // Below 1 byte per second for stallSeconds (at least 1) the transfer is given up.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, timeouts.stallSeconds));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Orvane/0.1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    std::string range;
    // The range is open-ended from the absolute byte; at byte 0 a plain request is made. Example:
    // base 1000 and from 0 ask for 1000-.
    if (base + from > 0) {
        range = std::to_string(base + from) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
    }
    {
        std::lock_guard lock(mutex);
        // Set under the lock because readers and RequestRangeLocked compare offsets against it.
        cursor = from;
        allArrived = false;
    }
    // These per-response fields belong to the download thread alone and need no lock.
    firstBlock = true;
    skip = 0;
    contentRange.clear();
    acceptRangesHeader = false;

    CURLM* m = static_cast<CURLM*>(multi);
    curl_multi_add_handle(m, easy);
    CURLcode result = CURLE_OK;
    bool finished = false;
    // Each pass drives libcurl, collects the DONE message, then checks closing and restartAt under
    // the lock; a wakeup from Close or RequestRangeLocked cuts the poll short.
    while (!finished) {
        int running = 0;
        if (curl_multi_perform(m, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m, &left)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                finished = true;
            }
        }
        {
            std::lock_guard lock(mutex);
            if (closing || restartAt >= 0) {
                break;
            }
        }
        if (!finished) {
            curl_multi_poll(m, nullptr, 0, POLL_MS, nullptr);
        }
    }
    curl_multi_remove_handle(m, easy);
    curl_easy_cleanup(easy);
    easy = nullptr;

    std::lock_guard lock(mutex);
    // The order matters: allArrived and restartAt are set when OnData returns 0, which libcurl
    // reports as a write error, so both must be checked before the result.
    if (closing) {
        return Outcome::Closed;
    }
    if (allArrived) {
        return Outcome::Complete;
    }
    if (restartAt >= 0) {
        return Outcome::Restart;
    }
    return finished && result == CURLE_OK ? Outcome::Complete : Outcome::Failed;
}

bool HttpSource::BeginResponse() {
    long code = 0;
    curl_off_t length = -1;
    // Runs on the first body block, when the final response's headers, after any redirects, have
    // arrived.
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_RESPONSE_CODE, &code);
    curl_easy_getinfo(static_cast<CURL*>(easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::lock_guard lock(mutex);
    // The absolute byte this transfer asked for.
    uint64_t requested = base + cursor;
    uint64_t first = 0;
    uint64_t last = 0;
    uint64_t whole = 0;
    // Example: requested 5000 and Content-Range bytes 4096-9999/10000 give skip 904 and, with base
    // 1000, a total of 9000. A range starting after requested, or one without a numeric size,
    // fails the transfer.
    if (code == 206) {
        if (std::sscanf(contentRange.c_str(), "bytes %" SCNu64 "-%" SCNu64 "/%" SCNu64, &first, &last,
                        &whole) != 3 ||
            first > requested) {
            return false; // not the part asked for
        }
        skip = requested - first;
        rangesAccepted = true;
        // The size is taken only while still unknown, so the first response that reveals it sets
        // it.
        if (total.load() < 0 && whole >= base) {
            total = static_cast<int64_t>(whole - base);
        }
        return true;
    }
    // The whole resource from its first byte: a plain answer, or a server that ignored the
    // range asked for and so cannot serve ranges.
    bool askedForRange = requested > 0;
    // Drops the bytes before the stream's start; writing restarts at stream offset 0 whatever was
    // asked for. Example: base 1000 and Content-Length 50000 give total 49000.
    skip = base;
    // A server that answered a range request with the whole resource is taken not to serve ranges,
    // whatever Accept-Ranges said.
    rangesAccepted = !askedForRange && acceptRangesHeader;
    cursor = 0;
    if (total.load() < 0 && length >= static_cast<curl_off_t>(base)) {
        total = static_cast<int64_t>(length) - static_cast<int64_t>(base);
    }
    return true;
}

size_t HttpSource::OnData(const char* data, size_t size) {
    size_t accepted = size;
    // Skipped bytes still count as accepted, so libcurl goes on. Example: skip 904 and a
    // 16384-byte block leave 15480 bytes starting 904 bytes in.
    size_t dropped = static_cast<size_t>(std::min<uint64_t>(skip, size));
    skip -= dropped;
    data += dropped;
    size -= dropped;
    if (size == 0) {
        return accepted;
    }
    // The callback sees each block before any reader can use it, so everything a stream has
    // played has been reported, also during the creation call.
    received += size;
    if (proc) {
        proc(data, static_cast<DWORD>(size), user);
    }
    bool stop = false;
    {
        std::lock_guard lock(mutex);
        // Closing or a failed spool write returns 0, which makes libcurl abort the transfer.
        if (closing || !spool.Write(cursor, data, size)) {
            return 0;
        }
        cursor += size;
        int64_t length = total.load();
        // Looks at the byte just after this block; only with ranges and a known size can the rest
        // be fetched from elsewhere.
        if (rangesAccepted && length >= 0 && cursor < static_cast<uint64_t>(length) &&
            spool.PresentFrom(cursor) > 0) {
            // The bytes ahead came with an earlier range: go on with what is still missing.
            std::optional<uint64_t> gap = spool.FirstGap(cursor, static_cast<uint64_t>(length));
            if (gap) {
                restartAt = static_cast<int64_t>(*gap);
            } else {
                allArrived = true;
            }
            // The 0 returned below aborts the transfer; Transfer then reports Restart or Complete.
            stop = true;
        }
    }
    // Readers waiting for these bytes are woken after the lock is released.
    changed.notify_all();
    return stop ? 0 : accepted;
}

void HttpSource::OnHeader(const char* line, size_t size) {
    std::string_view text(line, size);
    // Each status line starts a new response, after a redirect for instance, so the previous
    // response's headers are forgotten.
    if (text.substr(0, 5) == "HTTP/") {
        contentRange.clear();
        acceptRangesHeader = false;
    } else if (auto value = HeaderValue(text, "content-range")) {
        contentRange.assign(value->data(), value->size());
    } else if (auto value = HeaderValue(text, "accept-ranges")) {
        // Counts only when the value names bytes; none leaves it false.
        acceptRangesHeader = value->find("bytes") != std::string_view::npos;
    }
}

size_t HttpSource::WriteCallback(char* data, size_t size, size_t count, void* self) {
    auto* source = static_cast<HttpSource*>(self);
    // Runs BeginResponse once per transfer; a refused response returns 0, and libcurl aborts.
    if (source->firstBlock) {
        source->firstBlock = false;
        if (!source->BeginResponse()) {
            return 0;
        }
    }
    return source->OnData(data, size * count);
}

size_t HttpSource::HeaderCallback(char* data, size_t size, size_t count, void* self) {
    static_cast<HttpSource*>(self)->OnHeader(data, size * count);
    // The full count tells libcurl the header was taken.
    return size * count;
}

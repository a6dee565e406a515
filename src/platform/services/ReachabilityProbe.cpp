/*
 * Keeps an answer to whether the network is reachable: a thread started by the constructor
 * connects, stores the result in an atomic and sleeps until the next round, while current() only
 * loads that atomic. Before the first result, current() looks at the interfaces instead. The
 * destructor sets stop_ and wakes the thread in both places where it can wait, the condition
 * variable and the poll, then joins it before closing the pipe.
 */
#include "platform/services/ReachabilityProbe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace sq {

namespace {
// A public resolver's TCP port: an address that answers from anywhere
// without a name lookup, which could block for seconds.
constexpr const char* kProbeAddress = "8.8.8.8";
constexpr uint16_t kProbePort = 53;
constexpr int kConnectTimeoutMs = 1500;
constexpr auto kRecheckEvery = std::chrono::seconds(15);
}  // namespace

ReachabilityProbe::ReachabilityProbe()
{
    // Without a pipe the probe still works, but the destructor may wait up to 1.5 seconds for a
    // poll to time out.
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
    thread_ = std::thread([this] { Run(); });
}

ReachabilityProbe::~ReachabilityProbe()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // A notify can't end a poll, so a byte in the pipe does; it is never read, so a poll begun
    // later returns at once too.
    if (stopPipe_[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(stopPipe_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : stopPipe_) {
        if (fd >= 0) close(fd);
    }
}

NetworkReachability ReachabilityProbe::current() const
{
    const int s = state_.load(std::memory_order_acquire);
    if (s < 0) return FromInterfaces();
    return static_cast<NetworkReachability>(s);
}

NetworkReachability ReachabilityProbe::FromInterfaces()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* i = list; i && !up; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        up = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

bool ReachabilityProbe::ProbeOnce()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kProbePort);
    inet_pton(AF_INET, kProbeAddress, &addr.sin_addr);
    bool ok = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {stopPipe_[0], POLLIN, 0}};
        const int n = poll(fds, stopPipe_[0] >= 0 ? 2 : 1, kConnectTimeoutMs);
        // A stop byte alone leaves fds[0] without POLLOUT, so the probe ends with false; Run then
        // sees stop_ and doesn't store it.
        if (n > 0 && (fds[0].revents & POLLOUT)) {
            int err = 0;
            socklen_t len = sizeof err;
            // A socket becomes writable when the connection fails as well, so SO_ERROR tells which
            // of the two happened.
            ok = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    close(fd);
    return ok;
}

void ReachabilityProbe::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        // Unlocked during the probe, so the destructor can set stop_ without waiting out the
        // connection.
        lock.unlock();
        const bool reachable = ProbeOnce();
        lock.lock();
        if (stop_) break;
        state_.store(static_cast<int>(reachable ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                : NetworkReachability::NotReachable),
                     std::memory_order_release);
        // The wait is the probe's own pacing on the machine's clock; no frame waits on it.
        wake_.wait_for(lock, kRecheckEvery, [this] { return stop_; });
    }
}

}  // namespace sq

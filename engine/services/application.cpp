/*
 * Keeps app-wide state and passes its events on: addresses to an external program, a quit request
 * to its hook, focus changes to listeners. An address is recorded first and then, if enabled,
 * handed to a child process whose id stays in openers_ until waitpid has dealt with it. Listeners
 * are found by id at the moment of each call, which lets the list change while a focus change is
 * being announced.
 */
#include "engine/services/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/services/log.h"

extern char** environ;

namespace eng {

namespace {

// Parsing walks this list, so a new enumerator has to be added here as well as to the switch below
// to be readable by name.
constexpr NetworkReachability kAllReachabilities[] = {NetworkReachability::NotReachable,
                                                      NetworkReachability::ReachableViaCarrierDataNetwork,
                                                      NetworkReachability::ReachableViaLocalAreaNetwork};

}  // namespace

const char* networkReachabilityName(NetworkReachability reachability) {
    switch (reachability) {
        case NetworkReachability::NotReachable:
            return "NotReachable";
        case NetworkReachability::ReachableViaCarrierDataNetwork:
            return "ReachableViaCarrierDataNetwork";
        case NetworkReachability::ReachableViaLocalAreaNetwork:
            return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

// The match is exact, including case. On failure `out` keeps its value.
bool parseNetworkReachability(std::string_view name, NetworkReachability& out) {
    for (NetworkReachability reachability : kAllReachabilities) {
        if (name == networkReachabilityName(reachability)) {
            out = reachability;
            return true;
        }
    }
    return false;
}

Application::~Application() {
    reapFinishedOpeners();
}

void Application::openUrl(std::string_view url) {
    openedUrls_.emplace_back(url);
    if (desktopOpenEnabled_) handToDesktop(openedUrls_.back());
}

void Application::handToDesktop(const std::string& url) {
    reapFinishedOpeners();
    if (url.empty() || url.front() == '-') {
        Log::warning("Application: not handing '" + url + "' to " + desktopOpener_ + ": not an address");
        return;
    }
    // argv, not a shell command line: nothing in the address is ever interpreted.
    std::string program = desktopOpener_;
    // posix_spawnp takes writable character pointers, hence the local copies of both strings.
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        Log::warning("Application: cannot start " + program + " to open '" + url + "': " + std::strerror(rc));
        return;
    }
    openers_.push_back(pid);
}

// Openers are reaped without waiting, at the next open and at destruction, so none stays
// a zombie for long and the game never blocks on a browser starting.
void Application::reapFinishedOpeners() {
    // With WNOHANG a result of 0 means the child still runs, and its id is kept. A reaped child
    // gives its id and an error gives -1; both drop the entry.
    std::erase_if(openers_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

void Application::waitForDesktopOpens() {
    for (pid_t pid : openers_) {
        // A signal can interrupt the blocking wait, which is then repeated; any other error ends
        // the wait for that child.
        while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
        }
    }
    openers_.clear();
}

void Application::quit() {
    if (quitRequested_) return;
    // Set before the hook runs, so a hook that itself calls quit() returns at once.
    quitRequested_ = true;
    if (quitHook_) quitHook_();
}

void Application::setFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    // The ids are fixed before the first call: a listener added during the change is not among
    // them, and one removed is no longer found by the lookup.
    std::vector<int> ids;
    ids.reserve(focusListeners_.size());
    for (const auto& [id, listener] : focusListeners_) ids.push_back(id);
    for (int id : ids) {
        auto it = std::find_if(focusListeners_.begin(), focusListeners_.end(),
                               [id](const auto& entry) { return entry.first == id; });
        if (it == focusListeners_.end()) continue;
        // A copy: the listener may add listeners, and the list may move under it.
        FocusListener listener = it->second;
        listener(focused);
    }
}

int Application::addFocusListener(FocusListener listener) {
    // Ids only count up, so the id of a removed listener does not come to mean a later one.
    int id = nextListenerId_++;
    focusListeners_.emplace_back(id, std::move(listener));
    return id;
}

void Application::removeFocusListener(int id) {
    std::erase_if(focusListeners_, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace eng

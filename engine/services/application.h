// Application: what the game knows of the running app: its identifier and data folder,
// addresses it opens, quit requests, network reachability and focus. Headless state that
// tests and the runner set and read; it does not own the frame loop or the preferences.
// Main thread only.
#pragma once

#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

// The enumerator's own name ("NotReachable", ...), as scenarios and dumps spell it.
const char* networkReachabilityName(NetworkReachability reachability);
bool parseNetworkReachability(std::string_view name, NetworkReachability& out);

class Application {
public:
    using FocusListener = std::function<void(bool focused)>;
    using QuitHook = std::function<void()>;

    static constexpr const char* kDefaultIdentifier = "com.example.shooter";
    static constexpr const char* kDefaultDesktopOpener = "xdg-open";

    Application() = default;
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    const std::filesystem::path& dataFolder() const { return dataFolder_; }
    void setDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }

    // Records the address in openedUrls(). With desktop opening enabled it is also handed
    // to the opener program (xdg-open) as one argument, never through a shell; an address
    // that starts with '-' is not handed over, since the opener would read it as an option.
    void openUrl(std::string_view url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }
    bool desktopOpenEnabled() const { return desktopOpenEnabled_; }
    void setDesktopOpenEnabled(bool enabled) { desktopOpenEnabled_ = enabled; }
    // The program run as `<opener> <url>`, looked up on PATH.
    void setDesktopOpener(std::string program) { desktopOpener_ = std::move(program); }
    // Blocks until every opener started so far has exited: for shutdown and for tests.
    void waitForDesktopOpens();

    // Marks the quit as requested; the hook (the engine ending its loop) runs on the first
    // request only, so a second press of a quit button does not shut down twice.
    void quit();
    bool quitRequested() const { return quitRequested_; }
    void setQuitHook(QuitHook hook) { quitHook_ = std::move(hook); }

    NetworkReachability internetReachability() const { return reachability_; }
    void setInternetReachability(NetworkReachability reachability) { reachability_ = reachability; }

    // Listeners hear every change of focus, in the order they were added; setting the
    // focus it already has tells no one. A listener may add or remove listeners while it
    // is called: one removed is not called again, even later in the same change (its owner
    // may be gone); one added hears the next change.
    bool isFocused() const { return focused_; }
    void setFocused(bool focused);
    int addFocusListener(FocusListener listener);
    void removeFocusListener(int id);

private:
    void handToDesktop(const std::string& url);
    void reapFinishedOpeners();

    std::string identifier_ = kDefaultIdentifier;
    std::filesystem::path dataFolder_;
    std::vector<std::string> openedUrls_;
    bool desktopOpenEnabled_ = false;
    std::string desktopOpener_ = kDefaultDesktopOpener;
    std::vector<pid_t> openers_;
    bool quitRequested_ = false;
    QuitHook quitHook_;
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool focused_ = true;
    int nextListenerId_ = 1;
    std::vector<std::pair<int, FocusListener>> focusListeners_;
};

}  // namespace eng

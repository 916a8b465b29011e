// The simulated mobile analytics SDK: a dependency check that finishes on a worker thread
// with a continuation on the main thread, a collection switch, events by name with none, one
// or an ordered list of typed parameters, its own predefined event and parameter names, and
// a reset. Every event sent while collection is on is appended as one JSON object per line
// to `analytics.jsonl` in the data folder:
//   {"time": 12.5, "name": "level_up", "parameters": [{"name": "level", "value": 5}, ...]}
// where time is the engine's real time in seconds and the parameters keep their order.
//
// One Sdk exists at a time (made by whoever starts the game, after the engine).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {
class Engine;
}

namespace analytics {

enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissingDependency = 3,
    UnavailablePermission = 4,
    UnavailableUpdaterequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};
// The enumerator's own name ("Available", "UnavailableOther", ...).
const char* dependencyStatusName(DependencyStatus status);
std::optional<DependencyStatus> parseDependencyStatus(std::string_view name);

struct Parameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct Event {
    double time = 0;
    std::string name;
    std::vector<Parameter> parameters;
};

// Predefined names of this SDK.
inline constexpr const char* kEventLogin = "login";
inline constexpr const char* kEventPostScore = "post_score";
inline constexpr const char* kEventJoinGroup = "join_group";
inline constexpr const char* kEventLevelUp = "level_up";
inline constexpr const char* kParameterScore = "score";
inline constexpr const char* kParameterGroupId = "group_id";
inline constexpr const char* kParameterLevel = "level";
inline constexpr const char* kParameterCharacter = "character";

struct SdkConfig {
    DependencyStatus dependencyStatus = DependencyStatus::Available;
    double dependencyCheckSeconds = 0.5;  // real seconds the check takes
};

class Sdk {
public:
    // Events go to `dataFolder`/analytics.jsonl; an empty folder keeps them in memory only.
    Sdk(eng::Engine& engine, std::filesystem::path dataFolder, SdkConfig config = {});
    ~Sdk();
    Sdk(const Sdk&) = delete;
    Sdk& operator=(const Sdk&) = delete;

    static Sdk* current();

    SdkConfig& config();

    // Runs the check on the worker thread; `continuation` runs on the main thread, in the
    // frame the check finishes, with the configured status.
    void checkAndFixDependencies(std::function<void(DependencyStatus)> continuation);
    void setAnalyticsCollectionEnabled(bool enabled);
    bool collectionEnabled() const;

    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameterName, std::int64_t value);
    void logEvent(std::string_view name, std::string_view parameterName, double value);
    void logEvent(std::string_view name, std::string_view parameterName, std::string_view value);
    void logEvent(std::string_view name, std::vector<Parameter> parameters);
    // Clears the user data the SDK keeps; events already sent stay sent.
    void resetAnalyticsData();
    int resetCount() const;

    // What was sent this run (main thread).
    const std::vector<Event>& sent() const;
    int count(std::string_view name) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace analytics

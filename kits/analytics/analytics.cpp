/*
 * Records analytics events in memory and, when a data folder is given, as one JSON object per line
 * in a file. The logEvent overloads funnel into Impl::send, which drops the event if collection is
 * off, stamps it with engine time, writes it out and then keeps it for later queries. A failed
 * write turns off the file but not the memory record. The dependency check is separate: it waits
 * on a simulated worker and answers through the engine's main-thread dispatcher, so the engine
 * must outlive the Sdk.
 */
#include "kits/analytics/analytics.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <fstream>
#include <utility>

#include "engine/core/engine.h"
#include "engine/services/log.h"
#include "kits/sim/sim_worker.h"

namespace analytics {
namespace {

constexpr const char* kEventsFileName = "analytics.jsonl";

// The list parseDependencyStatus searches. A status missing here still has a name but cannot be
// parsed back from it.
constexpr DependencyStatus kAllStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissingDependency,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};

Sdk* gCurrent = nullptr;

// A JSON scalar as the library writes it: strings escaped (bytes that are not UTF-8
// replaced rather than thrown on), doubles in their shortest form that reads back the same
// (0.4f widened stays 0.4000000059604645).
template <class T>
std::string jsonScalar(const T& value) {
    return nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string jsonValue(const Parameter& parameter) {
    // The stored type decides the output: the integer 5 is written as 5, the double 5 as 5.0 and a
    // string in quotes. A double that is not finite becomes null, as JSON has no form for it.
    return std::visit([](const auto& value) { return jsonScalar(value); }, parameter.value);
}

// One line in the spacing the file's readers see in its description:
//   {"time": 12.5, "name": "level_up", "parameters": [{"name": "level", "value": 5}]}
std::string jsonLine(const Event& event) {
    // Put together by hand because the library's compact dump has no spaces and its default object
    // type sorts keys, which would move "time" behind "parameters".
    std::string line = "{\"time\": " + jsonScalar(event.time) + ", \"name\": " + jsonScalar(event.name) +
                       ", \"parameters\": [";
    for (std::size_t i = 0; i < event.parameters.size(); ++i) {
        const Parameter& parameter = event.parameters[i];
        if (i > 0) line += ", ";
        line += "{\"name\": " + jsonScalar(parameter.name) + ", \"value\": " + jsonValue(parameter) + "}";
    }
    line += "]}";
    return line;
}

}  // namespace

struct Sdk::Impl {
    Impl(eng::Engine& engine, std::filesystem::path dataFolder, SdkConfig config)
        : engine(engine), dataFolder(std::move(dataFolder)), config(config), worker(engine) {}

    void send(std::string_view name, std::vector<Parameter> parameters);
    void append(const Event& event);

    eng::Engine& engine;
    std::filesystem::path dataFolder;
    SdkConfig config;
    bool collectionEnabled = true;
    int resetCount = 0;
    std::vector<Event> sent;
    std::ofstream file;
    bool fileFailed = false;  // reported once; events still reach `sent`
    // Declared last, so it is destroyed first, while the other members still exist.
    sim::SimWorker worker;
};

void Sdk::Impl::send(std::string_view name, std::vector<Parameter> parameters) {
    if (!collectionEnabled) return;
    Event event{engine.time().unscaledTime, std::string(name), std::move(parameters)};
    // Must come before the move below, which empties `event`.
    append(event);
    sent.push_back(std::move(event));
}

// Each line is flushed as it is written, so a process killed right after loses no event.
void Sdk::Impl::append(const Event& event) {
    // An empty folder means memory only and is not an error. After one failure the file is not
    // tried again, so the error is logged a single time.
    if (dataFolder.empty() || fileFailed) return;
    std::filesystem::path path = dataFolder / kEventsFileName;
    // Opened on the first event, so a run that logs nothing creates no file. Append mode keeps
    // lines from earlier runs, and binary mode keeps '\n' as one byte on each platform.
    if (!file.is_open()) file.open(path, std::ios::binary | std::ios::app);
    if (file) {
        file << jsonLine(event) << '\n';
        file.flush();
    }
    // One check covers a failed open, write or flush, since each leaves the stream in a failed
    // state.
    if (!file) {
        fileFailed = true;
        eng::Log::error("Analytics: cannot write " + path.string() + "; events are kept in memory only");
    }
}

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissingDependency:
            return "UnavailableMissingDependency";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "?";
}

// Reverses dependencyStatusName by comparing with its results, so the two cannot drift apart. The
// match is exact and case-sensitive, and an unknown name gives nullopt.
std::optional<DependencyStatus> parseDependencyStatus(std::string_view name) {
    for (DependencyStatus status : kAllStatuses) {
        if (name == dependencyStatusName(status)) return status;
    }
    return std::nullopt;
}

Sdk::Sdk(eng::Engine& engine, std::filesystem::path dataFolder, SdkConfig config)
    : impl_(std::make_unique<Impl>(engine, std::move(dataFolder), config)) {
    assert(!gCurrent && "one analytics Sdk at a time");
    gCurrent = this;
}

Sdk::~Sdk() {
    // Runs before impl_ is destroyed, so current() already returns null while the members are torn
    // down.
    gCurrent = nullptr;
}

Sdk* Sdk::current() {
    return gCurrent;
}

SdkConfig& Sdk::config() {
    return impl_->config;
}

void Sdk::checkAndFixDependencies(std::function<void(DependencyStatus)> continuation) {
    // Read at the time of the call, so changing the config later does not alter a check already
    // under way. The lambdas below capture the status and the dispatcher but not `this`.
    DependencyStatus status = impl_->config.dependencyStatus;
    eng::MainThreadDispatcher& dispatcher = impl_->engine.dispatcher();
    // The check itself runs on the worker; the continuation always comes back to the main
    // thread, so the game never needs a hand-over of its own here.
    impl_->worker.schedule(impl_->config.dependencyCheckSeconds,
                           [&dispatcher, status, continuation = std::move(continuation)] {
                               dispatcher.post([continuation, status] {
                                   if (continuation) continuation(status);
                               });
                           });
}

void Sdk::setAnalyticsCollectionEnabled(bool enabled) {
    // Affects later events only. Those already recorded stay in memory and in the file.
    impl_->collectionEnabled = enabled;
}
bool Sdk::collectionEnabled() const {
    return impl_->collectionEnabled;
}

void Sdk::logEvent(std::string_view name) {
    impl_->send(name, {});
}

void Sdk::logEvent(std::string_view name, std::string_view parameterName, std::int64_t value) {
    impl_->send(name, {Parameter{std::string(parameterName), value}});
}

void Sdk::logEvent(std::string_view name, std::string_view parameterName, double value) {
    impl_->send(name, {Parameter{std::string(parameterName), value}});
}

void Sdk::logEvent(std::string_view name, std::string_view parameterName, std::string_view value) {
    // The view does not own its text, so the value is copied into a string that the stored event
    // can keep.
    impl_->send(name, {Parameter{std::string(parameterName), std::string(value)}});
}

void Sdk::logEvent(std::string_view name, std::vector<Parameter> parameters) {
    impl_->send(name, std::move(parameters));
}

void Sdk::resetAnalyticsData() {
    // Only counts the call: recorded events and the file are left as they are.
    ++impl_->resetCount;
}
int Sdk::resetCount() const {
    return impl_->resetCount;
}

const std::vector<Event>& Sdk::sent() const {
    // Refers to the live list, which grows with later events. Iterators and element references
    // taken from it may be invalidated by the next logEvent.
    return impl_->sent;
}

int Sdk::count(std::string_view name) const {
    return static_cast<int>(std::count_if(impl_->sent.begin(), impl_->sent.end(),
                                          [&](const Event& e) { return e.name == name; }));
}

}  // namespace analytics

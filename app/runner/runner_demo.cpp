/*
 * A scene component that turns button hooks, input and application callbacks into fields, label
 * text and saved preferences. The click count is loaded in start(), raised and saved by OnGreet(),
 * and so carries on from launch to launch. update() polls the input each frame and watches the
 * time scale that Pause(), Resume() and SetTimeScale() set. Scenes and scripts reach the fields
 * and methods through the names given in reflect().
 */
#include "app/runner/runner_demo.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/services/log.h"
#include "engine/services/services.h"

namespace app {

ENGINE_COMPONENT(RunnerDemo);

void RunnerDemo::reflect(eng::Reflection<RunnerDemo>& r) {
    // These strings are what scene files and scripts write, as in "RunnerDemo.revealPanel" or
    // "OnGreet", so renaming one here breaks them even though the C++ still builds.
    r.field("greeting", &RunnerDemo::greeting)
        .field("info", &RunnerDemo::info)
        .field("revealPanel", &RunnerDemo::revealPanel)
        .field("greetButton", &RunnerDemo::greetButton)
        .field("revealDelaySeconds", &RunnerDemo::revealDelaySeconds)
        .field("playerName", &RunnerDemo::playerName)
        .field("clicks", &RunnerDemo::clicks)
        .field("jumps", &RunnerDemo::jumps)
        .field("pointerPresses", &RunnerDemo::pointerPresses)
        .field("horizontal", &RunnerDemo::horizontal)
        .field("volume", &RunnerDemo::volume)
        .field("sound", &RunnerDemo::sound)
        .field("realSecondsPaused", &RunnerDemo::realSecondsPaused)
        .field("applicationPauses", &RunnerDemo::applicationPauses)
        .method("OnGreet", &RunnerDemo::OnGreet)
        .method("SetName", &RunnerDemo::SetName)
        .method("SetVolume", &RunnerDemo::SetVolume)
        .method("SetSound", &RunnerDemo::SetSound)
        .method("Pause", &RunnerDemo::Pause)
        .method("Resume", &RunnerDemo::Resume)
        .method("SetTimeScale", &RunnerDemo::SetTimeScale)
        .method("ShowDevice", &RunnerDemo::ShowDevice)
        .method("ShowNetwork", &RunnerDemo::ShowNetwork)
        .method("Quit", &RunnerDemo::Quit);
}

void RunnerDemo::start() {
    // A click count saved by an earlier launch shows at once.
    clicks = eng::Services::current().prefs().getInt(kClicksKey);
    // At 0 the greeting keeps the text the scene gave it.
    if (clicks > 0) showClicks();
    startRoutine(reveal());
}

eng::Routine RunnerDemo::reveal() {
    // The wait counts scaled seconds: at time scale 0.5 a delay of 2 takes 4 real seconds, and
    // during Pause() it stands still.
    co_await eng::seconds(revealDelaySeconds);
    // The reference is tested after the wait, as a script may have set it to null in the meantime.
    if (revealPanel) revealPanel->setActive(true);
    eng::Log::info("RunnerDemo: panel shown");
}

void RunnerDemo::update() {
    if (eng::Input::getKeyDown("space")) ++jumps;
    if (eng::Input::getMouseButtonDown(0)) ++pointerPresses;
    horizontal = eng::Input::getAxis("Horizontal");
    // Unscaled time is needed because the scaled delta is 0 here. Slow motion, such as 0.5, adds
    // nothing.
    if (eng::Time::timeScale() == 0) realSecondsPaused += eng::Time::unscaledDeltaTime();
}

void RunnerDemo::showClicks() {
    if (greeting) greeting->text = "Clicked " + std::to_string(clicks) + (clicks == 1 ? " time" : " times");
}

void RunnerDemo::OnGreet() {
    ++clicks;
    showClicks();
    eng::Services::current().prefs().setInt(kClicksKey, clicks);
    // Three greetings are enough: the button locks, so a script can try a refused click.
    if (clicks >= 3 && greetButton) greetButton->interactable = false;
}

void RunnerDemo::SetName(std::string name) {
    playerName = std::move(name);
    eng::Services::current().prefs().setString(kNameKey, playerName);
}

void RunnerDemo::SetVolume(float value) {
    volume = value;
    eng::Services::current().prefs().setFloat(kVolumeKey, volume);
}

void RunnerDemo::SetSound(bool on) {
    sound = on;
}

void RunnerDemo::Pause() {
    eng::Time::setTimeScale(0);
}

void RunnerDemo::Resume() {
    eng::Time::setTimeScale(1);
}

void RunnerDemo::SetTimeScale(float scale) {
    eng::Time::setTimeScale(scale);
}

void RunnerDemo::ShowDevice() {
    const eng::DeviceInfo& device = eng::Services::current().device();
    // ShowNetwork() writes to the same label, so the later call of the two is what stays on it.
    if (info) info->text = device.deviceModel + " " + std::to_string(device.systemMemorySizeMB) + " MB";
}

void RunnerDemo::ShowNetwork() {
    bool online = eng::Services::current().application().internetReachability() !=
                  eng::NetworkReachability::NotReachable;
    if (info) info->text = online ? "online" : "offline";
}

void RunnerDemo::Quit() {
    eng::Services::current().application().quit();
}

void RunnerDemo::onApplicationFocus(bool focused) {
    eng::Log::info(focused ? "RunnerDemo: focus gained" : "RunnerDemo: focus lost");
}

void RunnerDemo::onApplicationPause(bool paused) {
    // Only the start of a pause counts, so a pause and its resume add 1 together.
    if (paused) ++applicationPauses;
    eng::Log::info(paused ? "RunnerDemo: paused" : "RunnerDemo: resumed");
}

void RunnerDemo::onApplicationQuit() {
    auto& prefs = eng::Services::current().prefs();
    // Adds to the stored total, so the number covers the quits of earlier launches as well.
    prefs.setInt(kQuitsKey, prefs.getInt(kQuitsKey) + 1);
}

}  // namespace app

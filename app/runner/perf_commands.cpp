// The runner's words for the performance controls: the frame rate headless runs play at
// (a phone that slows down and recovers), the virtual display's refresh rate, and conditions
// on the screen's size and the application's target frame rate.
#include <charconv>
#include <cmath>
#include <string>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "engine/services/services.h"

namespace app {
namespace {

// The error texts below spell out 1000 themselves, so a change to either limit must be made there
// too.
constexpr double kMaxFramesPerSecond = 1000;
constexpr int kMaxRefreshRateHz = 1000;

// The outer lambda checks the arguments while the script is parsed, without a Session, so a bad
// value throws ScriptError before the step exists. The returned step does the work later.
const CommandRegistrar kFrameRate(
    "frame-rate", "frame-rate FPS", "play the frames that follow at FPS frames a second (as --fps)",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, "frame-rate FPS");
        const double fps = parseNumber(args[0], "frame-rate's FPS");
        // Written as !(fps > 0) so that a NaN is refused as well; fps <= 0 would be false for it.
        if (!(fps > 0) || fps > kMaxFramesPerSecond)
            throw ScriptError("frame-rate takes a number above 0 and at most 1000, not '" + args.text(0) + "'");
        return [fps](Session& s) {
            s.engine().setFramesPerSecond(fps);
            return StepResult::done();
        };
    });

const CommandRegistrar kRefreshRate(
    "refresh-rate", "refresh-rate HZ", "the display runs at HZ (a whole number), offering 60 and HZ",
    [](const Args& args, const ParseContext&) -> Step {
        args.expectCount(1, "refresh-rate HZ");
        // Read as a double so that a fraction can be refused: 59.5 differs from its floor, 59. A
        // NaN passes both range tests but is unequal to its own floor, so it throws too.
        const double hz = parseNumber(args[0], "refresh-rate's HZ");
        if (hz < 1 || hz > kMaxRefreshRateHz || hz != std::floor(hz))
            throw ScriptError("refresh-rate takes a whole number from 1 to 1000, not '" + args.text(0) + "'");
        const int rate = static_cast<int>(hz);
        return [rate](Session& s) {
            const int standard = eng::Screen::kDefaultRefreshRateHz;
            // Keeps the offered rates ascending and without duplicates, always including the one
            // in use: with a default of 60, a rate of 30 gives 30 and 60, 60 gives just 60, and
            // 120 gives 60 and 120.
            std::vector<int> offered = rate == standard ? std::vector<int>{rate}
                                       : rate < standard ? std::vector<int>{rate, standard}
                                                         : std::vector<int>{standard, rate};
            s.game().services().screen().setRefreshRates(std::move(offered), rate);
            return StepResult::done();
        };
    });

// The state found, which both forms of the condition report beside their result, for example
// "screen 1280x720 windowed".
std::string screenText(const eng::Screen& screen) {
    return "screen " + std::to_string(screen.width()) + "x" + std::to_string(screen.height()) +
           (screen.fullScreen() ? " full screen" : " windowed");
}

// Both numbers must fill their side of the first x. In 972x2160 the width is read from the first
// three characters and the height from the last four; "10x" leaves the height empty and "1x2x3"
// stops at the second x, so both fail. Overflow, zero and negative numbers fail too. On false the
// outputs may already be partly written.
bool readSize(const std::string& text, int& width, int& height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    const char* begin = text.data();
    auto [widthEnd, widthError] = std::from_chars(begin, begin + x, width);
    auto [heightEnd, heightError] = std::from_chars(begin + x + 1, begin + text.size(), height);
    return widthError == std::errc() && heightError == std::errc() && widthEnd == begin + x &&
           heightEnd == begin + text.size() && width >= 1 && height >= 1;
}

const ConditionRegistrar kScreen(
    "screen", "screen WxH|full-screen|windowed", "the screen's resolution in pixels, or its mode",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(1, "screen WxH|full-screen|windowed");
        const std::string& word = args.text(0);
        // Only unquoted words name a mode; a quoted "windowed" goes on to readSize and is refused
        // as a size.
        if (!args[0].quoted && (word == "full-screen" || word == "windowed")) {
            const bool full = word == "full-screen";
            return [full](Session& s) {
                const eng::Screen& screen = s.game().services().screen();
                return Check{screen.fullScreen() == full, screenText(screen)};
            };
        }
        int width = 0, height = 0;
        if (!readSize(word, width, height))
            throw ScriptError("screen takes WIDTHxHEIGHT (say 972x2160), full-screen or windowed, not '" + word + "'");
        // The size is captured by value because the condition outlives this call, while the screen
        // is fetched at each check so that it shows the current state.
        return [width, height](Session& s) {
            const eng::Screen& screen = s.game().services().screen();
            return Check{screen.width() == width && screen.height() == height, screenText(screen)};
        };
    });

const ConditionRegistrar kTargetFrameRate(
    "target-frame-rate", "target-frame-rate OP N", "the application's target frame rate (-1: the platform's)",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(2, "target-frame-rate OP N");
        const CountTest test = parseCountTest(args[0], args[1]);
        return [test](Session& s) {
            // The setting is compared as it stands, so -1 is tested as a plain number and not
            // turned into the platform's actual rate.
            const int rate = s.game().services().quality().targetFrameRate();
            return Check{test.holds(rate), "target frame rate " + std::to_string(rate)};
        };
    });

}  // namespace
}  // namespace app

// Scenario words for a game shown in a window: `screenshot`, and the conditions that check
// what a person sees in the last frame (`drawn`, `pixel`, `seen`, `picture`). Headless they
// fail the line: there is no picture to look at. Colours are compared per channel within a
// tolerance (default 0.1), so software renderers that round differently agree. (`tap` is the
// runner's: in a window it clicks through app::Display.)
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "app/runner/object_selector.h"
#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "app/window/scene_drawer.h"
#include "app/window/window.h"
#include "engine/render/camera.h"
#include "engine/ui/widgets.h"

namespace window {
namespace {

using app::Args;
using app::Check;
using app::CommandRegistrar;
using app::Condition;
using app::ConditionRegistrar;
using app::ObjectSelector;
using app::ParseContext;
using app::Session;
using app::Step;
using app::StepResult;

// On the 0 to 1 scale, so about 25 of the 255 steps of an 8-bit channel.
constexpr float kDefaultTolerance = 0.1f;
// A text counts as drawn when this share of its rectangle is in its colour.
constexpr float kInkShare = 0.01f;
// A frame that is one colour but for this share of its pixels shows nothing.
constexpr float kBlankShare = 0.01f;

constexpr const char* kNoWindow = "no window: the game runs headless";

// Two decimals and no alpha, so colours that differ slightly can read the same in a message.
std::string describe(const eng::Color& c) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "(%.2f %.2f %.2f)", c.r, c.g, c.b);
    return buffer;
}

// "'PATH' WHAT", built step by step (GCC 12 warns falsely on the chained + form here).
std::string about(const eng::SceneObject& object, std::string_view what) {
    std::string out = "'";
    out += object.path();
    out += "' ";
    out += what;
    return out;
}

// Adds a half and cuts, which rounds positions of zero and above: 10.6 gives 11 and 10.4 gives 10.
// Corner and size are rounded apart, so the far edge can be a pixel off: 10.4 plus 20.4 ends at
// 30, not 31.
PixelRect pixelRect(const Rect& r) {
    return {int(r.min.x + 0.5f), int(r.min.y + 0.5f), int(r.size.x + 0.5f), int(r.size.y + 0.5f)};
}

struct ColourArgs {
    eng::Color colour;
    float tolerance = kDefaultTolerance;
};

// "R G B [TOLERANCE]" from word `from` on, each 0 to 1.
ColourArgs parseColour(const Args& args, std::size_t from) {
    // Reads three words without checking that they are there, so callers check the count first.
    // For `pixel 0.5 0.5 1 0 0 0.2`, `from` is 2: the colour is words 2 to 4, and as six words are
    // more than five, word 5 is the tolerance.
    ColourArgs out;
    out.colour = {float(app::parseNumber(args[from], "red")), float(app::parseNumber(args[from + 1], "green")),
                  float(app::parseNumber(args[from + 2], "blue")), 1};
    if (args.size() > from + 3) out.tolerance = float(app::parseNumber(args[from + 3], "tolerance"));
    return out;
}

// Constructing this object registers the word, and nothing needs to name it afterwards. The outer
// function runs when the line is parsed, so a wrong word count shows up there; the step it returns
// runs later and only then looks for the window. The conditions below are built the same way.
const CommandRegistrar kScreenshot("screenshot", "screenshot FILE",
                                   "write the window's last frame as a PNG (FILE relative to the data folder)",
                                   [](const Args& args, const ParseContext&) -> Step {
                                       args.expectCount(1, "screenshot FILE");
                                       // Copied into the step, which runs after this call and its
                                       // `args` are over.
                                       std::string file = args.text(0);
                                       return [file](Session& s) {
                                           Window* window = Window::current();
                                           if (!window) return StepResult::failed(kNoWindow);
                                           std::string error;
                                           if (!window->screenshot(s.dataPath(file), error))
                                               return StepResult::failed(error);
                                           return StepResult::done();
                                       };
                                   });

// Checks an object in one of two ways. An image or widget must have its face colour as the
// dominant colour of its rectangle; a text must have enough pixels near its own colour. An object
// with neither fails, as there is nothing to look for.
const ConditionRegistrar kDrawn(
    "drawn", "drawn OBJECT",
    "OBJECT is on screen where its layout puts it: an image or widget in its colour, a text in its ink",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(1, "drawn OBJECT");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        return [selector](Session&) -> Check {
            Window* window = Window::current();
            if (!window) return {false, kNoWindow};
            std::string error;
            // The selector is parsed once but resolved at each check, so it can find an object
            // that did not exist when the script was read.
            eng::SceneObject* object = selector.resolve(error);
            if (!object) return {false, error};
            std::optional<Rect> rect = window->drawnRect(*object);
            if (!rect) return {false, about(*object, "is not laid out on screen")};
            const Picture& picture = window->lastFrame();
            const PixelRect area = pixelRect(*rect);
            // Compares the commonest colour and not the average, so a label or an icon on top does
            // no harm as long as the face still covers the most pixels.
            if (std::optional<eng::Color> face = window->drawnColour(*object)) {
                eng::Color seen = picture.dominantColour(area);
                return {near(seen, *face, kDefaultTolerance),
                        "mostly " + describe(seen) + " where " + describe(*face) + " was drawn"};
            }
            const auto* text = object->getComponent<eng::Text>();
            if (!text) return {false, about(*object, "draws nothing of its own")};
            // Letters fill little of their rectangle and their smoothed edges blend with what is
            // behind, so the tolerance is a wide 0.25 and the share needed small: in 100 by 20
            // pixels, 20 of 2000 are enough.
            float share = picture.shareNear(area, text->color, 0.25f);
            // Cuts to a tenth of a percent instead of rounding, so a share of 0.00999 reads 0.9
            // and a failure is not shown as the 1 percent it missed.
            return {share >= kInkShare, std::to_string(int(share * 1000) / 10.0) + "% of its rectangle in " +
                                            describe(text->color)};
        };
    });

const ConditionRegistrar kPixel("pixel", "pixel X Y R G B [TOLERANCE]",
                                "the last frame's colour at X Y (0 to 1 across and down the window)",
                                [](const Args& args, const ParseContext&) -> Condition {
                                    args.expectCount(5, 6, "pixel X Y R G B [TOLERANCE]");
                                    eng::Vec2 at{float(app::parseNumber(args[0], "x")),
                                                 float(app::parseNumber(args[1], "y"))};
                                    ColourArgs want = parseColour(args, 2);
                                    return [at, want](Session&) -> Check {
                                        Window* window = Window::current();
                                        if (!window) return {false, kNoWindow};
                                        // Fractions let one script serve any window size: 0.5 0.5
                                        // is pixel 640,360 at 1280 by 720. The last column, 1279,
                                        // is reached with an X just under 1.
                                        eng::Vec2 p = at * window->pixels();
                                        eng::Color seen = window->lastFrame().at(int(p.x), int(p.y));
                                        return {near(seen, want.colour, want.tolerance), describe(seen)};
                                    };
                                });

// Projects the object's position through the main camera and compares the single pixel found
// there. Nothing tests whether the object itself is in view: something drawn in front of it, the
// UI included, gives the colour that is compared.
const ConditionRegistrar kSeen(
    "seen", "seen OBJECT R G B [TOLERANCE]",
    "the main camera shows OBJECT's centre in that colour in the last frame (lit, so give it as it looks)",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(4, 5, "seen OBJECT R G B [TOLERANCE]");
        ObjectSelector selector = ObjectSelector::parse(args[0]);
        ColourArgs want = parseColour(args, 1);
        return [selector, want](Session&) -> Check {
            Window* window = Window::current();
            if (!window) return {false, kNoWindow};
            std::string error;
            eng::SceneObject* object = selector.resolve(error);
            if (!object) return {false, error};
            eng::Camera* camera = eng::Camera::main();
            if (!camera) return {false, "no main camera"};
            std::optional<eng::Vec2> p = projectToWindow(*camera, object->transform().position(), window->pixels());
            if (!p) return {false, about(*object, "is behind the camera")};
            eng::Color seen = window->lastFrame().at(int(p->x), int(p->y));
            // The message names the pixel, so a failed check can be looked up in a screenshot of
            // the same frame.
            return {near(seen, want.colour, want.tolerance),
                    describe(seen) + " at pixel " + std::to_string(int(p->x)) + "," + std::to_string(int(p->y))};
        };
    });

const ConditionRegistrar kPicture("picture", "picture not-blank",
                                  "the last frame shows something: not one colour all over",
                                  [](const Args& args, const ParseContext&) -> Condition {
                                      args.expectCount(1, "picture not-blank");
                                      // Checked while parsing, so a misspelt word stops the script
                                      // before the game gets to that line.
                                      if (args.text(0) != "not-blank")
                                          throw app::ScriptError("picture: expected not-blank");
                                      return [](Session&) -> Check {
                                          Window* window = Window::current();
                                          if (!window) return {false, kNoWindow};
                                          const Picture& picture = window->lastFrame();
                                          // Counts the pixels that differ from the top-left one.
                                          // At 1280 by 720 there are 921600, so at least 9216 must
                                          // differ; a few stray pixels on an empty frame still
                                          // count as blank.
                                          int unlike = picture.pixelsUnlikeTheFirst();
                                          // The lower bound of 1 keeps an empty picture from
                                          // dividing by zero; its share is then 0 and the check
                                          // fails.
                                          float share = float(unlike) / float(std::max(1, picture.width() * picture.height()));
                                          return {share >= kBlankShare,
                                                  std::to_string(unlike) + " pixels unlike the top-left one"};
                                      };
                                  });

}  // namespace
}  // namespace window

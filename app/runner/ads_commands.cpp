// The ad network's and the analytics SDK's words: switches that change how the simulated
// network fills, shows, pays and asks for consent, what the analytics dependency check
// finds, the player closing an ad, and conditions on what the player sees and on the
// events the analytics SDK has sent. A switch applies to what is requested, shown or
// checked from then on, in this launch only: a `relaunch` starts again from the options.
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "app/runner/scenario.h"
#include "app/runner/script.h"
#include "game/analytics/analytics_bootstrap.h"
#include "kits/ads/ads.h"
#include "kits/ads/ads_config.h"
#include "kits/analytics/analytics.h"

namespace app {
namespace {

// Only the bare words match, in lower case: a quoted "on" counts as text and is refused like any
// other word. The caller passes its own usage line, so the message shows the form of the command
// that was being read.
bool parseOnOff(const Token& token, std::string_view usage) {
    if (!token.quoted && token.text == "on") return true;
    if (!token.quoted && token.text == "off") return false;
    throw ScriptError("expected on or off, not '" + token.text + "'; usage: " + std::string(usage));
}

// Builds the list of accepted names for an error message by walking the enumeration, so a new
// format turns up in the message without a change here. With fullScreen true and banners false it
// gives "interstitial, rewarded, rewarded-interstitial, app-open".
std::string formatNames(bool fullScreen, bool banners) {
    std::string names;
    for (std::size_t i = 0; i < ads::kFormatCount; ++i) {
        // The cast relies on the formats being numbered from 0 to kFormatCount - 1 without gaps.
        auto format = static_cast<ads::Format>(i);
        bool isBanner = format == ads::Format::Banner || format == ads::Format::MediumRectangle;
        if ((isBanner && !banners) || (!isBanner && !fullScreen)) continue;
        // The separator goes before every name but the first, so nothing trails at the end.
        names += names.empty() ? "" : ", ";
        names += ads::formatName(format);
    }
    return names;
}

// Which formats a command or condition can work with. Banner covers both Banner and
// MediumRectangle; FullScreen covers the rest.
enum class FormatKind { Any, FullScreen, Banner };

// Turns a word into a format and refuses, while the script is still being parsed, a format that
// exists but makes no sense for the command. `ads show-fail banner on` is such a case: banner is a
// real format, but the caller passes FullScreen.
ads::Format parseFormatWord(const Token& token, FormatKind kind) {
    bool wantFullScreen = kind != FormatKind::Banner;
    bool wantBanner = kind != FormatKind::FullScreen;
    // A quoted word is never looked up, so it ends in the same error as an unknown name.
    std::optional<ads::Format> format = token.quoted ? std::nullopt : ads::parseFormat(token.text);
    bool isBanner = format && (*format == ads::Format::Banner || *format == ads::Format::MediumRectangle);
    // isBanner is false both for a full-screen format and for no format at all, so the missing
    // format has to be tested on its own; with kind Any the other two tests can't fail.
    if (!format || (isBanner && !wantBanner) || (!isBanner && !wantFullScreen)) {
        throw ScriptError("'" + token.text + "' is not " +
                          (kind == FormatKind::Any ? "an ad format" : "one of these formats") + "; use " +
                          formatNames(wantFullScreen, wantBanner));
    }
    return *format;
}

// A step that changes the network's configuration.
Step configure(std::function<void(ads::NetworkConfig&)> change) {
    // The change is stored now and applied when the line runs. The network is reached through the
    // session at that moment, so parsing touches no game.
    return [change = std::move(change)](Session& s) {
        change(s.game().adNetwork().config());
        return StepResult::done();
    };
}

// ---- The ad network -------------------------------------------------------------------------

constexpr const char* kAdsUsage =
    "ads fill [FORMAT] on|off, ads reward on|off, ads latency SECONDS, ads length SECONDS, "
    "ads show-fail FORMAT on|off";

// Reads the words after `ads fill`. The switch is the last word in both forms and is checked
// first, so in `ads fill popup maybe` the error is about maybe, not popup.
Step parseFill(const Args& args) {
    constexpr const char* usage = "ads fill [FORMAT] on|off";
    args.expectCount(1, 2, usage);
    // The count check above guarantees at least one word, so size() - 1 can't wrap around.
    bool fill = parseOnOff(args[args.size() - 1], usage);
    if (args.size() == 1) {
        // Without a format the switch overwrites what earlier lines set for single formats. To let
        // one format fill alone, a script writes `ads fill off` first and then, say, `ads fill
        // rewarded on`; the other order leaves nothing filling.
        return configure([fill](ads::NetworkConfig& c) {
            for (ads::FormatBehaviour& format : c.formats) format.fill = fill;
        });
    }
    ads::Format format = parseFormatWord(args[0], FormatKind::Any);
    return configure([format, fill](ads::NetworkConfig& c) { c.of(format).fill = fill; });
}

// Picks the setting by its first word and checks the rest of the line at once, so a bad line
// throws ScriptError during parsing. What it returns is a step that changes one part of the
// network's configuration when the script gets there.
const CommandRegistrar kAds(
    "ads", "ads fill|reward|latency|length|show-fail ...",
    "fill [FORMAT] on|off, reward on|off (watched to the end or closed early), latency SECONDS (of a "
    "load), length SECONDS (watched), show-fail FORMAT on|off",
    [](const Args& args, const ParseContext&) -> Step {
        // This has to come before text(0), which needs a first word.
        if (args.empty()) throw ScriptError(std::string("too few words; usage: ") + kAdsUsage);
        const std::string& what = args.text(0);
        // From here on the words are counted without the setting's name, so `ads latency 3` leaves
        // one word in rest.
        Args rest = args.slice(1);
        if (what == "fill") return parseFill(rest);
        if (what == "reward") {
            rest.expectCount(1, "ads reward on|off");
            // On means the player watches to the end; off means the player closes the ad early.
            bool watchToEnd = parseOnOff(rest[0], "ads reward on|off");
            return configure([watchToEnd](ads::NetworkConfig& c) { c.watchToEnd = watchToEnd; });
        }
        if (what == "latency") {
            rest.expectCount(1, "ads latency SECONDS");
            // parseSeconds refuses negative values and words that aren't numbers; 0 is accepted.
            double seconds = parseSeconds(rest[0]);
            return configure([seconds](ads::NetworkConfig& c) { c.loadSeconds = seconds; });
        }
        if (what == "length") {
            rest.expectCount(1, "ads length SECONDS");
            double seconds = parseSeconds(rest[0]);
            // A player who closes early does so before the ad would have ended by itself.
            return configure([seconds](ads::NetworkConfig& c) {
                c.adSeconds = seconds;
                // The early close is lowered but never raised here. With an early close at 2
                // seconds, `ads length 7.5` leaves it at 2, while `ads length 1` brings it down to
                // 1; a longer length after that still leaves it at 1.
                c.closeEarlySeconds = std::min(c.closeEarlySeconds, seconds);
            });
        }
        if (what == "show-fail") {
            rest.expectCount(2, "ads show-fail FORMAT on|off");
            // FullScreen makes banner and medium-rectangle an error here, and the message then
            // lists the formats that do work.
            ads::Format format = parseFormatWord(rest[0], FormatKind::FullScreen);
            bool fail = parseOnOff(rest[1], "ads show-fail FORMAT on|off");
            return configure([format, fail](ads::NetworkConfig& c) { c.of(format).failToShow = fail; });
        }
        throw ScriptError("ads takes fill, reward, latency, length or show-fail, not '" + what + "'");
    });

// Consent words as a script writes them, to the module's statuses.
std::optional<ads::ConsentStatus> parseConsentWord(const std::string& word) {
    // The match is exact, so Required with a capital is not a status. An empty result leaves the
    // wording of the error to the caller, since `consent` and `consent dismiss-to` accept
    // different words.
    if (word == "required") return ads::ConsentStatus::Required;
    if (word == "obtained") return ads::ConsentStatus::Obtained;
    if (word == "not-required") return ads::ConsentStatus::NotRequired;
    if (word == "unknown") return ads::ConsentStatus::Unknown;
    return std::nullopt;
}

// Two longer forms are told apart by their first word, dismiss-to and form; whatever is left must
// be a single status word. Each form sets its own field of the configuration, so they can be
// combined on successive lines in any order.
const CommandRegistrar kConsent(
    "consent",
    "consent required|obtained|not-required|unknown, consent form on|off, consent dismiss-to STATUS|unchanged",
    "the consent status the module reports, and whether it has a form",
    [](const Args& args, const ParseContext&) -> Step {
        // An empty line skips both longer forms and is refused by the count check further down, so
        // text(0) is not read without a word to read.
        if (!args.empty() && args.text(0) == "dismiss-to") {
            // What the player's dismissal of a shown form leaves the status at.
            args.expectCount(2, "consent dismiss-to STATUS|unchanged");
            // Emptying the optional is how "unchanged" is stored; a status in it replaces the
            // current one when the form is dismissed.
            if (!args[1].quoted && args.text(1) == "unchanged")
                return configure([](ads::NetworkConfig& c) { c.consentStatusAfterDismiss.reset(); });
            std::optional<ads::ConsentStatus> status =
                args[1].quoted ? std::nullopt : parseConsentWord(args.text(1));
            if (!status)
                throw ScriptError("consent dismiss-to takes a status or unchanged, not '" + args.text(1) + "'");
            // The optional is stored whole. It surely holds a status here, since an unknown word
            // has thrown just above.
            return configure([status](ads::NetworkConfig& c) { c.consentStatusAfterDismiss = status; });
        }
        if (!args.empty() && args.text(0) == "form") {
            args.expectCount(2, "consent form on|off");
            bool available = parseOnOff(args[1], "consent form on|off");
            return configure([available](ads::NetworkConfig& c) { c.consentFormAvailable = available; });
        }
        args.expectCount(1, "consent required|obtained|not-required|unknown");
        std::optional<ads::ConsentStatus> status =
            args[0].quoted ? std::nullopt : parseConsentWord(args.text(0));
        if (!status) {
            throw ScriptError("consent takes required, obtained, not-required, unknown, form or dismiss-to, not '" +
                              args.text(0) + "'");
        }
        // The status is unwrapped here because consentStatus always has a value, unlike the one
        // for after a dismissal.
        return configure([status = *status](ads::NetworkConfig& c) { c.consentStatus = status; });
    });

// The player closes what is on screen before it ends.
const CommandRegistrar kAd("ad", "ad close", "the player closes the full-screen ad early (no reward)",
                           [](const Args& args, const ParseContext&) -> Step {
                               args.expectCount(1, "ad close");
                               if (args[0].quoted || args.text(0) != "close")
                                   throw ScriptError("ad takes close, not '" + args.text(0) + "'");
                               return [](Session& s) {
                                   // A close with nothing on screen fails the line instead of
                                   // passing silently, so a script that counted on an ad being up
                                   // stops at the right place.
                                   if (!s.game().adNetwork().closeShowing())
                                       return StepResult::failed("no full-screen ad is showing");
                                   return StepResult::done();
                               };
                           });

// ---- Analytics ------------------------------------------------------------------------------

const CommandRegistrar kAnalytics(
    "analytics", "analytics dependencies STATUS, analytics log \"NAME\"",
    "what the dependency check finds from now on; send NAME as the game does (its first use starts "
    "the service)",
    [](const Args& args, const ParseContext&) -> Step {
        if (args.empty())
            throw ScriptError("too few words; usage: analytics dependencies STATUS, analytics log \"NAME\"");
        const std::string& what = args.text(0);
        if (what == "dependencies") {
            args.expectCount(2, "analytics dependencies STATUS");
            // The status word is spelled as the analytics kit names it, capitals included; a
            // quoted one is refused.
            std::optional<analytics::DependencyStatus> status =
                args[1].quoted ? std::nullopt : analytics::parseDependencyStatus(args.text(1));
            if (!status) {
                throw ScriptError(
                    "'" + args.text(1) +
                    "' is not a dependency status (Available, UnavailableOther, ...; see --help)");
            }
            return [status = *status](Session& s) {
                // Nothing but the configuration changes, and no check is started. A script that
                // wants the check to fail writes this line before its first `analytics log`,
                // because that first use is what starts the service.
                s.game().analyticsSdk().config().dependencyStatus = status;
                return StepResult::done();
            };
        }
        if (what == "log") {
            args.expectCount(2, "analytics log \"NAME\"");
            std::string name = args.text(1);
            if (name.empty()) throw ScriptError("analytics log needs a non-empty name");
            // The event goes through the game's own bootstrap and not straight to the SDK, so it
            // meets the same start-up as the game's events. It may therefore not have been sent
            // when this step ends; a script waits for it with `run-until event "NAME"`.
            return [name](Session&) {
                game::AnalyticsBootstrap::Instance().LogEvent(name);
                return StepResult::done();
            };
        }
        throw ScriptError("analytics takes dependencies or log, not '" + what + "'");
    });

// ---- Conditions -----------------------------------------------------------------------------

std::string countText(int count, const std::string& name) {
    // One takes the singular and zero the plural: "1 event named", "0 events named".
    return std::to_string(count) + (count == 1 ? " event named " : " events named ") + inQuotes(name);
}

// Reads the SDK's count anew at each evaluation, which is what lets `run-until` poll it frame
// after frame.
const ConditionRegistrar kEvent("event", "event \"NAME\"", "the analytics SDK has sent an event of that name",
                                [](const Args& args, const ParseContext&) -> Condition {
                                    args.expectCount(1, "event \"NAME\"");
                                    std::string name = args.text(0);
                                    if (name.empty()) throw ScriptError("event needs a non-empty name");
                                    return [name](Session& s) {
                                        int count = s.game().analyticsSdk().count(name);
                                        // The text is built whether or not the condition holds, so
                                        // it states the count and makes no judgement.
                                        return Check{count > 0, countText(count, name)};
                                    };
                                });

const ConditionRegistrar kEventCount(
    "event-count", "event-count \"NAME\" OP N", "how many events of that name the analytics SDK has sent",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(3, "event-count \"NAME\" OP N");
        std::string name = args.text(0);
        // The operator and N are checked together at parse time: `~` is no comparison, and 1.5 is
        // refused because a count is whole.
        CountTest test = parseCountTest(args[1], args[2]);
        return [name, test](Session& s) {
            int count = s.game().analyticsSdk().count(name);
            return Check{test.holds(count), countText(count, name)};
        };
    });

// Each name's event comes after the one named before it (other events may come between).
const ConditionRegistrar kEventOrder(
    "event-order", "event-order \"NAME\" \"NAME\"...", "the analytics SDK sent these events in this order",
    [](const Args& args, const ParseContext&) -> Condition {
        // A single name has no order to check; `event` covers that case.
        if (args.size() < 2) throw ScriptError("too few words; usage: event-order \"NAME\" \"NAME\"...");
        std::vector<std::string> names;
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (args.text(i).empty()) throw ScriptError("event-order needs non-empty names");
            names.push_back(args.text(i));
        }
        return [names](Session& s) {
            // The index of the name awaited next, and so also how many have been found in order.
            // For names A, B and sent events B, A, C, B: the first B is not awaited yet, A makes
            // it 1, C is skipped, the last B makes it 2, and the condition holds.
            std::size_t matched = 0;
            std::string found;
            for (const analytics::Event& event : s.game().analyticsSdk().sent()) {
                // Events the line doesn't name are left out of the text as well, so a failure
                // shows just the order of the named ones.
                if (std::find(names.begin(), names.end(), event.name) == names.end()) continue;
                found += (found.empty() ? "sent in this order: " : ", ") + inQuotes(event.name);
                // The bound is tested first because named events can still arrive after the last
                // name was matched. An event advances the index by one at most, so naming A twice
                // needs two A events.
                if (matched < names.size() && event.name == names[matched]) ++matched;
            }
            return Check{matched == names.size(), found.empty() ? "none of them sent" : found};
        };
    });

// Words for both outcomes: which full-screen format is up, or that there is none.
std::string showingText(const std::optional<ads::Format>& showing) {
    return showing ? std::string("showing ") + ads::formatName(*showing) : "no full-screen ad showing";
}

const ConditionRegistrar kAdShowing("ad-showing", "ad-showing FORMAT",
                                    "a full-screen ad of FORMAT is on screen",
                                    [](const Args& args, const ParseContext&) -> Condition {
                                        args.expectCount(1, "ad-showing FORMAT");
                                        ads::Format format = parseFormatWord(args[0], FormatKind::FullScreen);
                                        return [format](Session& s) {
                                            std::optional<ads::Format> showing =
                                                s.game().adNetwork().showingFullScreen();
                                            // An empty optional is unequal to any format, so the
                                            // condition simply doesn't hold while no full-screen
                                            // ad is up.
                                            return Check{showing == format, showingText(showing)};
                                        };
                                    });

const ConditionRegistrar kBannerVisible("banner-visible", "banner-visible banner|medium-rectangle",
                                        "the banner view of that format is visible",
                                        [](const Args& args, const ParseContext&) -> Condition {
                                            args.expectCount(1, "banner-visible banner|medium-rectangle");
                                            // Only banner and medium-rectangle pass here.
                                            // Full-screen formats have `ad-showing`, which asks
                                            // the network for the one ad in front instead of for
                                            // each format's view.
                                            ads::Format format = parseFormatWord(args[0], FormatKind::Banner);
                                            return [format](Session& s) {
                                                bool visible = s.game().adNetwork().bannerVisible(format);
                                                return Check{visible,
                                                             std::string(ads::formatName(format)) +
                                                                 (visible ? " visible" : " not visible")};
                                            };
                                        });

const ConditionRegistrar kConsentFormShows(
    "consent-form-shows", "consent-form-shows OP N", "how many times the consent form has been shown",
    [](const Args& args, const ParseContext&) -> Condition {
        args.expectCount(2, "consent-form-shows OP N");
        CompareOp op = parseCompareOp(args[0]);
        double expected = parseNumber(args[1], "N");
        return [op, expected](Session& s) {
            // The network's count is read on every evaluation, so the condition also works under
            // `run-until`.
            int shows = s.game().adNetwork().consentFormShows();
            return Check{compare(shows, op, expected), "shown " + std::to_string(shows) + " times"};
        };
    });

}  // namespace
}  // namespace app

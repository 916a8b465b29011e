// NetworkConfig: how the simulated ad network behaves. Set from a JSON file or a named preset
// (`shooter --ads FILE|PRESET`) and changed by scenario switches while running.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {

enum class Format { Banner, MediumRectangle, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr std::size_t kFormatCount = 6;

// "banner", "medium-rectangle", "interstitial", "rewarded", "rewarded-interstitial", "app-open".
const char* formatName(Format format);
std::optional<Format> parseFormat(std::string_view name);

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
// "Unknown", "NotRequired", "Required", "Obtained".
const char* consentStatusName(ConsentStatus status);
std::optional<ConsentStatus> parseConsentStatus(std::string_view name);

struct FormatBehaviour {
    bool fill = true;               // false: every load fails with "No fill."
    bool failToShow = false;        // true: show raises failed-to-show instead of opening
    std::int64_t revenueMicros = 1500;  // paid per impression
};

struct NetworkConfig {
    std::array<FormatBehaviour, kFormatCount> formats{};
    double initializeSeconds = 0.5;  // real seconds until initialisation completes
    bool initializeCompletes = true;
    double loadSeconds = 0.5;        // real seconds from a load to its result
    // The player watches a full-screen ad for `adSeconds` and it closes by itself: with
    // `watchToEnd` a rewarded format grants its reward first; without, the player closes it
    // after `closeEarlySeconds` and earns nothing.
    bool watchToEnd = true;
    double adSeconds = 5;
    double closeEarlySeconds = 2;
    double rewardAmount = 10;
    std::string rewardType = "coins";
    std::string currencyCode = "USD";
    int precision = 1;
    std::vector<std::string> mediationAdapters{"SimNetworkAdapter"};  // chosen per load, by seed
    // Consent module.
    ConsentStatus consentStatus = ConsentStatus::NotRequired;
    bool consentFormAvailable = false;
    double consentFormSeconds = 1;  // the player dismisses a shown form after this
    std::optional<ConsentStatus> consentStatusAfterDismiss;  // none: unchanged

    FormatBehaviour& of(Format format) { return formats[static_cast<std::size_t>(format)]; }
    const FormatBehaviour& of(Format format) const { return formats[static_cast<std::size_t>(format)]; }
};

// "default" (everything fills), "no-fill", "consent-required" (required, with a form),
// "slow" (3 s loads), "close-early" (the player closes ads before the reward).
std::vector<std::string> networkPresetNames();
// A preset name, or a JSON file whose keys are NetworkConfig's field names (formats keyed by
// format name). False with a one-line `error` naming the file and the key.
bool loadNetworkConfig(const std::string& fileOrPreset, NetworkConfig& out, std::string& error);

}  // namespace ads

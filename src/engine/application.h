#pragma once
// The application service: device language, network reachability, quit.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/services.h"

namespace sh::engine {

/// Maps a POSIX locale ("tr_TR.UTF-8", "sr_RS@latin") or a language tag
/// ("pt-BR", "zh-Hant-TW") to a device-language name as the text table spells
/// it ("Turkish", "Chinese (traditional)"). Other known languages give their
/// English name ("Basque"; "Chinese" for zh without region or script), and
/// anything unrecognised gives "Unknown". A language name itself ("turkish")
/// is accepted as well.
std::string languageFromLocale(std::string_view locale);

/// The language of the first of LANGUAGE (its first entry), LC_ALL,
/// LC_MESSAGES and LANG that is set to something other than "", "C" or
/// "POSIX"; "English" when there is none.
std::string systemLanguageFromEnvironment();

class EngineApplication final : public sh::Application {
public:
    /// The set language if any, else the environment's, read at each call.
    std::string systemLanguage() const override;
    bool networkReachable() const override { return reachable_; }
    /// Only records the request; the front-end ends the run.
    void quit() override { quitRequested_ = true; }

    /// Overrides the environment with a device-language name, used as given.
    void setLanguage(std::string name) { language_ = std::move(name); }
    /// Back to reading the environment.
    void clearLanguage() { language_.reset(); }
    void setNetworkReachable(bool reachable) { reachable_ = reachable; }
    bool quitRequested() const { return quitRequested_; }

private:
    std::optional<std::string> language_;
    bool reachable_ = true;
    bool quitRequested_ = false;
};

}  // namespace sh::engine

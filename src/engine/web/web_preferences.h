#pragma once
// The preference store of the phone build, kept in the browser's
// localStorage in the desktop file's JSON form. Each write is handed to the
// browser before the call returns, so a reload or a killed tab keeps it.
#include <map>
#include <string>
#include <string_view>

#include "platform/services.h"

namespace sh::engine::web {

class WebPreferences final : public sh::Preferences {
public:
    /// Reads the store under `key` as the desktop store reads its file. One
    /// that cannot be read or is not a whole store is kept aside under
    /// "<key>.damaged-<UTC yyyymmdd-hhmmss>" and logged; every key in it that
    /// still reads correctly is carried over and saved at once (only once the
    /// copy aside is written).
    WebPreferences(std::string key, sh::Log& log);

    int getInt(std::string_view key, int fallback = 0) const override;
    /// A write the browser refuses (storage full or disabled) is logged once
    /// until one succeeds again; the value stays set for this run.
    void setInt(std::string_view key, int value) override;
    std::string getString(std::string_view key, std::string_view fallback = "") const override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;

private:
    void load();
    /// True when the damaged text is stored aside.
    bool keepAside(const std::string& text, const std::string& reason, std::size_t kept);
    void save();

    std::string key_;
    sh::Log& log_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> texts_;
    bool refused_ = false;
};

}  // namespace sh::engine::web

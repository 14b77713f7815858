#pragma once

#include "settings/SettingsKeys.h"

// Where the maker's files are, and the key that signs the update program.
namespace update::keys {

inline constexpr const char* kWeb = "web";
// The maker's web site: the version list and the product's page.
inline constexpr settings::keys::Key site{kWeb, "site", "https://www.draymoor.com"};
// The maker's second host: the update program and the product's home page.
inline constexpr settings::keys::Key downloads{kWeb, "downloads", "https://downloads.draymoor.com"};
// The maker's Ed25519 public key, in hex; the update program's detached signature is checked with it.
inline constexpr settings::keys::Key updatekey{kWeb, "updatekey", "a0a47cf98ac66cfbd57e67837f78fea5e7d46d280117939455165f0069f8e631"};

} // namespace update::keys

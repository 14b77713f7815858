#pragma once

#include <array>

// Every key of the settings store, with the default its readers pass: the one table.
namespace settings::keys {

inline constexpr const char* kApp = "withheld";
// The window position is written under this spelling; it is the same entry.
inline constexpr const char* kAppPosition = "Withheld";

inline constexpr const char* kData = "data";
inline constexpr const char* kAudio = "audio";
inline constexpr const char* kVersion = "version";

struct Key {
    const char* section;
    const char* name;
    const char* defaultValue;
};

inline constexpr Key allcalls{kData, "allcalls", "False"};
inline constexpr Key ansa{kData, "ansa", "True"};
inline constexpr Key answithheld{kData, "answithheld", "True"};
inline constexpr Key ansunavailable{kData, "ansunavailable", "True"};
inline constexpr Key noid{kData, "noid", "True"};
inline constexpr Key ansall{kData, "ansall", "False"};
inline constexpr Key rings{kData, "rings", "5"};
inline constexpr Key transfer{kData, "transfer", "20"};
inline constexpr Key warning1{kData, "warning1", "False"};
inline constexpr Key modem{kData, "modem", ""};
inline constexpr Key modemname{kData, "modemname", ""};
inline constexpr Key noagent{kData, "noagent", "False"};
inline constexpr Key character{kData, "character", "Zarly"};
inline constexpr Key zarlyused{kData, "zarlyused", "0"};
inline constexpr Key effects{kData, "effects", "True"};
inline constexpr Key charhide{kData, "charhide", "False"};
inline constexpr Key balloon{kData, "balloon", "True"};
inline constexpr Key vol{kData, "vol", "10"};
inline constexpr Key frmx{kData, "frmx", "200"};
inline constexpr Key frmy{kData, "frmy", "200"};
inline constexpr Key hide{kData, "hide", "False"};

inline constexpr std::array<Key, 21> kDataKeys{allcalls, ansa, answithheld, ansunavailable, noid, ansall, rings,
                                                transfer, warning1, modem, modemname, noagent, character, zarlyused,
                                                effects, charhide, balloon, vol, frmx, frmy, hide};

// Section "audio": the prompt sounds; the default is the program folder followed by the file.
struct AudioKey {
    const char* name;
    const char* defaultFile;
};

inline constexpr AudioKey morning{"morning", "goodmorning.wav"};
inline constexpr AudioKey afternoon{"afternoon", "goodafternoon.wav"};
inline constexpr AudioKey evening{"evening", "goodevening.wav"};
inline constexpr AudioKey number{"number", "askfornumber.wav"};
inline constexpr AudioKey connect{"connect", "pleasewait.wav"};
inline constexpr AudioKey nobody{"nobody", "nobodyavailable.wav"};
inline constexpr AudioKey leavemessage{"leavemessage", "leavemessage.wav"};

inline constexpr std::array<AudioKey, 7> kAudioKeys{morning, afternoon, evening, number, connect, nobody, leavemessage};

// Section "version": key = a version offered by the update check, "1" once asked, readers pass "0".
inline constexpr const char* kVersionAskedDefault = "0";

} // namespace settings::keys

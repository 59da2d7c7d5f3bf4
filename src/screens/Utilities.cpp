/*
 * Backs the screens' common actions: a click sound, opening store and social pages or a support
 * mail, loading a scene, shuffling indices, waiting, and keeping a date-time in the preferences.
 * The link openers go through one helper that reads the address from the AppInfo instance and does
 * nothing while there is none. StoreTime and GetTime are a pair: the first writes the packed value
 * as decimal text, and the second parses that text strictly.
 */
#include "screens/Utilities.h"

#include <charconv>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/scene/World.h"
#include "screens/AppInfo.h"
#include "state/SoundManager.h"

namespace beadline {

void Utilities::ButtonClickSound() {
    if (SoundManager* s = SoundManager::Instance()) s->PlaySound(s->button);
}

// The pointer to member lets each caller name the AppInfo field it wants, so the null check on the
// instance lives in one place.
static void OpenIfInfo(engine::World& world, std::string AppInfo::*link) {
    if (AppInfo* info = AppInfo::Instance()) world.app().OpenURL(info->*link);
}

void Utilities::RateApp(engine::World& world) {
    switch (world.app().platform()) {
        case engine::Platform::Android:
            OpenIfInfo(world, &AppInfo::PLAYSTORE_LINK);
            break;
        case engine::Platform::IOS:
            OpenIfInfo(world, &AppInfo::APPSTORE_LINK);
            break;
        case engine::Platform::Other:
            break;
    }
}

void Utilities::ShowMoreGames(engine::World& world) {
    switch (world.app().platform()) {
        case engine::Platform::Android:
            OpenIfInfo(world, &AppInfo::PLAYSTORE_HOMEPAGE);
            break;
        case engine::Platform::IOS:
            OpenIfInfo(world, &AppInfo::APPSTORE_HOMEPAGE);
            break;
        case engine::Platform::Other:
            break;
    }
}

void Utilities::OpenFacebookPage(engine::World& world) {
    OpenIfInfo(world, &AppInfo::FACEBOOK_LINK);
}

void Utilities::OpenTwitterPage(engine::World& world) {
    OpenIfInfo(world, &AppInfo::TWITTER_LINK);
}

void Utilities::ContactUs(engine::World& world) {
    AppInfo* info = AppInfo::Instance();
    if (!info) return;
    // Spaces and brackets in the subject must be escaped to survive in the mailto address: "["
    // goes out as "%5B".
    std::string subject = EscapeURL(info->APP_NAME + " [" + engine::App::Version() + "] Support");
    std::string body = EscapeURL("");
    world.app().OpenURL("mailto:" + info->SUPPORT_EMAIL + "?subject=" + subject + "&body=" + body);
}

std::string Utilities::EscapeURL(const std::string& url) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Three characters per input byte is the worst case, so the string never regrows.
    out.reserve(url.size() * 3);
    // The bytes are taken as unsigned because c >> 4 indexes kHex; a signed char above 127 would
    // give a negative index. Multi-byte text is escaped byte by byte, so C3 A9 becomes "%C3%A9".
    for (unsigned char c : url) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_' || c == '.' || c == '*';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += "%20";  // "+" from the form escaping, then "+" -> "%20"
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

void Utilities::GoToScene(engine::World& world, const std::string& sceneName) {
    world.LoadScene(sceneName);
}

std::vector<int> Utilities::GenerateShuffleIndices(engine::Random& random, int length) {
    std::vector<int> a(static_cast<size_t>(length > 0 ? length : 0));
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<int>(i);
    // Fisher-Yates: slot i swaps with a random slot from i onwards, so slots before i are settled
    // and the result stays a permutation of 0 to length - 1. A length of zero or less gives an
    // empty vector.
    for (int i = 0; i < length; ++i) {
        int j = random.Range(i, length);  // i .. length - 1
        std::swap(a[static_cast<size_t>(i)], a[static_cast<size_t>(j)]);
    }
    return a;
}

engine::Routine Utilities::CRWaitForRealSeconds(float time) {
    if (time <= 0.0f) co_return;
    co_await engine::WaitRealSeconds(time);
}

void Utilities::StoreTime(engine::PrefsStore& prefs, const std::string& ppkey,
                          engine::DateTime time) {
    prefs.SetString(ppkey, std::to_string(time.ToBinary()));
    prefs.Save();
}

engine::DateTime Utilities::GetTime(const engine::PrefsStore& prefs, const std::string& ppkey,
                                    engine::DateTime defaultTime) {
    std::string text = prefs.GetString(ppkey, "");
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return defaultTime;
    size_t e = text.find_last_not_of(" \t");
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped by hand.
    if (*first == '+') ++first;
    int64_t packed = 0;
    auto [p, ec] = std::from_chars(first, last, packed);
    // The number must fill the whole trimmed text: "12x" stops early and an overflowing number
    // sets ec, and both give the default.
    if (ec != std::errc() || p != last) return defaultTime;
    std::optional<engine::DateTime> t = engine::DateTime::FromBinary(packed);
    return t ? *t : defaultTime;
}

}  // namespace beadline

/*
 * Asks the player a question and returns a button index. Show tries three sources in turn: the
 * presenter if one is set, a log line with the default answer when HasDisplay is false, and
 * otherwise a blocking SDL message box. Answers outside the button list fall back to the default.
 */
#include "services/desktop/NativeDialogs.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/log/Log.h"

namespace beadline::services {

namespace {

// Keeps a log entry on one line; each break character becomes a space, so "\r\n" gives two.
std::string OneLine(const std::string& text) {
    std::string s = text;
    for (char& c : s)
        if (c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace

bool NativeDialogs::HasDisplay() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy and offscreen drivers run without a visible window, so a message box there could
    // wait for an answer nobody can give.
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

int NativeDialogs::Show(const AlertRequest& request, int defaultIndex) const {
    const int count = static_cast<int>(request.buttons.size());
    auto inRange = [&](int i) { return i >= 0 && i < count; };
    // An unusable default becomes the last button: with 3 buttons, -1 turns into 2. Without
    // buttons the result is 0, which callers must not use as an index.
    if (!inRange(defaultIndex)) defaultIndex = count > 0 ? count - 1 : 0;
    if (presenter_) {
        int answer = presenter_(request);
        return inRange(answer) ? answer : defaultIndex;
    }
    if (!HasDisplay()) {
        std::string button = inRange(defaultIndex) ? request.buttons[size_t(defaultIndex)] : "";
        engine::Log::Message(OneLine(request.title + ": " + request.message) +
                             " [no display; answered \"" + button + "\"]");
        return defaultIndex;
    }
    // SDL lists buttons in the order given; the first is the platform's usual default
    // (Return), the last the cancel (Escape).
    std::vector<SDL_MessageBoxButtonData> buttons;
    // The button id is its index, so pressed needs no mapping. A single button gets both flags and
    // answers to both keys. The texts are borrowed from request, which outlives the blocking call.
    for (int i = 0; i < count; ++i) {
        Uint32 flags = 0;
        if (i == 0) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i == count - 1) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, i, request.buttons[size_t(i)].c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GetKeyboardFocus();  // the game's window when it has the focus
    data.title = request.title.c_str();
    data.message = request.message.c_str();
    data.numbuttons = count;
    data.buttons = buttons.data();
    // Stays out of range unless SDL stores a button id.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        engine::Log::Warning("could not show the message box \"" + OneLine(request.title) +
                             "\": " + SDL_GetError());
        return defaultIndex;
    }
    // Closing the box with the window button gives -1: the cancel answer.
    return inRange(pressed) ? pressed : defaultIndex;
}

}  // namespace beadline::services

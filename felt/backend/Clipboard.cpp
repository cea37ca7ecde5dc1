/*
 * Sends each call either to SDL's clipboard or to a string held in this process. The choice is
 * made anew on every call, so text stored before a window exists stays in the string and is not
 * carried over to the desktop.
 */
#include "felt/backend/Clipboard.h"

#include <SDL.h>

#include "felt/backend/View.h"
#include "felt/base/Log.h"
#include "felt/core/Director.h"

namespace felt::clipboard {

namespace {

// The desktop's clipboard belongs to the video subsystem, which only a window starts.
bool systemClipboard() {
    Director* director = Director::peekInstance();
    View* view = director ? director->getView() : nullptr;
    return view && view->getBackend() == ViewBackend::WINDOW && SDL_WasInit(SDL_INIT_VIDEO);
}

std::string& processBuffer() {
    static std::string text;
    return text;
}

}  // namespace

bool setText(const std::string& text) {
    if (!systemClipboard()) {
        processBuffer() = text;
        return true;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log::warning("felt", std::string("cannot copy to the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::optional<std::string> getText() {
    if (!systemClipboard()) {
        // An empty buffer answers nothing, as the empty result below does, so callers see one
        // answer for both backends.
        if (processBuffer().empty()) return std::nullopt;
        return processBuffer();
    }
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();  // an empty string on failure, never null
    if (!text) return std::nullopt;
    // Copied first because SDL allocated this text and the caller must release it with SDL_free.
    std::string result(text);
    SDL_free(text);
    if (result.empty()) return std::nullopt;
    return result;
}

}  // namespace felt::clipboard

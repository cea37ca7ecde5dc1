// The application object: the game derives from it and the launcher calls run(), which opens the
// view (window or headless), calls onLaunch and drives the frame loop until the director ends.
//
// There is one application at a time (getInstance); the hooks run on the game thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace felt {

// Bit depths of the drawing surface.
struct ContextAttributes {
    int red = 8;
    int green = 8;
    int blue = 8;
    int alpha = 8;
    int depth = 24;
    int stencil = 8;
    int samples = 0;  // multisampling; 0 = none
};

enum class Language {
    ENGLISH,
    JAPANESE,
    CHINESE,
    KOREAN,
    FRENCH,
    GERMAN,
    ITALIAN,
    SPANISH,
    PORTUGUESE,
    RUSSIAN,
    OTHER
};

struct RunOptions {
    bool headless = false;   // no display: off-screen software drawing, manual 1/60 s clock
    int frames = -1;         // stop after this many frames (-1: until the director ends)
    std::string screenshot;  // write a PNG of the last frame here (640 x 960)
    // Window: every frame advances the game by exactly the frame interval, as the headless clock
    // does, instead of by the time that passed (recordings and scripts then replay frame for frame).
    bool fixedStep = false;
    // Called before every frame with the number of the frame; answering false ends the loop (the
    // automation driver steps through this).
    std::function<bool(std::uint64_t frame)> beforeFrame;
};

class Application {
public:
    static Application* getInstance();

    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Sets up the director and runs the first scene; false ends the program.
    virtual bool onLaunch() = 0;
    // The window was hidden or the app is leaving: stop the loop, save, pause sounds.
    virtual void onEnterBackground();
    virtual void onEnterForeground();
    // Asked for before the drawing surface is made.
    virtual ContextAttributes contextAttributes() const;

    // Opens the view, launches and runs the loop; answers the process exit code (0 on a normal end;
    // 128 + the signal's number when a termination signal ended it, see TerminationSignals).
    int run(const RunOptions& options = {});
    // Ends the game as closing the window does: the background hook (which saves the game in
    // progress; run again when the view is in the background already), then the director's end.
    // Game thread; does nothing once the director is ending.
    void endAsClosed();

    // The device language from LC_ALL, LC_MESSAGES or LANG (in that order), unless overridden.
    static Language getCurrentLanguage();
    // "ja" for Japanese, "en" for English, ...
    static std::string getCurrentLanguageCode();
    static void setLanguageOverride(std::optional<Language> language);
    // Reads a locale string such as "ja_JP.UTF-8" (empty or "C": English).
    static Language languageFromLocale(const std::string& locale);

private:
    int runHeadless(const RunOptions& options);
    int runWindowed(const RunOptions& options);
    // The window's loops: frames of the fixed interval whenever something is pending (scripts,
    // recordings), or a loop that sleeps between changes and draws input at once (a player).
    void runSteppedWindow(const RunOptions& options);
    void runSleepingWindow(const RunOptions& options);
    void finish();
};

}  // namespace felt

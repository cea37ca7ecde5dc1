// The choosers of the desktop: zenity's colour and file selection dialogs, run as separate programs
// from an argument list. Available only with a display and zenity in PATH.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "desktop/host/ChildProcess.h"
#include "desktop/host/Chooser.h"

namespace desktop {

class ZenityChooser final : public Chooser {
public:
    // `program` is zenity (or a stand-in with its command line); `hasDisplay` says whether a dialog
    // can be shown now (asked on the game thread).
    ZenityChooser(std::string program, std::function<bool()> hasDisplay)
        : program_(std::move(program)), hasDisplay_(std::move(hasDisplay)) {}

    bool canChooseFile() const override { return available(); }
    bool canChooseColour() const override { return available(); }
    std::optional<std::string> chooseImageFile(bool isCard) override;
    std::optional<felt::Color3B> chooseColour(bool isCard, felt::Color3B start) override;
    void cancel() override { processes_.terminate(); }

    // zenity's answer to --color-selection: "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb".
    static std::optional<felt::Color3B> parseColour(std::string_view text);
    // The starting colour as zenity reads it: "rgb(r,g,b)".
    static std::string formatColour(felt::Color3B colour);

private:
    bool available() const;

    // Where the file chooser opens: the folder of the last photo picked, else ~/Pictures or ~.
    std::string startFolder();

    std::string program_;
    std::function<bool()> hasDisplay_;
    std::mutex folderMutex_;
    std::string lastFolder_;
    ChildProcess processes_;
};

}  // namespace desktop

// The shared table of named sprite frames read from atlas files.
//
// An atlas is an XML property list: "frames" maps each frame name to {"x", "y", "w", "h"} (integer
// pixels in the texture, origin top left); "metadata" has "texture" (the PNG's file name relative to
// the atlas's folder), "width" and "height" (pixels) and "scale" (pixels per point, 1 when absent).
// Frames that fall outside the texture are skipped.
//
// Art scales: an atlas "dir/name.plist" may have atlases of its art drawn at 2 and 3 pixels per
// point beside it ("dir/name@2x.plist" naming "name@2x.png"), with the same frames at the same
// points. The atlas of the texture cache's art scale is read when it is there and whole, else the
// 1x one (a damaged one is said once on stderr); frames are kept in points, and the texture comes
// from the texture cache under its 1x name, so it follows later changes of the art scale.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "felt/base/Ref.h"
#include "felt/scene/SpriteFrame.h"

namespace felt {

class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();

    // Loads every frame of the atlas (an asset name or an absolute path); a frame name already
    // known is replaced. False when the atlas cannot be read (nothing is added), and false when its
    // texture cannot: the frames are then added on a placeholder texture of the atlas's size (each
    // frame outlined), so sprites of them keep their sizes and stay visible. Either is said once on
    // stderr.
    bool addSpriteFramesWithFile(const std::string& plistFile);
    // Forgets the frames that this atlas added.
    void removeSpriteFramesFromFile(const std::string& plistFile);
    // Retains `frame` under `name`.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeAllSpriteFrames();
    // The frame, or nullptr.
    SpriteFrame* getSpriteFrame(const std::string& name) const;

private:
    SpriteFrameCache() = default;

    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    // The frames each atlas (by resolved path) added; a frame replaced since by another atlas is not
    // this atlas's to remove.
    std::unordered_map<std::string, std::vector<std::pair<std::string, const SpriteFrame*>>> framesOfFile_;
};

}  // namespace felt

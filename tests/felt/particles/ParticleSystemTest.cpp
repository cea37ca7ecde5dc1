/*
 * Loads particle systems from property-list files or from definitions made in code, and checks
 * their loading, motion, end, random draws and drawing. Most tests put the system into the running
 * scene and advance it with frames(); the test of the seed calls update itself and needs no scene.
 * Expected positions, sizes and colours are worked out by hand, which is possible because single()
 * takes the variance out of a definition.
 */
#include "felt/scene/ParticleSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "felt/RunningScene.h"
#include "felt/backend/HeadlessView.h"
#include "felt/core/Director.h"
#include "felt/io/FileService.h"
#include "felt/io/Plist.h"
#include "felt/io/TempDir.h"
#include "felt/scene/Scene.h"

using namespace felt;

namespace {

// Used only where a test calls update itself.
constexpr float kFrame = 1.0f / 60;

class ParticleSystemTest : public felt::testing::RunningScene {
protected:
    // Binary mode keeps NULs and line ends as given. The stream is a temporary and closes at the
    // end of its statement, so the file is complete when its path is returned.
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir_.file(name), std::ios::binary) << content;
        return dir_.file(name);
    }

    // The body brings its own root element, so a case can use an array where a dict is expected.
    static std::string plistOf(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
    }

    // One particle at a time, born at once, with no randomness.
    static ParticleDefinition single() {
        ParticleDefinition d;
        // The rate of 1000 asks for about 16 births in a frame of 1/60 s, but this limit lets only
        // one particle live, so it is born in the first frame.
        d.totalParticles = 1;
        d.emissionRate = 1000;
        // Shorter than the life of 1 s, so there is a time when emission has ended and the
        // particle is still alive.
        d.duration = 0.5f;
        d.life = 1;
        d.lifeVariance = 0;
        d.speed = 60;
        d.speedVariance = 0;
        d.angle = 0;
        d.angleVariance = 0;
        d.gravityY = -120;
        d.startSize = 10;
        d.startSizeVariance = 0;
        d.endSize = 30;
        d.startColor = {1, 0, 0, 1};
        d.endColor = {0, 0, 1, 0};
        return d;
    }

    felt::testing::TempDir dir_;
};

TEST_F(ParticleSystemTest, MissingOrBadDefinitionsGiveNoSystem) {
    const std::string good = plistOf("<dict><key>duration</key><real>0.2</real></dict>");
    // The files are written while the table is built, so they all exist before the first one is
    // loaded.
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"no name", ""},
        {"missing file", dir_.file("missing.plist")},
        {"a directory", dir_.path()},
        {"empty file", write("empty.plist", "")},
        {"not XML", write("garbage.plist", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11))},
        {"cut off", write("cut.plist", good.substr(0, good.size() / 2))},
        {"root not a dict", write("array.plist", plistOf("<array><real>1</real></array>"))},
        {"wrong type", write("type.plist", plistOf("<dict><key>duration</key><string>long</string></dict>"))},
        {"out of range", write("range.plist", plistOf("<dict><key>life</key><real>-1</real></dict>"))},
        {"texture outside the assets", write("climb.plist", plistOf("<dict><key>texture</key><string>../../x.png</string></dict>"))},
        {"unreadable value", write("date.plist", plistOf("<dict><key>life</key><date>2020-01-01</date></dict>"))},
    };
    for (const auto& c : cases) EXPECT_EQ(ParticleSystem::create(c.path), nullptr) << c.name;

    // The same wrapper and directory with a sound body do load, so the refusals above come from
    // what each case changed.
    ParticleSystem* system = ParticleSystem::create(write("good.plist", good));
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getDefinition().duration, 0.2f);
}

TEST_F(ParticleSystemTest, GeneratedEffectsFinishAndRemoveThemselves) {
    for (int i = 1; i <= 4; ++i) {
        const std::string name = "particle_texture" + std::to_string(i) + ".plist";
        // The skip leaves the test at the first missing file, so later effects are not tried
        // either.
        if (!FileService::shared().isFileExist(FileService::shared().fullPathForAsset(name))) {
            GTEST_SKIP() << name << " has not been generated";
        }
        // The effect takes itself out of the scene during the loop; this reference keeps it alive
        // for the checks afterwards.
        RefPtr<ParticleSystem> effect = ParticleSystem::create(name);
        ASSERT_TRUE(effect) << name;
        // A duration of -1 means emission without end, and such an effect would never remove
        // itself.
        ASSERT_NE(effect->getDefinition().duration, -1.0f) << name << " must end";
        if (!effect->getDefinition().texture.empty()) {
            EXPECT_NE(effect->getTexture(), nullptr) << effect->getDefinition().texture;
        }
        effect->setAutoRemoveOnFinish(true);
        effect->setPosition(320, 480);
        scene_->addChild(effect, 3);

        std::size_t most = 0;
        // Ends after 3600 frames, a minute at 60 per second, so an effect that does not finish
        // fails the test and does not hang it.
        for (int frame = 0; frame < 60 * 60 && effect->getParent(); ++frame) {
            frames(1);
            most = std::max(most, effect->getParticleCount());
        }
        EXPECT_GT(most, 0u) << name << " showed nothing";
        EXPECT_EQ(effect->getParent(), nullptr) << name << " did not remove itself";
        EXPECT_TRUE(effect->isFinished()) << name;
    }
}

TEST_F(ParticleSystemTest, ParticlesMoveAndChangeAsDefinedInTheParentsSpace) {
    ParticleSystem* system = ParticleSystem::createWithDefinition(single());
    system->setPosition(100, 100);
    scene_->addChild(system);
    frames(1);
    ASSERT_EQ(system->getParticleCount(), 1u);

    // The emitter moves on; its particle stays on the path it was born on.
    system->setPosition(400, 400);
    // With the first frame this makes 30 frames, or 0.5 s, which is the t used below.
    frames(29);
    ASSERT_EQ(system->getParticleCount(), 1u);
    const ParticleSystem::Particle& p = system->getParticles()[0];
    const float t = 0.5f;
    // At t = 0.5 the particle should be at x = 130 and y = 85, with size 20. Moving in steps of
    // 1/60 s can shift y by about 120 * 0.5 / 60 / 2 = 0.5, hence its wider tolerance.
    EXPECT_NEAR(p.position().x, 100 + 60 * t, 0.01f);
    EXPECT_NEAR(p.position().y, 100 - 60 * t * t, 1.0f);  // gravity -120, stepped per frame
    EXPECT_NEAR(p.size, 10 + 20 * t, 0.01f);
    EXPECT_NEAR(p.color[0], 1 - t, 0.01f);
    EXPECT_NEAR(p.color[2], t, 0.01f);
    EXPECT_NEAR(p.color[3], 1 - t, 0.01f);

    // Emission ended at 0.5 s: the particle lives out its second and no other follows.
    EXPECT_FALSE(system->isActive());
    // Comes to 61 frames in all, one more than the life of 1 s, so rounding in the summed time
    // does not matter.
    frames(31);
    EXPECT_EQ(system->getParticleCount(), 0u);
    EXPECT_TRUE(system->isFinished());
    EXPECT_EQ(system->getParent(), scene_) << "auto-remove is off by default";

    system->resetSystem();
    frames(1);
    EXPECT_EQ(system->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, TheSeedDecidesEveryDraw) {
    ParticleDefinition d;  // the defaults vary life, size, speed and angle
    d.duration = -1;
    d.totalParticles = 30;
    // Each run has a new system, and the seed is set before the first update because births
    // already draw from it.
    auto run = [&](std::uint32_t seed) {
        ParticleSystem* system = ParticleSystem::createWithDefinition(d);
        system->setSeed(seed);
        for (int i = 0; i < 40; ++i) system->update(kFrame);
        std::vector<float> state;
        for (const auto& p : system->getParticles())
            state.insert(state.end(), {p.position().x, p.position().y, p.size, p.timeToLive});
        return state;
    };
    const std::vector<float> first = run(42);
    // Without this check, two empty results would count as equal.
    EXPECT_FALSE(first.empty());
    EXPECT_LE(first.size(), 30u * 4) << "no more than totalParticles alive";
    EXPECT_EQ(first, run(42));
    EXPECT_NE(first, run(43));
}

TEST_F(ParticleSystemTest, DrawsWhereTheParticlesAre) {
    director_->setView(std::make_unique<HeadlessView>());
    // The director owns the view from here on; this pointer only borrows it.
    auto* view = static_cast<HeadlessView*>(director_->getView());

    // A layer moved right by 100; the emitter inside it at (100, 480) births a still red square.
    Node* layer = Node::create();
    layer->setPosition(100, 0);
    scene_->addChild(layer);
    ParticleDefinition d = single();
    d.speed = 0;
    d.gravityY = 0;
    d.startSize = d.endSize = 40;
    d.endColor = d.startColor;
    ParticleSystem* system = ParticleSystem::createWithDefinition(d);
    system->setPosition(100, 480);
    system->setRotation(45);  // the node's own transform does not apply to its particles
    system->setScale(3);
    layer->addChild(system);
    frames(1);
    // No frame follows this move, so the picture is taken with the emitter and its particle in
    // different places.
    system->setPosition(300, 480);

    const Image image = view->capture();
    // Image rows count from the top and scene heights from the bottom: in an image 960 high,
    // height 480 is row 479.
    auto at = [&](int x, int yUp) { return image.pixelAt(x, image.height - 1 - yUp); };
    EXPECT_EQ(at(200, 480), Color4B(255, 0, 0, 255));
    // The centre is at 100 + 100 = 200 and half the side is 20, so 18 both ways is just inside the
    // corner. Turned by 45 degrees, the square would miss this point; it would cover the one 25 to
    // the right, as would a square scaled by 3.
    EXPECT_EQ(at(200 + 18, 480 + 18), Color4B(255, 0, 0, 255));
    EXPECT_EQ(at(200 + 25, 480), Color4B(0, 0, 0, 255)) << "a 40-point square, unscaled";
    // The moved emitter is at 100 + 300 = 400, where nothing may be drawn.
    EXPECT_EQ(at(400, 480), Color4B(0, 0, 0, 255)) << "particles stay where they were born";
}

}  // namespace

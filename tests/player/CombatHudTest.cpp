// The combat HUD: the health number and bar timing, hit-direction markers (reuse, removal, angles), the
// crosshair lines' spread, the weapon sway and the footstep rotation.
#include "player/PlayerTestWorld.h"

#include <fmt/format.h>

#include "platform/ui/RectTransform.h"
#include "player/CrosshairUI.h"
#include "player/HitDirectionUI.h"
#include "player/PlayFootstep.h"
#include "player/PlayerHealthUI.h"
#include "player/WeaponSway.h"

namespace zt::test {
namespace {

// Drives the player's on-screen combat feedback frame by frame through a spawned player and checks
// the values shown. Each test spawns its player or builds a bare object, triggers a cause such as
// damage, a hit, stick input or a drag, and steps frames before reading the result. Expected
// numbers rest on a frame of 1/30 s, so frame counts stand for durations. The two lookups search
// the player's hierarchy anew on every call, so they need a spawned player and reflect markers
// added or removed since.
class CombatHudTest : public PlayerTestWorld {
  protected:
    PlayerHealthUI* hud() const { return player->gameObject()->getComponentInChildren<PlayerHealthUI>(); }
    std::vector<HitDirectionUI*> markers() const {
        return player->gameObject()->getComponentsInChildren<HitDirectionUI>();
    }
};

TEST_F(CombatHudTest, TheBarFillsFromEmptyToFullInThreeQuartersOfASecond) {
    spawnPlayer({gun(rifleValues())});
    PlayerHealthUI* health = hud();
    ui::Image* bar = health->healthBar.get();
    EXPECT_LT(health->healthBarRatio, 0.1f);
    EXPECT_GT(bar->color().r, bar->color().g);  // red while nearly empty
    // The fill takes 0.75 s, so a frame adds about 0.044: 22 frames give 0.978, just short of
    // full, and 24 frames (0.8 s) pass the end and must stop at exactly 1.
    frames(21);                                 // 22 frames in all: 0.733 s
    EXPECT_LT(health->healthBarRatio, 1.0f);
    frames(2);
    EXPECT_FLOAT_EQ(health->healthBarRatio, 1.0f);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1.0f);
    EXPECT_EQ(bar->color(), glm::vec4(0, 1, 0, 1));
    frames(3);
    EXPECT_EQ(health->healthText->text(), "500 | 500");
}

TEST_F(CombatHudTest, TheNumberCountsDownToTheNewHealth) {
    spawnPlayer({gun(rifleValues())});
    frames(30);
    Character* enemy = spawnTarget(1, {0, 0, 5});
    player->getDamage(150, enemy);
    PlayerHealthUI* health = hud();
    std::vector<int> shown;
    // One value is kept per frame, so shown[5] is the sixth frame, at about 500 - 6 * 22.2 = 367,
    // and shown[6] is the first that would pass 350 and must stop there.
    for (int i = 0; i < 12; ++i) {
        frame();
        shown.push_back(health->healthTextValue);
    }
    // 500 / 0.75 per second: about 22 a frame, so 350 is reached in the 7th frame (about 0.225 s).
    EXPECT_GT(shown[5], 350);
    EXPECT_EQ(shown[6], 350);
    // Sorted when read backwards means the number never rises on its way down.
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
    EXPECT_EQ(health->healthText->text(), "350 | 500");
    EXPECT_FLOAT_EQ(health->healthBarRatio, 0.7f);
    const glm::vec4 c = health->healthBar->color();
    // Red is one minus the ratio and green is the ratio: 350 / 500 gives 0.3 and 0.7.
    EXPECT_NEAR(c.r, 0.3f, 1e-4f);  // the blend from green toward red
    EXPECT_NEAR(c.g, 0.7f, 1e-4f);
}

TEST_F(CombatHudTest, ADeadFighterReadsEmptyAtOnceAndTheNextLifeFillsFromEmpty) {
    spawnPlayer({gun(rifleValues())});
    frames(30);
    Character* enemy = spawnTarget(1, {0, 0, 5});
    // More than the 500 health, so the text below also proves that the overshoot is shown as 0 and
    // not as a negative number.
    player->getDamage(600, enemy);
    ASSERT_TRUE(player->isDead);
    frame();
    PlayerHealthUI* health = hud();
    EXPECT_EQ(health->healthText->text(), "0 | 500") << "no count-down beside the respawn countdown";
    EXPECT_EQ(health->healthBar->fillAmount(), 0.0f);
    player->born();
    // Ten frames are 0.333 s of the 0.75 s fill, so the bar should be a little under half way.
    frames(10);
    EXPECT_GT(health->healthBarRatio, 0.0f);
    EXPECT_LT(health->healthBarRatio, 1.0f) << "a new life fills the bar from empty";
}

TEST_F(CombatHudTest, OneMarkerPerShooterUntilTheShooterIsGone) {
    spawnPlayer({gun(rifleValues())});
    Character* a = spawnTarget(1, {5, 0, 0}, "A");
    Character* b = spawnTarget(1, {-5, 0, 0}, "B");
    hud()->hit(a);
    hud()->hit(a);
    frame();
    EXPECT_EQ(markers().size(), 1u);
    hud()->hit(b);
    frame();
    ASSERT_EQ(markers().size(), 2u);
    GameObject::destroy(a->gameObject());
    frame();  // a goes at the end of this frame
    frame();  // its marker notices and goes at the end of this one
    frame();
    ASSERT_EQ(markers().size(), 1u);
    EXPECT_EQ(markers().front()->shooter.get(), b->gameObject());
}

TEST_F(CombatHudTest, MarkersPointTowardTheShooter) {
    struct Case {
        glm::vec3 shooter;
        float angle;
    };
    // Shooter offsets with +z ahead and +x to the right; the angle grows counter-clockwise, so a
    // shooter on the right gives a negative value.
    const Case cases[] = {{{0, 0, 10}, 0.0f},
                          {{10, 0, 0}, -90.0f},
                          {{-10, 0, 0}, 90.0f},
                          {{0, 0, -10}, 180.0f},
                          {{5, 0, 5}, -45.0f}};
    for (const Case& c : cases) {
        const float a = HitDirectionUI::markerAngle(c.shooter);
        // Straight behind may come out as 180 or -180, which are the same direction; both are
        // folded to 180 before comparing.
        EXPECT_NEAR(std::abs(a) == 180.0f ? 180.0f : a, c.angle, 1e-3f);
    }
    // On the HUD: a shooter to the left of a player who turned right by 90 degrees is behind it.
    spawnPlayer({gun(rifleValues())});
    Character* left = spawnTarget(1, {-10, 0, 0});
    hud()->hit(left);
    frame();
    GameObject* marker = markers().front()->gameObject();
    EXPECT_NEAR(std::abs(eulerFromQuat(marker->rotation()).z - 90.0f), 0.0f, 1e-2f);  // points left
    // Turns the look target rather than the body; the frames that follow let the body come round,
    // hence the wider tolerance below.
    controller()->m_MouseLook.m_CharacterTargetRot = angleAxis(90, kUp);
    frames(30);
    const float z = eulerFromQuat(marker->rotation()).z;
    EXPECT_NEAR(std::abs(z - 180.0f), 0.0f, 0.5f);
}

TEST_F(CombatHudTest, CrosshairLinesMoveFiveUnitsAFrameTowardTheirSpread) {
    spawnPlayer({gun(rifleValues())});
    frames(2);  // the crosshair takes its lines' resting places
    CrosshairUI* crosshair = player->gameObject()->getComponentInChildren<CrosshairUI>();
    ASSERT_NE(crosshair, nullptr);
    ASSERT_EQ(crosshair->lines.size(), 4u);
    GameObject* line = nullptr;
    glm::vec2 rest{0};
    // lines and startPos share their indices. A line resting at the centre has no distance to
    // double, so one with a non-zero rest is needed.
    for (std::size_t i = 0; i < crosshair->lines.size(); ++i)
        if (glm::length(crosshair->startPos[i]) > 0) {
            line = crosshair->lines[i]->gameObject();
            rest = crosshair->startPos[i];
        }
    ASSERT_NE(line, nullptr);
    // Walking doubles the spread: the line walks out by 5 units a frame.
    frame(stick({0, 1}));
    // The walking frame above is not recorded, so distance[0] is already the second frame of the
    // spread.
    std::vector<float> distance;
    for (int i = 0; i < 12; ++i) {
        frame(stick({0, 1}));
        distance.push_back(glm::length(glm::vec2(line->localPosition())));
    }
    EXPECT_FLOAT_EQ(crosshair->multiplier, 2.0f);
    EXPECT_NEAR(distance.back(), 2 * glm::length(rest), 1e-3f);
    // Going from rest to twice rest covers one more rest length, so a rest of 20 would take 20 / 5
    // = 4 frames and be read at index 3.
    const float steps = glm::length(rest) / CrosshairUI::lineStepPerFrame;
    EXPECT_NEAR(distance[static_cast<std::size_t>(std::ceil(steps)) - 1], 2 * glm::length(rest), 1e-3f);
    EXPECT_LT(distance[0], 2 * glm::length(rest));
}

TEST_F(CombatHudTest, CrosshairWith20UnitLinesReaches40AfterFourFrames) {
    GameObject* root = GameObject::create("Crosshair");
    GameObject* lineObject = GameObject::create("Top", root);
    lineObject->localPosition({0, 20, 0});
    auto* crosshair = root->addComponent<CrosshairUI>();
    crosshair->lines.emplace_back(ui::RectTransform::of(lineObject));
    crosshair->multiplier = 2.0f;  // no player above: the multiplier stays as set
    frame();                       // starts: rest at 20, then the first step
    frames(3);
    // The line goes 25, 30, 35, 40, one step in each of the four frames.
    EXPECT_NEAR(lineObject->localPosition().y, 40.0f, 1e-4f);
}

TEST_F(CombatHudTest, TheGunSwaysWithTheDragAndRestsWhileAiming) {
    spawnPlayer({gun(rifleValues())});
    WeaponSway* sway = player->gameObject()->getComponentInChildren<WeaponSway>();
    ASSERT_NE(sway, nullptr);
    GameObject* holder = sway->gameObject();
    const glm::vec3 rest = sway->initialPosition;
    TouchState drag;
    drag.rightScreenAxis = {300, -200};
    frames(10, drag);
    const glm::vec3 swayed = holder->localPosition() - rest;
    EXPECT_GT(swayed.x, 0.0f);  // follows the drag
    EXPECT_LT(swayed.y, 0.0f);
    // The small margin only absorbs float rounding at the limit.
    EXPECT_LE(std::abs(swayed.x), sway->maxAmount + 1e-6f);
    player->isAiming(true);
    // The drag is kept up, so the return to rest can only come from aiming.
    frames(60, drag);
    EXPECT_NEAR(glm::distance(holder->localPosition(), rest), 0.0f, 1e-3f);
}

TEST_F(CombatHudTest, FootstepsNeverRepeatTheSameClip) {
    spawnPlayer({gun(rifleValues())});
    frames(10);  // on the ground
    PlayFootstep* steps = player->gameObject()->getComponentInChildren<PlayFootstep>();
    ASSERT_NE(steps, nullptr);
    auto c1 = std::make_shared<AudioClip>("c1", std::vector<float>(10, 0.1f));
    auto c2 = std::make_shared<AudioClip>("c2", std::vector<float>(10, 0.1f));
    auto c3 = std::make_shared<AudioClip>("c3", std::vector<float>(10, 0.1f));
    steps->footstepSounds = {c1, c2, c3};
    steps->playFootstepSound();
    AudioSource* source = steps->audioSource.get();
    const AudioClipPtr played = source->clip();
    // The clip in slot 0 is left out of the choice, so c1 cannot be the first one played.
    ASSERT_TRUE(played == c2 || played == c3);
    // The chosen clip trades places with slot 0, which keeps it out of the next choice: picking c3
    // from c1, c2, c3 leaves c3, c2, c1.
    const std::vector<AudioClipPtr> expected =
        played == c2 ? std::vector<AudioClipPtr>{c2, c1, c3} : std::vector<AudioClipPtr>{c3, c2, c1};
    EXPECT_EQ(steps->footstepSounds, expected);
    // Either of two clips may be picked each time, so the rule is tried over many plays; slot 0
    // holds the clip played last.
    for (int i = 0; i < 20; ++i) {
        const AudioClipPtr before = steps->footstepSounds[0];
        steps->playFootstepSound();
        EXPECT_NE(source->clip(), before);
    }
    // In the air, no footstep.
    player->gameObject()->position({0, 5, 0});
    frame();
    // Counted after the frame that leaves the player in the air, so only the direct call below
    // could change it.
    const std::size_t count = source->oneShotCount();
    steps->playFootstepSound();
    EXPECT_EQ(source->oneShotCount(), count);
}

}  // namespace
}  // namespace zt::test

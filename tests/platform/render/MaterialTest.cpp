// Renderers share materials until asked for their own; their own copies never reach other renderers.
// Everything here runs headless, without GL.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Templates.h"
#include "platform/render/Decal.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/RenderRegistry.h"
#include "platform/render/Renderer.h"

namespace zt {
namespace {

// Exercises the scene side of rendering without a window: material sharing, registration for
// drawing, and the timed life of particles and decals. The fixture supplies one cube mesh and one
// lit material that several renderers start out sharing. Asking a renderer for its material gives
// it a private copy, while sharedMaterial() shows what it currently holds, so the tests compare
// the two to see who was affected by a change. Timed checks advance the engine by whole frames of
// 0.1 s.
class MaterialTest : public ::testing::Test {
  protected:
    MaterialTest() : engine(EngineConfig{.headless = true, .frameTime = 0.1, .memoryPrefs = true}) {
        // A null window puts the renderer in headless mode, which the registration test relies on
        // when it runs frames.
        renderer = &engine.addSubsystem<Renderer>(nullptr);
        mesh = std::make_shared<Mesh>("cube");
        MeshBuilder(*mesh).box(glm::vec3(0), glm::vec3(1));
        shared = makeLitMaterial("shared", {1, 1, 1, 1});
    }
    Engine engine;
    Renderer* renderer = nullptr;
    MeshPtr mesh;
    MaterialPtr shared;
};

TEST_F(MaterialTest, OwnInstanceIsCopiedOnceAndStaysPrivate) {
    auto* a = GameObject::create("A")->addComponent<MeshRenderer>(mesh, shared);
    auto* b = GameObject::create("B")->addComponent<MeshRenderer>(mesh, shared);
    a->material().setColor("_OutlineColor", {0, 0.5f, 1, 1});
    a->material().setFloat("AlphaClip", 0.7f);
    EXPECT_EQ(&a->material(), &a->material());  // copied once
    EXPECT_NE(a->sharedMaterial(), shared);
    // This has to come before b->material() below, since that call gives b its own copy and the
    // pointers would then differ.
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(shared->getColor("_OutlineColor"), glm::vec4(0));
    EXPECT_EQ(b->material().getFloat("AlphaClip"), 0.0f);
    EXPECT_EQ(a->material().getFloat("AlphaClip"), 0.7f);
    // The copy kept everything else.
    EXPECT_EQ(a->material().getColor("_BaseColor"), glm::vec4(1));
    EXPECT_EQ(a->material().shader(), "lit");
}

TEST_F(MaterialTest, MaterialsCopiesEverySlotAndTemplatesDoNotShareCopies) {
    auto second = makeLitMaterial("second");
    Templates::define("Thing", [&](GameObject& root) {
        // The lambda holds mesh, shared and second by reference, so they must outlive the
        // instantiate() calls.
        root.addComponent<MeshRenderer>(mesh, shared)->sharedMaterials({shared, second});
    });
    GameObject* one = Templates::find("Thing").instantiate();
    GameObject* two = Templates::find("Thing").instantiate();
    auto* r1 = one->getComponent<MeshRenderer>();
    auto* r2 = two->getComponent<MeshRenderer>();
    std::vector<Material*> mats = r1->materials();
    ASSERT_EQ(mats.size(), 2u);
    for (Material* m : mats)
        m->setFloat("_ClipIntensity", 0);
    // Writing 0 through the first instance's copies leaves the source at 1, and the second
    // instance, copying from that source afterwards, reads 1 too.
    EXPECT_EQ(second->getFloat("_ClipIntensity"), 1.0f);
    for (Material* m : r2->materials())
        EXPECT_EQ(m->getFloat("_ClipIntensity"), 1.0f);
    // Unknown properties read back their fallback.
    EXPECT_EQ(mats[0]->getFloat("Missing", 3.0f), 3.0f);
    EXPECT_FALSE(mats[0]->hasColor("Missing"));
}

TEST_F(MaterialTest, EnableFlagsDecideWhatIsRegisteredForDrawing) {
    GameObject* o = GameObject::create("A");
    auto* r = o->addComponent<MeshRenderer>(mesh, shared);
    auto registered = [&] {
        const auto& items = RenderRegistry::instance().renderers.items();
        return std::find(items.begin(), items.end(), r) != items.end();
    };
    EXPECT_TRUE(registered());
    r->enabled(false);
    EXPECT_FALSE(registered());
    r->enabled(true);
    // The component's own flag stays on here; an inactive object alone is enough to take it off
    // the list, and reactivating restores it.
    o->setActive(false);
    EXPECT_FALSE(registered());
    o->setActive(true);
    EXPECT_TRUE(registered());
    engine.run(2);  // the headless renderer draws nothing and makes no GL call
    EXPECT_TRUE(renderer->headless());
    EXPECT_EQ(renderer->stats().drawCalls, 0);
}

TEST_F(MaterialTest, ParticlesLiveTheirLifetimeAndDecalsFade) {
    GameObject* o = GameObject::create("Fx");
    ParticleSettings s = ParticleEmitter::sparks();
    // Equal limits remove the randomness: after 3 frames the age is 0.3 s, under 0.35, and the
    // fourth frame takes it to 0.4 and ends all ten.
    s.lifetimeMin = s.lifetimeMax = 0.35f;
    auto* e = o->addComponent<ParticleEmitter>(s);
    e->emit(10);
    EXPECT_EQ(e->particleCount(), 10u);
    engine.run(3);
    EXPECT_EQ(e->particleCount(), 10u);
    EXPECT_LT(e->particles()[0].position.y, 0.2f);  // gravity pulls the sparks down
    engine.run(1);
    EXPECT_EQ(e->particleCount(), 0u);
    // The emitter is empty by now, so the four that remain out of ten requested come from the new
    // cap alone.
    s.maxParticles = 4;
    e->settings(s);
    e->emit(10);
    EXPECT_EQ(e->particleCount(), 4u);

    auto* d = GameObject::create("Hole")->addComponent<Decal>();
    d->lifetime(1.0f);
    // The fade takes up the last 0.5 s of a 1 s life. At 0.5 s opacity is still 1; at 0.8 s it is
    // (1.0 - 0.8) / 0.5 = 0.4.
    d->fadeTime(0.5f);
    engine.run(5);
    EXPECT_FLOAT_EQ(d->opacity(), 1.0f);
    engine.run(3);
    EXPECT_NEAR(d->opacity(), 0.4f, 1e-4f);
}

}  // namespace
}  // namespace zt

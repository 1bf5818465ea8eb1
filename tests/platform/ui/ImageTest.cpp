// Image geometry: plain, horizontal and radial fills, and the blur material's batch.
#include <gtest/gtest.h>

#include "platform/ui/UiFactory.h"
#include "platform/ui/UiFixture.h"

namespace zt::ui {
namespace {

// Builds an image's mesh without drawing it and measures the triangles: the summed area tells how
// much a fill keeps, the lowest corner which side it keeps. Both helpers work on the bare vertex
// list, and the area takes each three vertices as one triangle. The fixture's image is 100 x 100
// around its own origin, so a full mesh has area 10000 and runs from -50 to 50.
float area(const MeshBuilder& m) {
    float sum = 0;
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        const glm::vec2 a(m.vertices[i].position), b(m.vertices[i + 1].position),
            c(m.vertices[i + 2].position);
        sum += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

// Starts far above any coordinate used here; a mesh without vertices would return that 1e9
// unchanged.
glm::vec2 minCorner(const MeshBuilder& m) {
    glm::vec2 lo(1e9f);
    for (const auto& v : m.vertices)
        lo = glm::min(lo, glm::vec2(v.position));
    return lo;
}

class ImageTest : public ::testing::Test, public test::UiFixture {
  protected:
    ImageTest() {
        GameObject* canvas = createCanvas("C");
        image = createImage(canvas, "I", {1, 1, 1, 1});
        placeAt(image->gameObject(), {0.5f, 0.5f}, {0, 0}, {100, 100});
    }
    MeshBuilder build() {
        MeshBuilder m;
        image->populateMesh(m, GraphicContext{});
        return m;
    }
    Image* image = nullptr;
};

TEST_F(ImageTest, FillAmountsCutTheRightShare) {
    image->type(ImageType::filled);
    struct Case {
        FillMethod method;
        FillOrigin origin;
        float amount;
        float area;
    };
    // The radial amounts are multiples of an eighth, where the share of the turn equals the share
    // of the square: an eighth turn from the middle of a side to a corner is a triangle of 50 * 50
    // / 2 = 1250.
    const Case cases[] = {
        {FillMethod::horizontal, FillOrigin::origin0, 0.3f, 3000},
        {FillMethod::vertical, FillOrigin::origin1, 0.5f, 5000},
        {FillMethod::radial360, FillOrigin::origin0, 0.125f, 1250},
        {FillMethod::radial360, FillOrigin::origin2, 0.25f, 2500},
        {FillMethod::radial360, FillOrigin::origin1, 0.625f, 6250},
        {FillMethod::radial360, FillOrigin::origin3, 1.0f, 10000},
        {FillMethod::radial360, FillOrigin::origin0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        image->fillMethod(c.method);
        image->fillOrigin(c.origin);
        image->fillAmount(c.amount);
        EXPECT_NEAR(area(build()), c.area, 0.5) << static_cast<int>(c.method) << " " << c.amount;
    }
    // A horizontal fill from the right keeps the right edge.
    image->fillMethod(FillMethod::horizontal);
    image->fillOrigin(FillOrigin::origin1);
    image->fillAmount(0.25f);
    // The strip is 25 wide and ends at 50, so it begins at 25; a fill from the left would give
    // -50.
    EXPECT_NEAR(minCorner(build()).x, 25, 1e-3);
    // Clockwise from the bottom, a quarter covers the lower-left quadrant's outline.
    image->fillMethod(FillMethod::radial360);
    // The amount is still 0.25 from the horizontal check above.
    image->fillOrigin(FillOrigin::origin0);
    EXPECT_NEAR(minCorner(build()).x, -50, 1e-3);
    EXPECT_NEAR(minCorner(build()).y, -50, 1e-3);
    image->fillClockwise(false);
    // The other way round, the quarter is the lower right one, whose x runs from 0 to 50.
    EXPECT_NEAR(minCorner(build()).x, 0, 1e-3);
}

TEST_F(ImageTest, ABlurMaterialDrawsInItsOwnBatch) {
    image->material(Image::makeBlurMaterial(0.4f));
    const MeshBuilder m = build();
    ASSERT_EQ(m.batches.size(), 1u);
    EXPECT_EQ(m.batches[0].mode, DrawMode::backdropBlur);
    EXPECT_FLOAT_EQ(m.batches[0].material->getFloat("_Alpha"), 0.4f);
}

}  // namespace
}  // namespace zt::ui

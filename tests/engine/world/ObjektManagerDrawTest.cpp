// The object manager's bounding boxes on a real device (SDL's offscreen driver, 128 x 96): the
// buffers made at the first box and not before, filled and line boxes on the expected outline
// under a pixel projection, the device states the drawing leaves, and the buffers and picture
// after a device reset.

// It compiles shaders: under the sanitizers it runs with the fast unwinder (see the header).
#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/world/ObjektManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Lanthorn::AABB;
using Lanthorn::D3DDevice;
using Lanthorn::D3DInterface;
using Lanthorn::ObjektManager;

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(kWidth, kHeight, 1024, 768, {{kWidth, kHeight, 60, 22}, {1024, 768, 60, 22}}));
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

void resetDevice()
{
    D3DInterface::getInstance()->resetDevice(*D3DInterface::getInstance()->getPresentParameters());
}

// Under `usePixelProjection`, both boxes cover pixels 32 to 95 across and 24 to 71 down: the
// filled one with its faces on pixel edges (GL fills the pixels whose centres lie inside), the
// one drawn as lines with its edges on pixel centres (so the lines hit whole pixels).
const AABB kSolidBox(D3DXVECTOR3(32.0f, 24.0f, 0.25f), D3DXVECTOR3(96.0f, 72.0f, 0.75f));
const AABB kLineBox(D3DXVECTOR3(32.5f, 24.5f, 0.25f), D3DXVECTOR3(95.5f, 71.5f, 0.75f));

// View identity and a projection from back-buffer pixels (row 0 at the top), depth 0 to 1.
void usePixelProjection()
{
    D3DXMATRIX identity, projection;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, float(kWidth), float(kHeight), 0.0f, 0.0f, 1.0f);
    device()->SetTransform(D3DTS_VIEW, &identity);
    device()->SetTransform(D3DTS_PROJECTION, &projection);
}

struct Picture {
    std::vector<DWORD> values;
    UINT width = 0;
    UINT height = 0;
    DWORD at(UINT x, UINT y) const { return values.at(size_t(y) * width + x); }
};

// Clears the back buffer, draws one box and reads the picture.
Picture drawFrame(ObjektManager& manager, DWORD colour, bool solid)
{
    device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    usePixelProjection();
    manager.drawBox(solid ? kSolidBox : kLineBox, colour, solid);
    Picture picture;
    EXPECT_TRUE(device()->readPixels(picture.values, picture.width, picture.height));
    EXPECT_EQ(picture.width, kWidth);
    EXPECT_EQ(picture.height, kHeight);
    if (picture.values.size() != size_t(kWidth) * kHeight)
        picture.values.assign(size_t(kWidth) * kHeight, 0);
    return picture;
}

// The smallest rectangle around the pixels of the colour, as "left top right bottom".
std::string outline(const Picture& picture, DWORD colour)
{
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    for (UINT y = 0; y < picture.height; ++y)
        for (UINT x = 0; x < picture.width; ++x)
            if (picture.at(x, y) == colour) {
                left = std::min(left, int(x));
                right = std::max(right, int(x));
                top = std::min(top, int(y));
                bottom = std::max(bottom, int(y));
            }
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", left, top, right, bottom);
    return text;
}

std::vector<DWORD> indicesOf(const Lanthorn::D3DIndexBuffer* buffer)
{
    std::vector<DWORD> indices(buffer ? buffer->getBytes().size() / 4 : 0);
    if (buffer && !indices.empty())
        std::memcpy(indices.data(), buffer->getBytes().data(), indices.size() * 4);
    return indices;
}

const std::vector<DWORD> kIndices = {0, 1, 3, 1, 2, 3, 0, 3, 7, 0, 7, 4, 7, 3, 2, 7, 2, 6,
                                     5, 6, 1, 6, 2, 1, 0, 4, 1, 1, 4, 5, 4, 7, 6, 4, 6, 5};

TEST(ObjektManagerDrawTest, BuffersAreMadeAtTheFirstBoxAndHoldTheBox)
{
    ObjektManager manager;
    manager.drawBox(kSolidBox, kRed, true);
    EXPECT_EQ(manager.getBoxVertexBuffer(), nullptr) << "no box before createBoxBuffers";

    manager.createBoxBuffers();
    manager.createBoxBuffers();
    EXPECT_TRUE(manager.hasBoxBuffers());
    EXPECT_FALSE(manager.areBoxBuffersReady()) << "nothing is made before a box is drawn";
    EXPECT_EQ(manager.getBoxIndexBuffer(), nullptr);

    const auto drawsBefore = device()->getDrawCallCount();
    drawFrame(manager, kRed, true);
    EXPECT_EQ(device()->getDrawCallCount(), drawsBefore + 1);
    ASSERT_TRUE(manager.areBoxBuffersReady());
    const Lanthorn::D3DIndexBuffer* indices = manager.getBoxIndexBuffer();
    const Lanthorn::D3DVertexBuffer* vertices = manager.getBoxVertexBuffer();
    ASSERT_NE(indices, nullptr);
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(indices->getFormat(), D3DFMT_INDEX32);
    EXPECT_EQ(indicesOf(indices), kIndices);
    EXPECT_EQ(vertices->getSize(), 128u);
    EXPECT_EQ(vertices->getFVF(), D3DFVF_XYZ | D3DFVF_DIFFUSE);

    // Corner 6 is the largest corner, in the box's colour.
    float corner[3] = {};
    DWORD colour = 0;
    std::memcpy(corner, vertices->getBytes().data() + 6 * 16, sizeof corner);
    std::memcpy(&colour, vertices->getBytes().data() + 6 * 16 + 12, sizeof colour);
    EXPECT_EQ(corner[0], 96.0f);
    EXPECT_EQ(corner[1], 72.0f);
    EXPECT_EQ(corner[2], 0.75f);
    EXPECT_EQ(colour, kRed);

    // A second box uses the same buffers.
    drawFrame(manager, kGreen, false);
    EXPECT_EQ(manager.getBoxIndexBuffer(), indices);
    EXPECT_EQ(manager.getBoxVertexBuffer(), vertices);
}

TEST(ObjektManagerDrawTest, SolidAndLineBoxesMeetTheOutline)
{
    ObjektManager manager;
    manager.createBoxBuffers();

    const Picture solid = drawFrame(manager, kRed, true);
    EXPECT_EQ(outline(solid, kRed), "32 24 95 71");
    for (UINT y = 24; y <= 71; ++y)
        for (UINT x = 32; x <= 95; ++x)
            ASSERT_EQ(solid.at(x, y), kRed) << "filled at " << x << ", " << y;

    const Picture lines = drawFrame(manager, kGreen, false);
    EXPECT_EQ(outline(lines, kGreen), "32 24 95 71");
    for (UINT x = 36; x <= 91; ++x) {
        EXPECT_EQ(lines.at(x, 24), kGreen) << "top edge at " << x;
        EXPECT_EQ(lines.at(x, 71), kGreen) << "bottom edge at " << x;
    }
    for (UINT y = 28; y <= 67; ++y) {
        EXPECT_EQ(lines.at(32, y), kGreen) << "left edge at " << y;
        EXPECT_EQ(lines.at(95, y), kGreen) << "right edge at " << y;
    }
    // Inside, only the faces' diagonals are drawn.
    for (auto [x, y] : {std::pair<UINT, UINT>{64, 30}, {64, 66}, {40, 48}, {88, 48}})
        EXPECT_EQ(lines.at(x, y), kBlack) << "open inside at " << x << ", " << y;
    EXPECT_EQ(lines.at(64, 48), kGreen) << "where the diagonals cross";
}

TEST(ObjektManagerDrawTest, DrawingLeavesCullingLightingAndTheFillMode)
{
    ObjektManager manager;
    manager.createBoxBuffers();
    struct Case {
        DWORD fillBefore;
        bool solid;
    };
    for (const Case& c : {Case{D3DFILL_SOLID, false}, Case{D3DFILL_WIREFRAME, false}, Case{D3DFILL_SOLID, true}}) {
        device()->SetRenderState(D3DRS_FILLMODE, c.fillBefore);
        device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        device()->SetRenderState(D3DRS_LIGHTING, FALSE);
        drawFrame(manager, kRed, c.solid);
        DWORD fill = 0, cull = 0, lighting = 0;
        device()->GetRenderState(D3DRS_FILLMODE, &fill);
        device()->GetRenderState(D3DRS_CULLMODE, &cull);
        device()->GetRenderState(D3DRS_LIGHTING, &lighting);
        EXPECT_EQ(fill, c.fillBefore);
        EXPECT_EQ(cull, DWORD(D3DCULL_CCW));
        EXPECT_EQ(lighting, DWORD(TRUE));
        D3DXMATRIX world;
        device()->GetTransform(D3DTS_WORLD, &world);
        EXPECT_EQ(world._41, 0.0f);
        EXPECT_EQ(world._11, 1.0f);
    }
    device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
}

TEST(ObjektManagerDrawTest, AfterADeviceResetTheSameBuffersAndPictureComeBack)
{
    ObjektManager manager;
    manager.createBoxBuffers();
    const Picture solidBefore = drawFrame(manager, kRed, true);
    const Picture linesBefore = drawFrame(manager, kGreen, false);

    resetDevice();
    ASSERT_TRUE(manager.areBoxBuffersReady()) << "made again at the reset signal";
    EXPECT_EQ(indicesOf(manager.getBoxIndexBuffer()), kIndices);
    EXPECT_TRUE(drawFrame(manager, kRed, true).values == solidBefore.values);
    EXPECT_TRUE(drawFrame(manager, kGreen, false).values == linesBefore.values);
}

TEST(ObjektManagerDrawTest, WhileTheDeviceIsLostNothingIsDrawnOrMade)
{
    ObjektManager manager;
    manager.createBoxBuffers();
    drawFrame(manager, kRed, true);
    ASSERT_TRUE(manager.areBoxBuffersReady());

    D3DInterface::getInstance()->deviceLost.emit();
    EXPECT_FALSE(manager.areBoxBuffersReady());
    EXPECT_EQ(manager.getBoxVertexBuffer(), nullptr);
    EXPECT_EQ(manager.getBoxIndexBuffer(), nullptr);
    const auto drawsBefore = device()->getDrawCallCount();
    const Picture lost = drawFrame(manager, kRed, true);
    EXPECT_EQ(device()->getDrawCallCount(), drawsBefore);
    EXPECT_EQ(outline(lost, kRed), "128 96 -1 -1") << "nothing drawn";
    EXPECT_EQ(manager.getBoxVertexBuffer(), nullptr) << "not made again before the reset";

    D3DInterface::getInstance()->deviceReset.emit();
    EXPECT_TRUE(manager.areBoxBuffersReady());
    EXPECT_EQ(outline(drawFrame(manager, kRed, true), kRed), "32 24 95 71");
}

TEST(ObjektManagerDrawTest, AManagerThatDrawsNoBoxKeepsNoBuffersThroughResets)
{
    // As the engine has it in the card game: allowed at start, never drawn.
    ObjektManager manager;
    manager.createBoxBuffers();
    resetDevice();
    EXPECT_FALSE(manager.areBoxBuffersReady());
    EXPECT_EQ(manager.getBoxVertexBuffer(), nullptr);
    EXPECT_EQ(manager.getBoxIndexBuffer(), nullptr);
}

} // namespace

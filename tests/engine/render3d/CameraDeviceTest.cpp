// Tests of cameras on a real device interface (SDL's offscreen driver) with an 800 x 600
// back buffer: the aspect ratio taken from the viewport, the projection that follows device
// resets unless the aspect was fixed, and the transforms a camera gives the device.

#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"

#include <gtest/gtest.h>

namespace {

using Lanthorn::Camera;
using Lanthorn::D3DInterface;
using Lanthorn::LookAtCamera;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(startDeviceInterface(800, 600, 1024, 768, {{800, 600, 60, 22}, {1024, 768, 60, 22}})); }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// Counts projection rebuilds of a camera.
struct ProjectionCounter : Lanthorn::has_slots {
    int count = 0;
    void onProjection(Camera&) { ++count; }
};

TEST(CameraDeviceTest, AspectComesFromTheViewportUntilFixed)
{
    LookAtCamera automatic(L"Automatic");
    EXPECT_FLOAT_EQ(automatic.getAspectRatio(), 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(automatic.getAspectRatio(), 1.3333334f);
    EXPECT_DOUBLE_EQ(automatic.getEffectiveFov(), 90.0);
    EXPECT_NEAR(automatic.getProjectionMatrix()._11, 0.75f, 1e-6f);

    LookAtCamera fixed(L"Fixed");
    fixed.setAspectRatio(2.0f);
    Camera* copy = automatic.clone();

    ProjectionCounter automaticCount, fixedCount, copyCount;
    automatic.projectionChanged.connect(&automaticCount, &ProjectionCounter::onProjection);
    fixed.projectionChanged.connect(&fixedCount, &ProjectionCounter::onProjection);
    copy->projectionChanged.connect(&copyCount, &ProjectionCounter::onProjection);

    // A device reset rebuilds the projections of the cameras (not of copies), and only the
    // automatic one takes the viewport's ratio.
    D3DInterface::getInstance()->resetDevice(*D3DInterface::getInstance()->getPresentParameters());
    EXPECT_EQ(automaticCount.count, 1);
    EXPECT_EQ(fixedCount.count, 1);
    EXPECT_EQ(copyCount.count, 0) << "a copy is not connected to the device";
    EXPECT_FLOAT_EQ(automatic.getAspectRatio(), 800.0f / 600.0f);
    EXPECT_FLOAT_EQ(fixed.getAspectRatio(), 2.0f);
    EXPECT_NEAR(fixed.getProjectionMatrix()._11, 0.5f, 1e-6f);
    copy->release();
}

TEST(CameraDeviceTest, ApplyToDeviceSetsProjectionViewAndWorld)
{
    D3DInterface* device = D3DInterface::getInstance();
    ASSERT_NE(device->getDevice(), nullptr);
    LookAtCamera camera(L"Scene");
    camera.setEyePosition(D3DXVECTOR3(3, 4, -12));
    camera.setLookAt(D3DXVECTOR3(1, 0, 2));
    camera.setNearFar(0.5, 250.0);

    // Something else left other transforms on the device.
    D3DXMATRIX other;
    D3DXMatrixTranslation(&other, 7, 8, 9);
    device->getDevice()->SetTransform(D3DTS_WORLD, &other);
    device->getDevice()->SetTransform(D3DTS_VIEW, &other);
    device->getDevice()->SetTransform(D3DTS_PROJECTION, &other);

    camera.applyToDevice();
    D3DXMATRIX projection, view, world;
    device->getDevice()->GetTransform(D3DTS_PROJECTION, &projection);
    device->getDevice()->GetTransform(D3DTS_VIEW, &view);
    device->getDevice()->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(projection, camera.getProjectionMatrix());
    EXPECT_EQ(view, camera.getViewMatrix());
    EXPECT_EQ(world, camera.getWorldMatrix());
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));

    // The same for the orthographic kind.
    Lanthorn::DirectionalCamera sun(L"Sun");
    sun.buildProjectionMatrix();
    sun.applyToDevice();
    device->getDevice()->GetTransform(D3DTS_PROJECTION, &projection);
    device->getDevice()->GetTransform(D3DTS_VIEW, &view);
    EXPECT_EQ(projection, sun.getProjectionMatrix());
    EXPECT_EQ(view, sun.getViewMatrix());
}

} // namespace

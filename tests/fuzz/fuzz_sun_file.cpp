// Fuzz target of sun definitions: any bytes are read as a property file and loaded into a fresh
// sun, which must keep what it can, log the rest and never crash, hang or allocate without
// bound. Every cloud record then gets a target and the day is run through: times across the
// phases, a few day lengths (0 among them) and times again. After each step the light, the
// effects' values and the clouds' values must be finite numbers and the phase progress must
// lie between 0 and 1, whatever the file said.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/SunLightSystem.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace Lanthorn;

namespace {

// Times of day the run sets (hour, minute, second), wrapped ones among them.
const int kTimes[][3] = {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 30, 0}, {12, 0, 0}, {18, 0, 1}, {23, 59, 59}, {-1, 75, -5}};
// Day lengths the run sets.
const double kDurations[] = {120.0, 0.0, 1e-300, 1e300, -60.0, 60.0};

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// Receives the cloud values and checks them.
class CheckedClouds : public CloudTarget {
public:
    void setCloudColor(const D3DXVECTOR4& colour) override
    {
        trapUnless(std::isfinite(colour.x) && std::isfinite(colour.y) && std::isfinite(colour.z) && std::isfinite(colour.w));
    }
    void setCloudDensityOffset(const D3DXVECTOR2& density) override
    {
        trapUnless(std::isfinite(density.x) && std::isfinite(density.y));
    }
    void setCloudSpeed(const float& speed) override { trapUnless(std::isfinite(speed)); }
};

bool finite(const D3DXVECTOR4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The values the scene reads from the sun are usable numbers.
void check(const SunLightSystem& sun)
{
    const D3DXVECTOR3& direction = sun.getLightDirection();
    trapUnless(std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z));
    trapUnless(finite(sun.getLightDiffuse()) && finite(sun.getLightAmbient()) && finite(sun.getUserParams()));
    trapUnless(std::isfinite(sun.getIntensity()));
    trapUnless(sun.getPhase() >= 0 && sun.getPhase() < 4);
    trapUnless(sun.getPhaseProgress() >= 0 && sun.getPhaseProgress() <= 1);
    trapUnless(sun.getColorBlend() >= 0 && sun.getColorBlend() <= 1);
    const float values[4] = {0, 1, 2, 3};
    trapUnless(std::isfinite(sun.interpolate(values, false)) && std::isfinite(sun.interpolate(values, true)));
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    SunLightSystem sun;
    sun.load(root, L"fuzz.sun");
    trapUnless(sun.getClouds().size() <= SunLightSystem::MAX_CLOUDS);
    CheckedClouds clouds;
    for (const auto& cloud : sun.getClouds())
        cloud->setTarget(&clouds);
    sun.update();
    check(sun);
    for (const auto& time : kTimes) {
        sun.setTime(time[0], time[1], time[2]);
        check(sun);
    }
    for (const double& duration : kDurations) {
        sun.setDayDuration(duration);
        check(sun);
        sun.setTime(15, 0, 0);
        check(sun);
    }
    return 0;
}

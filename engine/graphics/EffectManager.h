#pragma once
// The process-wide manager of effects (shader programs with their parameters).
//
// Minimal until the effect system is built: the device interface takes the instance once and
// hands the same pointer out.

namespace Lanthorn {

// Manager of effects; minimal until the effect system exists (see the file comment).
class EffectManager {
public:
    // The process's manager, built on the first call and kept until the process ends.
    static EffectManager* getInstance()
    {
        static EffectManager manager;
        return &manager;
    }

private:
    EffectManager() = default;
};

} // namespace Lanthorn

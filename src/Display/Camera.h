#pragma once

// A camera that moves itself once per frame.
class CCamera {
public:
    virtual ~CCamera() = default;
    virtual void Update(float fSeconds) = 0;
};

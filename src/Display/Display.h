#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/StdInterface.h"
#include "Display/DisplayModeRecord.h"
#include "Platform/GraphicsDevice.h"
#include "Platform/Sprite.h"
#include "Platform/Window.h"

// Bits per pixel of a pixel format; 0 for formats that are no display format.
uint32_t GetFormatBitDepth(plat::PixelFormat format);

// The program's one graphics device and the sprite all 2D drawing uses: it
// picks the presentation parameters from a display mode, creates the device,
// switches modes by resetting it, brackets each frame's scene, presents and
// saves screenshots.
class CDisplay : public CStdInterface {
public:
    CDisplay();
    ~CDisplay() override;
    CDisplay(const CDisplay&) = delete;
    CDisplay& operator=(const CDisplay&) = delete;

    bool Reset() override;
    bool Release() override;

    // Opens the graphics system and reads the desktop mode.
    bool Create();
    bool SetDisplayMode(const DisplayModeRecord& mode);
    // Whether the adapter lists a mode of that size and colour depth (0
    // for either: any); its list holds no size larger than the desktop.
    // True when there is no adapter to ask.
    bool HasAdapterMode(uint16_t u16Width, uint16_t u16Height, uint8_t u8BitsPerPixel) const;
    bool ResetDevice();
    bool UpdatePresentationParms();
    bool CreateDevice();
    bool ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    bool OnDisplayChange(uint32_t bitsPerPixel);
    bool ClearTo(uint8_t red, uint8_t green, uint8_t blue);
    bool BeginScene();
    bool EndScene();
    bool Present();
    bool SaveScreenshot();

    plat::GraphicsDevice* GetD3DDevice() const { return m_pD3DDev.get(); }
    plat::Sprite* GetD3DXSprite() const { return m_pD3DXSprite.get(); }
    const DisplayModeRecord& GetDisplayMode() const { return m_CurrentMode; }

    // The window the device draws in; set by the entry point before the
    // first mode is set.
    void SetWindow(plat::Window* window) { m_pWindow = window; }
    plat::Window* GetWindow() const { return m_pWindow; }
    // The graphics system Create uses instead of the one QUORVEX_VIDEO names
    // (tests hand in a configured null system).
    void UseGraphicsSystem(std::unique_ptr<plat::GraphicsSystem> system) { m_pInjectedSystem = std::move(system); }

    // Owners of default-pool objects (fonts, the particle buffer) register
    // how to release them before a device reset and rebuild them after; the
    // steps run in registration order after the sprite and the state blocks.
    // Both steps must be safe to call when there is nothing to do. Release
    // forgets them.
    void AddDeviceObjectHandlers(std::function<void()> release, std::function<void()> restore);
    // Called after every successful mode change (the HUD lays itself out
    // again for the new size when the game is running).
    void SetModeChangedHandler(std::function<void()> handler) { m_ModeChanged = std::move(handler); }

    std::unique_ptr<plat::GraphicsSystem> m_pD3D;
    std::unique_ptr<plat::GraphicsDevice> m_pD3DDev;
    std::unique_ptr<plat::Sprite> m_pD3DXSprite;
    uint32_t m_u32DeviceType;
    plat::PixelFormat m_BackBufferFormat;
    plat::PresentParams m_D3DPParms;
    plat::DisplayMode m_D3DDM_Windowed;
    DisplayModeRecord m_CurrentMode;
    uint8_t m_u8ScreenshotCounter;

private:
    struct DeviceObjectHandlers {
        std::function<void()> release;
        std::function<void()> restore;
    };
    plat::Window* m_pWindow = nullptr;
    bool m_bFrameFailureLogged = false;
    std::unique_ptr<plat::GraphicsSystem> m_pInjectedSystem;
    std::vector<DeviceObjectHandlers> m_DeviceObjectHandlers;
    std::function<void()> m_ModeChanged;
};

extern CDisplay g_Display;

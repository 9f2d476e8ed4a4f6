/*
 * Owns the graphics system, the device and the 2D sprite, and takes them through creation, mode
 * changes and each frame. Create opens the system, and SetDisplayMode then makes the device on its
 * first call and resets it on later ones; the window must be set before that. m_CurrentMode is the
 * source from which UpdatePresentationParms fills m_D3DPParms, which both device creation and
 * reset use. m_bReady says whether frames can be drawn: it drops during a reset and comes back
 * only on success, and the scene calls check it.
 */
#include "Display/Display.h"

#include <algorithm>
#include <cstdio>

#include "Application/FatalError.h"
#include "Core/Log.h"
#include "Display/RenderStates.h"
#include "Platform/Files.h"

CDisplay g_Display;

// Counts stored bits, with alpha and unused ones included, so X8R8G8B8 is 32 and X1R5G5B5 is 16.
// Mode records are matched against these numbers.
uint32_t GetFormatBitDepth(plat::PixelFormat format) {
    using plat::PixelFormat;
    switch (format) {
        case PixelFormat::R8G8B8: return 24;
        case PixelFormat::A8R8G8B8:
        case PixelFormat::X8R8G8B8:
        case PixelFormat::A2B10G10R10: return 32;
        case PixelFormat::R5G6B5:
        case PixelFormat::X1R5G5B5:
        case PixelFormat::A1R5G5B5:
        case PixelFormat::A4R4G4B4:
        case PixelFormat::A8R3G3B2:
        case PixelFormat::X4R4G4B4: return 16;
        case PixelFormat::R3G3B2: return 8;
        default: return 0;
    }
}

CDisplay::CDisplay() { Reset(); }

CDisplay::~CDisplay() {
    // Device objects first, the system last, as Release does.
    m_pD3DXSprite.reset();
    m_pD3DDev.reset();
    m_pD3D.reset();
}

// Leaves the window, the injected system and the registered handlers alone. Create calls this
// first, so whatever was handed in before Create survives it. The sprite goes before the device it
// was made from, and the device before its system.
bool CDisplay::Reset() {
    m_pD3DXSprite.reset();
    m_pD3DDev.reset();
    m_pD3D.reset();
    m_u32DeviceType = 0;
    m_BackBufferFormat = plat::PixelFormat::Unknown;
    m_D3DPParms = plat::PresentParams{};
    m_D3DDM_Windowed = plat::DisplayMode{};
    m_CurrentMode = DisplayModeRecord{};
    m_u8ScreenshotCounter = 0;
    m_bFrameFailureLogged = false;
    return CStdInterface::Reset();
}

bool CDisplay::Release() {
    if (!m_bCreated) return false;
    // State blocks belong to the device, so they go while it still exists.
    DeleteStateBlocks();
    m_pD3DXSprite.reset();
    m_pD3DDev.reset();
    m_pD3D.reset();
    // Whoever registered device-object steps did so for this run of the
    // display; a display created again starts without them.
    m_DeviceObjectHandlers.clear();
    m_ModeChanged = nullptr;
    m_bCreated = 0;
    m_bReady = 0;
    return true;
}

bool CDisplay::Create() {
    if (m_bCreated) return false;
    Reset();
    // The move empties m_pInjectedSystem, so an injected system serves one Create; the next one
    // opens the platform's own.
    m_pD3D = m_pInjectedSystem ? std::move(m_pInjectedSystem) : plat::CreateGraphicsSystem();
    if (!m_pD3D) FatalError("Couldn't create Direct3D8 object");
    if (!m_pD3D->GetAdapterDisplayMode(m_D3DDM_Windowed)) {
        LOG_FAILED_CALL("m_pD3D->GetAdapterDisplayMode(m_D3DDM_Windowed)", plat::LastFailure());
        return false;
    }
    // The handler looks at the window and the mode when it runs, not now, so it follows later mode
    // changes and copes with a window that is not set yet.
    SetFatalErrorLeaveFullScreen([this] {
        if (m_pWindow && m_CurrentMode.m_bFullScreen) m_pWindow->SetFullScreen(false);
    });
    // m_bReady stays unset here: there is no device until SetDisplayMode succeeds.
    m_bCreated = 1;
    return true;
}

// Fills m_D3DPParms from m_CurrentMode. A window takes the desktop's format and ignores the
// record's colour depth; full screen takes the format of a listed mode. Each failure returns
// before the parameters are touched, so they may still describe an earlier mode and callers must
// check the result.
bool CDisplay::UpdatePresentationParms() {
    if (!m_pD3D) return false;
    plat::PixelFormat format = m_D3DDM_Windowed.format;
    if (m_CurrentMode.m_bFullScreen) {
        std::vector<plat::DisplayMode> modes;
        if (!m_pD3D->GetAdapterModes(modes)) {
            LOG_FAILED_CALL("m_pD3D->GetAdapterModes(modes)", plat::LastFailure());
            return false;
        }
        // The first mode of the right size and depth; the refresh rate is
        // the record's to ask for, not to match.
        bool found = false;
        // Two formats can share a depth: at 16 bits both R5G6B5 and X1R5G5B5 match, and the one
        // listed first wins.
        for (const plat::DisplayMode& mode : modes) {
            if (mode.width == m_CurrentMode.m_u16Width && mode.height == m_CurrentMode.m_u16Height &&
                GetFormatBitDepth(mode.format) == m_CurrentMode.m_u8BitsPerPixel) {
                format = mode.format;
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    m_BackBufferFormat = format;
    m_D3DPParms = plat::PresentParams{};
    m_D3DPParms.backBufferWidth = m_CurrentMode.m_u16Width;
    m_D3DPParms.backBufferHeight = m_CurrentMode.m_u16Height;
    m_D3DPParms.backBufferFormat = format;
    // Direct3D 8 permits the copy swap effect only with a single back buffer.
    m_D3DPParms.backBufferCount = 1;
    m_D3DPParms.deviceWindow = m_pWindow;
    m_D3DPParms.autoDepthStencil = true;
    m_D3DPParms.autoDepthStencilFormat = plat::DepthFormat::D24S8;
    if (m_CurrentMode.m_bFullScreen) {
        m_D3DPParms.windowed = false;
        m_D3DPParms.swapEffect = plat::SwapEffect::Copy;
        m_D3DPParms.fullScreenRefreshRate = m_CurrentMode.m_u8RefreshRate;
        m_D3DPParms.presentInterval =
            m_CurrentMode.m_bVSync ? plat::PresentInterval::Default : plat::PresentInterval::Immediate;
    } else {
        // In a window, vertical sync is chosen through the swap effect. The refresh rate and the
        // present interval keep the values PresentParams{} gave them.
        m_D3DPParms.windowed = true;
        m_D3DPParms.swapEffect = m_CurrentMode.m_bVSync ? plat::SwapEffect::CopyVSync : plat::SwapEffect::Copy;
    }
    return true;
}

// Tries the hardware device, then the reference device, which renders in software and is far
// slower. A hardware failure alone is not logged, because the second attempt may still succeed;
// m_u32DeviceType tells which one was made.
bool CDisplay::CreateDevice() {
    if (!m_pD3D || !m_pWindow) return false;
    m_pD3DDev = m_pD3D->CreateDevice(plat::DeviceType::Hardware, *m_pWindow, m_D3DPParms);
    if (m_pD3DDev) {
        m_u32DeviceType = uint32_t(plat::DeviceType::Hardware);
        return true;
    }
    m_pD3DDev = m_pD3D->CreateDevice(plat::DeviceType::Reference, *m_pWindow, m_D3DPParms);
    if (!m_pD3DDev) {
        LOG_FAILED_CALL("m_pD3D->CreateDevice(DeviceType::Reference, *m_pWindow, m_D3DPParms)", plat::LastFailure());
        return false;
    }
    m_u32DeviceType = uint32_t(plat::DeviceType::Reference);
    return true;
}

bool CDisplay::SetDisplayMode(const DisplayModeRecord& mode) {
    if (!m_bCreated) return false;
    if (!m_pWindow) {
        g_Log.Write("SetDisplayMode: no window to draw in");
        return false;
    }
    // Stored before the device work, because UpdatePresentationParms and ResetDevice read
    // m_CurrentMode and not the argument.
    m_CurrentMode = mode;
    if (!m_pD3DDev) {
        // A mode the adapter does not have would leave the parameters empty
        // (or stale); the device is made only from parameters just filled.
        if (!UpdatePresentationParms()) {
            g_Log.Write("SetDisplayMode: no adapter mode matches " + std::to_string(mode.m_u16Width) + "x" +
                        std::to_string(mode.m_u16Height) + " at " + std::to_string(mode.m_u8BitsPerPixel) + " bits");
            return false;
        }
        if (!CreateDevice()) return false;
        CreateStateBlocks();
        m_pD3DXSprite = plat::Sprite::Create(*m_pD3DDev);
        // The device is kept on this path but m_bReady is not set here, so a later call goes
        // through ResetDevice, which tries to make the sprite again.
        if (!m_pD3DXSprite) {
            LOG_FAILED_CALL("Sprite::Create(*m_pD3DDev)", plat::LastFailure());
            return false;
        }
    } else if (!ResetDevice()) {
        g_Log.Write("Reset failed");
        return false;
    }
    // The two branches mirror each other: on a switch between window and full screen, the client
    // size is set before entering full screen and after leaving it, while the window is still or
    // again an ordinary one.
    if (mode.m_bFullScreen) {
        m_pWindow->SetClientSize(mode.m_u16Width, mode.m_u16Height);
        m_pWindow->SetFullScreen(true);
    } else {
        m_pWindow->SetFullScreen(false);
        m_pWindow->SetClientSize(mode.m_u16Width, mode.m_u16Height);
    }
    m_pWindow->Show();
    // Runs once the window has its new size, so a layout made here can use it. On the first mode
    // m_bReady is not set yet; on later ones ResetDevice has set it already.
    if (m_ModeChanged) m_ModeChanged();
    m_bReady = 1;
    return true;
}

bool CDisplay::HasAdapterMode(uint16_t u16Width, uint16_t u16Height, uint8_t u8BitsPerPixel) const {
    std::vector<plat::DisplayMode> modes;
    // With nothing to ask, no mode is ruled out. An adapter that answers with an empty list gives
    // false instead.
    if (!m_pD3D || !m_pD3D->GetAdapterModes(modes)) return true;
    return std::any_of(modes.begin(), modes.end(), [&](const plat::DisplayMode& mode) {
        // A width of 0 switches off the whole size test, height included: (0, 0, 16) asks for a
        // 16-bit mode of whatever size, and (800, 600, 0) for that size at whatever depth.
        return (u16Width == 0 || (mode.width == u16Width && mode.height == u16Height)) &&
               (u8BitsPerPixel == 0 || GetFormatBitDepth(mode.format) == u8BitsPerPixel);
    });
}

// Direct3D 8 refuses to reset a device while default-pool resources or state blocks exist, so all
// of them must be gone before ResetDevice calls Reset.
bool CDisplay::ReleaseDeviceObjects() {
    m_pD3DXSprite.reset();
    DeleteStateBlocks();
    for (const DeviceObjectHandlers& h : m_DeviceObjectHandlers)
        if (h.release) h.release();
    return true;
}

bool CDisplay::RestoreDeviceObjects() {
    if (!m_pD3DDev) return false;
    m_pD3DXSprite = plat::Sprite::Create(*m_pD3DDev);
    // A missing sprite is logged but does not stop the restore, so GetD3DXSprite can return null
    // after a successful reset.
    if (!m_pD3DXSprite) LOG_FAILED_CALL("Sprite::Create(*m_pD3DDev)", plat::LastFailure());
    CreateStateBlocks();
    for (const DeviceObjectHandlers& h : m_DeviceObjectHandlers)
        if (h.restore) h.restore();
    return true;
}

void CDisplay::AddDeviceObjectHandlers(std::function<void()> release, std::function<void()> restore) {
    // Entries are neither compared nor replaced: registering the same owner twice runs its steps
    // twice on each reset.
    m_DeviceObjectHandlers.push_back({std::move(release), std::move(restore)});
}

bool CDisplay::ResetDevice() {
    // A device whose last reset failed may be reset again: its objects are
    // already released, and the next mode change is the way back.
    if (!m_pD3DDev) return false;
    // Cleared first, so that an early return below leaves the scene calls switched off. The
    // objects stay released in that case, and the next attempt runs the release steps again with
    // nothing to free.
    m_bReady = 0;
    ReleaseDeviceObjects();
    if (!UpdatePresentationParms()) {
        g_Log.Write("Reset failed in UpdatePresentationParms( )");
        return false;
    }
    if (!m_pD3DDev->Reset(m_D3DPParms)) {
        LOG_FAILED_CALL("m_pD3DDev->Reset(m_D3DPParms)", plat::LastFailure());
        return false;
    }
    RestoreDeviceObjects();
    g_Log.Write("Reset and restore complete");
    m_bReady = 1;
    return true;
}

bool CDisplay::OnDisplayChange(uint32_t bitsPerPixel) {
    if (bitsPerPixel == m_CurrentMode.m_u8BitsPerPixel) return true;
    // The desktop format is read again before the reset, because a windowed back buffer is made in
    // that format. If the query fails, the reset still goes ahead.
    if (!m_pD3D || !m_pD3D->GetAdapterDisplayMode(m_D3DDM_Windowed))
        LOG_FAILED_CALL("m_pD3D->GetAdapterDisplayMode(m_D3DDM_Windowed)", plat::LastFailure());
    m_CurrentMode.m_u8BitsPerPixel = uint8_t(bitsPerPixel);
    return ResetDevice();
}

bool CDisplay::ClearTo(uint8_t red, uint8_t green, uint8_t blue) {
    if (!m_pD3DDev) return false;
    // Packed as alpha, red, green, blue from the top byte down, with alpha full: (255, 128, 0)
    // becomes 0xFFFF8000.
    const uint32_t color = 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    if (!m_pD3DDev->Clear(plat::CLEAR_TARGET, color, 1.0f, 0)) {
        LOG_FAILED_CALL("m_pD3DDev->Clear(CLEAR_TARGET, color, 1.0f, 0)", plat::LastFailure());
        return false;
    }
    return true;
}

// A device that fails every frame is logged once per episode, not once per
// frame: the latch opens again with the next frame that presents.
#define LOG_FRAME_FAILURE(call)                                 \
    do {                                                        \
        if (!m_bFrameFailureLogged) {                           \
            LOG_FAILED_CALL(call, plat::LastFailure());         \
            m_bFrameFailureLogged = true;                       \
        }                                                       \
    } while (0)

// Scene calls are skipped quietly while no reset has succeeded: the frame
// loop would otherwise log a failure every frame until the next mode change.
bool CDisplay::BeginScene() {
    if (!m_pD3DDev || !m_bReady) return false;
    // Clears depth alone, to the far value 1.0. Colour is cleared separately by ClearTo, so
    // without that call the earlier picture remains under the new scene.
    if (!m_pD3DDev->Clear(plat::CLEAR_ZBUFFER, 0, 1.0f, 0)) {
        LOG_FRAME_FAILURE("m_pD3DDev->Clear(CLEAR_ZBUFFER, 0, 1.0f, 0)");
        return false;
    }
    if (!m_pD3DDev->BeginScene()) {
        LOG_FRAME_FAILURE("m_pD3DDev->BeginScene()");
        return false;
    }
    return true;
}

bool CDisplay::EndScene() {
    if (!m_pD3DDev || !m_bReady) return false;
    if (!m_pD3DDev->EndScene()) {
        LOG_FRAME_FAILURE("m_pD3DDev->EndScene()");
        return false;
    }
    return true;
}

bool CDisplay::Present() {
    if (!m_pD3DDev || !m_bReady) return false;
    if (!m_pD3DDev->Present()) {
        LOG_FRAME_FAILURE("m_pD3DDev->Present()");
        return false;
    }
    // Only a completed Present reopens the log; a BeginScene that works between failing Presents
    // does not.
    m_bFrameFailureLogged = false;
    return true;
}

// Writes the next numbered bitmap. The counter lives on between calls and starts at 0 after Reset,
// so numbering begins with shot000.bmp again, and an earlier screenshot of that name may be
// overwritten.
bool CDisplay::SaveScreenshot() {
    if (!m_bReady || !m_pD3DDev) return false;
    // A name a folder, a FIFO or a link holds is the player's, not an
    // earlier screenshot to overwrite: the next name is taken instead.
    char name[16];
    bool bFree = false;
    // 256 tries take the 8-bit counter through each of its values once, wherever it starts, so the
    // search ends even if no name is free.
    for (int tried = 0; tried < 256 && !bFree; ++tried) {
        std::snprintf(name, sizeof name, "shot%03u.bmp", unsigned(m_u8ScreenshotCounter));
        ++m_u8ScreenshotCounter;  // 8 bits: the 257th shot takes the first name again
        bFree = plat::IsFreeForAFile(name);
    }
    if (!bFree) {
        g_Log.Write("Couldn't save a screenshot: every name from shot000.bmp to shot255.bmp is taken by something "
                    "other than a screenshot");
        return false;
    }
    // The front buffer is the client area in a window and the whole screen
    // in full screen, so it is saved whole.
    if (!m_pD3DDev->SaveFrontBuffer(name)) {
        // Code and detail are fetched before anything is logged, so both log entries describe the
        // same failure.
        const uint32_t u32Code = plat::LastFailure();
        const std::string strDetail = plat::LastFailureDetail();
        LOG_FAILED_CALL("m_pD3DDev->SaveFrontBuffer(name)", u32Code);
        g_Log.Write(std::string("Couldn't save the screenshot ") + name + ": " +
                    (strDetail.empty() ? "the picture could not be taken (hr=" + std::to_string(u32Code) + ")"
                                       : strDetail));
        return false;
    }
    return true;
}

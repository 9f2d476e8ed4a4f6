#pragma once
#include <cstdint>
#include <string>

#include "Core/Asset.h"
#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Core/StdInterface.h"
#include "Display/DisplayModeRecord.h"

class CListLink;
struct MenuColor;

// The virtual screen every menu object lives on, whatever the display mode.
inline constexpr float MENU_SCREEN_WIDTH = 640.0f;
inline constexpr float MENU_SCREEN_HEIGHT = 480.0f;
// What "center" stores as a final coordinate.
inline constexpr float MENU_POS_CENTER = 999999.0f;
// A tween delay with a meaning of its own: wait for the notification 2.
inline constexpr uint32_t MENU_TWEEN_WAIT_FOR_NOTIFICATION = 0xFFFFFFFFu;

// What the display menu's lists last asked for; APPLY_DISPLAY_MODE applies it.
extern DisplayModeRecord g_PendingDisplayMode;

// The base of everything a menu shows or runs: a place on the 640 x 480
// virtual screen with an optional movement to a final place, a button
// action with its operands, and the operations the menu calls each frame.
class CMenuObject : public CStdInterface, public CAsset {
public:
    ASSET_TYPE_NAME(CMenuObject)

    CMenuObject();
    ~CMenuObject() override;
    CMenuObject(const CMenuObject&) = default;
    CMenuObject& operator=(const CMenuObject&) = default;

    bool Reset() override;
    virtual void Render() {}
    virtual bool OnEnter();
    virtual void DoAction(bool bSettingsOnly);
    virtual void Update();
    virtual void PostUpdate() {}
    virtual bool IsActivated() { return m_bActivated != 0; }
    virtual void RefreshFromSettings();
    virtual void SetActivated(bool bActivated) { m_bActivated = bActivated ? 1 : 0; }
    virtual void MoveBy(float fDx, float fDy);
    virtual void MoveStartBy(float fDx, float fDy);
    virtual void SetDefaultName();
    // The game action a key text binds; -1 on every other object.
    virtual int32_t GetKeyActionIndex() const { return -1; }

    bool Init(CDataBuffer& buffer) override;
    // The common keywords; every class tries its own first.
    bool ParseKeywords(CDataBuffer& buffer) override;

    // The byte or 16-bit half views of the data value.
    uint8_t DataByte(uint32_t u32Index) const { return static_cast<uint8_t>(m_u32Data >> (8 * u32Index)); }
    uint16_t DataLow() const { return static_cast<uint16_t>(m_u32Data); }
    uint16_t DataHigh() const { return static_cast<uint16_t>(m_u32Data >> 16); }
    float DataFloat() const;
    // Unlock type set and the progress file says no.
    bool IsLocked() const;

    int32_t m_s32Action;
    uint8_t m_bActivated;
    uint8_t m_bInteractive;
    uint32_t m_u32UnlockType;
    uint32_t m_u32UnlockValue;
    uint32_t m_u32Data;
    // The list the data keywords named, kept beside the data value: a
    // pointer does not fit in 32 bits.
    CListLink* m_pListLink;
    std::string m_strData;
    float m_fStartX, m_fStartY;
    float m_fX, m_fY;
    float m_fFinalX, m_fFinalY;
    // Back-buffer pixels per second; the sign is the direction.
    float m_fSpeed;
    float m_fInitialSpeed;
    uint8_t m_bAdditiveSpeed;
    int32_t m_s32RefWidth, m_s32RefHeight;
    int32_t m_s32XMode, m_s32YMode, m_s32FinalXMode, m_s32FinalYMode;
    uint32_t m_u32TweenDelay;
    uint32_t m_u32TweenStart;
    uint32_t m_u32LastUpdate;
    uint32_t m_u32PressTime;
    uint8_t m_bStatic;
    uint8_t m_bLoop;
    uint8_t m_bResetOnEnter;

protected:
    // The steps every object's block shares: name, an optional "base" of
    // the same class copied whole but for the name, then the keywords.
    template <class T>
    void ReadBlock(T& self, CDataBuffer& buffer) {
        self.m_strName = buffer.GetString();
        if (buffer.IsKeyword("base")) {
            T* pBase = nullptr;
            g_Assets.GetAsset(buffer.GetString(), pBase);
            const std::string strName = self.m_strName;
            self = *pBase;
            self.m_strName = strName;
            self.OnBaseCopied();
        }
        while (self.ParseKeywords(buffer)) {
        }
    }
    void MarkLoaded();
    // Whether the pointer lies over the box from the current place, w by h
    // virtual units; a negative size reaches left of (or above) the place.
    bool PointerOver(float fW, float fH) const;
    // The pointer is over a clickable object: it lights up, with the hover
    // sound when it was not lit before (true then).
    bool LightUnderPointer(bool bWasActivated);
    // Carries out the action at a click or a held button's repeat, with the
    // click sound.
    void FireOnClick();
    // One step of a lit object's colour toward its highlight, or of an unlit
    // one's back toward rest: at most one every 30 system milliseconds, none
    // while the two colours are the same.
    void FadeHighlight(uint32_t u32Now, MenuColor& current, const MenuColor& highlight, const MenuColor& rest,
                       uint32_t u32FadeSteps, uint32_t& u32LastFadeTime) const;
    // What a class changes on a copy of its base; called by ReadBlock
    // through the class's own type, so a class hides this one.
    void OnBaseCopied() {}

private:
    void ToggleGameInput();
    void ApplyDisplayMode();
    void SetPlayerName();
    void SetKey();
    void ResetKeyBindings();
    bool ReadDataKeyword(CDataBuffer& buffer);
    template <class T>
    void FindListLink(CDataBuffer& buffer);
    void SetDataByte(CDataBuffer& buffer, bool bChar);
    bool ReadPositionKeyword(CDataBuffer& buffer);
};

// atoi over a data string: blanks, a sign, digits; saturated at 32 bits.
int32_t MenuDecimal(const std::string& strText);
// A decimal operand times a unit, saturated at 32 bits.
int32_t MenuDecimalTimes(const std::string& strText, int64_t s64Unit);

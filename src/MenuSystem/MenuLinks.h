#pragma once
#include <cstdint>
#include <vector>

#include "MenuSystem/MenuObject.h"

// A group of sub-objects driven as one: they move with the link, which
// decides which of them count as highlighted. The sub-objects live in the
// asset store; only the link updates and draws them. Their positions in
// the script are relative to the link.
class CMenuObjectLink : public CMenuObject {
public:
    ASSET_TYPE_NAME(CMenuObjectLink)

    CMenuObjectLink();
    bool Release() override;
    void Render() override;
    bool OnEnter() override;
    void DoAction(bool bSettingsOnly) override;
    void Update() override;
    void PostUpdate() override;
    void RefreshFromSettings() override;
    void SetActivated(bool bActivated) override;
    void MoveBy(float fDx, float fDy) override;
    bool Init(CDataBuffer& buffer) override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    // The end of a block: the kind's building, then the sub-objects placed
    // relative to the link; a kind that could not build stays
    // uninitialised.
    void BuildAndPlace();

    std::vector<CMenuObject*> m_SubObjects;

protected:
    // Whether the block starts with the link's name, and may start with
    // "reference" to share a plain link's sub-objects.
    virtual bool ReadsName() const { return false; }
    virtual bool TakesReference() const { return true; }
    // What a kind builds once its keywords are read; false when it lacks
    // what it needs.
    virtual bool Build() { return true; }
    // The plain update without its sound: movement, then every sub-object,
    // carried along; true when there are sub-objects and all are activated.
    bool UpdateParts();
    // Moves the sub-objects that restarted on entry by the link's position.
    static void PlaceRestarted(CMenuObject& object, float fX, float fY);
};

// Lights the whole group when any part (or, with root, its first part) is.
class CAllActiveLink : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CAllActiveLink)

    CAllActiveLink();
    bool Reset() override;
    void Update() override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    uint8_t m_bRoot;

protected:
    bool TakesReference() const override { return false; }
};

// Keeps one part highlighted at a time: the last one that lit up.
class CSingleActiveLink : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CSingleActiveLink)
    void Update() override;
};

// A click on the first part turns the whole group on, a click anywhere
// else off: a label that opens the text box beside it.
class CTextInputLink : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CTextInputLink)
    void Update() override;
};

// Texts laid out left to right on one line; an empty text breaks the line.
class CTextLine : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CTextLine)
    void PostUpdate() override;
};

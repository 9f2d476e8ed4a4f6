#pragma once
#include <cstdint>
#include <string>

#include "MenuSystem/MenuLinks.h"

class CMenuText;

// The choices of a setting: shows one item at a time and steps through
// them, skipping items the progress file has not unlocked.
class CListLink : public CMenuObjectLink {
public:
    ASSET_TYPE_NAME(CListLink)

    CListLink();
    bool Reset() override;
    void Render() override;
    bool OnEnter() override;
    void DoAction(bool bSettingsOnly) override;
    void Update() override;
    void RefreshFromSettings() override;
    bool ParseKeywords(CDataBuffer& buffer) override;
    virtual void Next();
    virtual void Prev();

    CMenuObject* Current() const { return m_u32Index < m_SubObjects.size() ? m_SubObjects[m_u32Index] : nullptr; }

    uint32_t m_u32Index;
    uint8_t m_bLoop;

protected:
    bool ReadsName() const override { return true; }
    bool TakesReference() const override { return false; }

private:
    void Step(bool bForward);
};

// A list of one text per stored asset of a class, newest first.
class CAutoTextList : public CListLink {
public:
    ASSET_TYPE_NAME(CAutoTextList)

    CAutoTextList();
    bool Reset() override;
    bool ParseKeywords(CDataBuffer& buffer) override;

    std::string m_strTypeName;
    CMenuText* m_pTemplate;

protected:
    bool Build() override;
};

#pragma once
#include <cstdint>
#include <string>

#include "MenuSystem/ListLinks.h"

// The scrolling list of key-binding buttons, one per game action from the
// first to the last, each built from a button file. The link owns the
// buttons; their parts live in the asset store.
class CConfigurationLink : public CListLink {
public:
    ASSET_TYPE_NAME(CConfigurationLink)

    CConfigurationLink();
    ~CConfigurationLink() override;
    CConfigurationLink(const CConfigurationLink&) = delete;
    CConfigurationLink& operator=(const CConfigurationLink&) = delete;
    bool Reset() override;
    bool Release() override;
    void Render() override;
    void DoAction(bool bSettingsOnly) override;
    void Update() override;
    void RefreshFromSettings() override {}
    bool ParseKeywords(CDataBuffer& buffer) override;
    void Next() override;
    void Prev() override;

    void AddButton(uint32_t u32Action, const std::string& strFile);

    uint32_t m_u32FirstAction;
    uint32_t m_u32LastAction;
    uint32_t m_u32Show;
    float m_fSpacing;

private:
    // The buttons from the index on that fit the window.
    template <class F>
    void ForShown(F&& f);
    void FreeButtons();
};

#pragma once
#include <cstdint>
#include <string>

class CDataBuffer;

// The base of every piece of content a keyword script describes. Asset
// classes combine it with CStdInterface (in either order) and put
// ASSET_TYPE_NAME(TheClass) in their public section: the asset store groups
// assets by that name and shows it in its messages.
class CAsset {
public:
    CAsset() = default;
    virtual ~CAsset();

    // Reads the asset's whole block; the reader is on the block keyword.
    virtual bool Init(CDataBuffer& buffer) = 0;
    // Reads one keyword with its values; false, consuming nothing, for a
    // keyword this class does not know. The base knows "Name", "*break" and
    // "Asset_Type".
    virtual bool ParseKeywords(CDataBuffer& buffer);
    // The asset is complete: the base wants a name and asset-type bits.
    virtual bool Verify();
    // "class <ClassName>", unique per class; see ASSET_TYPE_NAME.
    virtual const char* GetTypeName() const = 0;

    std::string m_strName;
    // Release group bits from ASSET_TYPES: Level 1, Menu 2, Game 4.
    uint32_t m_u32AssetType = 0;
};

// Gives an asset class its run-time type name. Every asset class declares
// its own, so a derived class never shares its base's group; the store's
// typed lookup refuses to compile for a class that did not.
#define ASSET_TYPE_NAME(ClassName)                                   \
    static constexpr const char* TYPE_NAME = "class " #ClassName;    \
    const char* GetTypeName() const override { return TYPE_NAME; }

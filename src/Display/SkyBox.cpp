/*
 * Loads a sky box from its text block and draws it as six textured squares around the camera. Init
 * reads the block through ParseKeywords, lets Verify check the face names, then fetches one
 * texture per face from the asset store. Render asks FaceVertices for one face's corners at a time
 * and draws them straight from memory. Names and textures are indexed by SkyBoxFace, while drawing
 * follows the different order of DRAW_ORDER.
 */
#include "Display/SkyBox.h"

#include "Core/AssetStore.h"
#include "Core/DataBuffer.h"
#include "Display/Display.h"
#include "Display/DisplayAnim.h"

namespace {

// Indexed by SkyBoxFace, so the order must match the enum: ParseKeywords stores the name read for
// entry i in m_strFaceNames[i].
constexpr const char* FACE_KEYWORDS[SKYBOX_FACE_COUNT] = {"Top", "Bottom", "Left", "Right", "Front", "Back"};
constexpr uint32_t FACE_COLOUR = 0xFFFFFFFF;

// The corners of each face as signs of the half size, in the order the
// texture corners (b, b), (b, c), (c, b), (c, c) go with them.
struct FaceCorners {
    SkyBoxFace face;
    float corners[4][3];
};
constexpr FaceCorners DRAW_ORDER[SKYBOX_FACE_COUNT] = {
    {SKYBOX_LEFT, {{-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, -1}}},
    {SKYBOX_RIGHT, {{1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, 1}}},
    {SKYBOX_BOTTOM, {{1, -1, -1}, {-1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}},
    {SKYBOX_TOP, {{-1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {1, 1, -1}}},
    {SKYBOX_BACK, {{-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}}},
    {SKYBOX_FRONT, {{1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {-1, -1, 1}}},
};

}  // namespace

CSkyBox::CSkyBox() { Reset(); }

CSkyBox::~CSkyBox() = default;

bool CSkyBox::Reset() {
    m_fSize = 10.0f;
    m_pTextures.fill(nullptr);
    for (std::string& name : m_strFaceNames) name.clear();
    return CStdInterface::Reset();
}

bool CSkyBox::Init(CDataBuffer& buffer) {
    if (m_bCreated) return false;
    Reset();
    if (!buffer.IsKeyword("Skybox")) return false;
    m_strName = buffer.GetString();
    // Keywords may come in any order; the block ends at the first word ParseKeywords does not
    // know.
    while (!buffer.IsEnd() && ParseKeywords(buffer)) {
    }
    if (!Verify()) return false;
    for (uint32_t i = 0; i < SKYBOX_FACE_COUNT; ++i) {
        CDisplayAnim* pAnim = nullptr;
        g_Assets.GetAsset(m_strFaceNames[i], pAnim);
        m_pTextures[i] = pAnim->GetTexture(0);
    }
    m_bCreated = m_bReady = 1;
    return true;
}

bool CSkyBox::ParseKeywords(CDataBuffer& buffer) {
    if (CAsset::ParseKeywords(buffer)) return true;
    for (uint32_t i = 0; i < SKYBOX_FACE_COUNT; ++i) {
        if (buffer.IsKeyword(FACE_KEYWORDS[i])) {
            m_strFaceNames[i] = buffer.GetString();
            return true;
        }
    }
    if (buffer.IsKeyword("Size")) {
        m_fSize = buffer.GetFloat();
        return true;
    }
    return false;
}

bool CSkyBox::Verify() {
    for (const std::string& name : m_strFaceNames) {
        if (name.empty()) return false;
    }
    return true;
}

SkyBoxFace CSkyBox::FaceVertices(uint32_t i, std::array<TexturedColorVertex, 4>& out) const {
    // Half a texel inside the edges, so neighbouring faces meet without the
    // filter reaching across; the Front texture's width serves every face.
    const plat::Texture* pFront = m_pTextures[SKYBOX_FRONT];
    // A Front texture 256 texels wide gives b = 0.5 / 256, about 0.002, and c about 0.998. With no
    // Front texture or a width of 0, the division is skipped and the coordinates run from 0 to 1.
    const float b = pFront && pFront->Width() ? 0.5f / float(pFront->Width()) : 0.0f;
    const float c = 1.0f - b;
    const float uv[4][2] = {{b, b}, {b, c}, {c, b}, {c, c}};
    const float h = m_fSize * 0.5f;
    const FaceCorners& face = DRAW_ORDER[i];
    for (uint32_t k = 0; k < 4; ++k) {
        // With the default size of 10, h is 5, so the first Left corner {-1, 1, 1} lands at (-5,
        // 5, 5).
        out[k] = {face.corners[k][0] * h, face.corners[k][1] * h, face.corners[k][2] * h, FACE_COLOUR, uv[k][0], uv[k][1]};
    }
    return face.face;
}

void CSkyBox::Render(const plat::Matrix& view) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    // The box turns with the camera but never moves.
    plat::Matrix turnOnly = view;
    turnOnly.m[3][0] = turnOnly.m[3][1] = turnOnly.m[3][2] = 0.0f;
    pDevice->SetTransform(plat::TransformType::World, plat::MatrixIdentity());
    pDevice->SetTransform(plat::TransformType::View, turnOnly);
    for (uint32_t i = 0; i < SKYBOX_FACE_COUNT; ++i) {
        std::array<TexturedColorVertex, 4> vertices;
        const SkyBoxFace face = FaceVertices(i, vertices);
        // Indexed by the returned face and not by i: place 0 draws Left, whose texture is in slot
        // 2.
        pDevice->SetTexture(0, m_pTextures[face]);
        pDevice->DrawPrimitiveUP(plat::PrimitiveType::TriangleStrip, 2, vertices.data(), sizeof(TexturedColorVertex));
    }
}

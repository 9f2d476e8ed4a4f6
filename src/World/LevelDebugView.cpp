/*
 * Draws the leaf boxes of collision trees as white wireframes over the scene. The render states
 * for plain, untextured lines are set once; then each collidable's tree is walked, its leaf boxes
 * gathered as pairs of line ends, and the lot drawn in one call. Box corners stay in the object's
 * own space, and its final matrix, set as the world transform, puts them in place.
 */
#include "World/LevelDebugView.h"

#include "Display/Display.h"
#include "Display/RenderStates.h"
#include "World/CollidableObject.h"

bool g_bShowCollisionBoxes = false;

namespace {

constexpr uint32_t BOX_COLOR = 0xFFFFFFFF;

// Each of the four rounds adds three edges: the side from corner i to the next at both z values,
// and the edge joining the two faces at corner i. That is 6 points a round, 24 points or 12 lines
// a box.
void AddBoxLines(const CollisionBoxNode& box, std::vector<VERTEX_XYZ_DIFFUSE>& lines) {
    const plat::Vec3& lo = box.m_VecMin;
    const plat::Vec3& hi = box.m_VecMax;
    // The four corners of one face, in order round it.
    const float corners[4][2] = {{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}};
    auto add = [&](float x, float y, float z) { lines.push_back({x, y, z, BOX_COLOR}); };
    for (int i = 0; i < 4; ++i) {
        const float* a = corners[i];
        const float* b = corners[(i + 1) % 4];
        for (float z : {lo.z, hi.z}) {
            add(a[0], a[1], z);
            add(b[0], b[1], z);
        }
        add(a[0], a[1], lo.z);
        add(a[0], a[1], hi.z);
    }
}

// Only a node with neither child is drawn, so inner boxes stay out. A node with one child is still
// followed, as the null side just returns.
void AddLeafLines(const CollisionBoxNode* node, std::vector<VERTEX_XYZ_DIFFUSE>& lines) {
    if (!node) return;
    if (!node->m_pChildA && !node->m_pChildB) {
        AddBoxLines(*node, lines);
        return;
    }
    AddLeafLines(node->m_pChildA.get(), lines);
    AddLeafLines(node->m_pChildB.get(), lines);
}

}  // namespace

void RenderCollisionBoxes(const std::vector<CCollidableObject*>& collidables) {
    plat::GraphicsDevice* pDevice = g_Display.GetD3DDevice();
    if (!pDevice) return;
    using plat::RenderState;
    using plat::TextureStageState;
    ApplyStateBlockParticle();
    pDevice->SetRenderState(RenderState::Lighting, 0);
    // Without the depth test, boxes inside or behind a model still show.
    pDevice->SetRenderState(RenderState::ZEnable, 0);
    pDevice->SetRenderState(RenderState::ZWriteEnable, 0);
    pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
    pDevice->SetRenderState(RenderState::CullMode, uint32_t(plat::CullMode::None));
    pDevice->SetTexture(0, nullptr);
    pDevice->SetTextureStageState(0, TextureStageState::ColorOp, uint32_t(plat::TextureOp::SelectArg1));
    pDevice->SetTextureStageState(0, TextureStageState::ColorArg1, uint32_t(plat::TextureArg::Diffuse));
    pDevice->SetTextureStageState(0, TextureStageState::AlphaOp, uint32_t(plat::TextureOp::SelectArg1));
    pDevice->SetTextureStageState(0, TextureStageState::AlphaArg1, uint32_t(plat::TextureArg::Diffuse));
    pDevice->SetVertexFormat(D3DFVF_XYZ_DIFFUSE);

    std::vector<VERTEX_XYZ_DIFFUSE> lines;
    for (CCollidableObject* pObject : collidables) {
        const CCollisionObject& collision = pObject->m_CollisionObject;
        if (!collision.m_pFinalMatrix) continue;
        // Emptied for each object, because each is drawn under its own matrix.
        lines.clear();
        AddLeafLines(collision.m_Shape.m_pRoot.get(), lines);
        if (lines.empty()) continue;
        pDevice->SetTransform(plat::TransformType::World, *collision.m_pFinalMatrix);
        pDevice->DrawPrimitiveUP(plat::PrimitiveType::LineList, uint32_t(lines.size() / 2), lines.data(),
                                 sizeof(VERTEX_XYZ_DIFFUSE));
    }
}

/*
 * Turns the text form of a .x file into one flat triangle mesh. ReadXMesh checks the header,
 * Tokenise cuts the rest into tokens, and Parser walks them by recursive descent into one MeshPart
 * per Mesh object, already moved by the frames around it. AppendPart then joins the parts into a
 * single MeshData, splitting vertices by normal and polygons into triangles. The tokens are views
 * into the caller's bytes, so those must live until parsing ends; the parts own their data. The
 * first error stops the work and is passed up as false plus a message.
 */
#include "Platform/XMeshReader.h"

#include <charconv>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace plat {
namespace {

enum class TokenKind { Word, String, Open, Close, End };

// The text points into the input and is not copied; the line is kept for error messages.
struct Token {
    TokenKind kind;
    std::string_view text;
    uint32_t line;
};

// Commas and semicolons only separate values in the text form; the counts in
// front of every array say how many values follow, so they can be skipped.
std::vector<Token> Tokenise(std::string_view s) {
    std::vector<Token> tokens;
    uint32_t line = 1;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == ',' || c == ';') {
            // The text "1.0;2.0;3.0;," therefore becomes just three words.
            ++i;
        } else if (c == '#' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '<') {
            // A template's identifier; nothing here needs it.
            while (i < s.size() && s[i] != '>') {
                if (s[i] == '\n') ++line;
                ++i;
            }
            ++i;
        } else if (c == '{' || c == '}') {
            tokens.push_back({c == '{' ? TokenKind::Open : TokenKind::Close, s.substr(i, 1), line});
            ++i;
        } else if (c == '"') {
            // The quotes are left out of the token. The line is saved because a string may run
            // over several lines and an error should name the one it starts on.
            const size_t start = ++i;
            const uint32_t startLine = line;
            while (i < s.size() && s[i] != '"') {
                if (s[i] == '\n') ++line;
                ++i;
            }
            tokens.push_back({TokenKind::String, s.substr(start, i - start), startLine});
            ++i;
        } else {
            // Two slashes open a comment only at the start of a token, so slashes inside an
            // unquoted word stay part of it.
            const size_t start = i;
            while (i < s.size() && !std::strchr(" \t\r\n,;{}\"<#", s[i]) && s[i] != '\0') ++i;
            if (i == start) {
                // Every other character that ends a word is handled by the branches above. Without
                // this step the loop would stay on the zero byte forever.
                ++i;  // a stray zero byte
                continue;
            }
            tokens.push_back({TokenKind::Word, s.substr(start, i - start), line});
        }
    }
    // The closing End token lets the parser look at the current token without a bounds check, even
    // in an empty file.
    tokens.push_back({TokenKind::End, {}, line});
    return tokens;
}

// One Mesh object of the file as written, before its polygons become
// triangles and its vertices are split by normal.
struct MeshPart {
    // Rules that hold once parsing is done: face indices lie within positions, normalFaces is
    // empty or has the same shape as faces, and uvs is empty or as long as positions. AppendPart
    // indexes the lists without checking again.
    std::vector<Vec3> positions;
    std::vector<std::vector<uint32_t>> faces;
    std::vector<Vec3> normals;
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> faceMaterials;
    std::vector<MeshMaterial> materials;
    bool hasMaterialList = false;
};

// Bounds the recursion of ParseFrame, so that a file cannot exhaust the stack: depths 0 to 31 are
// read and a frame nested below them is refused.
constexpr int MAX_FRAME_DEPTH = 32;

// Recursive descent over the token list with one token of lookahead. Each parse method starts with
// its type word as the current token and, on success, leaves the position just past the closing
// brace. The token list does not change after construction, so references from Peek and Next stay
// valid.
class Parser {
public:
    Parser(std::vector<Token> tokens, const std::string& fileName)
        : m_Tokens(std::move(tokens)), m_FileName(fileName) {}

    bool ParseFile() {
        while (Peek().kind != TokenKind::End) {
            const Token& t = Peek();
            if (t.kind == TokenKind::Close) return Fail("unexpected '}'");
            if (t.kind == TokenKind::Open) {
                if (!SkipBraced()) return false;
            } else if (t.text == "template") {
                // A template only declares a layout, and the layouts needed here are built into
                // the parse methods, so the name and body are passed over.
                Next();
                if (Peek().kind == TokenKind::Word) Next();
                if (!SkipBraced()) return false;
            } else if (!ParseObject(0)) {
                return false;
            }
        }
        return true;
    }

    std::vector<MeshPart>& Parts() { return m_Parts; }
    const std::string& Error() const { return m_Error; }

private:
    const Token& Peek() const { return m_Tokens[m_Pos]; }
    const Token& Next() {
        const Token& t = m_Tokens[m_Pos];
        // The position never moves past End, so reading on at the end of the file keeps returning
        // End.
        if (t.kind != TokenKind::End) ++m_Pos;
        return t;
    }
    // Leaves out the End token, which holds no value.
    size_t Remaining() const { return m_Tokens.size() - 1 - m_Pos; }

    bool Fail(const std::string& what) {
        // Only the first message is kept. The line comes from the current token, so a caller that
        // has already moved past the culprit steps back first.
        if (m_Error.empty()) {
            m_Error = m_FileName + ": line " + std::to_string(Peek().line) + ": " + what;
        }
        return false;
    }

    bool Expect(TokenKind kind, const char* what) {
        if (Peek().kind != kind) return Fail(std::string("expected ") + what);
        Next();
        return true;
    }

    bool ReadFloat(float& out) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Word) return Fail("expected a number");
        const char* begin = t.text.data();
        const char* end = begin + t.text.size();
        // std::from_chars does not accept a leading plus sign, so it is stepped over.
        if (begin != end && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, out);
        // The whole word must be used up: "1.5x" is refused rather than read as 1.5.
        if (ec != std::errc() || ptr != end) return Fail("expected a number, found '" + std::string(t.text) + "'");
        Next();
        return true;
    }

    bool ReadUint(uint32_t& out) {
        const Token& t = Peek();
        if (t.kind != TokenKind::Word) return Fail("expected a count or index");
        auto [ptr, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out);
        // A minus sign, a fraction such as "3.0" or a value above 4294967295 is refused here.
        if (ec != std::errc() || ptr != t.text.data() + t.text.size()) {
            return Fail("expected a count or index, found '" + std::string(t.text) + "'");
        }
        Next();
        return true;
    }

    // A count of items that take at least tokensEach tokens each: a count the
    // rest of the file cannot hold is refused before anything is allocated.
    bool ReadCount(uint32_t& out, uint32_t tokensEach, const char* what) {
        if (!ReadUint(out)) return false;
        // The product is taken in 64 bits: 2000000000 items of 3 tokens would wrap around in 32
        // bits and could pass the test.
        if (uint64_t(out) * tokensEach > Remaining()) {
            // Goes back to the number just read, so the message names its line.
            --m_Pos;
            return Fail(std::string(what) + " count " + std::to_string(out) + " is more than the file holds");
        }
        return true;
    }

    bool ReadIndex(uint32_t& out, uint32_t limit, const char* what) {
        if (!ReadUint(out)) return false;
        // A limit of 0 refuses every index, so an empty list cannot be referred to.
        if (out >= limit) {
            --m_Pos;
            return Fail(std::string(what) + " index " + std::to_string(out) + " is out of range (" +
                        std::to_string(limit) + " available)");
        }
        return true;
    }

    // Skips from an opening brace to its partner, nested objects included.
    bool SkipBraced() {
        if (!Expect(TokenKind::Open, "'{'")) return false;
        return SkipBody();
    }
    bool SkipBody() {
        // Starts at 1 because the caller has already consumed the opening brace.
        size_t depth = 1;
        while (depth > 0) {
            const Token& t = Next();
            // End does not advance, so without this test an unclosed object would loop forever.
            if (t.kind == TokenKind::End) return Fail("unexpected end of file inside an object");
            if (t.kind == TokenKind::Open) ++depth;
            if (t.kind == TokenKind::Close) --depth;
        }
        return true;
    }

    // Type word, optional name, opening brace.
    bool OpenObject(std::string* name = nullptr) {
        // Consumes the type word unchecked; the callers have looked at it already.
        Next();
        if (Peek().kind == TokenKind::Word) {
            if (name) *name = std::string(Peek().text);
            Next();
        }
        return Expect(TokenKind::Open, "'{'");
    }

    bool ParseObject(int depth) {
        const std::string_view type = Peek().text;
        if (Peek().kind != TokenKind::Word) return Fail("expected an object");
        if (type == "Frame") return ParseFrame(depth);
        if (type == "Mesh") return ParseMesh();
        if (type == "Material") {
            std::string name;
            MeshMaterial material;
            if (!OpenObject(&name) || !ParseMaterialBody(material)) return false;
            // Names are shared by the whole file, whichever frame the material stands in, and a
            // later material of the same name replaces the earlier one. A reference works only
            // after the definition.
            if (!name.empty()) m_NamedMaterials[name] = material;
            return true;
        }
        // Types without a case here are skipped together with everything nested in them.
        return OpenObject() && SkipBody();
    }

    bool ParseFrame(int depth) {
        if (depth >= MAX_FRAME_DEPTH) return Fail("frames nest too deeply");
        if (!OpenObject()) return false;
        // Parts from this index on were added inside this frame, directly or by a child.
        const size_t firstPart = m_Parts.size();
        Matrix transform = MatrixIdentity();
        while (Peek().kind != TokenKind::Close) {
            if (Peek().kind == TokenKind::End) return Fail("unexpected end of file inside a frame");
            if (Peek().kind == TokenKind::Open) {
                if (!SkipBraced()) return false;
            } else if (Peek().text == "FrameTransformMatrix") {
                if (!OpenObject()) return false;
                for (int i = 0; i < 16; ++i) {
                    // Sixteen numbers fill the matrix row by row: number 13, counted from 0, goes
                    // to row 3, column 1.
                    if (!ReadFloat(transform.m[i / 4][i % 4])) return false;
                }
                if (!Expect(TokenKind::Close, "'}' after the frame matrix")) return false;
            } else if (Peek().text == "Frame") {
                if (!ParseFrame(depth + 1)) return false;
            } else if (!ParseObject(depth + 1)) {
                return false;
            }
        }
        // Waiting for the closing brace means the matrix also reaches meshes that stand before it
        // in the frame. If a child moves by 1 along x and its parent by 10, a point at 0 becomes 1
        // when the child closes and 11 when the parent does.
        Next();
        // The frame places everything inside it, child frames included; their
        // own matrices were applied when they closed.
        for (size_t i = firstPart; i < m_Parts.size(); ++i) Place(m_Parts[i], transform);
        return true;
    }

    static void Place(MeshPart& part, const Matrix& m) {
        for (Vec3& p : part.positions) p = Vec3TransformCoord(p, m);
        // Normals follow the inverse transpose, which keeps them upright under
        // a scale that is not the same along every axis.
        const std::optional<Matrix> inverse = MatrixInverse(m);
        // A matrix that flattens space has no inverse; the plain matrix is used for the normals
        // then.
        const Matrix normalMatrix = inverse ? MatrixTranspose(*inverse) : m;
        // Scaling changes a normal's length, so each is brought back to length one.
        for (Vec3& n : part.normals) n = Vec3Normalize(Vec3TransformNormal(n, normalMatrix));
    }

    bool ReadVectors3(std::vector<Vec3>& out, const char* what) {
        uint32_t count = 0;
        // Three numbers per vector, so the count is held against three tokens each before the list
        // is sized.
        if (!ReadCount(count, 3, what)) return false;
        out.resize(count);
        for (Vec3& v : out) {
            if (!ReadFloat(v.x) || !ReadFloat(v.y) || !ReadFloat(v.z)) return false;
        }
        return true;
    }

    bool ReadFaces(std::vector<std::vector<uint32_t>>& out, uint32_t indexLimit, const char* what) {
        uint32_t count = 0;
        // A face takes at least four tokens: its corner count and three indices.
        if (!ReadCount(count, 4, what)) return false;
        out.resize(count);
        for (auto& face : out) {
            uint32_t corners = 0;
            if (!ReadCount(corners, 1, what)) return false;
            if (corners < 3) return Fail(std::string(what) + " with fewer than three corners");
            face.resize(corners);
            for (uint32_t& index : face) {
                if (!ReadIndex(index, indexLimit, what)) return false;
            }
        }
        return true;
    }

    bool ParseMesh() {
        if (!OpenObject()) return false;
        MeshPart part;
        // Positions and faces come first because the nested objects are checked against their
        // number.
        if (!ReadVectors3(part.positions, "vertex")) return false;
        if (!ReadFaces(part.faces, uint32_t(part.positions.size()), "face")) return false;
        while (Peek().kind != TokenKind::Close) {
            if (Peek().kind == TokenKind::End) return Fail("unexpected end of file inside a mesh");
            const std::string_view type = Peek().text;
            bool ok = true;
            if (Peek().kind == TokenKind::Open) {
                ok = SkipBraced();
            } else if (type == "MeshNormals") {
                ok = ParseNormals(part);
            } else if (type == "MeshTextureCoords") {
                ok = ParseTextureCoords(part);
            } else if (type == "MeshMaterialList") {
                ok = ParseMaterialList(part);
            } else {
                ok = OpenObject() && SkipBody();
            }
            if (!ok) return false;
        }
        Next();
        // Added only once complete, so a mesh that fails halfway leaves no part behind.
        m_Parts.push_back(std::move(part));
        return true;
    }

    bool ParseNormals(MeshPart& part) {
        if (!OpenObject()) return false;
        if (!ReadVectors3(part.normals, "normal")) return false;
        if (!ReadFaces(part.normalFaces, uint32_t(part.normals.size()), "normal face")) return false;
        if (part.normalFaces.size() != part.faces.size()) {
            return Fail("the normals list " + std::to_string(part.normalFaces.size()) + " faces, the mesh " +
                        std::to_string(part.faces.size()));
        }
        // Equal corner counts let AppendPart use one corner number for both the face and its
        // normals.
        for (size_t f = 0; f < part.faces.size(); ++f) {
            if (part.normalFaces[f].size() != part.faces[f].size()) {
                return Fail("normal face " + std::to_string(f) + " has a different number of corners than its face");
            }
        }
        return Expect(TokenKind::Close, "'}' after the normals");
    }

    bool ParseTextureCoords(MeshPart& part) {
        if (!OpenObject()) return false;
        uint32_t count = 0;
        if (!ReadCount(count, 2, "texture coordinate")) return false;
        // Coordinates belong to positions, not to corners, so AppendPart can look both up with the
        // same index.
        if (count != part.positions.size()) {
            return Fail(std::to_string(count) + " texture coordinates for " + std::to_string(part.positions.size()) +
                        " vertices");
        }
        part.uvs.resize(count);
        for (Vec2& uv : part.uvs) {
            if (!ReadFloat(uv.x) || !ReadFloat(uv.y)) return false;
        }
        return Expect(TokenKind::Close, "'}' after the texture coordinates");
    }

    bool ParseMaterialList(MeshPart& part) {
        if (!OpenObject()) return false;
        uint32_t materialCount = 0, indexCount = 0;
        if (!ReadCount(materialCount, 1, "material")) return false;
        if (!ReadCount(indexCount, 1, "material index")) return false;
        if (indexCount > part.faces.size()) return Fail("more material indices than faces");
        if (materialCount == 0 && indexCount > 0) return Fail("material indices without materials");
        // Faces start at material 0, which also stands when the list gives no indices at all.
        part.faceMaterials.assign(part.faces.size(), 0);
        for (uint32_t i = 0; i < indexCount; ++i) {
            // The indices come before the materials in the file, so they are checked against the
            // announced count; the check after the loop makes sure that many materials really
            // follow.
            if (!ReadIndex(part.faceMaterials[i], materialCount, "material")) return false;
        }
        // A short list means the last index goes on for the remaining faces.
        for (size_t i = indexCount; indexCount > 0 && i < part.faceMaterials.size(); ++i) {
            // With one index for twelve faces, all twelve take that material. An empty list has no
            // last index, hence the test in the loop condition.
            part.faceMaterials[i] = part.faceMaterials[indexCount - 1];
        }
        while (Peek().kind != TokenKind::Close) {
            if (Peek().kind == TokenKind::End) return Fail("unexpected end of file inside a material list");
            if (Peek().kind == TokenKind::Open) {
                // Braces around a bare name refer to a material defined earlier in the file.
                Next();
                const Token name = Next();
                auto found = m_NamedMaterials.find(std::string(name.text));
                if (name.kind != TokenKind::Word || found == m_NamedMaterials.end()) {
                    --m_Pos;
                    return Fail("unknown material '" + std::string(name.text) + "'");
                }
                // Stored as a copy, so a later definition under the same name does not change this
                // mesh.
                part.materials.push_back(found->second);
                if (!Expect(TokenKind::Close, "'}' after a material name")) return false;
            } else if (Peek().text == "Material") {
                MeshMaterial material;
                if (!OpenObject() || !ParseMaterialBody(material)) return false;
                part.materials.push_back(material);
            } else if (!OpenObject() || !SkipBody()) {
                return false;
            }
        }
        if (part.materials.size() != materialCount) {
            return Fail("the material list names " + std::to_string(materialCount) + " materials but holds " +
                        std::to_string(part.materials.size()));
        }
        Next();
        // A list with no materials counts as none, and the part then gets the default material.
        part.hasMaterialList = materialCount > 0;
        return true;
    }

    bool ParseMaterialBody(MeshMaterial& m) {
        ColorValue& d = m.diffuse;
        // The order is fixed by the format: four diffuse values, the power, three specular and
        // three emissive values. Ambient and the alpha of the last two colours are not in the file
        // and keep their defaults.
        if (!ReadFloat(d.r) || !ReadFloat(d.g) || !ReadFloat(d.b) || !ReadFloat(d.a)) return false;
        if (!ReadFloat(m.power)) return false;
        if (!ReadFloat(m.specular.r) || !ReadFloat(m.specular.g) || !ReadFloat(m.specular.b)) return false;
        if (!ReadFloat(m.emissive.r) || !ReadFloat(m.emissive.g) || !ReadFloat(m.emissive.b)) return false;
        while (Peek().kind != TokenKind::Close) {
            if (Peek().kind == TokenKind::End) return Fail("unexpected end of file inside a material");
            if (Peek().kind == TokenKind::Open) {
                if (!SkipBraced()) return false;
            } else if (Peek().text == "TextureFilename" || Peek().text == "TextureFileName") {
                if (!OpenObject()) return false;
                // The name may be quoted or a bare word; a later file name in the same material
                // replaces an earlier one.
                if (Peek().kind != TokenKind::String && Peek().kind != TokenKind::Word) {
                    return Fail("expected a texture file name");
                }
                m.textureFile = std::string(Next().text);
                if (!Expect(TokenKind::Close, "'}' after the texture file name")) return false;
            } else if (!OpenObject() || !SkipBody()) {
                return false;
            }
        }
        Next();
        return true;
    }

    std::vector<Token> m_Tokens;
    size_t m_Pos = 0;
    std::string m_FileName;
    std::string m_Error;
    std::vector<MeshPart> m_Parts;
    std::map<std::string, MeshMaterial> m_NamedMaterials;
};

bool AppendPart(const MeshPart& part, MeshData& out, const std::string& fileName, std::string& error) {
    // Materials of the parts are put end to end and the indices shifted: after a part with 2
    // materials, index 1 of the next part becomes 3.
    const uint32_t materialBase = uint32_t(out.materials.size());
    if (part.hasMaterialList) {
        out.materials.insert(out.materials.end(), part.materials.begin(), part.materials.end());
    } else {
        // Gives faces without a material list something valid to point at.
        out.materials.push_back(MeshMaterial{});
    }
    // One vertex per distinct (position, normal) pair of this part.
    std::unordered_map<uint64_t, uint16_t> made;
    auto vertexFor = [&](uint32_t position, uint32_t normal, uint16_t& index) {
        // Position in the high half, normal in the low half, so no two pairs share a key. A corner
        // without a normal uses UINT32_MAX. The map lives for one part only, because the next
        // part's indices count from 0 again.
        const uint64_t key = (uint64_t(position) << 32) | normal;
        auto found = made.find(key);
        if (found != made.end()) {
            index = found->second;
            return true;
        }
        // Tested before the vertex is added: the last one allowed gets index 65534, so the cast to
        // 16 bits below loses nothing.
        if (out.vertices.size() >= MESH_MAX_VERTICES) {
            error = fileName + ": the mesh needs more than " + std::to_string(MESH_MAX_VERTICES) +
                    " vertices, more than 16-bit indices can reach";
            return false;
        }
        MeshVertex v{part.positions[position], {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}};
        if (normal != UINT32_MAX) v.normal = part.normals[normal];
        if (!part.uvs.empty()) v.uv = part.uvs[position];
        // The index counts across all parts, since they share one vertex list.
        index = uint16_t(out.vertices.size());
        out.vertices.push_back(v);
        made.emplace(key, index);
        return true;
    };
    const bool hasNormals = !part.normalFaces.empty();
    for (size_t f = 0; f < part.faces.size(); ++f) {
        const auto& face = part.faces[f];
        std::vector<uint16_t> corners(face.size());
        for (size_t c = 0; c < face.size(); ++c) {
            if (!vertexFor(face[c], hasNormals ? part.normalFaces[f][c] : UINT32_MAX, corners[c])) return false;
        }
        const uint32_t material = materialBase + (part.hasMaterialList ? part.faceMaterials[f] : 0);
        // Cuts the polygon into a fan around its first corner, which suits convex faces. Corners
        // 0, 1, 2, 3 give the triangles 0 1 2 and 0 2 3, each with its own material entry, so
        // faceMaterials stays at one per triangle.
        for (size_t c = 1; c + 1 < corners.size(); ++c) {
            out.indices.insert(out.indices.end(), {corners[0], corners[c], corners[c + 1]});
            out.faceMaterials.push_back(material);
        }
    }
    return true;
}

}  // namespace

bool ReadXMesh(const void* data, size_t size, const std::string& fileName, MeshData& out, std::string& error) {
    out = MeshData{};
    error.clear();
    // Null data is treated as empty text and fails the length test below.
    const std::string_view text(static_cast<const char*>(data), data ? size : 0);
    if (text.size() < 16 || text.substr(0, 4) != "xof ") {
        error = fileName + ": not a .x file (no \"xof\" header)";
        return false;
    }
    // The length test above makes this cut valid. Bytes 4 to 7 and 12 to 15 of the header are not
    // checked.
    if (text.substr(8, 4) != "txt ") {
        error = fileName + ": only the text form of .x files is read (this one is \"" +
                std::string(text.substr(8, 4)) + "\")";
        return false;
    }
    // The line break after the header is still in the text, so line numbers in messages match the
    // file.
    Parser parser(Tokenise(text.substr(16)), fileName);
    if (!parser.ParseFile()) {
        error = parser.Error();
        return false;
    }
    if (parser.Parts().empty()) {
        error = fileName + ": the file holds no mesh";
        return false;
    }
    for (const MeshPart& part : parser.Parts()) {
        if (!AppendPart(part, out, fileName, error)) {
            // Parts joined before the failure are thrown away, so a failed read hands back an
            // empty mesh.
            out = MeshData{};
            return false;
        }
    }
    return true;
}

}  // namespace plat

// GL textures with a deferred free.
#include "shell/textures.h"

#include <SDL.h>

#include <vector>

namespace shell {

namespace {

// Named GL enumerants for the calls below; the file includes no GL header, only SDL's.
constexpr unsigned kTexture2D = 0x0DE1;
constexpr unsigned kTextureMinFilter = 0x2801;
constexpr unsigned kTextureMagFilter = 0x2800;
constexpr unsigned kTextureWrapS = 0x2802;
constexpr unsigned kTextureWrapT = 0x2803;
constexpr int kLinear = 0x2601;
constexpr int kClampToEdge = 0x812F;
constexpr unsigned kUnpackAlignment = 0x0CF5;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

// The GL texture entry points, looked up through SDL once a GL context is current.
struct GlTextures {
  void (*gen)(int, unsigned*) = nullptr;
  void (*del)(int, const unsigned*) = nullptr;
  void (*bind)(unsigned, unsigned) = nullptr;
  void (*parameter)(unsigned, unsigned, int) = nullptr;
  void (*pixel_store)(unsigned, int) = nullptr;
  void (*image)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;

  // The first call made with a current context looks every entry point up and reports whether all
  // were found; before a context exists it returns false and leaves them for a later try. Once gen
  // is set, later calls return true without looking up again.
  bool load() {
    if (gen != nullptr) return true;
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    gen = reinterpret_cast<decltype(gen)>(SDL_GL_GetProcAddress("glGenTextures"));
    del = reinterpret_cast<decltype(del)>(SDL_GL_GetProcAddress("glDeleteTextures"));
    bind = reinterpret_cast<decltype(bind)>(SDL_GL_GetProcAddress("glBindTexture"));
    parameter = reinterpret_cast<decltype(parameter)>(SDL_GL_GetProcAddress("glTexParameteri"));
    pixel_store = reinterpret_cast<decltype(pixel_store)>(SDL_GL_GetProcAddress("glPixelStorei"));
    image = reinterpret_cast<decltype(image)>(SDL_GL_GetProcAddress("glTexImage2D"));
    return gen && del && bind && parameter && pixel_store && image;
  }
};

// UI thread only: textures live and die there.
thread_local GlTextures gl;
// Ids of textures whose last handle was dropped, waiting for free_released_textures; kept per
// thread, like the entry points.
thread_local std::vector<unsigned> released;

}  // namespace

// Only queues the id: deleting it now could free a texture that the frame being built still draws
// with.
Texture::~Texture() { released.push_back(id_); }

std::shared_ptr<Texture> upload_texture(const std::uint8_t* rgba, int width, int height) {
  // Null, and nothing created, when GL is not loaded or either dimension is zero or negative.
  if (!gl.load() || width <= 0 || height <= 0) return nullptr;
  unsigned id = 0;
  gl.gen(1, &id);
  gl.bind(kTexture2D, id);
  gl.parameter(kTexture2D, kTextureMinFilter, kLinear);
  gl.parameter(kTexture2D, kTextureMagFilter, kLinear);
  gl.parameter(kTexture2D, kTextureWrapS, kClampToEdge);
  gl.parameter(kTexture2D, kTextureWrapT, kClampToEdge);
  // Rows are read tightly packed, with no padding at their ends.
  gl.pixel_store(kUnpackAlignment, 1);
  // A single level 0 image with no mipmaps; the new texture is left bound.
  gl.image(kTexture2D, 0, static_cast<int>(kRgba), width, height, 0, kRgba, kUnsignedByte, rgba);
  return std::make_shared<Texture>(id, width, height);
}

void free_released_textures() {
  // All queued ids go to one delete call; without a GL context they stay queued for a later frame.
  if (released.empty() || !gl.load()) return;
  gl.del(static_cast<int>(released.size()), released.data());
  released.clear();
}

}  // namespace shell
